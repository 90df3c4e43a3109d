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
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}



}  // namespace

// ---------------------------------------------------------------------- caret

void HexView::UpdateCaret(bool Recreate) {
  FStates.setFlag(esCaretUpdating);
  const auto updated = qScopeGuard([this] { FStates.setFlag(esCaretUpdating, false); });

  const bool mayExist = isEnabled() && hasFocus() && (FEditArea == eaDigits || FEditArea == eaText);
  if (!mayExist) {
    if (FStates.testFlag(esCaretCreated)) {
      if (FCaret->Hide()) FCaret->Destroy();
    }
    FStates.setFlag(esCaretCreated, false);
    return;
  }
  if (Recreate || !FStates.testFlag(esCaretCreated)) {
    const int32_t width =
        FStates.testFlag(esOverwrite) ? FCharWidth : std::max(2, std::abs(FFont.Height()) * 2 / 25);
    int32_t height = FLineHeight;
    if (FDrawStyles.testFlag(edHorzLines)) height -= std::max(1, FLineHeight / 25);
    FStates.setFlag(esCaretCreated, FCaret->Create(width, height));
    Invalidate();
  }
  if (FStates.testFlag(esCaretCreated)) {
    const QPoint P = SelToPoint(FSelEnd, FEditArea);
    FCaret->SetPos(P.x(), P.y());
    FCaret->Show();
  }
}

// --------------------------------------------------------------- scroll range

void HexView::UpdateScrollRange() {
  const int32_t maxLeft = GetMaxLeftChar(GetLayout().totalWidth());
  FLeftChar = std::max(std::min(FLeftChar, maxLeft), 0);
  const int32_t maxTop = GetMaxTopLine(TotalLines());
  FTopLine = std::max(std::min(FTopLine, maxTop), 0);
  // Qt's range excludes the page: 0 .. maximum - page + 1, which is the
  // largest scroll position. A bar kept off is kept up to date too, so that
  // it is right the moment its policy lets it show.
  FUpdatingScrollBars = true;
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setRange(0, maxLeft);
  hbar->setPageStep(std::max(1, VisibleChars()));
  hbar->setSingleStep(1);
  hbar->setValue(FLeftChar);
  QScrollBar* vbar = verticalScrollBar();
  vbar->setRange(0, maxTop);
  vbar->setPageStep(std::max(1, VisibleLines()));
  vbar->setSingleStep(1);
  vbar->setValue(FTopLine);
  FUpdatingScrollBars = false;
  UpdateCaret(true);
  Invalidate();
}

void HexView::ModifyScrollBar(Qt::Orientation Bar, QAbstractSlider::SliderAction Action, int32_t Delta,
                                        bool Refresh) {
  const bool horz = Bar == Qt::Horizontal;
  // Steps of a bar that is kept off do nothing.
  const bool hasBar = (horz ? horizontalScrollBarPolicy() : verticalScrollBarPolicy()) != Qt::ScrollBarAlwaysOff;
  QScrollBar* bar = horz ? horizontalScrollBar() : verticalScrollBar();
  int32_t page = 0, track = 0;
  if (hasBar) {
    page = bar->pageStep();
    track = bar->sliderPosition();
  }
  const int32_t Old = horz ? FLeftChar : FTopLine;
  const int32_t Max = horz ? GetMaxLeftChar(0) : GetMaxTopLine(0);
  int64_t New = Old;
  if (Delta != 0) {
    New = int64_t(Old) + Delta;
  } else if (hasBar) {
    switch (Action) {
      case QAbstractSlider::SliderSingleStepSub: New = int64_t(Old) - 1; break;
      case QAbstractSlider::SliderSingleStepAdd: New = int64_t(Old) + 1; break;
      case QAbstractSlider::SliderPageStepSub: New = int64_t(Old) - page; break;
      case QAbstractSlider::SliderPageStepAdd: New = int64_t(Old) + page; break;
      case QAbstractSlider::SliderMove: New = track; break;
      default: break;
    }
  }
  const int32_t value = int32_t(std::clamp<int64_t>(New, 0, Max));
  if (value == Old) return;
  FUpdatingScrollBars = true;
  bar->setSliderPosition(value);
  bar->setValue(value);
  FUpdatingScrollBars = false;
  (horz ? FLeftChar : FTopLine) = value;
  if (Refresh) {
    UpdateCaret(false);
    Invalidate();
  }
}

