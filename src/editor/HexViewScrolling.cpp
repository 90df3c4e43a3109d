// Caret, scroll range and scroll bars, scrolling, the mouse wheel, mouse
// clicks and drags, the mouse cursor and the focus.

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "editor/HexView.h"
#include "platform/Caret.h"
#include "platform/Errors.h"
#include "platform/Input.h"

namespace {

// Division rounding toward minus infinity.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The vertical bar counts rows while they fit its int range; past that it
// counts steps of this many, and its position maps onto the rows in
// proportion.
constexpr int64_t barSteps = int64_t(1) << 30;

// The bar's value for row of max rows (max > barSteps: scaled).
int barValue(int64_t row, int64_t max) {
  if (max <= barSteps) return int(row);
  return int((__int128(row) * barSteps + max / 2) / max);
}

int64_t rowForBarValue(int64_t value, int64_t max) {
  if (max <= barSteps) return value;
  return int64_t((__int128(value) * max + barSteps / 2) / barSteps);
}

}  // namespace

// ---------------------------------------------------------------------- caret

void HexView::updateCaret(bool recreate) {
  m_states.setFlag(esCaretUpdating);
  const auto updated = qScopeGuard([this] { m_states.setFlag(esCaretUpdating, false); });

  const bool mayExist = isEnabled() && hasFocus() && (m_editArea == eaDigits || m_editArea == eaText);
  if (!mayExist) {
    if (m_states.testFlag(esCaretCreated)) {
      if (m_caret->hide()) m_caret->destroy();
    }
    m_states.setFlag(esCaretCreated, false);
    return;
  }
  if (recreate || !m_states.testFlag(esCaretCreated)) {
    const int32_t width =
        m_states.testFlag(esOverwrite) ? m_charWidth : std::max(2, std::abs(m_font.height()) * 2 / 25);
    int32_t height = m_lineHeight;
    if (m_drawStyles.testFlag(edHorzLines)) height -= std::max(1, m_lineHeight / 25);
    m_states.setFlag(esCaretCreated, m_caret->create(width, height));
    invalidate();
  }
  if (m_states.testFlag(esCaretCreated)) {
    const QPoint p = selToPoint(m_selEnd, m_editArea);
    m_caret->setPos(p.x(), p.y());
    m_caret->show();
  }
}

// --------------------------------------------------------------- scroll range

void HexView::updateScrollRange() {
  const int32_t maxLeft = getMaxLeftChar(getLayout().totalWidth());
  m_leftChar = std::max(std::min(m_leftChar, maxLeft), 0);
  const int64_t maxTop = getMaxTopLine(totalLines());
  m_topLine = std::clamp<int64_t>(m_topLine, 0, maxTop);
  // Qt's range excludes the page: 0 .. maximum - page + 1, which is the
  // largest scroll position. A bar kept off is kept up to date too, so that
  // it is right the moment its policy lets it show.
  m_updatingScrollBars = true;
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setRange(0, maxLeft);
  hbar->setPageStep(std::max(1, visibleChars()));
  hbar->setSingleStep(1);
  hbar->setValue(m_leftChar);
  QScrollBar* vbar = verticalScrollBar();
  vbar->setRange(0, barValue(maxTop, maxTop));
  vbar->setPageStep(std::max(1, barValue(visibleLines(), maxTop)));
  vbar->setSingleStep(1);
  vbar->setValue(barValue(m_topLine, maxTop));
  m_updatingScrollBars = false;
  updateCaret(true);
  invalidate();
}

void HexView::modifyScrollBar(Qt::Orientation bar, QAbstractSlider::SliderAction Action, int64_t delta, bool refresh) {
  const bool horz = bar == Qt::Horizontal;
  // Steps of a bar that is kept off do nothing.
  const bool hasBar = (horz ? horizontalScrollBarPolicy() : verticalScrollBarPolicy()) != Qt::ScrollBarAlwaysOff;
  QScrollBar* scrollBar = horz ? horizontalScrollBar() : verticalScrollBar();
  const int64_t old = horz ? m_leftChar : m_topLine;
  const int64_t max = horz ? getMaxLeftChar(0) : getMaxTopLine(0);
  int64_t page = 0, track = 0;
  if (hasBar) {
    page = horz ? scrollBar->pageStep() : std::max<int64_t>(1, visibleLines());
    track = horz ? scrollBar->sliderPosition() : rowForBarValue(scrollBar->sliderPosition(), max);
  }
  int64_t New = old;
  if (delta != 0) {
    New = old + delta;
  } else if (hasBar) {
    switch (Action) {
      case QAbstractSlider::SliderSingleStepSub:
        New = int64_t(old) - 1;
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        New = int64_t(old) + 1;
        break;
      case QAbstractSlider::SliderPageStepSub:
        New = int64_t(old) - page;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        New = int64_t(old) + page;
        break;
      case QAbstractSlider::SliderMove:
        New = track;
        break;
      default:
        break;
    }
  }
  const int64_t value = std::clamp<int64_t>(New, 0, max);
  if (value == old) return;
  const int barPosition = horz ? int(value) : barValue(value, max);
  m_updatingScrollBars = true;
  scrollBar->setSliderPosition(barPosition);
  scrollBar->setValue(barPosition);
  m_updatingScrollBars = false;
  if (horz) {
    m_leftChar = int32_t(value);
  } else {
    m_topLine = value;
  }
  if (refresh) {
    updateCaret(false);
    invalidate();
  }
}

