// Searching 1 GiB for a pattern that occurs only at the far end, beside
// glibc memmem on the same data in the same run.
//
// Two kinds of data: random bytes, and real binary data (the system's shared
// libraries concatenated, repeated up to the size). The forward needles sit
// at the very end, the backward ones at the very start; each occurs nowhere
// else (every run checks the position found). A plain read of all the data
// shows the memory-scan ceiling.
//
// Arguments: data (0 random, 1 binary), needle length, and for the scan the
// mode (0 exact, 1 case-insensitive, 2 exact backward, 3 case-insensitive
// backward). BM_EditorSearch runs the whole HexCommand::Find command.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QApplication>

#include "editor/HexView.h"
#include "editor/HexViewSearch.h"
#include "document/SearchScan.h"

namespace {

constexpr size_t dataSize = size_t(1) << 30;
// Unusual letters and signs, so that they occur nowhere else in either kind
// of data, in any letter case.
const std::string forwardText = "zQ#jXv!wKp@uYb%f";
const std::string backwardText = "Vk&qZj=xWf~hGy^c";

// Forward needles are the text's last bytes, backward ones its first bytes,
// so that the whole text at each end holds the needles of every length.
std::string makeNeedle(bool backward, int64_t length) {
  const size_t n = size_t(length);
  return backward ? backwardText.substr(0, n) : forwardText.substr(forwardText.size() - n);
}

void placeNeedles(std::vector<uint8_t>& data) {
  std::memcpy(data.data() + data.size() - forwardText.size(), forwardText.data(), forwardText.size());
  std::memcpy(data.data(), backwardText.data(), backwardText.size());
}

const std::vector<uint8_t>& randomData() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(dataSize);
    std::mt19937_64 rng(42);
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(d.data() + i, &v, 8);
    }
    placeNeedles(d);
    return d;
  }();
  return data;
}

const std::vector<uint8_t>& binaryData() {
  static const std::vector<uint8_t> data = [] {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && name.find(".so") != std::string::npos) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<uint8_t> d;
    d.reserve(dataSize);
    while (d.size() < dataSize && !files.empty()) {
      for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t take = std::min(bytes.size(), dataSize - d.size());
        d.insert(d.end(), bytes.begin(), bytes.begin() + ptrdiff_t(take));
        if (d.size() == dataSize) break;
      }
    }
    d.resize(dataSize);
    placeNeedles(d);
    return d;
  }();
  return data;
}

const std::vector<uint8_t>& testData(int64_t kind) { return kind == 0 ? randomData() : binaryData(); }

void finish(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.SetLabel(state.range(0) == 0 ? "random" : "binary");
}

// Reads every byte once (16-byte loads OR-ed together): the ceiling.
void BM_ReadAll(benchmark::State& state) {
  const auto& data = testData(state.range(0));
  for (auto _ : state) {
    __m128i acc = _mm_setzero_si128();
    for (size_t i = 0; i < data.size(); i += 64) {
      const auto* p = reinterpret_cast<const __m128i*>(data.data() + i);
      acc = _mm_or_si128(acc, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                           _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3))));
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state, data.size());
}

void BM_Memmem(benchmark::State& state) {
  const auto& data = testData(state.range(0));
  const std::string needle = makeNeedle(false, state.range(1));
  const uint8_t* expected = data.data() + data.size() - needle.size();
  for (auto _ : state) {
    const void* p = memmem(data.data(), data.size(), needle.data(), needle.size());
    if (p != expected) state.SkipWithError("memmem found another position");
    benchmark::DoNotOptimize(p);
  }
  finish(state, data.size());
}

void BM_Scan(benchmark::State& state) {
  const auto& data = testData(state.range(0));
  const int mode = int(state.range(2));
  const bool fold = mode == 1 || mode == 3;
  const bool backward = mode >= 2;
  std::string needle = makeNeedle(backward, state.range(1));
  // Searched with the letters' case swapped, so that only folding finds it.
  if (fold)
    for (auto& c : needle)
      if (((c | 0x20) >= 'a') && ((c | 0x20) <= 'z')) c ^= 0x20;
  const int64_t expected = backward ? 0 : int64_t(data.size() - needle.size());
  for (auto _ : state) {
    const SearchPattern pattern(needle, fold);
    const int64_t at = pattern.Find(data.data(), data.size(), backward);
    if (at != expected) state.SkipWithError("the scan found another position");
    benchmark::DoNotOptimize(at);
  }
  finish(state, data.size());
}

// The whole command on an editor holding the data: HexCommand::Find, exact,
// forward from the start, for the 16-byte needle at the end.
void BM_EditorSearch(benchmark::State& state) {
  const auto& data = testData(state.range(0));
  HexView hex;
  hex.setData({data.data(), int32_t(data.size())});
  const std::string needle = makeNeedle(false, 16);
  for (auto _ : state) {
    SearchRequest sd;
    sd.options = {esoNewSearch, esoEntireScope, esoMatchCase};
    sd.textToFind = needle;
    hex.find(sd);
    if (sd.errorReason != eseOk || hex.selHigh().index != hex.dataSize()) state.SkipWithError("not found at the end");
  }
  finish(state, data.size());
}

}  // namespace

BENCHMARK(BM_ReadAll)->ArgsProduct({{0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Memmem)->ArgsProduct({{0, 1}, {6, 16}})->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Scan)->ArgsProduct({{0, 1}, {6, 16}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->MinTime(1);

BENCHMARK(BM_EditorSearch)->ArgsProduct({{0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1);

void benchPrepare() {
  // BYTELOOM_SCAN_BASELINE=1 measures the SSE2 kernels that every x86-64 has.
  if (qEnvironmentVariableIsSet("BYTELOOM_SCAN_BASELINE")) SearchPattern::useBaselineKernels(true);
  benchmark::AddCustomContext("scan kernels", SearchPattern::kernelName());
}
