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

std::atomic<int64_t> allocationCount{0};

}  // namespace

void* operator new(size_t n) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct View {
  HexView hex;
  std::string data;
  QImage image;

  explicit View(int32_t lineSize) {
    hex.resize(1920, 1080);
    hex.show();
    QApplication::processEvents();
    hex.setLineSize(lineSize);
    std::mt19937 random(12345);
    data.resize(1 << 20);
    for (char& c : data) c = char(random());
    hex.setData({reinterpret_cast<const uint8_t*>(data.data()), int32_t(data.size())});
    hex.setSelStart({5 * lineSize + 3, 1});
    hex.setSelEnd({30 * lineSize + 9, 0});
    QApplication::processEvents();
    image = QImage(hex.clientWidth(), hex.clientHeight(), QImage::Format_ARGB32_Premultiplied);
  }

  int32_t visibleRows() const { return hex.clientHeight() / hex.lineHeight() + 1; }

  // The rows as the view lays them out, one string each: address, gap,
  // digit pairs with the group blanks, gap, characters.
  std::vector<QString> rowTexts() const {
    std::vector<QString> rows;
    const int32_t n = hex.lineSize();
    for (int32_t r = 0; r < visibleRows(); ++r) {
      QString s = QString::asprintf("0x%08X  ", r * n);
      for (int32_t i = 0; i < n; ++i) {
        s += QString::asprintf("%02X", uint8_t(data[size_t(r * n + i)]));
        if (i < n - 1 && (i + 1) % hex.digitGrouping() == 0) s += ' ';
      }
      s += "  ";
      for (int32_t i = 0; i < n; ++i) s += QChar(uint8_t(hex.charMapping()[uint8_t(data[size_t(r * n + i)])]));
      rows.push_back(s);
    }
    return rows;
  }
};

void BM_Reference(benchmark::State& state) {
  View view(int32_t(state.range(0)));
  const std::vector<QString> rows = view.rowTexts();
  Canvas measure(nullptr, view.hex.viewport());
  measure.font().assign(view.hex.viewFont());
  QFont font = measure.font().toQFont();
  font.setLetterSpacing(QFont::AbsoluteSpacing, view.hex.charExtra());
  const int ascent = QFontMetrics(font).ascent();
  const int32_t lh = view.hex.lineHeight();
  const int32_t d = (lh - std::abs(view.hex.viewFont().height())) / 2;
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t before = allocationCount.load();
    QPainter p(&view.image);
    p.fillRect(view.image.rect(), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    for (size_t r = 0; r < rows.size(); ++r) p.drawText(QPoint(0, int(r) * lh + d + ascent), rows[r]);
    p.end();
    allocations += allocationCount.load() - before;
  }
  // The same counters as the repaint: the CSV report needs them in every run.
  state.counters["rows"] = double(rows.size());
  state.counters["client_w"] = view.hex.clientWidth();
  state.counters["client_h"] = view.hex.clientHeight();
  state.counters["allocs/paint"] = double(allocations) / double(state.iterations());
}

void BM_Repaint(benchmark::State& state) {
  View view(int32_t(state.range(0)));
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t before = allocationCount.load();
    // The control's own paint handler, drawing into the image.
    view.hex.viewport()->render(&view.image, QPoint(), QRegion(), QWidget::RenderFlags());
    allocations += allocationCount.load() - before;
  }
  state.counters["rows"] = double(view.visibleRows());
  state.counters["client_w"] = view.hex.clientWidth();
  state.counters["client_h"] = view.hex.clientHeight();
  state.counters["allocs/paint"] = double(allocations) / double(state.iterations());
}

// Each repaint runs right after its reference.
BENCHMARK(BM_Reference)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Repaint)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reference)->Arg(48)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Repaint)->Arg(48)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
