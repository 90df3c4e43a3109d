// The print preview control: layout of the sheet, scrolling, paging, the
// mouse wheel, keys, dragging the sheet and painting the page.

#include "print/KHexEditorPrintPreview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/Input.h"

namespace {

// A * B / C rounded to the nearest integer, halves away from zero; -1 for
// C = 0.
int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  // The product is taken in 64 bits, so two 32-bit factors cannot overflow before the division.
  const int64_t n = int64_t(A) * B;
  int64_t q = n / C;
  const int64_t r = n % C;
  // C++ division truncates toward zero, so the remainder is compared against half of C to decide
  // the rounding, and the sign of the true quotient picks the direction. Example: 7*1/2 gives q=3,
  // r=1, and 2 >= 2, so the result is 4. For -7*1/2, q=-3 and r=-1, so the result is -4.
  if (2 * std::llabs(r) >= std::llabs(int64_t(C))) q += ((n < 0) != (C < 0)) ? -1 : 1;
  return ClampTo32(q);
}

// Sheet sizes stay far enough below the 32-bit limit for the room around
// them and the scroll arithmetic.
int32_t ClampExtent(int32_t v) { return std::clamp(v, 0, INT32_MAX / 4); }

}  // namespace

TKHexEditorPrintPreview::TKHexEditorPrintPreview(QWidget* parent) : QAbstractScrollArea(parent) {
  // FPrintData starts as the default print record before any editor is attached.
  InitPrintData(FPrintData);
  SetTabStop(false);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // Both bars start hidden; UpdateLayout shows them once an editor is set.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every pixel is painted here; nothing is erased first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  // Each bar action goes to ScrollBarAction, which computes the new offset itself instead of
  // taking the step Qt would make.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ReportErrors([&] { ScrollBarAction(Qt::Horizontal, action); }); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ReportErrors([&] { ScrollBarAction(Qt::Vertical, action); }); });
}

// After this, the editor's destroyed signal no longer reaches this object.
TKHexEditorPrintPreview::~TKHexEditorPrintPreview() { disconnect(FEditorConnection); }

// ------------------------------------------------------------------ properties

void TKHexEditorPrintPreview::SetHexEditor(HexView* Value) {
  if (Value == FHexEditor) return;
  // The watch on the previous editor is dropped before the new one is watched. A null Value leaves
  // the preview with no editor, showing the background only.
  disconnect(FEditorConnection);
  FEditorConnection = {};
  FHexEditor = Value;
  if (FHexEditor) {
    // The editor may go away first; the view then shows the background only.
    FEditorConnection = connect(FHexEditor, &QObject::destroyed, this, Reporting([this] { EditorDestroyed(); }));
    // Measuring at once fills FSettings, so UpdateLayout below sizes the sheet from the new
    // editor's page.
    PrintJob::of(FHexEditor)->measure(FPrintData, FSettings, false);
  }
  UpdateLayout();
}

void TKHexEditorPrintPreview::EditorDestroyed() {
  FHexEditor = nullptr;
  FEditorConnection = {};
  // A drag in progress ends with the editor, so the cursor no longer shows a closed hand.
  FDragging = false;
  // With no editor, UpdateLayout hides both bars and the viewport is painted as plain background.
  UpdateLayout();
}

void TKHexEditorPrintPreview::SetPage(int32_t Value) {
  // Value is clamped to the measured page range, so a request past either end shows the first or
  // last page. An unchanged page does nothing.
  Value = ClampValue(Value, StartPage(), EndPage());
  if (Value == FPage) return;
  // SavePosition records the old page and offsets, so UpdatePosition can tell what changed.
  SavePosition();
  // In whole-page mode FPage is stepped through ScrollBy by the difference, which also clamps it
  // and moves the bar. For example, going from page 2 to page 5 passes a delta of 3.
  if (FScaleMode == smWholePage) {
    // The page follows the vertical bar.
    ScrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, Value - FPage);
  } else {
    FPage = Value;
  }
  // UpdatePosition copies the new page into FPrintData.PreviewPage, calls OnPageChanged and
  // repaints.
  UpdatePosition();
}

void TKHexEditorPrintPreview::SetScale(int32_t Value) {
  if (Value == FScale) return;
  FScale = Value;
  UpdateLayout();
}

