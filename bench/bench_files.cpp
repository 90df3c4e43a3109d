// Loading and saving files beside the plain system calls that do the same
// work. Loading: read() into a buffer whose pages are already there (the
// limit), and malloc + read() (what plain code gets). Saving: write + fsync
// + rename.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "editor/HexView.h"

namespace {

// One temporary folder for the whole run, created on first call. Input files made here are reused
// by later benchmarks of the same size.
QTemporaryDir* folder() {
  static QTemporaryDir dir;
  return &dir;
}

// Returns the path of a file of size bytes, written in whole 1 MiB chunks of a fixed pattern.
// Every size used here is a multiple of 1 MiB, so the file comes out exact. The 100 MiB loads
// share one file, and so do the 1024 MiB ones.
std::string fileOfSize(int64_t size) {
  const std::string path = folder()->filePath(QString("in-%1.bin").arg(size)).toStdString();
  struct stat st;
  // An existing file of exactly this size is reused rather than rewritten.
  if (::stat(path.c_str(), &st) == 0 && st.st_size == size) return path;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> chunk(1 << 20);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 31 + 7);
  for (int64_t done = 0; done < size; done += int64_t(chunk.size())) {
    // A failed write aborts the run rather than leaving a short file behind.
    if (::write(fd, chunk.data(), chunk.size()) < 0) std::abort();
  }
  ::close(fd);
  return path;
}

// Reads exactly n bytes, looping because read may return fewer than asked. Each call asks for at
// most 1 GiB. Hitting end of file or an error before n bytes aborts.
void readAll(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n > (size_t(1) << 30) ? (size_t(1) << 30) : n);
    if (got <= 0) std::abort();
    p += got;
    n -= size_t(got);
  }
}

// The limit: the file read into a buffer whose pages the process already has.
void BM_LoadLimit(benchmark::State& state) {
  const int64_t size = state.range(0);
  const std::string path = fileOfSize(size);
  // Filled with 1 at construction, so every page is touched before timing starts and the loop
  // measures the copy alone.
  std::vector<char> buffer(size_t(size), 1);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    readAll(fd, buffer.data(), size_t(size));
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_LoadReference(benchmark::State& state) {
  const int64_t size = state.range(0);
  const std::string path = fileOfSize(size);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    // A new block every iteration, so the read also pays for the page faults of fresh memory.
    char* p = static_cast<char*>(std::malloc(size_t(size)));
    readAll(fd, p, size_t(size));
    ::close(fd);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// Returns one counter from /proc/vmstat, whose entries are a name followed by a number. Returns 0
// when the name is absent.
int64_t vmStat(const char* name) {
  std::ifstream in("/proc/vmstat");
  std::string key;
  int64_t value = 0;
  while (in >> key >> value) {
    if (key == name) return value;
  }
  return 0;
}

// What a first open costs: every load runs in a new child process, as the
// first load of a program does, so no iteration finds memory that an
// earlier one freed in its own process. The child times loadFromFile and
// counts its page faults; the kernel's counters show huge pages that had to
// be compacted for or that fell back to small pages.
void BM_LoadEditor(benchmark::State& state) {
  const int64_t size = state.range(0);
  const QString path = QString::fromStdString(fileOfSize(size));
  HexView hex;
  // Plain data of fixed size, so the child can send it through the pipe as raw bytes.
  struct Report {
    double seconds, cpu;
    int64_t faults;
    bool loaded;
  };
  auto cpuSeconds = [](const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  double faults = 0, cpu = 0, stalls = 0, fallbacks = 0;
  // These counters are system-wide, so the differences taken after the loop include any other
  // process's activity during the run.
  const int64_t stalls0 = vmStat("compact_stall"), fallbacks0 = vmStat("thp_fault_fallback");
  for (auto _ : state) {
    int pipes[2];
    if (::pipe(pipes) != 0) std::abort();
    // The child works on its own copy of hex. The parent's editor never loads, so every child
    // starts from an empty one.
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipes[0]);
      struct rusage before, after;
      ::getrusage(RUSAGE_SELF, &before);
      const auto t0 = std::chrono::steady_clock::now();
      hex.loadFromFile(path);
      const auto t1 = std::chrono::steady_clock::now();
      ::getrusage(RUSAGE_SELF, &after);
      const Report r{std::chrono::duration<double>(t1 - t0).count(), cpuSeconds(after) - cpuSeconds(before),
                     after.ru_minflt - before.ru_minflt, hex.dataSize() == size};
      // _exit skips static destructors, so the child neither removes the shared temporary folder
      // nor tears down its copy of the application.
      if (::write(pipes[1], &r, sizeof r) != ssize_t(sizeof r)) ::_exit(1);
      ::_exit(0);
    }
    ::close(pipes[1]);
    Report r{};
    // A short read, for example from a child that died before writing, leaves got false.
    const bool got = ::read(pipes[0], &r, sizeof r) == ssize_t(sizeof r);
    ::close(pipes[0]);
    ::waitpid(child, nullptr, 0);
    if (!got || !r.loaded) {
      state.SkipWithError("the child did not load the file");
      break;
    }
    // With UseManualTime, only this time is reported: the child's loadFromFile, without the fork
    // and pipe.
    state.SetIterationTime(r.seconds);
    faults += double(r.faults);
    cpu += r.cpu;
  }
  stalls = double(vmStat("compact_stall") - stalls0);
  fallbacks = double(vmStat("thp_fault_fallback") - fallbacks0);
  // kAvgIterations divides by the iteration count: 20 iterations with 500000 faults in total
  // report 25000.
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["compact_stalls"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
  state.counters["thp_fallbacks"] = benchmark::Counter(fallbacks, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * size);
}

// The write loop copes with partial writes. fsync comes before rename, so the data reaches the
// disk before the target name switches to it.
void BM_SaveReference(benchmark::State& state) {
  const int64_t size = state.range(0);
  std::vector<char> data(size_t(size), 'x');
  const std::string target = folder()->filePath("out-ref.bin").toStdString();
  const std::string temp = target + ".tmp";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* p = data.data();
    size_t n = data.size();
    while (n > 0) {
      const ssize_t put = ::write(fd, p, n);
      if (put <= 0) std::abort();
      p += put;
      n -= size_t(put);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), target.c_str());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_SaveEditor(benchmark::State& state) {
  const int64_t size = state.range(0);
  HexView hex;
  std::string data(size_t(size), 'x');
  hex.setData({reinterpret_cast<const uint8_t*>(data.data()), int32_t(size)});
  const QString target = folder()->filePath("out-editor.bin");
  // Every iteration saves to the same target, replacing what the last one wrote.
  for (auto _ : state) hex.saveToFile(target);
  state.SetBytesProcessed(state.iterations() * size);
}

constexpr int64_t miB = 1 << 20;

// Each editor benchmark runs right after its references, on the same file.
BENCHMARK(BM_LoadLimit)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LoadReference)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LoadEditor)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_LoadLimit)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadReference)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadEditor)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveReference)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SaveEditor)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SaveReference)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveEditor)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