void HexView::modifyScrollBarAction(Qt::Orientation bar, int Action) {
  if (m_updatingScrollBars) return;
  safeSetFocus();
  modifyScrollBar(bar, QAbstractSlider::SliderAction(Action), 0, true);
  // The bar shows our position, whatever Qt's own action would have made.
  QScrollBar* scrollBar = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  m_updatingScrollBars = true;
  scrollBar->setSliderPosition(bar == Qt::Horizontal ? m_leftChar : barValue(m_topLine, getMaxTopLine(0)));
  m_updatingScrollBars = false;
}

void HexView::scrollContentsBy(int dx, int dy) {
  // The rows are painted from topLine and leftChar, so there is nothing to
  // move. A bar given a position directly (its "Scroll here" menu entry)
  // is followed as if its thumb had been dragged there.
  if (m_updatingScrollBars) return;
  if (dx != 0 && horizontalScrollBar()->value() != m_leftChar) {
    modifyScrollBar(Qt::Horizontal, QAbstractSlider::SliderMove, 0, true);
  }
  if (dy != 0 && verticalScrollBar()->value() != barValue(m_topLine, getMaxTopLine(0))) {
    modifyScrollBar(Qt::Vertical, QAbstractSlider::SliderMove, 0, true);
  }
}

void HexView::scrollBy(int32_t deltaX, int64_t deltaY, bool refresh) {
  if (deltaX != 0) modifyScrollBar(Qt::Horizontal, QAbstractSlider::SliderNoAction, deltaX, refresh);
  if (deltaY != 0) modifyScrollBar(Qt::Vertical, QAbstractSlider::SliderNoAction, deltaY, refresh);
}