void HexView::ModifyScrollBarAction(Qt::Orientation Bar, int Action) {
  if (FUpdatingScrollBars) return;
  SafeSetFocus();
  ModifyScrollBar(Bar, QAbstractSlider::SliderAction(Action), 0, true);
  // The bar shows our position, whatever Qt's own action would have made.
  QScrollBar* bar = Bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  FUpdatingScrollBars = true;
  bar->setSliderPosition(Bar == Qt::Horizontal ? FLeftChar : FTopLine);
  FUpdatingScrollBars = false;
}

void HexView::scrollContentsBy(int dx, int dy) {
  // The rows are painted from TopLine and LeftChar, so there is nothing to
  // move. A bar given a position directly (its "Scroll here" menu entry)
  // is followed as if its thumb had been dragged there.
  if (FUpdatingScrollBars) return;
  if (dx != 0 && horizontalScrollBar()->value() != FLeftChar) {
    ModifyScrollBar(Qt::Horizontal, QAbstractSlider::SliderMove, 0, true);
  }
  if (dy != 0 && verticalScrollBar()->value() != FTopLine) {
    ModifyScrollBar(Qt::Vertical, QAbstractSlider::SliderMove, 0, true);
  }
}

void HexView::ScrollBy(int32_t DeltaX, int32_t DeltaY, bool Refresh) {
  if (DeltaX != 0) ModifyScrollBar(Qt::Horizontal, QAbstractSlider::SliderNoAction, DeltaX, Refresh);
  if (DeltaY != 0) ModifyScrollBar(Qt::Vertical, QAbstractSlider::SliderNoAction, DeltaY, Refresh);
}

