// The print preview control: layout of the sheet, scrolling, paging, the
// mouse wheel, keys, dragging the sheet and painting the page.

#include "print/PrintPreview.h"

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
int32_t mulDiv(int32_t a, int32_t B, int32_t C) {
  // The 64-bit product cannot overflow. The remainder decides the rounding: mulDiv(5, 1, 2) gives
  // 3 and mulDiv(-5, 1, 2) gives -3. The result is clamped to 32 bits.
  if (C == 0) return -1;
  const int64_t n = int64_t(a) * B;
  int64_t q = n / C;
  const int64_t r = n % C;
  if (2 * std::llabs(r) >= std::llabs(int64_t(C))) q += ((n < 0) != (C < 0)) ? -1 : 1;
  return clampTo32(q);
}

// Sheet sizes stay far enough below the 32-bit limit for the room around
// them and the scroll arithmetic.
int32_t clampExtent(int32_t v) { return std::clamp(v, 0, INT32_MAX / 4); }

}  // namespace

PrintPreview::PrintPreview(QWidget* parent) : QAbstractScrollArea(parent) {
  // The record starts from defaults. Bars stay off until a layout gives them a range.
  initPrintData(m_printData);
  setTabStop(false);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every pixel is painted here; nothing is erased first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  // Bar clicks and drags go through scrollBarAction, which replaces Qt's own step with the
  // preview's position. Errors are reported instead of escaping the signal.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { reportErrors([&] { scrollBarAction(Qt::Horizontal, action); }); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { reportErrors([&] { scrollBarAction(Qt::Vertical, action); }); });
}

PrintPreview::~PrintPreview() { disconnect(m_editorConnection); }

// ------------------------------------------------------------------ properties

void PrintPreview::setHexEditor(HexView* value) {
  // Setting the same editor again changes nothing, so the layout and the measurement are not
  // redone.
  if (value == m_hexEditor) return;
  disconnect(m_editorConnection);
  m_editorConnection = {};
  m_hexEditor = value;
  if (m_hexEditor) {
    // The editor may go away first; the view then shows the background only.
    m_editorConnection = connect(m_hexEditor, &QObject::destroyed, this, reporting([this] { editorDestroyed(); }));
    // needPrinter is false, so the preview is measured on the default page when no printer is
    // installed. measure also clamps the copies, scale and page range in m_printData.
    PrintJob::of(m_hexEditor)->measure(m_printData, m_settings, false);
  }
  updateLayout();
}

// The drag is dropped with the editor, and the layout then hides the bars and paints only the
// background.
void PrintPreview::editorDestroyed() {
  m_hexEditor = nullptr;
  m_editorConnection = {};
  m_dragging = false;
  updateLayout();
}

void PrintPreview::setPage(int32_t value) {
  // The page is clamped to startPage..endPage first. In whole-page mode the vertical bar position
  // is the page number, so the page moves through scrollBy by the difference.
  value = clampValue(value, startPage(), endPage());
  if (value == m_page) return;
  savePosition();
  if (m_scaleMode == smWholePage) {
    // The page follows the vertical bar.
    scrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, value - m_page);
  } else {
    m_page = value;
  }
  updatePosition();
}

void PrintPreview::setScale(int32_t value) {
  // m_scale only sizes the sheet in smScale mode, but the layout is recomputed in every mode.
  if (value == m_scale) return;
  m_scale = value;
  updateLayout();
}

void PrintPreview::setScaleMode(PreviewScaleMode value) {
  if (value == m_scaleMode) return;
  m_scaleMode = value;
  updateLayout();
}

void PrintPreview::setColors(PreviewColorIndex index, const ColorSetting& value) {
  // Colours only change painting, not the layout.
  if (m_colors[index] == value) return;
  m_colors[index] = value;
  viewport()->update();
}