void HexView::safeSetFocus() {
  if (!hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------ selection

void HexView::updateSelection(bool collapse, bool scrollIn) {
  clampSelection(m_selEnd, m_editArea);
  if (collapse) {
    m_selStart = m_selEnd;
  } else {
    clampSelection(m_selStart, m_editArea);
  }
  if (scrollIn && m_editArea != eaNone) {
    scrollToPoint64(selToPoint64(m_selEnd, m_editArea), false, true);
  }
  updateCaret(false);
  if (m_commandDepth == 0) notifySelection();
}

void HexView::notifySelection() {
  if (m_selStart == m_notifiedSelStart && m_selEnd == m_notifiedSelEnd) return;
  m_notifiedSelStart = m_selStart;
  m_notifiedSelEnd = m_selEnd;
  emit selectionChanged();
}

void HexView::scrollTo(QPoint point, bool timed, bool forceHorz) {
  scrollToPoint64({point.x(), point.y()}, timed, forceHorz);
  setSelEndFromPoint(point, true);
}

// Scrolls only; taking the moving end from the point again is left to the
// callers that pass a pointer position. For the caret's own point that step
// would be a round trip at best, and it moves the caret when the position
// has no cell of its own (the address column) or the view is too small to
// show a cell.
void HexView::scrollToPoint64(Point64 p, bool timed, bool forceHorz) {
  const bool horzAllowed =
      forceHorz || (m_selEnd.index % m_lineSize != 0 && m_selEnd.index < dataSize()) || m_selEnd.digit > 0;
  const Rect r = getEditRect();
  int64_t dx = 0, dy = 0;
  if (horzAllowed) {
    if (p.x < r.left) {
      dx = floorDiv(p.x, m_charWidth);
    } else if (p.x >= r.right) {
      dx = (p.x - r.right) / m_charWidth + 1;
    }
  }
  if (p.y < r.top) {
    dy = floorDiv(p.y, m_lineHeight);
  } else if (p.y >= r.bottom) {
    dy = (p.y - r.bottom) / m_lineHeight + 1;
  }
  m_scrollDeltaX = clampTo32(dx);
  m_scrollDeltaY = dy;
  if (m_scrollDeltaX != 0 || m_scrollDeltaY != 0) {
    scrollBy(m_scrollDeltaX, m_scrollDeltaY, true);
    if (timed) m_scrollTimer->start();
  }
}

// ---------------------------------------------------------------------- wheel

bool HexView::doMouseWheel(Qt::KeyboardModifiers modifiers, int wheelDelta) {
  int32_t step = 3;
  if (modifiers & Qt::ControlModifier) step = getEditRect().height() / m_lineHeight;
  const int64_t n = takeWheelNotches(m_mouseWheelRemainder, wheelDelta);
  scrollBy(0, -n * step, true);
  return true;
}

void HexView::wheelEvent(QWheelEvent* e) {
  // High-resolution wheels and touchpads send small amounts that add up
  // through the remainder. A sideways turn alone is left alone.
  const int delta = wheelRotation(e);
  if (delta == 0) {
    e->ignore();
    return;
  }
  doMouseWheel(e->modifiers(), delta);
  e->accept();
}

// ---------------------------------------------------------------------- mouse

void HexView::mousePressEvent(QMouseEvent* e) {
  if (!isEnabled() || e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  e->accept();
  safeSetFocus();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (gotoPoint(e->position().toPoint(), shift)) m_states.setFlag(esMouseSelecting);
}

void HexView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double-click changes nothing.
  e->accept();
}

void HexView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (!m_states.testFlag(esMouseSelecting)) {
    updateMouseCursorAt(p);
    return;
  }
  if (getEditRect().contains(p)) {
    setSelEndFromPoint(p, false);
  } else if (!m_scrollTimer->isActive()) {
    scrollTo(p, true, false);
  }
}

void HexView::mouseReleaseEvent(QMouseEvent*) { m_states.setFlag(esMouseSelecting, false); }

void HexView::scrollTimerTick() {
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  if (m_states.testFlag(esMouseSelecting) && !getEditRect().contains(p)) {
    scrollTo(p, true, false);
    return;
  }
  m_scrollTimer->stop();
}

void HexView::updateMouseCursor() { updateMouseCursorAt(viewport()->mapFromGlobal(QCursor::pos())); }

void HexView::updateMouseCursorAt(QPoint p) {
  HexPosition sel;
  EditArea area = eaNone;
  pointToSel(p, false, sel, area);
  Qt::CursorShape cursor = Qt::ArrowCursor;
  const Rect client{0, 0, clientWidth(), clientHeight()};
  if (client.contains(p) && area == eaAddress) {
    cursor = m_addressCursor;
  } else if (area == eaDigits || area == eaText) {
    cursor = Qt::IBeamCursor;
  }
  // Runs on every mouse move: leave an unchanged cursor alone.
  if (!viewport()->testAttribute(Qt::WA_SetCursor) || viewport()->cursor().shape() != cursor) {
    viewport()->setCursor(cursor);
  }
}

bool HexView::viewportEvent(QEvent* e) {
  // The boundary for the mouse, the wheel, drops and painting; an error
  // while painting is shown once the paint is over.
  bool handled = true;
  const auto handler = [&] {
    if (e->type() == QEvent::Enter) updateMouseCursor();
    handled = QAbstractScrollArea::viewportEvent(e);
  };
  reportEventErrors(e->type() == QEvent::Paint, handler);
  return handled;
}

// ---------------------------------------------------------------------- focus

void HexView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  gotFocus();
}

void HexView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // A control that loses the focus because it is being hidden or disabled
  // runs no command, but its caret must still go.
  if (!lostFocus()) cmdFocus();
}

void HexView::cmdFocus() {
  updateCaret(false);
  invalidate();
}

// ---------------------------------------------------------------------- paint

void HexView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  Canvas canvas(&painter, viewport());
  canvas.font().assign(m_font);
  RowPaintData PD;
  PD.canvas = &canvas;
  PD.paintRect = {0, 0, clientWidth(), clientHeight()};
  PD.topLine = m_topLine;
  PD.bottomLine = clientHeight() / m_lineHeight + m_topLine;
  PD.leftChar = m_leftChar;
  PD.charWidth = m_charWidth;
  PD.lineHeight = m_lineHeight;
  PD.charExtra = m_charExtra;
  paintLines(PD);
  m_caret->draw(painter);
}