void HexView::SafeSetFocus() {
  if (!hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------ selection

void HexView::UpdateSelection(bool Collapse, bool ScrollIn) {
  ClampSelection(FSelEnd, FEditArea);
  if (Collapse) {
    FSelStart = FSelEnd;
  } else {
    ClampSelection(FSelStart, FEditArea);
  }
  if (ScrollIn && FEditArea != eaNone) {
    ScrollToPoint64(SelToPoint64(FSelEnd, FEditArea), false, true);
  }
  UpdateCaret(false);
  if (FCommandDepth == 0) NotifySelection();
}

void HexView::NotifySelection() {
  if (FSelStart == FNotifiedSelStart && FSelEnd == FNotifiedSelEnd) return;
  FNotifiedSelStart = FSelStart;
  FNotifiedSelEnd = FSelEnd;
  emit selectionChanged();
}

void HexView::ScrollTo(QPoint Point, bool Timed, bool ForceHorz) {
  ScrollToPoint64({Point.x(), Point.y()}, Timed, ForceHorz);
  SetSelEndFromPoint(Point, true);
}

// Scrolls only; taking the moving end from the point again is left to the
// callers that pass a pointer position. For the caret's own point that step
// would be a round trip at best, and it moves the caret when the position
// has no cell of its own (the address column) or the view is too small to
// show a cell.
void HexView::ScrollToPoint64(TPoint64 P, bool Timed, bool ForceHorz) {
  const bool horzAllowed = ForceHorz || (FSelEnd.Index % FLineSize != 0 && FSelEnd.Index < Size()) ||
                           FSelEnd.Digit > 0;
  const TRect R = GetEditRect();
  int64_t dx = 0, dy = 0;
  if (horzAllowed) {
    if (P.X < R.Left) {
      dx = FloorDiv(P.X, FCharWidth);
    } else if (P.X >= R.Right) {
      dx = (P.X - R.Right) / FCharWidth + 1;
    }
  }
  if (P.Y < R.Top) {
    dy = FloorDiv(P.Y, FLineHeight);
  } else if (P.Y >= R.Bottom) {
    dy = (P.Y - R.Bottom) / FLineHeight + 1;
  }
  FScrollDeltaX = ClampTo32(dx);
  FScrollDeltaY = ClampTo32(dy);
  if (FScrollDeltaX != 0 || FScrollDeltaY != 0) {
    ScrollBy(FScrollDeltaX, FScrollDeltaY, true);
    if (Timed) FScrollTimer->start();
  }
}

// ---------------------------------------------------------------------- wheel

bool HexView::DoMouseWheel(Qt::KeyboardModifiers Modifiers, int WheelDelta) {
  int32_t step = 3;
  if (Modifiers & Qt::ControlModifier) step = GetEditRect().Height() / FLineHeight;
  const int64_t n = TakeWheelNotches(FMouseWheelRemainder, WheelDelta);
  ScrollBy(0, ClampTo32(-n * step), true);
  return true;
}

void HexView::wheelEvent(QWheelEvent* e) {
  // High-resolution wheels and touchpads send small amounts that add up
  // through the remainder. A sideways turn alone is left alone.
  const int delta = WheelRotation(e);
  if (delta == 0) {
    e->ignore();
    return;
  }
  DoMouseWheel(e->modifiers(), delta);
  e->accept();
}

// ---------------------------------------------------------------------- mouse

void HexView::mousePressEvent(QMouseEvent* e) {
  if (!isEnabled() || e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  e->accept();
  SafeSetFocus();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (gotoPoint(e->position().toPoint(), shift)) FStates.setFlag(esMouseSelecting);
}

void HexView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double-click changes nothing.
  e->accept();
}

void HexView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint P = e->position().toPoint();
  if (!FStates.testFlag(esMouseSelecting)) {
    UpdateMouseCursorAt(P);
    return;
  }
  if (GetEditRect().Contains(P)) {
    SetSelEndFromPoint(P, false);
  } else if (!FScrollTimer->isActive()) {
    ScrollTo(P, true, false);
  }
}

void HexView::mouseReleaseEvent(QMouseEvent*) { FStates.setFlag(esMouseSelecting, false); }

void HexView::ScrollTimerTick() {
  const QPoint P = viewport()->mapFromGlobal(QCursor::pos());
  if (FStates.testFlag(esMouseSelecting) && !GetEditRect().Contains(P)) {
    ScrollTo(P, true, false);
    return;
  }
  FScrollTimer->stop();
}

void HexView::UpdateMouseCursor() {
  UpdateMouseCursorAt(viewport()->mapFromGlobal(QCursor::pos()));
}

void HexView::UpdateMouseCursorAt(QPoint P) {
  TKHexEditorSelection Sel;
  TKHexEditorArea Area = eaNone;
  PointToSel(P, false, Sel, Area);
  Qt::CursorShape cursor = Qt::ArrowCursor;
  const TRect client{0, 0, ClientWidth(), ClientHeight()};
  if (client.Contains(P) && Area == eaAddress) {
    cursor = FAddressCursor;
  } else if (Area == eaDigits || Area == eaText) {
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
    if (e->type() == QEvent::Enter) UpdateMouseCursor();
    handled = QAbstractScrollArea::viewportEvent(e);
  };
  ReportEventErrors(e->type() == QEvent::Paint, handler);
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
  if (!lostFocus()) CmdFocus();
}

void HexView::CmdFocus() {
  UpdateCaret(false);
  Invalidate();
}

// ---------------------------------------------------------------------- paint

void HexView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  TCanvas canvas(&painter, viewport());
  canvas.Font().Assign(FFont);
  TKHexEditorPaintData PD;
  PD.Canvas = &canvas;
  PD.PaintRect = {0, 0, ClientWidth(), ClientHeight()};
  PD.TopLine = FTopLine;
  PD.BottomLine = ClampTo32(int64_t(ClientHeight()) / FLineHeight + FTopLine);
  PD.LeftChar = FLeftChar;
  PD.CharWidth = FCharWidth;
  PD.LineHeight = FLineHeight;
  PD.CharExtra = FCharExtra;
  PaintLines(PD);
  FCaret->Paint(painter);
}
