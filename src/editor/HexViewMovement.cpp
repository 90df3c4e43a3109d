// Caret movement, selection and scroll commands.

#include <algorithm>
#include <climits>

#include "editor/HexView.h"

void HexView::stepLeft() {
  if (m_editArea == eaDigits) {
    if (m_selEnd.digit > 0) {
      --m_selEnd.digit;
    } else if (m_selEnd.index > 0) {
      m_selEnd.digit = 1;
      --m_selEnd.index;
    }
  } else {
    --m_selEnd.index;
  }
}

void HexView::stepRight() {
  if (m_editArea == eaDigits) {
    if (m_selEnd.index < dataSize() && m_selEnd.digit < 1) {
      ++m_selEnd.digit;
    } else {
      m_selEnd.digit = 0;
      ++m_selEnd.index;
    }
  } else {
    ++m_selEnd.index;
  }
}

void HexView::moveCaretTo(int64_t index, bool extend) {
  if (m_editArea == eaNone) return;
  // Undone like a caret movement.
  undoList().addChange(ecrCaretPos, {}, false);
  m_selEnd = {std::clamp<int64_t>(index, 0, dataSize()), 0};
  updateSelection(!extend, false);
  // A far target comes to the middle of the view, as a found occurrence does.
  if (!caretInView() && !scrollCenter()) updateSelection(false, true);
  invalidate();
}

bool HexView::cmdMove(HexCommand plain, bool collapse, QPoint point) {
  const int64_t lineSize = m_lineSize;
  const int64_t index = m_selEnd.index;
  const int64_t col = index % lineSize;
  const int64_t lineStart = index - col;
  // Row offsets can be far beyond 32 bits when the caret is out of view in a
  // large buffer; the result is clamped into the buffer (the common ending
  // would clamp it there anyway).
  auto moveTo = [this](int64_t newIndex) { m_selEnd.index = std::clamp<int64_t>(newIndex, 0, dataSize()); };
  // The top of the caret's row in the current area, in client pixels.
  auto rowY = [&]() { return selToPoint64({m_selEnd.index, 0}, m_editArea).y; };

  switch (plain) {
    case HexCommand::Left:
      stepLeft();
      break;
    case HexCommand::Right:
      stepRight();
      break;
    case HexCommand::Up:
      moveTo(index - lineSize);
      break;
    case HexCommand::Down:
      moveTo(index + lineSize);
      break;
    case HexCommand::LineStart:
      m_selEnd = {lineStart, 0};
      break;
    case HexCommand::LineEnd:
      moveTo(lineStart + lineSize - 1);
      m_selEnd.digit = 1;
      break;
    case HexCommand::PageUp: {
      const int64_t n = std::min<int64_t>(clientHeight() / m_lineHeight, index / lineSize);
      moveTo(index - n * lineSize);
      break;
    }
    case HexCommand::PageDown: {
      const int64_t n = std::min<int64_t>(clientHeight() / m_lineHeight, (dataSize() - index) / lineSize);
      moveTo(index + n * lineSize);
      break;
    }
    case HexCommand::PageLeft:
      moveTo(index - std::min<int64_t>(pageWidthBytes(), col));
      break;
    case HexCommand::PageRight:
      moveTo(index + std::min<int64_t>(pageWidthBytes(), lineSize - 1 - col));
      break;
    case HexCommand::PageTop:
      moveTo(index - (rowY() / m_lineHeight) * lineSize);
      break;
    case HexCommand::PageBottom:
      moveTo(index + ((clientHeight() - rowY()) / m_lineHeight - 1) * lineSize);
      break;
    case HexCommand::EditorTop:
      m_selEnd = {0, 0};
      break;
    case HexCommand::EditorBottom:
      m_selEnd = {dataSize(), 0};
      break;
    case HexCommand::GotoPoint: {
      HexPosition sel;
      EditArea area = eaNone;
      pointToSel(point, false, sel, area);
      if (area == eaNone) return false;
      m_selEnd = sel;
      // Repaints when the area changes: the selection's colours and the
      // inactive caret depend on it.
      setEditArea(area);
      break;
    }
    default:
      return true;
  }
  updateSelection(collapse, true);
  return true;
}

void HexView::cmdScroll(HexCommand command) {
  auto caretPoint = [this]() { return selToPoint64(m_selEnd, m_editArea); };
  const int32_t col = int32_t(m_selEnd.index % m_lineSize);
  switch (command) {
    case HexCommand::ScrollUp:
    case HexCommand::ScrollDown: {
      const bool up = command == HexCommand::ScrollUp;
      const Rect r = getEditRect();
      const int64_t y = caretPoint().y;
      // The caret would leave the view: take it along by one line.
      const bool takeCaret = m_editArea != eaNone && (up ? y >= r.bottom - m_lineHeight : y <= r.top);
      if (takeCaret) {
        scrollBy(0, up ? -1 : 1, false);
        m_selEnd.index += up ? -m_lineSize : m_lineSize;
        updateSelection(true, false);
        invalidate();
      } else {
        scrollBy(0, up ? -1 : 1, true);
      }
      break;
    }
    case HexCommand::ScrollLeft: {
      if (m_editArea == eaNone) {
        scrollBy(-1, 0, true);
        break;
      }
      // The area's first column stays in view.
      const int64_t firstX = selToPoint64({0, 0}, m_editArea).x;
      if (firstX < getEditRect().right - m_charWidth) {
        scrollBy(-1, 0, true);
        if (caretPoint().x >= getEditRect().right && (col > 0 || m_selEnd.digit > 0)) moveLeft();
      }
      break;
    }
    case HexCommand::ScrollRight: {
      if (m_editArea == eaNone) {
        scrollBy(1, 0, true);
        break;
      }
      // The area's last column stays in view.
      const int64_t lastX = selToPoint64({m_lineSize - 1, 1}, m_editArea).x;
      if (lastX > 0) {
        scrollBy(1, 0, true);
        if (caretPoint().x < 0 && (col < m_lineSize - 1 || m_selEnd.digit < 1)) moveRight();
      }
      break;
    }
    case HexCommand::ScrollCenter: {
      const Point64 p = caretPoint();
      const int64_t dx = (p.x - clientWidth() / 2) / m_charWidth;
      const int64_t dy = (p.y - clientHeight() / 2) / m_lineHeight;
      scrollBy(clampTo32(dx), dy, true);
      break;
    }
    default:
      break;
  }
}