void TKHexEditorPrintPreview::SetScaleMode(TKPreviewScaleMode Value) {
  if (Value == FScaleMode) return;
  // Switching mode changes which bars are shown and whether the vertical bar counts pixels or
  // pages, so the whole layout is redone.
  FScaleMode = Value;
  UpdateLayout();
}

void TKHexEditorPrintPreview::SetColors(TKPreviewColorIndex Index, const ColorSetting& Value) {
  if (FColors[Index] == Value) return;
  FColors[Index] = Value;
  // Colours do not affect the layout, so a repaint is enough.
  viewport()->update();
}

void TKHexEditorPrintPreview::SetFrame(bool Value) {
  if (Value == FHasFrame) return;
  FHasFrame = Value;
  // The frame width changes the viewport size, so the layout is recomputed after it.
  setFrameStyle(Value ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
  UpdateLayout();
}

void TKHexEditorPrintPreview::SetTabStop(bool Value) {
  FTabStop = Value;
  // Without a tab stop the preview still takes focus when clicked, but Tab skips it.
  setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

int32_t TKHexEditorPrintPreview::ClientWidth() const { return viewport()->width(); }
int32_t TKHexEditorPrintPreview::ClientHeight() const { return viewport()->height(); }

// ------------------------------------------------------------------ operations

void TKHexEditorPrintPreview::UpdatePrintData(const TKHexEditorPrintData& PrintData) {
  // With no editor there is nothing to measure, and the given record is not kept.
  if (!FHexEditor) return;
  FPrintData = PrintData;
  // The record is measured into FSettings before UpdateLayout reads it.
  PrintJob::of(FHexEditor)->measure(FPrintData, FSettings, false);
  UpdateLayout();
}

int32_t TKHexEditorPrintPreview::CurrentScale() const {
  if (!FHexEditor) return FScale;
  // W is the printable page width in screen pixels at 100 %, so the sheet width against it gives
  // the scale actually shown. Example: a page 1600 printer pixels wide at a PixelRatioX of 3.125
  // gives W = 512, and a sheet 256 pixels wide reports 50.
  const int32_t W = FSettings.PixelRatioX > 0 ? RoundEven(FSettings.PageWidth / double(FSettings.PixelRatioX)) : 0;
  // Without a measured page, the set scale is reported unchanged.
  if (W <= 0) return FScale;
  return MulDiv(FPageExtentX, 100, W);
}

bool TKHexEditorPrintPreview::CanPrint() { return FHexEditor && PrintJob::of(FHexEditor)->canPrint(); }

bool TKHexEditorPrintPreview::PrintOut() {
  if (!FHexEditor) return false;
  return PrintJob::of(FHexEditor)->print(FPrintData);
}

TRect TKHexEditorPrintPreview::GetPageRect() const {
  TRect R;
  R.Left = FPageOffsetX - FScrollPosX;
  // In whole-page mode the vertical bar counts pages, not pixels, so the vertical offset is not
  // applied to the sheet.
  R.Top = FScaleMode == smWholePage ? FPageOffsetY : FPageOffsetY - FScrollPosY;
  R.Right = R.Left + FPageExtentX;
  R.Bottom = R.Top + FPageExtentY;
  return R;
}

Qt::CursorShape TKHexEditorPrintPreview::CursorAt(QPoint Point) const {
  if (FDragging) return Qt::ClosedHandCursor;
  // The open hand appears only where a drag can start: over the sheet, outside whole-page mode.
  if (FHexEditor && FScaleMode != smWholePage && GetPageRect().Contains(Point)) return Qt::OpenHandCursor;
  return Qt::ArrowCursor;
}

void TKHexEditorPrintPreview::UpdateCursor(QPoint Point) { viewport()->setCursor(CursorAt(Point)); }

// ---------------------------------------------------------------------- layout

void TKHexEditorPrintPreview::UpdateLayout() {
  // FUpdating guards against re-entry: a bar policy change resizes the viewport, and its resize
  // event would otherwise run the layout again partway through. The rollback clears the flag on
  // every exit.
  if (FUpdating) return;
  const QScopedValueRollback updating(FUpdating, true);

  // The bars shown depend on the mode alone; set them first so that the
  // client size read below is final.
  const bool horz = FHexEditor && FScaleMode == smScale;
  const bool vert = FHexEditor != nullptr;
  const Qt::ScrollBarPolicy hp = horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  const Qt::ScrollBarPolicy vp = vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != hp) setHorizontalScrollBarPolicy(hp);
  if (verticalScrollBarPolicy() != vp) setVerticalScrollBarPolicy(vp);

  if (!FHexEditor) {
    // With no editor nothing scrolls, and paintEvent fills the viewport with the background
    // colour.
    FMaxScrollX = FMaxScrollY = 0;
    viewport()->update();
    return;
  }

  const int32_t cw = ClientWidth();
  const int32_t ch = ClientHeight();
  // The printable page in screen pixels at 100 %.
  int32_t W = FSettings.PixelRatioX > 0 ? RoundEven(FSettings.PageWidth / double(FSettings.PixelRatioX)) : 0;
  int32_t H = FSettings.PixelRatioY > 0 ? RoundEven(FSettings.PageHeight / double(FSettings.PixelRatioY)) : 0;
  // A page with no measured size is kept at one pixel, so the ratios below stay defined.
  W = std::max(W, 1);
  H = std::max(H, 1);

  switch (FScaleMode) {
    case smScale:
      // The sheet is the page at FScale percent. For example, W = 816 at 150 % gives 1224.
      FPageExtentX = MulDiv(W, FScale, 100);
      FPageExtentY = MulDiv(H, FScale, 100);
      break;
    case smPageWidth:
      // The sheet fills the client width less the room around it, at least 40 pixels wide, and its
      // height keeps the page's aspect ratio.
      FPageExtentX = std::max(cw - SheetMarginsTotal, 40);
      FPageExtentY = MulDiv(FPageExtentX, H, W);
      break;
    case smWholePage: {
      // The sheet takes the largest size that fits both the client width and height. The width set
      // by the height limit is tried first; if it is too wide, the width limit decides instead.
      // Example: room of 600 x 400 and a page of 816 x 1056 give w = 309 < 600, so the sheet is
      // 309 x 400.
      FPageExtentX = std::max(cw - SheetMarginsTotal, 40);
      FPageExtentY = std::max(ch - SheetMarginsTotal, 40);
      const int32_t w = MulDiv(FPageExtentY, W, H);
      if (w < FPageExtentX) {
        FPageExtentX = w;
      } else {
        FPageExtentY = MulDiv(FPageExtentX, H, W);
      }
      break;
    }
  }
  FPageExtentX = ClampExtent(FPageExtentX);
  FPageExtentY = ClampExtent(FPageExtentY);
  FCanvasWidth = FPageExtentX + SheetMarginsTotal;
  FCanvasHeight = FPageExtentY + SheetMarginsTotal;
  // When the canvas is smaller than the client area, the sheet is centred in the spare room.
  // Otherwise it starts at SheetMarginBefore and the scroll offset moves it.
  FPageOffsetX = SheetMarginBefore + (cw > FCanvasWidth ? (cw - FCanvasWidth) / 2 : 0);
  FPageOffsetY = SheetMarginBefore + (ch > FCanvasHeight ? (ch - FCanvasHeight) / 2 : 0);

  // Scroll offsets run from 0 to the part of the canvas beyond the client
  // area; without a horizontal bar there is no horizontal offset.
  FScrollPosX = horz ? std::max(std::min(FScrollPosX, FCanvasWidth - cw), 0) : 0;
  // Offsets are clamped again after a resize or a rescale, so the view never scrolls past the
  // canvas end. When the canvas fits, the offset is 0.
  FScrollPosY = std::max(std::min(FScrollPosY, FCanvasHeight - ch), 0);

  FMaxScrollX = 0;
  FMaxScrollY = 0;
  if (horz) {
    // The bar spans the whole canvas, with the client width as its page. FMaxScrollX equals the
    // bound Max - Page + 1 that ScrollBy clamps to.
    SetBar(Qt::Horizontal, 0, FCanvasWidth - 1, cw, FScrollPosX);
    FMaxScrollX = FCanvasWidth - cw;
  }
  if (FScaleMode == smWholePage) {
    // In whole-page mode each bar position is one page, with a page step of one, and FMaxScrollY
    // stays 0.
    SetBar(Qt::Vertical, StartPage(), EndPage(), 1, FPage);
  } else {
    SetBar(Qt::Vertical, 0, FCanvasHeight - 1, ch, FScrollPosY);
    FMaxScrollY = FCanvasHeight - ch;
  }
  viewport()->update();
}

void TKHexEditorPrintPreview::SetBar(Qt::Orientation Bar, int32_t Min, int32_t Max, int32_t Page, int32_t Pos) {
  TBarInfo& info = Bar == Qt::Horizontal ? FHorzBar : FVertBar;
  // TBarInfo keeps the range in the form ScrollBy steps from: Min, the last unit Max, and the
  // visible span Page.
  info = {Min, Max, Page};
  QScrollBar* bar = Bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  // Qt's range ends at the last position, not at the last unit.
  const int32_t last = ClampTo32(int64_t(Max) - Page + 1);
  // While FUpdatingBars is set, the signals these setters raise are ignored by ScrollBarAction and
  // scrollContentsBy.
  FUpdatingBars = true;
  if (last > Min) {
    bar->setRange(Min, last);
    bar->setEnabled(true);
  } else {
    // Nothing to scroll: the bar stays, disabled.
    bar->setRange(Min, Min);
    bar->setEnabled(false);
  }
  bar->setPageStep(std::max(Page, 1));
  // A single step is a tenth of the page, at least one unit, which matches the arrow step ScrollBy
  // takes.
  bar->setSingleStep(std::max(Page / 10, 1));
  bar->setValue(Pos);
  FUpdatingBars = false;
}

// ------------------------------------------------------------------- scrolling

void TKHexEditorPrintPreview::ScrollBy(Qt::Orientation Bar, QAbstractSlider::SliderAction Action, int32_t Delta) {
  const bool horz = Bar == Qt::Horizontal;
  const bool pages = !horz && FScaleMode == smWholePage;
  // The target is one of three: the horizontal offset, the page number in whole-page mode, or the
  // vertical offset. The limit and the step divisor follow the same choice.
  int32_t& target = horz ? FScrollPosX : (pages ? FPage : FScrollPosY);
  const int32_t limit = horz ? FMaxScrollX : (pages ? EndPage() : FMaxScrollY);
  const int32_t divisor = pages ? 1 : 10;
  // A target with no room to move, such as a canvas that fits or no pages, is left as it is.
  if (limit <= 0) return;

  const TBarInfo& info = horz ? FHorzBar : FVertBar;
  QScrollBar* bar = horz ? horizontalScrollBar() : verticalScrollBar();
  // Steps start from the offset (or page) itself, so that a page the bar
  // could not show yet still moves by the delta asked for.
  const int64_t pos = target;
  int64_t p = pos;
  switch (Action) {
    // An arrow step is a tenth of the visible span; in whole-page mode, where Page is 1, it is one
    // page.
    case QAbstractSlider::SliderSingleStepSub: p = pos - info.Page / divisor; break;
    case QAbstractSlider::SliderSingleStepAdd: p = pos + info.Page / divisor; break;
    case QAbstractSlider::SliderPageStepSub: p = pos - info.Page; break;
    case QAbstractSlider::SliderPageStepAdd: p = pos + info.Page; break;
    // SliderMove takes the thumb position Qt already holds.
    case QAbstractSlider::SliderMove: p = bar->sliderPosition(); break;
    case QAbstractSlider::SliderToMinimum: p = info.Min; break;
    case QAbstractSlider::SliderToMaximum: p = info.Max; break;
    // SliderNoAction moves by Delta; keys, the wheel, dragging and SetPage all scroll this way.
    default: p = pos + Delta; break;
  }
  // The last reachable position is Max - Page + 1, and min/max order the bounds so std::clamp
  // always gets lo <= hi. Example: Min 0, Max 1199 and Page 400 allow 0 to 800, so a request for
  // 900 lands on 800.
  const int64_t hi = int64_t(info.Max) - info.Page + 1;
  p = std::clamp<int64_t>(p, std::min<int64_t>(info.Min, hi), std::max<int64_t>(info.Min, hi));
  target = int32_t(p);
  FUpdatingBars = true;
  // The bar is updated under FUpdatingBars, so it shows the new position without feeding back into
  // ScrollBarAction.
  bar->setSliderPosition(target);
  bar->setValue(target);
  FUpdatingBars = false;
}

void TKHexEditorPrintPreview::SavePosition() {
  FOldPage = FPage;
  FOldScrollPosX = FScrollPosX;
  FOldScrollPosY = FScrollPosY;
}

void TKHexEditorPrintPreview::UpdatePosition() {
  // A page change repaints everything and reports the new page. Otherwise, a change of offset only
  // scrolls the pixels already shown.
  if (FPage != FOldPage) {
    // PreviewPage is kept in step with the page on screen.
    FPrintData.PreviewPage = FPage;
    DoPageChanged();
    viewport()->update();
  } else if (FScrollPosX != FOldScrollPosX || FScrollPosY != FOldScrollPosY) {
    // Moves what is painted already; only the uncovered strip is painted.
    viewport()->scroll(FOldScrollPosX - FScrollPosX, FOldScrollPosY - FScrollPosY);
  }
}

void TKHexEditorPrintPreview::ScrollBarAction(Qt::Orientation Bar, int Action) {
  // Changes made by SetBar and ScrollBy themselves are ignored here.
  if (FUpdatingBars) return;
  // Clicking a bar gives the preview focus, so keys then scroll it.
  FocusPreview();
  SavePosition();
  // With a delta of 0, the action alone decides the move.
  ScrollBy(Bar, QAbstractSlider::SliderAction(Action), 0);
  UpdatePosition();
  // The bar shows our position, whatever Qt's own step would have made.
  QScrollBar* bar = Bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  const int32_t pos =
      Bar == Qt::Horizontal ? FScrollPosX : (FScaleMode == smWholePage ? FPage : FScrollPosY);
  FUpdatingBars = true;
  bar->setSliderPosition(pos);
  FUpdatingBars = false;
}

void TKHexEditorPrintPreview::scrollContentsBy(int dx, int dy) {
  // The sheet is placed from the scroll offsets, so there is nothing to
  // move. A bar given a position directly (its "Scroll here" menu entry) is
  // followed as if its thumb had been dragged there.
  if (FUpdatingBars) return;
  // A direction counts only when Qt moved it and the bar's value differs from the position held
  // here. This skips the echo of this control's own updates.
  const bool horz = dx != 0 && horizontalScrollBar()->value() != FScrollPosX;
  const bool vert = dy != 0 && verticalScrollBar()->value() != (FScaleMode == smWholePage ? FPage : FScrollPosY);
  if (!horz && !vert) return;
  SavePosition();
  if (horz) ScrollBy(Qt::Horizontal, QAbstractSlider::SliderMove, 0);
  if (vert) ScrollBy(Qt::Vertical, QAbstractSlider::SliderMove, 0);
  UpdatePosition();
}

// ----------------------------------------------------------- wheel and keys

bool TKHexEditorPrintPreview::DoMouseWheel(Qt::KeyboardModifiers Modifiers, int WheelDelta) {
  int32_t step;
  // With Ctrl, one notch scrolls a whole client height or ten pages; without it, a tenth of the
  // height or one page.
  if (Modifiers & Qt::ControlModifier) {
    step = FScaleMode == smWholePage ? 10 : ClientHeight();
  } else {
    step = FScaleMode == smWholePage ? 1 : ClientHeight() / 10;
  }
  const int64_t n = TakeWheelNotches(FMouseWheelRemainder, WheelDelta);
  SavePosition();
  // A positive wheel delta scrolls up, hence the minus sign. Example: two notches without Ctrl
  // over a 500-pixel client move by -100.
  ScrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, ClampTo32(-n * step));
  UpdatePosition();
  return true;
}

