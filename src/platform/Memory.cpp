#include "platform/Memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace {

constexpr size_t hugePage = size_t(2) << 20;

// Every block starts with this, just before the bytes handed out; the
// 64 bytes keep the bytes of a mapped block on a cache-line boundary.
enum class Kind : uint32_t { Heap = 0x68656170, Mapped = 0x6d617070 };
struct Header {
  size_t capacity;  // bytes usable after the header
  Kind blockKind;
};
constexpr size_t headerSize = 64;
static_assert(sizeof(Header) <= headerSize);

// Sizes beyond this can't be had in any case; they must not overflow the
// arithmetic below.
constexpr size_t maxBlockSize = SIZE_MAX / 2;

Header* headerOf(const uint8_t* block) { return reinterpret_cast<Header*>(const_cast<uint8_t*>(block) - headerSize); }

size_t pageRound(size_t n) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) & ~(page - 1);
}

size_t mappedLength(size_t size) { return pageRound(size + headerSize); }

uint8_t* finish(void* base, size_t capacity, Kind kind) {
  auto* h = static_cast<Header*>(base);
  h->capacity = capacity;
  h->blockKind = kind;
  return static_cast<uint8_t*>(base) + headerSize;
}

// Faults on the pages of a block that is about to be filled, taken in one
// call instead of inside the copy that fills it: for a 1 GiB load that cut
// the median CPU time from 0.82 s to 0.28 s on the development machine
// (docs/PERFORMANCE.md).
void populate(void* block, size_t len) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it
#endif
  // A refusal (an older kernel, or no memory for it now) leaves the pages to
  // the faults of the first writes, as before.
  madvise(block, len, MADV_POPULATE_WRITE);
}

uint8_t* mapLarge(size_t size, bool filledNext) {
  if (size > maxBlockSize) throw OutOfMemoryError();
  const size_t len = mappedLength(size);
  // Over-map by one huge page so the block can start on a huge-page boundary.
  const size_t total = len + hugePage;
  void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw OutOfMemoryError();
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + hugePage - 1) & ~(uintptr_t(hugePage) - 1);
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + total;
  if (end > aligned + len) munmap(reinterpret_cast<void*>(aligned + len), end - (aligned + len));
  madvise(reinterpret_cast<void*>(aligned), len, MADV_HUGEPAGE);
  if (filledNext) populate(reinterpret_cast<void*>(aligned), len);
  return finish(reinterpret_cast<void*>(aligned), len - headerSize, Kind::Mapped);
}

uint8_t* heapBlock(size_t size, bool zeroed) {
  if (size > maxBlockSize) throw OutOfMemoryError();
  void* p = zeroed ? std::calloc(1, size + headerSize) : std::malloc(size + headerSize);
  if (!p) throw OutOfMemoryError();
  return finish(p, size, Kind::Heap);
}

void release(uint8_t* block) {
  Header* h = headerOf(block);
  if (h->blockKind == Kind::Mapped) {
    munmap(h, h->capacity + headerSize);
  } else {
    std::free(h);
  }
}

// A mapped block resized in place or remapped; null when the kernel
// refuses (the block is then as it was).
uint8_t* remap(uint8_t* block, size_t newSize, bool mayMove) {
  Header* h = headerOf(block);
  const size_t oldLen = h->capacity + headerSize, newLen = mappedLength(newSize);
  if (oldLen == newLen) return block;
  void* p = mremap(h, oldLen, newLen, mayMove ? MREMAP_MAYMOVE : 0);
  if (p == MAP_FAILED) return nullptr;
  return finish(p, newLen - headerSize, Kind::Mapped);
}

// The block's first Keep bytes in a fresh block of the other kind.
uint8_t* moved(uint8_t* block, size_t newSize, size_t keep, bool toMapped) {
  uint8_t* fresh = toMapped ? mapLarge(newSize, true) : heapBlock(newSize, false);
  std::memcpy(fresh, block, keep);
  release(block);
  return fresh;
}

}  // namespace