void PrintPreview::setFrame(bool value) {
  // The frame changes the viewport size, so the sheet has to be laid out again.
  if (value == m_hasFrame) return;
  m_hasFrame = value;
  setFrameStyle(value ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
  updateLayout();
}

void PrintPreview::setTabStop(bool value) {
  m_tabStop = value;
  // A preview that is not a tab stop still takes focus when clicked.
  setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

// The viewport size excludes the frame and any shown scroll bars.
int32_t PrintPreview::clientWidth() const { return viewport()->width(); }
int32_t PrintPreview::clientHeight() const { return viewport()->height(); }

// ------------------------------------------------------------------ operations

void PrintPreview::updatePrintData(const PrintData& printData) {
  // Without an editor the record is not stored. Otherwise the copy is measured, which may clamp
  // its fields, and laid out.
  if (!m_hexEditor) return;
  m_printData = printData;
  PrintJob::of(m_hexEditor)->measure(m_printData, m_settings, false);
  updateLayout();
}

int32_t PrintPreview::currentScale() const {
  if (!m_hexEditor) return m_scale;
  // The page width in screen pixels at 100 %. With a 2360-pixel page at 300 printer PPI and 96
  // screen PPI (ratio 3.125), this is roundEven(755.2) = 755.
  const int32_t W = m_settings.pixelRatioX > 0 ? roundEven(m_settings.pageWidth / double(m_settings.pixelRatioX)) : 0;
  if (W <= 0) return m_scale;
  // The shown zoom in percent. With a 378-pixel sheet, mulDiv(378, 100, 755) gives 50, which is
  // the effective scale in page-width and whole-page modes too.
  return mulDiv(m_pageExtentX, 100, W);
}

bool PrintPreview::canPrint() { return m_hexEditor && PrintJob::of(m_hexEditor)->canPrint(); }

bool PrintPreview::printOut() {
  if (!m_hexEditor) return false;
  // print(data) measures again for the installed printer, and fails when there is none.
  return PrintJob::of(m_hexEditor)->print(m_printData);
}

Rect PrintPreview::getPageRect() const {
  Rect r;
  r.left = m_pageOffsetX - m_scrollPosX;
  // In whole-page mode the vertical bar counts pages, not pixels, so it does not offset the sheet.
  r.top = m_scaleMode == smWholePage ? m_pageOffsetY : m_pageOffsetY - m_scrollPosY;
  r.right = r.left + m_pageExtentX;
  r.bottom = r.top + m_pageExtentY;
  return r;
}

Qt::CursorShape PrintPreview::cursorAt(QPoint point) const {
  // The hand only appears where a drag is possible: over the sheet in the two modes that scroll in
  // pixels.
  if (m_dragging) return Qt::ClosedHandCursor;
  if (m_hexEditor && m_scaleMode != smWholePage && getPageRect().contains(point)) return Qt::OpenHandCursor;
  return Qt::ArrowCursor;
}

void PrintPreview::updateCursor(QPoint point) { viewport()->setCursor(cursorAt(point)); }

// ---------------------------------------------------------------------- layout

void PrintPreview::updateLayout() {
  // Setting bar policies resizes the viewport, which calls back through viewportEvent. The flag
  // stops that re-entry and is restored on every way out, including exceptions.
  if (m_updating) return;
  const QScopedValueRollback updating(m_updating, true);

  // The bars shown depend on the mode alone; set them first so that the
  // client size read below is final.
  const bool horz = m_hexEditor && m_scaleMode == smScale;
  const bool vert = m_hexEditor != nullptr;
  const Qt::ScrollBarPolicy hp = horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  const Qt::ScrollBarPolicy vp = vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != hp) setHorizontalScrollBarPolicy(hp);
  if (verticalScrollBarPolicy() != vp) setVerticalScrollBarPolicy(vp);

  // Without an editor nothing scrolls, and painting shows only the background.
  if (!m_hexEditor) {
    m_maxScrollX = m_maxScrollY = 0;
    viewport()->update();
    return;
  }

  const int32_t cw = clientWidth();
  const int32_t ch = clientHeight();
  // The printable page in screen pixels at 100 %.
  int32_t W = m_settings.pixelRatioX > 0 ? roundEven(m_settings.pageWidth / double(m_settings.pixelRatioX)) : 0;
  int32_t h = m_settings.pixelRatioY > 0 ? roundEven(m_settings.pageHeight / double(m_settings.pixelRatioY)) : 0;
  // The sizes are kept at least 1 so the divisions by W and h below never divide by zero.
  W = std::max(W, 1);
  h = std::max(h, 1);

  // In smScale the sheet is the page at m_scale: 755×1088 at 50 % gives 378×544. In smPageWidth
  // the width follows the client and the height keeps the page's proportions. In smWholePage the
  // narrower of the two fits is chosen, whether limited by height or by width.
  switch (m_scaleMode) {
    case smScale:
      m_pageExtentX = mulDiv(W, m_scale, 100);
      m_pageExtentY = mulDiv(h, m_scale, 100);
      break;
    case smPageWidth:
      m_pageExtentX = std::max(cw - sheetMarginsTotal, 40);
      m_pageExtentY = mulDiv(m_pageExtentX, h, W);
      break;
    case smWholePage: {
      m_pageExtentX = std::max(cw - sheetMarginsTotal, 40);
      m_pageExtentY = std::max(ch - sheetMarginsTotal, 40);
      const int32_t w = mulDiv(m_pageExtentY, W, h);
      if (w < m_pageExtentX) {
        m_pageExtentX = w;
      } else {
        m_pageExtentY = mulDiv(m_pageExtentX, h, W);
      }
      break;
    }
  }
  m_pageExtentX = clampExtent(m_pageExtentX);
  m_pageExtentY = clampExtent(m_pageExtentY);
  m_canvasWidth = m_pageExtentX + sheetMarginsTotal;
  m_canvasHeight = m_pageExtentY + sheetMarginsTotal;
  // A canvas narrower or shorter than the client is centred in it. Otherwise the sheet starts at
  // the margin and scrolls.
  m_pageOffsetX = sheetMarginBefore + (cw > m_canvasWidth ? (cw - m_canvasWidth) / 2 : 0);
  m_pageOffsetY = sheetMarginBefore + (ch > m_canvasHeight ? (ch - m_canvasHeight) / 2 : 0);

  // Scroll offsets run from 0 to the part of the canvas beyond the client
  // area; without a horizontal bar there is no horizontal offset.
  m_scrollPosX = horz ? std::max(std::min(m_scrollPosX, m_canvasWidth - cw), 0) : 0;
  // When the canvas is smaller than the client, the upper bound is negative and the offset becomes
  // 0.
  m_scrollPosY = std::max(std::min(m_scrollPosY, m_canvasHeight - ch), 0);

  m_maxScrollX = 0;
  m_maxScrollY = 0;
  if (horz) {
    setBar(Qt::Horizontal, 0, m_canvasWidth - 1, cw, m_scrollPosX);
    m_maxScrollX = m_canvasWidth - cw;
  }
  // One bar position per page with a page step of 1, and m_maxScrollY stays 0. Wheel, keys and
  // drags therefore cannot scroll this mode vertically by pixels.
  if (m_scaleMode == smWholePage) {
    setBar(Qt::Vertical, startPage(), endPage(), 1, m_page);
  } else {
    setBar(Qt::Vertical, 0, m_canvasHeight - 1, ch, m_scrollPosY);
    m_maxScrollY = m_canvasHeight - ch;
  }
  viewport()->update();
}

void PrintPreview::setBar(Qt::Orientation bar, int32_t min, int32_t max, int32_t page, int32_t pos) {
  // BarInfo keeps the logical range, in which max is the last unit. scrollBy clamps against it.
  BarInfo& info = bar == Qt::Horizontal ? m_horzBar : m_vertBar;
  info = {min, max, page};
  QScrollBar* scrollBar = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  // Qt's range ends at the last position, not at the last unit.
  const int32_t last = clampTo32(int64_t(max) - page + 1);
  // The flag keeps scrollBarAction and scrollContentsBy from treating these setter calls as user
  // scrolling.
  m_updatingBars = true;
  if (last > min) {
    scrollBar->setRange(min, last);
    scrollBar->setEnabled(true);
  } else {
    // Nothing to scroll: the scrollBar stays, disabled.
    scrollBar->setRange(min, min);
    scrollBar->setEnabled(false);
  }
  scrollBar->setPageStep(std::max(page, 1));
  scrollBar->setSingleStep(std::max(page / 10, 1));
  scrollBar->setValue(pos);
  m_updatingBars = false;
}

// ------------------------------------------------------------------- scrolling

void PrintPreview::scrollBy(Qt::Orientation bar, QAbstractSlider::SliderAction Action, int32_t delta) {
  // The target is the horizontal offset, the vertical offset, or the page number in whole-page
  // mode. A single step is a tenth of a client length, or one page.
  const bool horz = bar == Qt::Horizontal;
  const bool pages = !horz && m_scaleMode == smWholePage;
  int32_t& target = horz ? m_scrollPosX : (pages ? m_page : m_scrollPosY);
  const int32_t limit = horz ? m_maxScrollX : (pages ? endPage() : m_maxScrollY);
  const int32_t divisor = pages ? 1 : 10;
  // A limit of 0 means the axis has nothing to scroll, for example horizontally outside smScale.
  if (limit <= 0) return;

  const BarInfo& info = horz ? m_horzBar : m_vertBar;
  QScrollBar* scrollBar = horz ? horizontalScrollBar() : verticalScrollBar();
  // Steps start from the offset (or page) itself, so that a page the scrollBar
  // could not show yet still moves by the delta asked for.
  const int64_t pos = target;
  int64_t p = pos;
  switch (Action) {
    case QAbstractSlider::SliderSingleStepSub:
      p = pos - info.page / divisor;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      p = pos + info.page / divisor;
      break;
    case QAbstractSlider::SliderPageStepSub:
      p = pos - info.page;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      p = pos + info.page;
      break;
    case QAbstractSlider::SliderMove:
      p = scrollBar->sliderPosition();
      break;
    case QAbstractSlider::SliderToMinimum:
      p = info.min;
      break;
    case QAbstractSlider::SliderToMaximum:
      p = info.max;
      break;
    default:
      p = pos + delta;
      break;
  }
  // The largest position is the bar's last one. min/max makes the clamp work even when hi is below
  // info.min. For example, from page 5 of 3..7, a delta of +10 gives 15, which is clamped to 7.
  const int64_t hi = int64_t(info.max) - info.page + 1;
  p = std::clamp<int64_t>(p, std::min<int64_t>(info.min, hi), std::max<int64_t>(info.min, hi));
  target = int32_t(p);
  m_updatingBars = true;
  scrollBar->setSliderPosition(target);
  scrollBar->setValue(target);
  m_updatingBars = false;
}

void PrintPreview::savePosition() {
  // Each move is bracketed by savePosition and updatePosition, so that updatePosition can tell a
  // page change from a pixel scroll.
  m_oldPage = m_page;
  m_oldScrollPosX = m_scrollPosX;
  m_oldScrollPosY = m_scrollPosY;
}

void PrintPreview::updatePosition() {
  // A new page is written into the record, announced and repainted whole. A pure scroll shifts the
  // pixels already painted by old minus new: scrolling right by 10 moves the contents 10 to the
  // left.
  if (m_page != m_oldPage) {
    m_printData.previewPage = m_page;
    doPageChanged();
    viewport()->update();
  } else if (m_scrollPosX != m_oldScrollPosX || m_scrollPosY != m_oldScrollPosY) {
    // Moves what is painted already; only the uncovered strip is painted.
    viewport()->scroll(m_oldScrollPosX - m_scrollPosX, m_oldScrollPosY - m_scrollPosY);
  }
}

void PrintPreview::scrollBarAction(Qt::Orientation bar, int Action) {
  // Qt emits actionTriggered with the slider position already stepped by its own rules. The step
  // is recomputed here, except for SliderMove, which reads that position as the drag.
  if (m_updatingBars) return;
  focusPreview();
  savePosition();
  scrollBy(bar, QAbstractSlider::SliderAction(Action), 0);
  updatePosition();
  // The scrollBar shows our position, whatever Qt's own step would have made.
  QScrollBar* scrollBar = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  const int32_t pos = bar == Qt::Horizontal ? m_scrollPosX : (m_scaleMode == smWholePage ? m_page : m_scrollPosY);
  m_updatingBars = true;
  scrollBar->setSliderPosition(pos);
  m_updatingBars = false;
}

void PrintPreview::scrollContentsBy(int dx, int dy) {
  // The sheet is placed from the scroll offsets, so there is nothing to
  // move. A bar given a position directly (its "Scroll here" menu entry) is
  // followed as if its thumb had been dragged there.
  if (m_updatingBars) return;
  // A bar that already matches the preview's offset or page came from the preview's own update and
  // is ignored.
  const bool horz = dx != 0 && horizontalScrollBar()->value() != m_scrollPosX;
  const bool vert = dy != 0 && verticalScrollBar()->value() != (m_scaleMode == smWholePage ? m_page : m_scrollPosY);
  if (!horz && !vert) return;
  savePosition();
  if (horz) scrollBy(Qt::Horizontal, QAbstractSlider::SliderMove, 0);
  if (vert) scrollBy(Qt::Vertical, QAbstractSlider::SliderMove, 0);
  updatePosition();
}

// ----------------------------------------------------------- wheel and keys

bool PrintPreview::doMouseWheel(Qt::KeyboardModifiers modifiers, int wheelDelta) {
  int32_t step;
  if (modifiers & Qt::ControlModifier) {
    // The Ctrl key scrolls ten pages or a whole client height, otherwise one page or a tenth of
    // the height.
    step = m_scaleMode == smWholePage ? 10 : clientHeight();
  } else {
    step = m_scaleMode == smWholePage ? 1 : clientHeight() / 10;
  }
  const int64_t n = takeWheelNotches(m_mouseWheelRemainder, wheelDelta);
  savePosition();
  // A notch forward scrolls up. With a client 500 high, one notch forward gives a delta of -50.
  scrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, clampTo32(-n * step));
  updatePosition();
  return true;
}