bool TKHexEditorPrintPreview::KeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  const bool alt = Modifiers & Qt::AltModifier;
  const bool ctrl = Modifiers & Qt::ControlModifier;
  // Alt or Ctrl with the arrow and page keys is left unhandled, so it reaches the window's
  // shortcuts.
  const bool plain = !alt && !ctrl;
  const bool pages = FScaleMode == smWholePage;
  int32_t dx = 0, dy = 0;
  bool handled = true;
  switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
      if (!plain) {
        handled = false;
      } else if (pages) {
        // In whole-page mode, Up and PageUp both go back a whole page.
        PreviousPage();
      } else {
        dy = Key == Qt::Key_PageUp ? -ClientHeight() : -(ClientHeight() / 10);
      }
      break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
      if (!plain) {
        handled = false;
      } else if (pages) {
        NextPage();
      } else {
        dy = Key == Qt::Key_PageDown ? ClientHeight() : ClientHeight() / 10;
      }
      break;
    case Qt::Key_Left:
      // Left and Right move a tenth of the client width. Without a horizontal bar FMaxScrollX is
      // 0, so ScrollBy does nothing.
      if (plain) dx = -(ClientWidth() / 10); else handled = false;
      break;
    case Qt::Key_Right:
      if (plain) dx = ClientWidth() / 10; else handled = false;
      break;
    case Qt::Key_Home:
      // With Home and End, Ctrl jumps to the first or last page, and a plain press moves to the
      // horizontal start or end of the sheet. With Alt the key is passed on.
      if (alt) handled = false;
      else if (ctrl) FirstPage();
      else dx = -FScrollPosX;
      break;
    case Qt::Key_End:
      if (alt) handled = false;
      else if (ctrl) LastPage();
      else dx = FMaxScrollX - FScrollPosX;
      break;
    default:
      handled = false;
      break;
  }
  // Offset moves are applied between one SavePosition and one UpdatePosition.
  if (dx != 0 || dy != 0) {
    SavePosition();
    if (dx != 0) ScrollBy(Qt::Horizontal, QAbstractSlider::SliderNoAction, dx);
    if (dy != 0) ScrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, dy);
    UpdatePosition();
  }
  return handled;
}