uint8_t* allocBytes(size_t size) {
  if (size == 0) return nullptr;
  checkBlock(size);
  if (size >= mappedBlockSize) return mapLarge(size, true);
  return heapBlock(size, false);
}

uint8_t* allocZeroedBytes(size_t size) {
  if (size == 0) return nullptr;
  if (size >= mappedBlockSize) return mapLarge(size, false);  // fresh anonymous pages are zero
  return heapBlock(size, true);
}

void freeBytes(uint8_t* block) noexcept {
  if (block) release(block);
}

bool isMappedBlock(const uint8_t* block) { return block && headerOf(block)->blockKind == Kind::Mapped; }

void fillNext(uint8_t* at, size_t size) {
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // Whole pages: the block's mapping starts and ends on page boundaries.
  const uintptr_t start = reinterpret_cast<uintptr_t>(at) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + size + page - 1) & ~(page - 1);
  if (end > start) populate(reinterpret_cast<void*>(start), end - start);
}

uint8_t* shrinkBytes(uint8_t* block, size_t newSize) noexcept {
  if (!block) return nullptr;
  if (newSize == 0) {
    release(block);
    return nullptr;
  }
  Header* h = headerOf(block);
  if (newSize >= h->capacity) return block;
  if (h->blockKind == Kind::Mapped) {
    if (newSize < heapBlockSize) {
      try {
        return moved(block, newSize, newSize, false);
      } catch (...) {
        // Stays mapped.
      }
    }
    uint8_t* p = remap(block, newSize, false);
    return p ? p : block;
  }
  void* p = std::realloc(h, newSize + headerSize);
  if (!p) return block;
  return finish(p, newSize, Kind::Heap);
}

uint8_t* reallocBytes(uint8_t* block, size_t newSize) {
  if (!block) return allocBytes(newSize);
  Header* h = headerOf(block);
  if (newSize <= h->capacity) return shrinkBytes(block, newSize);
  if (newSize > maxBlockSize) throw OutOfMemoryError();
  // Growing in place takes the bytes added; moving to a mapped block takes
  // a whole new one before the old is given back.
  const size_t added = newSize - h->capacity;
  if (h->blockKind == Kind::Mapped) {
    checkBlock(added);
    uint8_t* p = remap(block, newSize, true);
    if (!p) throw OutOfMemoryError(added);
    return p;
  }
  if (newSize >= mappedBlockSize) {
    checkBlock(newSize);
    return moved(block, newSize, h->capacity, true);
  }
  checkBlock(added);
  void* p = std::realloc(h, newSize + headerSize);
  if (!p) throw OutOfMemoryError(added);
  return finish(p, newSize, Kind::Heap);
}

std::string newByteString(size_t capacity) {
  checkBlock(capacity);
  std::string s;
  s.reserve(capacity);
  adviseHugePages(s.data(), capacity);
  return s;
}

std::string copyByteString(const void* data, size_t size) {
  std::string s = newByteString(size);
  s.append(static_cast<const char*>(data), size);
  return s;
}

void adviseHugePages(const void* block, size_t size) {
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + hugePage - 1) & ~(uintptr_t(hugePage) - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(uintptr_t(hugePage) - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// ------------------------------------------------------ what is available

namespace {

constexpr int64_t Unknown = INT64_MAX;
constexpr int64_t miB = int64_t(1) << 20;

// What a block must leave over for everything else the program takes
// (painting, dialogs, the libraries they load, taking back a command that
// failed): as much as the block itself, at least 4 miB, at most 64.
int64_t reserveFor(uint64_t size) { return int64_t(std::clamp<uint64_t>(size, 4 * miB, 64 * miB)); }

// A small file of /proc or /sys whole; empty when it can't be read.
std::string readText(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > (size_t(1) << 20)) break;
    text.append(buf, size_t(n));
  }
  close(fd);
  return text;
}

// The number a cgroup file holds; "max" and v1's page-rounded 2^63 stand
// for no limit. False when the file is missing or holds no number.
bool readLimit(const std::string& path, int64_t& value) {
  const std::string text = readText(path);
  if (text.empty()) return false;
  if (text.compare(0, 3, "max") == 0) {
    value = Unknown;
    return true;
  }
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  value = v >= (int64_t(1) << 62) ? Unknown : int64_t(v);
  return true;
}

// The value after Key at the start of a line ("MemAvailable:", "file "),
// 0 when there is none.
int64_t fieldValue(std::string_view text, std::string_view key) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, key.size()) == key) return std::strtoll(std::string(line.substr(key.size())).c_str(), nullptr, 10);
    at = end + 1;
  }
  return 0;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

