// Copying a large selection to the clipboard and pasting it, beside one
// plain copy of the same bytes into a fresh block (the least either has to
// do).

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <QApplication>
#include <QClipboard>

#include "editor/HexView.h"
#include "platform/Memory.h"

namespace {

constexpr int32_t miB = 1 << 20;

// Bytes like a binary file: all values, with runs of text.
std::string sampleBytes(int32_t size) {
  std::string s(size_t(size), '\0');
  std::mt19937 rng(5);
  for (int32_t i = 0; i < size; i += 4) {
    const uint32_t v = rng();
    std::memcpy(&s[size_t(i)], &v, 4);
  }
  return s;
}

void BM_CopyReference(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  const std::string bytes = sampleBytes(size);
  for (auto _ : state) {
    uint8_t* block = allocBytes(size_t(size));
    std::memcpy(block, bytes.data(), size_t(size));
    benchmark::DoNotOptimize(block);
    freeBytes(block);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// The least a digits copy has to do: two digits a byte written into a fresh
// block, by a table.
void BM_DigitsReference(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  const std::string bytes = sampleBytes(size);
  char pairs[256][2];
  for (int b = 0; b < 256; ++b) {
    pairs[b][0] = "0123456789ABCDEF"[b >> 4];
    pairs[b][1] = "0123456789ABCDEF"[b & 15];
  }
  for (auto _ : state) {
    uint8_t* block = allocBytes(size_t(size) * 2);
    for (int32_t i = 0; i < size; ++i) std::memcpy(block + 2 * size_t(i), pairs[uint8_t(bytes[size_t(i)])], 2);
    benchmark::DoNotOptimize(block);
    freeBytes(block);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

int64_t statusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field) + 1)) * 1024;
  }
  return 0;
}

// Area: 0 digits (text of two digits a byte), 1 text (raw block and text).
// The counter extra_per_byte is the peak of resident memory during the
// copy beyond what the process held before it, per byte copied.
void BM_EditorCopy(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  HexView hex;
  {
    const std::string bytes = sampleBytes(size);
    hex.setData({reinterpret_cast<const uint8_t*>(bytes.data()), size});
  }
  hex.setEditArea(state.range(1) == 0 ? eaDigits : eaText);
  hex.setSelStart({0, 0});
  hex.setSelEnd({size, 0});
  double extra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = statusBytes("VmRSS:");
    state.ResumeTiming();
    hex.copy();
    state.PauseTiming();
    extra = std::max(extra, double(statusBytes("VmHWM:") - before));
    QGuiApplication::clipboard()->clear();
    state.ResumeTiming();
  }
  state.counters["extra_per_byte"] = extra / size;
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
  state.SetLabel(state.range(1) == 0 ? "digits" : "text");
}

// Pasting what the copy above placed into an empty editor; the same two
// areas (digits: the text read back as digits).
void BM_EditorPaste(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  {
    HexView source;
    const std::string bytes = sampleBytes(size);
    source.setData({reinterpret_cast<const uint8_t*>(bytes.data()), size});
    source.setEditArea(state.range(1) == 0 ? eaDigits : eaText);
    source.setSelStart({0, 0});
    source.setSelEnd({size, 0});
    source.copy();
  }
  HexView hex;
  hex.setEditArea(state.range(1) == 0 ? eaDigits : eaText);
  for (auto _ : state) {
    hex.paste();
    if (hex.dataSize() != size) state.SkipWithError("the paste lost bytes");
    state.PauseTiming();
    hex.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
  state.SetLabel(state.range(1) == 0 ? "digits" : "text");
}

}  // namespace

BENCHMARK(BM_CopyReference)->Arg(256 * miB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DigitsReference)->Arg(256 * miB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditorCopy)->Args({256 * miB, 0})->Args({256 * miB, 1})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DigitsReference)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EditorCopy)->Args({1024 * miB, 0})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EditorPaste)->Args({256 * miB, 0})->Args({256 * miB, 1})->Unit(benchmark::kMillisecond)->Iterations(5);