void TKHexEditorPrintPreview::keyPressEvent(QKeyEvent* e) {
  // Keys left alone go on to the window (Escape, Enter, shortcuts).
  e->setAccepted(KeyDown(e->key(), e->modifiers()));
}

void TKHexEditorPrintPreview::wheelEvent(QWheelEvent* e) {
  // Qt reports a notch as 120; finer wheels add up through the remainder.
  const int delta = WheelRotation(e);
  // A zero delta is ignored, so the event goes on to the parent.
  if (delta == 0) {
    e->ignore();
    return;
  }
  DoMouseWheel(e->modifiers(), delta);
  e->accept();
}

// ----------------------------------------------------------------------- mouse

void TKHexEditorPrintPreview::MouseDown(Qt::MouseButton Button, QPoint Point) {
  // Only the left button acts; other buttons do nothing, not even take focus.
  if (Button != Qt::LeftButton) return;
  FocusPreview();
  // A drag starts only where CursorAt shows the open hand.
  if (FHexEditor && FScaleMode != smWholePage && GetPageRect().Contains(Point)) {
    FDragging = true;
    FDragX = Point.x();
    FDragY = Point.y();
  }
  UpdateCursor(Point);
}

void TKHexEditorPrintPreview::MouseMove(QPoint Point) {
  if (!FDragging) {
    UpdateCursor(Point);
    return;
  }
  const int32_t X = Point.x(), Y = Point.y();
  // The sheet follows the hand until it reaches a scrolling limit.
  SavePosition();
  // Each axis moves only toward a side that can still scroll.
  if ((X > FDragX && FScrollPosX > 0) || (X < FDragX && FScrollPosX < FMaxScrollX)) {
    ScrollBy(Qt::Horizontal, QAbstractSlider::SliderNoAction, FDragX - X);
    // The grab point moves by the distance actually scrolled. Example: with FDragX at 100 and the
    // mouse at 70, but only 10 pixels of scroll left, the offset grows by 10 and FDragX becomes
    // 90. The sheet then moves back only once the mouse passes 90.
    FDragX += FOldScrollPosX - FScrollPosX;
  }
  if ((Y > FDragY && FScrollPosY > 0) || (Y < FDragY && FScrollPosY < FMaxScrollY)) {
    ScrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, FDragY - Y);
    FDragY += FOldScrollPosY - FScrollPosY;
  }
  UpdatePosition();
}

