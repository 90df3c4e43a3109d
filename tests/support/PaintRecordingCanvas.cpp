#include "support/PaintRecordingCanvas.h"

#include <algorithm>
#include <stdexcept>

void TPaintRecordingCanvas::Record(TOp op) {
  if (FailAt >= 0 && int64_t(Ops.size()) == FailAt) throw std::runtime_error("canvas failure");
  op.CharExtra = CharExtra();
  Ops.push_back(std::move(op));
}

void TPaintRecordingCanvas::FillRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  TOp op;
  op.Kind = TOp::opFill;
  op.Rect = rect;
  op.Brush = BrushColor();
  Record(std::move(op));
  TCanvas::FillRect(rect);
}

void TPaintRecordingCanvas::RecordText(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  TOp op;
  op.Kind = TOp::opText;
  op.Rect = rect;
  op.X = x;
  op.Y = y;
  op.Pitch = pitch;
  op.Text = std::string(text);
  op.Brush = BrushColor();
  op.FontColor = Font().Color();
  op.Opaque = BrushStyle() == Qt::SolidPattern;
  Record(std::move(op));
}

void TPaintRecordingCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, std::string_view text) {
  RecordText(rect, x, y, 0, text);
  TCanvas::TextRect(rect, x, y, text);
}

void TPaintRecordingCanvas::CellTextRect(const TRect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  RecordText(rect, x, y, pitch, text);
  TCanvas::CellTextRect(rect, x, y, pitch, text);
}

void TPaintRecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  // The extent is the font's business; record the starting point only.
  RecordText({x, y, x, y}, x, y, 0, text);
  TCanvas::TextOut(x, y, text);
}

std::optional<TPaintRecordingCanvas::TPixel> TPaintRecordingCanvas::At(int32_t x, int32_t y) const {
  TPixel px;
  bool top = true;
  for (auto it = Ops.rbegin(); it != Ops.rend(); ++it) {
    const TOp& op = *it;
    if (!op.Rect.Contains(QPoint(x, y))) continue;
    if (top) {
      // The character comes from the last thing drawn over the pixel.
      top = false;
      if (op.Kind == TOp::opText && op.Pitch > 0 && x >= op.X) {
        const size_t k = size_t((x - op.X) / op.Pitch);
        if (k < op.Text.size()) {
          px.Char = op.Text[k];
          px.TextColor = op.FontColor;
        }
      }
    }
    if (op.Kind == TOp::opFill || op.Opaque) {
      px.Background = op.Brush;
      return px;
    }
  }
  return std::nullopt;
}

std::optional<QColor> TPaintRecordingCanvas::BackgroundAt(int32_t x, int32_t y) const {
  const auto px = At(x, y);
  if (!px) return std::nullopt;
  return px->Background;
}

const TPaintRecordingCanvas::TOp* TPaintRecordingCanvas::TextAt(int32_t x, int32_t y) const {
  for (auto it = Ops.rbegin(); it != Ops.rend(); ++it) {
    if (it->Kind == TOp::opText && it->Rect.Contains(QPoint(x, y))) return &*it;
  }
  return nullptr;
}

TPaintRecordingCanvas::THoles TPaintRecordingCanvas::Holes(const TRect& area) const {
  THoles holes;
  if (area.IsEmpty()) return holes;
  const int32_t w = area.Width(), h = area.Height();
  std::vector<bool> covered(size_t(w) * size_t(h));
  for (const TOp& op : Ops) {
    if (op.Kind == TOp::opText && !op.Opaque) continue;
    const int32_t l = std::max(op.Rect.Left, area.Left), r = std::min(op.Rect.Right, area.Right);
    const int32_t t = std::max(op.Rect.Top, area.Top), b = std::min(op.Rect.Bottom, area.Bottom);
    for (int32_t y = t; y < b; ++y) {
      for (int32_t x = l; x < r; ++x) covered[size_t(y - area.Top) * size_t(w) + size_t(x - area.Left)] = true;
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (!covered[size_t(y) * size_t(w) + size_t(x)]) {
        if (holes.Count++ == 0) holes.First = {area.Left + x, area.Top + y};
      }
    }
  }
  return holes;
}
