// Loading and saving files beside the plain system calls that do the same
// work: malloc + read() for loading, write + fsync + rename for saving.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "editor/KHexEditor.h"

namespace {

QTemporaryDir* Folder() {
  static QTemporaryDir dir;
  return &dir;
}

std::string FileOfSize(int64_t size) {
  const std::string path = Folder()->filePath(QString("in-%1.bin").arg(size)).toStdString();
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && st.st_size == size) return path;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> chunk(1 << 20);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 31 + 7);
  for (int64_t done = 0; done < size; done += int64_t(chunk.size())) {
    if (::write(fd, chunk.data(), chunk.size()) < 0) std::abort();
  }
  ::close(fd);
  return path;
}

void ReadAll(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n > (size_t(1) << 30) ? (size_t(1) << 30) : n);
    if (got <= 0) std::abort();
    p += got;
    n -= size_t(got);
  }
}

void BM_LoadReference(benchmark::State& state) {
  const int64_t size = state.range(0);
  const std::string path = FileOfSize(size);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    char* p = static_cast<char*>(std::malloc(size_t(size)));
    ReadAll(fd, p, size_t(size));
    ::close(fd);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_LoadEditor(benchmark::State& state) {
  const int64_t size = state.range(0);
  const QString path = QString::fromStdString(FileOfSize(size));
  TKHexEditor hex;
  for (auto _ : state) {
    hex.LoadFromFile(path);
    benchmark::DoNotOptimize(hex.Buffer());
    state.PauseTiming();
    hex.Clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_SaveReference(benchmark::State& state) {
  const int64_t size = state.range(0);
  std::vector<char> data(size_t(size), 'x');
  const std::string target = Folder()->filePath("out-ref.bin").toStdString();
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
  TKHexEditor hex;
  std::string data(size_t(size), 'x');
  hex.SetData({reinterpret_cast<const uint8_t*>(data.data()), int32_t(size)});
  const QString target = Folder()->filePath("out-editor.bin");
  for (auto _ : state) hex.SaveToFile(target);
  state.SetBytesProcessed(state.iterations() * size);
}

constexpr int64_t MiB = 1 << 20;

// Each editor benchmark runs right after its reference, on the same file.
BENCHMARK(BM_LoadReference)->Arg(100 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LoadEditor)->Arg(100 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LoadReference)->Arg(1024 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadEditor)->Arg(1024 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveReference)->Arg(100 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SaveEditor)->Arg(100 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SaveReference)->Arg(1024 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveEditor)->Arg(1024 * MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
