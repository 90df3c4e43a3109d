// Replace All through the editor's command, beside plain references in the
// same run:
// - dense: 100 miB where every byte matches, "a" -> "bb", against one plain
//   loop that builds the same output into a new buffer;
// - sparse: 1 GiB of random bytes with 16 occurrences of a 6-byte text,
//   replaced by 6 bytes (and by 8), against finding those occurrences alone;
// - undo and redo of each, against a memcpy of the buffer.
// Every case checks its result once. The control is never shown.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/HexView.h"
#include "editor/HexViewSearch.h"
#include "document/SearchScan.h"

namespace {

constexpr int32_t denseSize = 100 << 20;
constexpr int32_t sparseSize = 1 << 30;
constexpr int hits = 16;
const std::string needle = "Qz#7kW";

SearchRequest replaceAllRecord(const std::string& find, const std::string& replace) {
  SearchRequest sd;
  sd.options = {esoNewSearch, esoEntireScope, esoReplaceAll, esoMatchCase};
  sd.textToFind = find;
  sd.textToReplace = replace;
  return sd;
}

HexView& denseEditor() {
  static HexView* hex = [] {
    auto* h = new HexView;
    const std::string data(size_t(denseSize), 'a');
    h->setData({reinterpret_cast<const uint8_t*>(data.data()), denseSize});
    return h;
  }();
  return *hex;
}

// Random bytes with the needle at Hits places spread over the data; it
// occurs nowhere else (checked by the search alone).
HexView& sparseEditor() {
  static HexView* hex = [] {
    auto* h = new HexView;
    std::vector<uint8_t> d(static_cast<size_t>(sparseSize));
    std::mt19937_64 rng(3);
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(d.data() + i, &v, 8);
    }
    for (int k = 0; k < hits; ++k)
      std::memcpy(d.data() + size_t(k) * (d.size() / hits) + 12345, needle.data(), needle.size());
    h->setData({d.data(), sparseSize});
    return h;
  }();
  return *hex;
}

void Replace(benchmark::State& state, HexView& hex, SearchRequest sd, int64_t expectedSize) {
  if (!hex.replace(sd) || sd.errorReason != eseOk || hex.dataSize() != expectedSize) {
    state.SkipWithError("Replace All did not give the expected size");
  }
}

// ------------------------------------------------------------------ dense

void BM_BuildReference(benchmark::State& state) {
  const HexView& hex = denseEditor();
  const uint8_t* in = hex.buffer();
  const size_t n = size_t(hex.dataSize());
  for (auto _ : state) {
    auto* out = static_cast<uint8_t*>(std::malloc(2 * n));
    uint8_t* o = out;
    for (size_t i = 0; i < n; ++i) {
      if (in[i] == 'a') {
        *o++ = 'b';
        *o++ = 'b';
      } else {
        *o++ = in[i];
      }
    }
    benchmark::DoNotOptimize(out);
    if (size_t(o - out) != 2 * n) state.SkipWithError("reference built another size");
    std::free(out);
  }
}

void BM_ReplaceAllDense(benchmark::State& state) {
  HexView& hex = denseEditor();
  for (auto _ : state) {
    Replace(state, hex, replaceAllRecord("a", "bb"), 2 * int64_t(denseSize));
    state.PauseTiming();
    hex.undo();
    state.ResumeTiming();
  }
  if (hex.dataSize() != denseSize || hex.buffer()[denseSize - 1] != 'a') state.SkipWithError("undo lost the bytes");
}

// A memcpy of the buffer into memory already touched.
void memcpyReference(benchmark::State& state, const HexView& hex) {
  std::vector<uint8_t> copy(size_t(hex.dataSize()), 1);
  for (auto _ : state) {
    std::memcpy(copy.data(), hex.buffer(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_MemcpyDense(benchmark::State& state) { memcpyReference(state, denseEditor()); }
void BM_MemcpySparse(benchmark::State& state) { memcpyReference(state, sparseEditor()); }

// One iteration is an undo and a redo of the Replace All.
void undoRedo(benchmark::State& state, HexView& hex, const std::string& find, const std::string& replace,
              int64_t replacedSize) {
  Replace(state, hex, replaceAllRecord(find, replace), replacedSize);
  for (auto _ : state) {
    if (!hex.undo() || !hex.redo()) state.SkipWithError("undo or redo refused");
  }
  if (hex.dataSize() != replacedSize) state.SkipWithError("redo gave another size");
  hex.undo();
}

void BM_UndoRedoDense(benchmark::State& state) { undoRedo(state, denseEditor(), "a", "bb", 2 * int64_t(denseSize)); }

// ----------------------------------------------------------------- sparse

// Every occurrence found one after the other, as a Replace All must.
void BM_SearchAlone(benchmark::State& state) {
  const HexView& hex = sparseEditor();
  const SearchPattern pattern(needle, false);
  for (auto _ : state) {
    int found = 0;
    for (int64_t at = 0;;) {
      const int64_t r = pattern.Find(hex.buffer() + at, size_t(hex.dataSize() - at), false);
      if (r < 0) break;
      ++found;
      at += r + int64_t(needle.size());
    }
    if (found != hits) state.SkipWithError("the needle is not where it was put");
  }
}

void BM_ReplaceAllSparse(benchmark::State& state) {
  HexView& hex = sparseEditor();
  const std::string replacement(size_t(state.range(0)), 'x');
  const int64_t expected = int64_t(sparseSize) + hits * (state.range(0) - int64_t(needle.size()));
  for (auto _ : state) {
    Replace(state, hex, replaceAllRecord(needle, replacement), expected);
    state.PauseTiming();
    hex.undo();
    state.ResumeTiming();
  }
}

void BM_UndoRedoSparse(benchmark::State& state) {
  const std::string replacement(size_t(state.range(0)), 'x');
  undoRedo(state, sparseEditor(), needle, replacement,
           int64_t(sparseSize) + hits * (state.range(0) - int64_t(needle.size())));
}

}  // namespace

// Each case runs right after its reference.
BENCHMARK(BM_BuildReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReplaceAllDense)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MemcpyDense)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_UndoRedoDense)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SearchAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReplaceAllSparse)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MemcpySparse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_UndoRedoSparse)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
