// What the machine itself needs for the work behind each figure of the peer
// table, measured beside the editors in the same run, and the test files.
//
//   limits gen FILE SIZE SEED          pseudo-random bytes
//   limits count FILE HEX              non-overlapping occurrences of HEX
//   limits measure BIG MEDIUM SMALL NEEDLE PATTERN REPLACEMENT
//
// measure prints one "name nanoseconds" line per limit, the best of a few
// runs: the files read into a reused buffer (the pages already touched),
// memchr through BIG, memmem for NEEDLE in BIG, a memmove by one byte of
// BIG, copies of SMALL and BIG into a reused buffer, one pass that builds
// MEDIUM with PATTERN replaced, and BIG written to a new file, flushed and
// renamed.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { Tries = 3 };

static void die(const char* what) {
  fprintf(stderr, "limits: %s: %s\n", what, strerror(errno));
  exit(1);
}

static int64_t now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static size_t file_size(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) die(path);
  return (size_t)st.st_size;
}

// A block whose pages are all touched, so that no figure pays first faults.
static uint8_t* touched(size_t n) {
  uint8_t* p = mmap(NULL, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) die("mmap");
  memset(p, 1, n);
  return p;
}

static void read_into(const char* path, uint8_t* p, size_t n) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) die(path);
  while (n > 0) {
    ssize_t got = read(fd, p, n > (1u << 30) ? (1u << 30) : n);
    if (got <= 0) die(path);
    p += got;
    n -= (size_t)got;
  }
  close(fd);
}

static void write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, p, n > (1u << 30) ? (1u << 30) : n);
    if (put <= 0) die("write");
    p += put;
    n -= (size_t)put;
  }
}

static size_t parse_hex(const char* hex, uint8_t* out, size_t cap) {
  size_t n = 0;
  for (const char* s = hex; s[0] && s[1] && n < cap; s += 2) {
    unsigned v;
    if (sscanf(s, "%2x", &v) != 1) break;
    out[n++] = (uint8_t)v;
  }
  return n;
}

static size_t count(const uint8_t* p, size_t n, const uint8_t* pat, size_t m) {
  size_t hits = 0;
  const uint8_t* end = p + n;
  for (const uint8_t* q = p; (q = memmem(q, (size_t)(end - q), pat, m)) != NULL; q += m) ++hits;
  return hits;
}

static int gen(const char* path, size_t size, uint64_t seed) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) die(path);
  enum { Chunk = 1 << 20 };
  static uint64_t buf[Chunk / 8];
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (size_t done = 0; done < size; done += Chunk) {
    for (size_t i = 0; i < Chunk / 8; ++i) {
      x ^= x >> 12, x ^= x << 25, x ^= x >> 27;
      buf[i] = x * 0x2545F4914F6CDD1Dull;
    }
    write_all(fd, (const uint8_t*)buf, size - done < Chunk ? size - done : Chunk);
  }
  if (close(fd) != 0) die(path);
  return 0;
}

static void report(const char* name, int64_t ns) { printf("%s %lld\n", name, (long long)ns); }

#define BEST(name, ...)                                    \
  do {                                                     \
    int64_t best = INT64_MAX;                              \
    for (int t = 0; t < Tries; ++t) {                      \
      int64_t t0 = now_ns();                               \
      __VA_ARGS__;                                         \
      int64_t d = now_ns() - t0;                           \
      if (d < best) best = d;                              \
    }                                                      \
    report(name, best);                                    \
  } while (0)

static int measure(char** argv) {
  const char *big = argv[0], *medium = argv[1], *small = argv[2];
  uint8_t needle[64], pat[64], rep[64];
  const size_t nn = parse_hex(argv[3], needle, sizeof needle);
  const size_t np = parse_hex(argv[4], pat, sizeof pat);
  const size_t nr = parse_hex(argv[5], rep, sizeof rep);
  const size_t nb = file_size(big), nm = file_size(medium), ns = file_size(small);

  uint8_t* data = touched(nb + 1);
  uint8_t* other = touched(nb + nb / 2);
  volatile uintptr_t sink = 0;

  BEST("read-medium", read_into(medium, data, nm));
  BEST("read-big", read_into(big, data, nb));
  memset(other, 0, nb);
  BEST("memchr-big", sink += (uintptr_t)memchr(other, 1, nb));
  BEST("memmem-big", sink += (uintptr_t)memmem(data, nb, needle, nn));
  {  // Each move is undone untimed, so that the data stays as read.
    int64_t best = INT64_MAX;
    for (int t = 0; t < Tries; ++t) {
      const int64_t t0 = now_ns();
      memmove(data + 1, data, nb);
      const int64_t d = now_ns() - t0;
      if (d < best) best = d;
      memmove(data, data + 1, nb);
    }
    report("memmove-big", best);
  }
  BEST("copy-small", memcpy(other, data, ns));
  BEST("copy-big", memcpy(other, data, nb));

  read_into(medium, data, nm);
  size_t hits = 0;
  BEST("replace-medium", {
    const uint8_t *q = data, *end = data + nm;
    uint8_t* out = other;
    hits = 0;
    for (const uint8_t* hit; (hit = memmem(q, (size_t)(end - q), pat, np)) != NULL; q = hit + np, ++hits) {
      memcpy(out, q, (size_t)(hit - q));
      out += hit - q;
      memcpy(out, rep, nr);
      out += nr;
    }
    memcpy(out, q, (size_t)(end - q));
  });
  printf("replace-hits %zu\n", hits);

  read_into(big, data, nb);
  char temp[4096], target[4096];
  snprintf(target, sizeof target, "%s.limit-save", big);
  snprintf(temp, sizeof temp, "%s.limit-save.tmp", big);
  BEST("save-big", {
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) die(temp);
    write_all(fd, data, nb);
    if (fsync(fd) != 0) die("fsync");
    close(fd);
    if (rename(temp, target) != 0) die("rename");
  });
  unlink(target);
  if (sink == 42) puts("");
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "gen") == 0) return gen(argv[2], strtoull(argv[3], NULL, 10), strtoull(argv[4], NULL, 10));
  if (argc == 4 && strcmp(argv[1], "count") == 0) {
    const size_t n = file_size(argv[2]);
    uint8_t* p = touched(n ? n : 1);
    read_into(argv[2], p, n);
    uint8_t pat[64];
    const size_t m = parse_hex(argv[3], pat, sizeof pat);
    printf("%zu\n", count(p, n, pat, m));
    return 0;
  }
  if (argc == 8 && strcmp(argv[1], "measure") == 0) return measure(argv + 2);
  fprintf(stderr, "usage: limits gen FILE SIZE SEED | count FILE HEX | measure BIG MEDIUM SMALL NEEDLE PATTERN REPLACEMENT\n");
  return 2;
}
