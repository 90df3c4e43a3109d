// Inserting and deleting one byte at offset 0 of a 100 miB buffer, beside a
// bare realloc + memmove of the same size: the buffer is contiguous and
// always exactly as large as its data, so every edit moves everything after
// it. The control is never shown, so nothing is repainted.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>

#include "editor/HexView.h"

namespace {

constexpr int32_t miB = 1 << 20;

std::string pattern(int32_t size) {
  std::string data(size_t(size), '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31 + 7);
  return data;
}

void BM_Reference(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const std::string data = pattern(int32_t(n));
  auto* p = static_cast<uint8_t*>(std::malloc(n));
  std::memcpy(p, data.data(), n);
  for (auto _ : state) {
    p = static_cast<uint8_t*>(std::realloc(p, n + 1));
    std::memmove(p + 1, p, n);
    p[0] = 'x';
    std::memmove(p, p + 1, n);
    p = static_cast<uint8_t*>(std::realloc(p, n));
    benchmark::DoNotOptimize(p);
  }
  if (std::memcmp(p, data.data(), n) != 0) state.SkipWithError("reference lost its bytes");
  std::free(p);
}

// The buffer primitives under every edit.
void BM_EditorPrimitives(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  const std::string data = pattern(n);
  HexView hex;
  hex.setData({reinterpret_cast<const uint8_t*>(data.data()), n});
  for (auto _ : state) {
    hex.insertByte(0, 'x');
    hex.deleteByte(0);
    benchmark::DoNotOptimize(hex.buffer());
  }
  if (hex.dataSize() != n || std::memcmp(hex.buffer(), data.data(), size_t(n)) != 0) {
    state.SkipWithError("editor lost its bytes");
  }
}

// The same through the commands, with their undo records.
void BM_EditorCommands(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  const std::string data = pattern(n);
  HexView hex;
  hex.setData({reinterpret_cast<const uint8_t*>(data.data()), n});
  std::string x = "x";
  for (auto _ : state) {
    if (!hex.insertBytes(QByteArrayView(x.data(), qsizetype(x.size()))) || !hex.deleteChar()) {
      state.SkipWithError("command refused");
      break;
    }
    benchmark::DoNotOptimize(hex.buffer());
  }
  if (hex.dataSize() != n || std::memcmp(hex.buffer(), data.data(), size_t(n)) != 0) {
    state.SkipWithError("editor lost its bytes");
  }
}

// The limit of undoing and redoing an insert at offset 0: everything after
// it moves by one byte, down and up again.
void BM_MoveLimit(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  auto* p = static_cast<uint8_t*>(std::malloc(n + 1));
  std::memset(p, 7, n + 1);
  for (auto _ : state) {
    std::memmove(p, p + 1, n);
    std::memmove(p + 1, p, n);
    benchmark::DoNotOptimize(p);
  }
  std::free(p);
}

// One insert typed at offset 0, then undone and redone: one iteration is an
// undo and a redo.
void BM_UndoRedoInsert(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  HexView hex;
  {
    const std::string data = pattern(n);
    hex.setData({reinterpret_cast<const uint8_t*>(data.data()), n});
  }
  hex.setOverwriteMode(false);
  std::string x = "x";
  if (!hex.insertBytes(QByteArrayView(x.data(), qsizetype(x.size())))) state.SkipWithError("insert refused");
  for (auto _ : state) {
    if (!hex.undo() || hex.dataSize() != n || !hex.redo() || hex.dataSize() != n + 1) {
      state.SkipWithError("undo or redo did not restore the size");
      break;
    }
    benchmark::DoNotOptimize(hex.buffer());
  }
  if (hex.buffer()[0] != 'x') state.SkipWithError("redo lost the insert");
}

// Each editor benchmark runs right after the reference, on the same size.
// At the size where blocks become mapped: 1 miB - 1 grows to 1 miB and
// shrinks back with every iteration.
BENCHMARK(BM_Reference)->Arg(miB - 1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_EditorPrimitives)->Arg(miB - 1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_Reference)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EditorPrimitives)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Reference)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EditorCommands)->Arg(100 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MoveLimit)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_UndoRedoInsert)->Arg(1024 * miB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