// The return value says whether the key was used. Alt or Ctrl with arrows and paging keys, and any
// other key, fall through to the window.
bool PrintPreview::keyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool alt = modifiers & Qt::AltModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool plain = !alt && !ctrl;
  const bool pages = m_scaleMode == smWholePage;
  int32_t dx = 0, dy = 0;
  bool handled = true;
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
      if (!plain) {
        handled = false;
      } else if (pages) {
        previousPage();
      } else {
        dy = key == Qt::Key_PageUp ? -clientHeight() : -(clientHeight() / 10);
      }
      break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
      if (!plain) {
        handled = false;
      } else if (pages) {
        nextPage();
      } else {
        dy = key == Qt::Key_PageDown ? clientHeight() : clientHeight() / 10;
      }
      break;
    case Qt::Key_Left:
      if (plain)
        dx = -(clientWidth() / 10);
      else
        handled = false;
      break;
    case Qt::Key_Right:
      if (plain)
        dx = clientWidth() / 10;
      else
        handled = false;
      break;
    // Ctrl+Home and Ctrl+End change the page. Plain Home and End jump to the horizontal edges,
    // which move nothing outside smScale.
    case Qt::Key_Home:
      if (alt)
        handled = false;
      else if (ctrl)
        firstPage();
      else
        dx = -m_scrollPosX;
      break;
    case Qt::Key_End:
      if (alt)
        handled = false;
      else if (ctrl)
        lastPage();
      else
        dx = m_maxScrollX - m_scrollPosX;
      break;
    default:
      handled = false;
      break;
  }
  // Both axes share one save/update pair, so a diagonal move is handled as one scroll.
  if (dx != 0 || dy != 0) {
    savePosition();
    if (dx != 0) scrollBy(Qt::Horizontal, QAbstractSlider::SliderNoAction, dx);
    if (dy != 0) scrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, dy);
    updatePosition();
  }
  return handled;
}