bool hasItem(std::string_view list, std::string_view item) {
  for (std::string_view part : split(list, ',')) {
    if (part == item) return true;
  }
  return false;
}

struct SystemMemory {
  int64_t available = Unknown;
  int64_t swapFree = 0;
};

SystemMemory systemMemory(const std::string& root) {
  SystemMemory m;
  const std::string info = readText(root + "/proc/meminfo");
  if (info.find("MemAvailable:") == std::string::npos) return m;
  m.swapFree = fieldValue(info, "SwapFree:") * 1024;
  m.available = fieldValue(info, "MemAvailable:") * 1024 + m.swapFree;
  return m;
}

// Room under the address-space limit (prlimit --as): every mapping counts,
// touched or not.
int64_t addressSpaceAvailable() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Unknown;
  const std::string statm = readText("/proc/self/statm");
  const int64_t pages = std::strtoll(statm.c_str(), nullptr, 10);
  return int64_t(limit.rlim_cur) - pages * int64_t(sysconf(_SC_PAGESIZE));
}

// Room in one cgroup: its limit less its usage, plus the file cache it
// holds (the kernel drops that before it kills), plus swap it may use.
int64_t groupAvailable(const std::string& dir, bool v2, int64_t swapFree) {
  int64_t limit = Unknown, usage = 0;
  if (!readLimit(dir + (v2 ? "/memory.max" : "/memory.limit_in_bytes"), limit) || limit == Unknown) return Unknown;
  if (!readLimit(dir + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), usage)) return Unknown;
  const std::string stat = readText(dir + "/memory.stat");
  const int64_t cache = v2 ? fieldValue(stat, "active_file ") + fieldValue(stat, "inactive_file ")
                           : fieldValue(stat, "total_active_file ") + fieldValue(stat, "total_inactive_file ");
  int64_t swap = 0;
  if (swapFree > 0) {
    int64_t swapLimit = Unknown, swapUsage = 0;
    if (!v2 || !readLimit(dir + "/memory.swap.max", swapLimit)) swapLimit = Unknown;
    if (v2) readLimit(dir + "/memory.swap.current", swapUsage);
    swap = swapLimit == Unknown ? swapFree : std::clamp<int64_t>(swapLimit - swapUsage, 0, swapFree);
  }
  return limit - usage + cache + swap;
}