void TKHexEditorPrintPreview::MouseUp(QPoint Point) {
  FDragging = false;
  UpdateCursor(Point);
}

void TKHexEditorPrintPreview::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Only left, right and middle presses reach MouseDown. Every press is accepted, so none goes on
  // to the parent.
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
    MouseDown(e->button(), p);
  }
  e->accept();
}

void TKHexEditorPrintPreview::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Qt holds the mouse for this window while the button is down; a drag
  // whose release went elsewhere ends here.
  if (FDragging && !(e->buttons() & Qt::LeftButton)) FDragging = false;
  MouseMove(p);
  e->accept();
}

void TKHexEditorPrintPreview::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    MouseUp(p);
  }
  e->accept();
}

// ----------------------------------------------------------- focus and size

void TKHexEditorPrintPreview::FocusPreview() {
  // Focus is taken only when the control can hold it, with the mouse reason because mouse actions
  // call this.
  if (!hasFocus() && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
}

void TKHexEditorPrintPreview::DoPageChanged() {
  if (OnPageChanged) OnPageChanged(this, FPage);
}

void TKHexEditorPrintPreview::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  viewport()->update();  // the border colour changes
}

void TKHexEditorPrintPreview::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

bool TKHexEditorPrintPreview::event(QEvent* e) {
  bool handled = true;
  // If the base handler does not complete, handled keeps its starting value and the event counts
  // as handled.
  ReportErrors([&] { handled = QAbstractScrollArea::event(e); });
  return handled;
}