void PrintPreview::keyPressEvent(QKeyEvent* e) {
  // Keys left alone go on to the window (Escape, Enter, shortcuts).
  e->setAccepted(keyDown(e->key(), e->modifiers()));
}

void PrintPreview::wheelEvent(QWheelEvent* e) {
  // Qt reports a notch as 120; finer wheels add up through the remainder.
  const int delta = wheelRotation(e);
  // A zero delta is ignored, so the event goes on to the parent.
  if (delta == 0) {
    e->ignore();
    return;
  }
  doMouseWheel(e->modifiers(), delta);
  e->accept();
}

// ----------------------------------------------------------------------- mouse

void PrintPreview::mouseDown(Qt::MouseButton button, QPoint point) {
  // Only the left button focuses the preview and starts a drag. The other buttons still update the
  // cursor.
  if (button != Qt::LeftButton) return;
  focusPreview();
  // A drag only starts on the sheet and only in the modes that scroll by pixels.
  if (m_hexEditor && m_scaleMode != smWholePage && getPageRect().contains(point)) {
    m_dragging = true;
    m_dragX = point.x();
    m_dragY = point.y();
  }
  updateCursor(point);
}

void PrintPreview::mouseMove(QPoint point) {
  if (!m_dragging) {
    updateCursor(point);
    return;
  }
  const int32_t x = point.x(), y = point.y();
  // The sheet follows the hand until it reaches a scrolling limit.
  savePosition();
  // Scrolling happens only toward a side with room left. The anchor then moves by the distance
  // actually scrolled, so it stays on the same point of the sheet. For example, with the anchor at
  // 100, moving to 90 asks for +10; if only 4 remain, the anchor becomes 96.
  if ((x > m_dragX && m_scrollPosX > 0) || (x < m_dragX && m_scrollPosX < m_maxScrollX)) {
    scrollBy(Qt::Horizontal, QAbstractSlider::SliderNoAction, m_dragX - x);
    m_dragX += m_oldScrollPosX - m_scrollPosX;
  }
  if ((y > m_dragY && m_scrollPosY > 0) || (y < m_dragY && m_scrollPosY < m_maxScrollY)) {
    scrollBy(Qt::Vertical, QAbstractSlider::SliderNoAction, m_dragY - y);
    m_dragY += m_oldScrollPosY - m_scrollPosY;
  }
  updatePosition();
}

