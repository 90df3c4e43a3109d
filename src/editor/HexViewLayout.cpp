// Layout geometry and hit-testing: cell metrics, the row layout, scroll
// limits and the conversions between positions and client points.

#include <algorithm>
#include <climits>

#include "editor/HexView.h"

namespace {

// Truncating division, as the row and cell arithmetic expects.
int64_t divOrZero(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

}  // namespace

// Measures the font on a canvas over the viewport. The cell width is the average character width
// plus spacing on both sides, and the line height is a percentage of the font height.
void HexView::updateCharMetrics() {
  Canvas canvas(nullptr, viewport());
  canvas.font().assign(m_font);
  const TextMetric tm = canvas.textMetrics();
  // An odd average width gets one more pixel so the extra stays even: width 7 with spacing 1 gives
  // extra 3 and cell width 10.
  m_charExtra = 2 * m_charSpacing + (tm.aveCharWidth % 2 != 0 ? 1 : 0);
  m_charWidth = tm.aveCharWidth + m_charExtra;
  // Integer percent: font height 16 at 125 gives 20.
  m_lineHeight = m_lineHeightPercent * tm.height / 100;
  // A degenerate font must not leave a zero divisor behind.
  if (m_charWidth < 1) m_charWidth = 1;
  if (m_lineHeight < 1) m_lineHeight = 1;
}

int32_t HexView::addressDigits() const {
  const int64_t base = m_addressMode == eamHex ? 16 : 10;
  int32_t digits = 1;
  // Counts the digits of the data size, which is the end position's address: 256 bytes in hex goes
  // 256, 16, 1 and gives three digits.
  for (int64_t n = dataSize(); n >= base; n /= base) ++digits;
  return std::max(m_addressSize, digits);
}

RowGeometry HexView::getLayout() { return rowLayout(m_lineSize); }

RowGeometry HexView::rowLayout(int32_t lineSize) {
  RowGeometry::Columns columns;
  columns.setFlag(RowGeometry::Column::Address, m_drawStyles.testFlag(edAddress));
  columns.setFlag(RowGeometry::Column::Digits, m_drawStyles.testFlag(edDigits));
  columns.setFlag(RowGeometry::Column::Text, m_drawStyles.testFlag(edText));
  // The address column holds the prefix and the digits, so it widens once the buffer grows past a
  // power of the base.
  return RowGeometry(columns, lineSize, m_digitGrouping, int32_t(m_addressPrefix.size()) + addressDigits(),
                     m_separatorWidth, m_charWidth);
}

int64_t HexView::totalLines() { return getLayout().rowCount(dataSize()); }

int32_t HexView::visibleLines() { return clientHeight() / m_lineHeight; }

int32_t HexView::visibleChars() { return clientWidth() / m_charWidth; }

Rect HexView::getEditRect() { return {0, 0, visibleChars() * m_charWidth, visibleLines() * m_lineHeight}; }

int32_t HexView::getMaxLeftChar(int32_t width) {
  if (width <= 0) width = getLayout().totalWidth();
  // The +1 lets the view scroll one cell past the last column: width 80 with 70 visible cells
  // gives a maximum of 11.
  return std::max(width - visibleChars() + 1, 0);
}

int64_t HexView::getMaxTopLine(int64_t lines) {
  if (lines <= 0) lines = totalLines();
  return std::max<int64_t>(lines - visibleLines() + 1, 0);
}

int32_t HexView::pageWidthBytes() {
  switch (m_editArea) {
    case eaDigits:
      // Each group of G bytes takes 2G digit cells plus one separator. Width 800, cell width 10
      // and grouping 4 give 800*4/(9*10), which is 35 bytes. The 64-bit product keeps wide clients
      // from overflowing.
      return int32_t(int64_t(clientWidth()) * m_digitGrouping / ((2 * m_digitGrouping + 1) * int64_t(m_charWidth)));
    case eaText:
      return clientWidth() / m_charWidth;
    default:
      return 0;
  }
}

bool HexView::canScroll(HexCommand command) {
  const RowGeometry g = getLayout();
  const int64_t rows = totalLines();
  switch (command) {
    case HexCommand::ScrollUp:
      return m_topLine > 0;
    case HexCommand::ScrollDown:
      return getMaxTopLine(rows) > m_topLine;
    case HexCommand::ScrollLeft:
      return m_leftChar > 0;
    case HexCommand::ScrollRight:
      return getMaxLeftChar(g.totalWidth()) > m_leftChar;
    case HexCommand::ScrollCenter: {
      const Point64 C = selToPoint64(m_selEnd, m_editArea);
      const int64_t x = C.x - clientWidth() / 2;
      const int64_t y = C.y - clientHeight() / 2;
      // Centring counts only if the caret lies off the middle and the view can still move that
      // way. To the right and downward, the caret must be more than one cell past the middle.
      return (m_leftChar > 0 && x < 0) || (getMaxLeftChar(g.totalWidth()) > m_leftChar && x > m_charWidth) ||
             (m_topLine > 0 && y < 0) || (getMaxTopLine(rows) > m_topLine && y > m_lineHeight);
    }
    default:
      return false;
  }
}

bool HexView::caretInView() {
  const Point64 p = selToPoint64(m_selEnd, m_editArea);
  const Rect r = getEditRect();
  // The edit rectangle is half-open, so a caret on its right or bottom edge is out of view.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void HexView::clampSelection(HexPosition& sel, EditArea area) {
  if (area == eaNone) {
    sel = noSelection;
    return;
  }
  sel.index = std::clamp<int64_t>(sel.index, 0, dataSize());
  // The end position has only digit 0, so an empty buffer always clamps to index 0, digit 0.
  sel.digit = sel.index == dataSize() ? 0 : std::clamp(sel.digit, 0, 1);
}

bool HexView::selValid(HexPosition sel, EditArea area) {
  if (area == eaNone) return false;
  // Any digit of an existing byte is valid; the end position is valid only at digit 0.
  return (sel.index >= 0 && sel.index < dataSize()) || (sel.index == dataSize() && sel.digit == 0);
}

Point64 HexView::selToPoint64(HexPosition sel, EditArea area) {
  HexPosition s = sel;
  clampSelection(s, area);
  const int64_t C = getLayout().caretCell(HexArea(area), s.index < 0 ? 0 : int32_t(s.index % m_lineSize), s.digit);
  Point64 p;
  p.x = (C - m_leftChar) * m_charWidth;
  // With no position (Index -1) the row is -1, as for the first row's
  // predecessor; callers never place anything there.
  p.y = (int64_t(s.index < 0 ? -1 : s.index / m_lineSize) - m_topLine) * m_lineHeight;
  return p;
}

QPoint HexView::selToPoint(HexPosition sel, EditArea area) {
  const Point64 p = selToPoint64(sel, area);
  return {clampTo32(p.x), clampTo32(p.y)};
}

void HexView::pointToSel(QPoint point, bool outOfArea, HexPosition& sel, EditArea& area) {
  const int64_t rows = lineCount();
  sel = noSelection;
  const int64_t x = int64_t(point.x()) + int64_t(m_leftChar) * m_charWidth;
  // divOrZero truncates, so a point just above the client area (y -1) maps to the top row, not the
  // one above it.
  int64_t Row = divOrZero(point.y(), m_lineHeight) + m_topLine;
  if (outOfArea) {
    // While dragging out of the area, the row is pinned into the buffer and the hit test stays in
    // the current area. Otherwise the area starts as none and comes from the hit.
    Row = std::clamp<int64_t>(Row, 0, rows - 1);
  } else {
    area = eaNone;
  }
  if (Row < rows) {
    const RowGeometry::Hit hit =
        getLayout().hitTest(x, Row * m_lineSize, dataSize(), outOfArea ? HexArea(area) : HexArea::None);
    sel = {hit.offset, hit.digit};
    area = EditArea(hit.area);
  }
  clampSelection(sel, area);
}

void HexView::setSelEndFromPoint(QPoint point, bool clampToView) {
  if (clampToView) {
    Rect r = getEditRect();
    // A point beyond an edge is pulled in only where the view can still scroll that way. The last
    // cell is taken off, so the point lands on a whole visible cell.
    r.right -= m_charWidth;
    r.bottom -= m_lineHeight;
    if (canScroll(HexCommand::ScrollLeft) && point.x() < r.left) {
      point.setX(r.left);
    } else if (canScroll(HexCommand::ScrollRight) && point.x() > r.right) {
      point.setX(r.right);
    }
    if (canScroll(HexCommand::ScrollUp) && point.y() < r.top) {
      point.setY(r.top);
    } else if (canScroll(HexCommand::ScrollDown) && point.y() > r.bottom) {
      point.setY(r.bottom);
    }
  }
  HexPosition sel;
  EditArea area = m_editArea;
  pointToSel(point, true, sel, area);
  // Index -1 means nothing was hit. An unchanged end skips the repaint and the notice.
  if (sel.index == -1 || sel == m_selEnd) return;
  m_selEnd = sel;
  updateCaret(false);
  invalidate();
  // Inside a running command the selection notice is left to the command.
  if (m_commandDepth == 0) notifySelection();
}
