// A full repaint of a maximised view beside a reference that draws the same
// rows with one drawText per row, in the same font, onto the same image.
//
// The view: 1920 x 1080, the default font, every row full of bytes and a
// selection crossing rows. Two row widths: the default 16 bytes per row, and
// 48, which fills the screen's width. Each paint is counted for heap
// allocations, which must not grow with the number of cells.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "editor/HexView.h"

namespace {

std::atomic<int64_t> Allocations{0};

}  // namespace

void* operator new(size_t n) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct TView {
  HexView Hex;
  std::string Data;
  QImage Image;

  explicit TView(int32_t lineSize) {
    Hex.resize(1920, 1080);
    Hex.show();
    QApplication::processEvents();
    Hex.SetLineSize(lineSize);
    std::mt19937 random(12345);
    Data.resize(1 << 20);
    for (char& c : Data) c = char(random());
    Hex.SetData({reinterpret_cast<const uint8_t*>(Data.data()), int32_t(Data.size())});
    Hex.SetSelStart({5 * lineSize + 3, 1});
    Hex.SetSelEnd({30 * lineSize + 9, 0});
    QApplication::processEvents();
    Image = QImage(Hex.ClientWidth(), Hex.ClientHeight(), QImage::Format_ARGB32_Premultiplied);
  }

  int32_t VisibleRows() const { return Hex.ClientHeight() / Hex.LineHeight() + 1; }

  // The rows as the view lays them out, one string each: address, gap,
  // digit pairs with the group blanks, gap, characters.
  std::vector<QString> RowTexts() const {
    std::vector<QString> rows;
    const int32_t n = Hex.LineSize();
    for (int32_t r = 0; r < VisibleRows(); ++r) {
      QString s = QString::asprintf("0x%08X  ", r * n);
      for (int32_t i = 0; i < n; ++i) {
        s += QString::asprintf("%02X", uint8_t(Data[size_t(r * n + i)]));
        if (i < n - 1 && (i + 1) % Hex.DigitGrouping() == 0) s += ' ';
      }
      s += "  ";
      for (int32_t i = 0; i < n; ++i) s += QChar(uint8_t(Hex.CharMapping()[uint8_t(Data[size_t(r * n + i)])]));
      rows.push_back(s);
    }
    return rows;
  }
};

void BM_Reference(benchmark::State& state) {
  TView view(int32_t(state.range(0)));
  const std::vector<QString> rows = view.RowTexts();
  TCanvas measure(nullptr, view.Hex.viewport());
  measure.Font().Assign(view.Hex.Font());
  QFont font = measure.Font().ToQFont();
  font.setLetterSpacing(QFont::AbsoluteSpacing, view.Hex.CharExtra());
  const int ascent = QFontMetrics(font).ascent();
  const int32_t lh = view.Hex.LineHeight();
  const int32_t d = (lh - std::abs(view.Hex.Font().Height())) / 2;
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t before = Allocations.load();
    QPainter p(&view.Image);
    p.fillRect(view.Image.rect(), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    for (size_t r = 0; r < rows.size(); ++r) p.drawText(QPoint(0, int(r) * lh + d + ascent), rows[r]);
    p.end();
    allocations += Allocations.load() - before;
  }
  // The same counters as the repaint: the CSV report needs them in every run.
  state.counters["rows"] = double(rows.size());
  state.counters["client_w"] = view.Hex.ClientWidth();
  state.counters["client_h"] = view.Hex.ClientHeight();
  state.counters["allocs/paint"] = double(allocations) / double(state.iterations());
}

void BM_Repaint(benchmark::State& state) {
  TView view(int32_t(state.range(0)));
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t before = Allocations.load();
    // The control's own paint handler, drawing into the image.
    view.Hex.viewport()->render(&view.Image, QPoint(), QRegion(), QWidget::RenderFlags());
    allocations += Allocations.load() - before;
  }
  state.counters["rows"] = double(view.VisibleRows());
  state.counters["client_w"] = view.Hex.ClientWidth();
  state.counters["client_h"] = view.Hex.ClientHeight();
  state.counters["allocs/paint"] = double(allocations) / double(state.iterations());
}

// Each repaint runs right after its reference.
BENCHMARK(BM_Reference)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Repaint)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reference)->Arg(48)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Repaint)->Arg(48)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
