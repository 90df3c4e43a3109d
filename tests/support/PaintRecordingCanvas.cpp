/*
 * Records each drawing call as an Op before passing it on to the base Canvas, and answers tests
 * from that list. at walks the ops newest first to find a pixel's character and background. textAt
 * reads the same list, and holes marks every pixel covered by a fill or opaque text.
 */
#include "support/PaintRecordingCanvas.h"

#include <algorithm>
#include <stdexcept>

void PaintRecordingCanvas::record(Op op) {
  // Checked before the push, so with failAt 2 the third op throws, ops keeps two entries, and the
  // base canvas never draws that op.
  if (failAt >= 0 && int64_t(ops.size()) == failAt) throw std::runtime_error("canvas failure");
  op.charExtra = charExtra();
  ops.push_back(std::move(op));
}

void PaintRecordingCanvas::fillRect(const Rect& rect) {
  // Empty rectangles leave no op and draw nothing.
  if (rect.isEmpty()) return;
  Op op;
  op.Kind = Op::opFill;
  op.rect = rect;
  op.brush = brushColor();
  record(std::move(op));
  Canvas::fillRect(rect);
}

void PaintRecordingCanvas::recordText(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  Op op;
  op.Kind = Op::opText;
  op.rect = rect;
  op.x = x;
  op.y = y;
  op.pitch = pitch;
  op.text = std::string(text);
  op.brush = brushColor();
  op.fontColor = font().color();
  op.opaque = brushStyle() == Qt::SolidPattern;
  record(std::move(op));
}

void PaintRecordingCanvas::textRect(const Rect& rect, int32_t x, int32_t y, std::string_view text) {
  recordText(rect, x, y, 0, text);
  Canvas::textRect(rect, x, y, text);
}

void PaintRecordingCanvas::cellTextRect(const Rect& rect, int32_t x, int32_t y, int32_t pitch, std::string_view text) {
  recordText(rect, x, y, pitch, text);
  Canvas::cellTextRect(rect, x, y, pitch, text);
}

void PaintRecordingCanvas::textOut(int32_t x, int32_t y, std::string_view text) {
  // The extent is the font's business; record the starting point only.
  recordText({x, y, x, y}, x, y, 0, text);
  Canvas::textOut(x, y, text);
}

std::optional<PaintRecordingCanvas::Pixel> PaintRecordingCanvas::at(int32_t x, int32_t y) const {
  Pixel px;
  bool top = true;
  // Only the newest op over the pixel can supply the character; transparent text further down is
  // passed over, and the first fill or opaque text met gives the background and ends the walk.
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    const Op& op = *it;
    if (!op.rect.contains(QPoint(x, y))) continue;
    if (top) {
      // The character comes from the last thing drawn over the pixel.
      top = false;
      if (op.Kind == Op::opText && op.pitch > 0 && x >= op.x) {
        // Example: op.x 100, pitch 8 and x 117 give cell 2, so text[2]; a pitch of 0 never yields
        // a character.
        const size_t k = size_t((x - op.x) / op.pitch);
        if (k < op.text.size()) {
          px.character = op.text[k];
          px.textColor = op.fontColor;
        }
      }
    }
    if (op.Kind == Op::opFill || op.opaque) {
      px.background = op.brush;
      return px;
    }
  }
  return std::nullopt;
}

std::optional<QColor> PaintRecordingCanvas::backgroundAt(int32_t x, int32_t y) const {
  const auto px = at(x, y);
  if (!px) return std::nullopt;
  return px->background;
}

const PaintRecordingCanvas::Op* PaintRecordingCanvas::textAt(int32_t x, int32_t y) const {
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    if (it->Kind == Op::opText && it->rect.contains(QPoint(x, y))) return &*it;
  }
  return nullptr;
}

PaintRecordingCanvas::Holes PaintRecordingCanvas::holes(const Rect& area) const {
  Holes holes;
  if (area.isEmpty()) return holes;
  const int32_t w = area.width(), h = area.height();
  // One flag per pixel of the area, row by row; the loops treat right and bottom as exclusive, so
  // a zero-width textOut rectangle covers nothing.
  std::vector<bool> covered(size_t(w) * size_t(h));
  for (const Op& op : ops) {
    if (op.Kind == Op::opText && !op.opaque) continue;
    const int32_t l = std::max(op.rect.left, area.left), r = std::min(op.rect.right, area.right);
    const int32_t t = std::max(op.rect.top, area.top), b = std::min(op.rect.bottom, area.bottom);
    for (int32_t y = t; y < b; ++y) {
      for (int32_t x = l; x < r; ++x) covered[size_t(y - area.top) * size_t(w) + size_t(x - area.left)] = true;
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (!covered[size_t(y) * size_t(w) + size_t(x)]) {
        // The first hole is taken in row order and given in canvas coordinates.
        if (holes.count++ == 0) holes.first = {area.left + x, area.top + y};
      }
    }
  }
  return holes;
}