// The least room in the process's memory cgroups, from its own up to the
// top of each hierarchy (a limit set on any of them applies).
int64_t cgroupsAvailable(const std::string& root, int64_t swapFree) {
  struct Mount {
    std::string root, point;
  };
  Mount v2, v1;
  // mountinfo: id parent major:minor root point options ... - type source super-options
  const std::string mountinfo = readText(root + "/proc/self/mountinfo");
  for (std::string_view line : split(mountinfo, '\n')) {
    const size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    const std::vector<std::string_view> left = split(line.substr(0, dash), ' ');
    const std::vector<std::string_view> right = split(line.substr(dash + 3), ' ');
    if (left.size() < 5 || right.size() < 3) continue;
    if (right[0] == "cgroup2" && v2.point.empty()) {
      v2 = {std::string(left[3]), std::string(left[4])};
    } else if (right[0] == "cgroup" && hasItem(right[2], "memory") && v1.point.empty()) {
      v1 = {std::string(left[3]), std::string(left[4])};
    }
  }
  int64_t least = Unknown;
  // /proc/self/cgroup: hierarchy:controllers:path
  const std::string groups = readText(root + "/proc/self/cgroup");
  for (std::string_view line : split(groups, '\n')) {
    const std::vector<std::string_view> f = split(line, ':');
    if (f.size() < 3) continue;
    const bool isV2 = f[0] == "0" && f[1].empty();
    const bool isV1 = !isV2 && hasItem(f[1], "memory");
    const Mount& mount = isV2 ? v2 : v1;
    if ((!isV2 && !isV1) || mount.point.empty()) continue;
    std::string path(f[2]);
    for (size_t i = 3; i < f.size(); ++i) path += ":" + std::string(f[i]);
    // A mount of part of the hierarchy (a container's) shows the path below its root.
    if (mount.root != "/" && path.compare(0, mount.root.size(), mount.root) == 0) path.erase(0, mount.root.size());
    const std::string top = root + mount.point;
    std::string dir = top + (path == "/" ? std::string() : path);
    for (;;) {
      least = std::min(least, groupAvailable(dir, isV2, swapFree));
      if (dir.size() <= top.size()) break;
      dir.erase(dir.rfind('/'));
    }
  }
  return least;
}

int usingReserve = 0;
int64_t failAt = 0;
int64_t counted = 0;
uint64_t countedBytes = 0;
size_t failMinSize = 1;
bool failHappened = false;

}  // namespace

int64_t availableMemoryUnder(const std::string& root) {
  const SystemMemory system = systemMemory(root);
  int64_t least = std::min(system.available, cgroupsAvailable(root, system.swapFree));
  // The limit is the process's own, not a file to read.
  if (root.empty()) least = std::min(least, addressSpaceAvailable());
  return least;
}

int64_t availableMemory() { return availableMemoryUnder(std::string()); }

UsingReserve::UsingReserve() { ++usingReserve; }
UsingReserve::~UsingReserve() { --usingReserve; }

void checkAvailable(uint64_t size) {
  if (size == 0 || usingReserve > 0) return;
  // Reading /proc and /sys takes a few hundred microseconds: small blocks
  // count down a figure read earlier, read again when they have used a
  // sixteenth of it (at most 16 miB), near the reserve, or after 250 ms.
  // What was freed since is not counted: the figure only errs low.
  using Clock = std::chrono::steady_clock;
  static int64_t budget = 0;
  static int64_t used = 0;
  static Clock::time_point readAt;
  const int64_t reserve = reserveFor(size);
  const Clock::time_point now = Clock::now();
  const bool stale = size >= mappedBlockSize || now - readAt > std::chrono::milliseconds(250) ||
                     (budget != Unknown &&
                      (used >= std::min(16 * miB, budget / 16) || budget - used - int64_t(size) < reserve + 16 * miB));
  if (stale) {
    budget = availableMemory();
    used = 0;
    readAt = now;
  }
  if (budget == Unknown) return;
  if (size > uint64_t(INT64_MAX / 2) || int64_t(size) + reserve > budget - used) throw OutOfMemoryError(size);
  used += int64_t(size);
}

void checkBlock(size_t size) {
  if (size >= failMinSize) {
    if (++counted == failAt) {
      failHappened = true;
      throw OutOfMemoryError(size);
    }
    countedBytes += size;
  }
  checkAvailable(size);
}

void failNthBlock(int64_t n, size_t minSize) {
  failAt = n;
  counted = 0;
  countedBytes = 0;
  failMinSize = std::max<size_t>(minSize, 1);
  failHappened = false;
}

bool injectedBlockFailureHappened() { return failHappened; }

int64_t blocksCounted() { return counted - (failHappened ? 1 : 0); }

uint64_t bytesCounted() { return countedBytes; }