void PrintPreview::mouseUp(QPoint point) {
  m_dragging = false;
  updateCursor(point);
}

void PrintPreview::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
    mouseDown(e->button(), p);
  }
  e->accept();
}

void PrintPreview::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Qt holds the mouse for this window while the button is down; a drag
  // whose release went elsewhere ends here.
  if (m_dragging && !(e->buttons() & Qt::LeftButton)) m_dragging = false;
  mouseMove(p);
  e->accept();
}

void PrintPreview::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    mouseUp(p);
  }
  e->accept();
}

// ----------------------------------------------------------- focus and size

void PrintPreview::focusPreview() {
  // Focus is taken only when the preview is enabled, visible and does not already have it.
  if (!hasFocus() && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
}

void PrintPreview::doPageChanged() {
  emit pageChanged(m_page);
}

void PrintPreview::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  viewport()->update();  // the border colour changes
}

void PrintPreview::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

bool PrintPreview::event(QEvent* e) {
  // An exception from a handler is reported instead of crossing Qt's event loop, and the event
  // then counts as handled.
  bool handled = true;
  reportErrors([&] { handled = QAbstractScrollArea::event(e); });
  return handled;
}

bool PrintPreview::viewportEvent(QEvent* e) {
  bool handled = true;
  const auto handler = [&] {
    // A resize from outside the layout lays the sheet out again and announces the new size.
    if (e->type() == QEvent::Resize && !m_updating) {
      // A size change while the layout runs (a bar shown or hidden) is
      // already part of it.
      updateLayout();
      emit resized();
    }
    handled = QAbstractScrollArea::viewportEvent(e);
  };
  reportEventErrors(e->type() == QEvent::Paint, handler);
  return handled;
}