bool TKHexEditorPrintPreview::viewportEvent(QEvent* e) {
  bool handled = true;
  const auto handler = [&] {
    if (e->type() == QEvent::Resize && !FUpdating) {
      // A size change while the layout runs (a bar shown or hidden) is
      // already part of it.
      UpdateLayout();
      // OnResize fires only for resizes that come from outside the layout.
      if (OnResize) OnResize(this);
    }
    handled = QAbstractScrollArea::viewportEvent(e);
  };
  ReportEventErrors(e->type() == QEvent::Paint, handler);
  return handled;
}

// -------------------------------------------------------------------- painting

void TKHexEditorPrintPreview::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect client(0, 0, ClientWidth(), ClientHeight());
  const QPalette pal = palette();
  auto color = [&](TKPreviewColorIndex index) { return FColors[index].resolved(pal); };
  // Without an editor, the whole client area is background.
  if (!FHexEditor) {
    painter.fillRect(client, color(pciBkGnd));
    return;
  }
  TRect R = GetPageRect();
  // S is the sheet plus its shadow, reaching ShadowSize pixels to the right and below.
  const TRect S{R.Left, R.Top, R.Right + ShadowSize, R.Bottom + ShadowSize};

  // The background around the sheet only: the sheet paints its own pixels.
  const QRegion around = QRegion(client).subtracted(QRegion(S.ToQRect()));
  if (!around.isEmpty()) {
    painter.setClipRegion(around);
    painter.fillRect(client, color(pciBkGnd));
  }
  // From here on, all drawing is clipped to the sheet and its shadow.
  painter.setClipRect(S.ToQRect());

  const QColor border = color(hasFocus() ? pciSelBorder : pciBorder);
  const QColor bkgnd = color(pciBkGnd);
  auto fill = [&](const TRect& r, const QColor& c) {
    if (!r.IsEmpty()) painter.fillRect(r.ToQRect(), c);
  };
  // A one-pixel border around the paper.
  fill(R, border);
  fill({R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, color(pciPaper));
  // The shadow, with its corners cut.
  fill({R.Left, R.Bottom, R.Left + ShadowSize, R.Bottom + ShadowSize}, bkgnd);
  fill({R.Right, R.Top, R.Right + ShadowSize, R.Top + ShadowSize}, bkgnd);
  // The bottom and right strips start ShadowSize in from the sheet's corners and are drawn in the
  // border colour.
  fill({R.Left + ShadowSize, R.Bottom, S.Right, S.Bottom}, border);
  fill({R.Right, R.Top + ShadowSize, S.Right, S.Bottom}, border);

  // The area inside the one-pixel border is where the page itself is drawn.
  R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  // When nothing is measured or the sheet has no inside, the blank paper stays as it is.
  if (R.IsEmpty() || FSettings.PageWidth <= 0 || FSettings.PageHeight <= 0 || FPageExtentX <= 0 ||
      FPageExtentY <= 0) {
    return;
  }
  painter.setClipRect(R.ToQRect());
  // One logical unit is one printer pixel, the same in both directions.
  const double s = std::min(double(FPageExtentX) / FSettings.PageWidth, double(FPageExtentY) / FSettings.PageHeight);
  painter.translate(R.Left, R.Top);
  painter.scale(s, s);
  painter.setRenderHint(QPainter::TextAntialiasing);

  TCanvas canvas(&painter, viewport());
  // PreviewPage is set to the shown page before painting, so the record passed matches FPage.
  FPrintData.PreviewPage = FPage;
  PrintJob::of(FHexEditor)->paintPreview(canvas, FPrintData, FSettings, FPage);
}
