// Replace All through the editor's command, beside plain references in the
// same run:
// - dense: 100 MiB where every byte matches, "a" -> "bb", against one plain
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
#include "document/KHexEditorSearchScan.h"

namespace {

constexpr int32_t DenseSize = 100 << 20;
constexpr int32_t SparseSize = 1 << 30;
constexpr int Hits = 16;
const std::string Needle = "Qz#7kW";

TKHexEditorSearchData ReplaceAllRecord(const std::string& find, const std::string& replace) {
  TKHexEditorSearchData sd;
  sd.Options = {esoNewSearch, esoEntireScope, esoReplaceAll, esoMatchCase};
  sd.TextToFind = find;
  sd.TextToReplace = replace;
  return sd;
}

HexView& DenseEditor() {
  static HexView* hex = [] {
    auto* h = new HexView;
    const std::string data(size_t(DenseSize), 'a');
    h->SetData({reinterpret_cast<const uint8_t*>(data.data()), DenseSize});
    return h;
  }();
  return *hex;
}

// Random bytes with the needle at Hits places spread over the data; it
// occurs nowhere else (checked by the search alone).
HexView& SparseEditor() {
  static HexView* hex = [] {
    auto* h = new HexView;
    std::vector<uint8_t> d(static_cast<size_t>(SparseSize));
    std::mt19937_64 rng(3);
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(d.data() + i, &v, 8);
    }
    for (int k = 0; k < Hits; ++k)
      std::memcpy(d.data() + size_t(k) * (d.size() / Hits) + 12345, Needle.data(), Needle.size());
    h->SetData({d.data(), SparseSize});
    return h;
  }();
  return *hex;
}

void Replace(benchmark::State& state, HexView& hex, TKHexEditorSearchData sd, int64_t expectedSize) {
  if (!hex.replace(sd) || sd.ErrorReason != eseOk || hex.Size() != expectedSize) {
    state.SkipWithError("Replace All did not give the expected size");
  }
}

// ------------------------------------------------------------------ dense

void BM_BuildReference(benchmark::State& state) {
  const HexView& hex = DenseEditor();
  const uint8_t* in = hex.Buffer();
  const size_t n = size_t(hex.Size());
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
  HexView& hex = DenseEditor();
  for (auto _ : state) {
    Replace(state, hex, ReplaceAllRecord("a", "bb"), 2 * int64_t(DenseSize));
    state.PauseTiming();
    hex.undo();
    state.ResumeTiming();
  }
  if (hex.Size() != DenseSize || hex.Buffer()[DenseSize - 1] != 'a') state.SkipWithError("undo lost the bytes");
}

// A memcpy of the buffer into memory already touched.
void MemcpyReference(benchmark::State& state, const HexView& hex) {
  std::vector<uint8_t> copy(size_t(hex.Size()), 1);
  for (auto _ : state) {
    std::memcpy(copy.data(), hex.Buffer(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_MemcpyDense(benchmark::State& state) { MemcpyReference(state, DenseEditor()); }
void BM_MemcpySparse(benchmark::State& state) { MemcpyReference(state, SparseEditor()); }

// One iteration is an undo and a redo of the Replace All.
void UndoRedo(benchmark::State& state, HexView& hex, const std::string& find, const std::string& replace,
              int64_t replacedSize) {
  Replace(state, hex, ReplaceAllRecord(find, replace), replacedSize);
  for (auto _ : state) {
    if (!hex.undo() || !hex.redo()) state.SkipWithError("undo or redo refused");
  }
  if (hex.Size() != replacedSize) state.SkipWithError("redo gave another size");
  hex.undo();
}

void BM_UndoRedoDense(benchmark::State& state) {
  UndoRedo(state, DenseEditor(), "a", "bb", 2 * int64_t(DenseSize));
}

// ----------------------------------------------------------------- sparse

// Every occurrence found one after the other, as a Replace All must.
void BM_SearchAlone(benchmark::State& state) {
  const HexView& hex = SparseEditor();
  const TKHexEditorPattern pattern(Needle, false);
  for (auto _ : state) {
    int found = 0;
    for (int64_t at = 0;;) {
      const int64_t r = pattern.Find(hex.Buffer() + at, size_t(hex.Size() - at), false);
      if (r < 0) break;
      ++found;
      at += r + int64_t(Needle.size());
    }
    if (found != Hits) state.SkipWithError("the needle is not where it was put");
  }
}

void BM_ReplaceAllSparse(benchmark::State& state) {
  HexView& hex = SparseEditor();
  const std::string replacement(size_t(state.range(0)), 'x');
  const int64_t expected = int64_t(SparseSize) + Hits * (state.range(0) - int64_t(Needle.size()));
  for (auto _ : state) {
    Replace(state, hex, ReplaceAllRecord(Needle, replacement), expected);
    state.PauseTiming();
    hex.undo();
    state.ResumeTiming();
  }
}

void BM_UndoRedoSparse(benchmark::State& state) {
  const std::string replacement(size_t(state.range(0)), 'x');
  UndoRedo(state, SparseEditor(), Needle, replacement,
           int64_t(SparseSize) + Hits * (state.range(0) - int64_t(Needle.size())));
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