// -------------------------------------------------------------------- painting

void PrintPreview::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect client(0, 0, clientWidth(), clientHeight());
  const QPalette pal = palette();
  auto color = [&](PreviewColorIndex index) { return m_colors[index].resolved(pal); };
  if (!m_hexEditor) {
    // Without an editor the preview shows only the background, with no sheet.
    painter.fillRect(client, color(pciBackground));
    return;
  }
  Rect r = getPageRect();
  // s covers the sheet plus its shadow to the right and below. The clip limits painting to that
  // area after the background is filled.
  const Rect s{r.left, r.top, r.right + shadowSize, r.bottom + shadowSize};

  // The background around the sheet only: the sheet paints its own pixels.
  const QRegion around = QRegion(client).subtracted(QRegion(s.toQRect()));
  if (!around.isEmpty()) {
    painter.setClipRegion(around);
    painter.fillRect(client, color(pciBackground));
  }
  painter.setClipRect(s.toQRect());

  // The border and shadow use the selection border colour while the preview has focus.
  // focusInEvent and focusOutEvent repaint for that reason.
  const QColor border = color(hasFocus() ? pciSelBorder : pciBorder);
  const QColor backdrop = color(pciBackground);
  auto fill = [&](const Rect& r, const QColor& c) {
    if (!r.isEmpty()) painter.fillRect(r.toQRect(), c);
  };
  // A one-pixel border around the paper.
  fill(r, border);
  fill({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, color(pciPaper));
  // The shadow, with its corners cut.
  fill({r.left, r.bottom, r.left + shadowSize, r.bottom + shadowSize}, backdrop);
  fill({r.right, r.top, r.right + shadowSize, r.top + shadowSize}, backdrop);
  fill({r.left + shadowSize, r.bottom, s.right, s.bottom}, border);
  fill({r.right, r.top + shadowSize, s.right, s.bottom}, border);

  // Page painting is limited to the paper inside the one-pixel border.
  r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (r.isEmpty() || m_settings.pageWidth <= 0 || m_settings.pageHeight <= 0 || m_pageExtentX <= 0 ||
      m_pageExtentY <= 0) {
    return;
  }
  painter.setClipRect(r.toQRect());
  // One logical unit is one printer pixel, the same in both directions.
  const double factor =
      std::min(double(m_pageExtentX) / m_settings.pageWidth, double(m_pageExtentY) / m_settings.pageHeight);
  painter.translate(r.left, r.top);
  painter.scale(factor, factor);
  painter.setRenderHint(QPainter::TextAntialiasing);

  Canvas canvas(&painter, viewport());
  // The record carries the shown page, so what is painted and what is printed refer to the same
  // page.
  m_printData.previewPage = m_page;
  PrintJob::of(m_hexEditor)->paintPreview(canvas, m_printData, m_settings, m_page);
}
