// State, properties, construction and copying of the hex-editor control.

#include "editor/HexView.h"

#include <algorithm>
#include <cstring>

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include "platform/Caret.h"
#include "platform/Errors.h"
#include "platform/Memory.h"

// Built once on first call, as a function-local static: a 256-entry table that maps each byte
// below 0x20, each from 0x7F to 0xA0, and 0xAD to '.', and every other byte to itself; for example
// 0x41 gives 'A' and 0x0A gives '.'.
const CharMapping& defaultCharMapping() {
  static const CharMapping map = [] {
    CharMapping m{};
    for (int b = 0; b < 256; ++b) {
      const bool invisible = b < 0x20 || (b >= 0x7F && b <= 0xA0) || b == 0xAD;
      m[size_t(b)] = invisible ? '.' : char(b);
    }
    return m;
  }();
  return map;
}

namespace {

// This uses the aliasing constructor with an empty owner: the pointer refers to
// defaultKeyMapping() but owns nothing, so releasing the last copy never deletes the table.
std::shared_ptr<const KeyMapping> sharedDefaultKeyMapping() {
  // Shared by every control and never modified in place.
  static const std::shared_ptr<const KeyMapping> map(std::shared_ptr<const KeyMapping>(), &defaultKeyMapping());
  return map;
}

}  // namespace

// Order matters: the font, colours, mappings, timer and document must all exist before
// applyFrameStyle and fontChange compute metrics and the scroll range at the end.
HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
  // The rows cover every pixel: no background erase, no system fill.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  viewport()->setAutoFillBackground(false);
  // Moves without a button pressed keep the mouse cursor in step with the column.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);

  m_font.setName(QStringLiteral("Courier"));
  m_font.setStyle({fsBold});
  m_font.setSize(11);
  m_font.setPitch(fpFixed);
  // Later edits to the font recompute the character metrics and scroll range through fontChange;
  // the destructor clears this hook.
  m_font.onChange = [this] { fontChange(); };

  resize(400, 300);

  m_colors = std::make_unique<HexColors>(this);
  // The control keeps its own copy of the table; setCharMapping replaces it by value.
  m_charMapping = defaultCharMapping();
  // Every control starts on the same shared table; setKeyMapping replaces the pointer instead of
  // writing through it.
  m_keyMapping = sharedDefaultKeyMapping();

  // The timer is parented to the control, so Qt deletes it with the control. Its interval starts
  // from the default scroll speed, and setScrollSpeed changes it.
  m_scrollTimer = new QTimer(this);
  m_scrollTimer->setInterval(int(m_scrollSpeed));
  connect(m_scrollTimer, &QTimer::timeout, this, reporting([this] { scrollTimerTick(); }));

  // The control's own document is also a fallback: setDocument(nullptr) and the destruction of an
  // attached document both return to it.
  m_ownDocument = new HexDocument(this);
  attach(m_ownDocument);

  m_caret = std::make_unique<Caret>(viewport());

  // Scroll-bar actions run inside reportErrors, so an error raised by modifyScrollBarAction is
  // shown and does not leave the Qt slot.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { reportErrors([&] { modifyScrollBarAction(Qt::Horizontal, action); }); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { reportErrors([&] { modifyScrollBarAction(Qt::Vertical, action); }); });

  applyFrameStyle();
  fontChange();
}

// Signals are blocked and the font hook is cleared first, so tearing down the parts reports
// nothing and cannot call back into a half-destroyed control.
HexView::~HexView() {
  // Nothing is reported while the parts go.
  blockSignals(true);
  m_font.onChange = nullptr;
  m_scrollTimer->stop();
  m_colors.reset();
  // The document may belong to other views and outlive this one. The view disconnects itself and,
  // if it was the document's cursor source, gives that up so new records do not read this
  // control's selection.
  if (m_document) {
    disconnect(m_document, nullptr, this, nullptr);
    if (m_document->cursorSource() == this) m_document->setCursorSource(nullptr);
  }
}

// The previous document is not disconnected here; setDocument does that before calling this. The
// undo options are per view but are stored in the document, so the last view to attach or set
// options decides them.
void HexView::attach(HexDocument* document) {
  m_document = document;
  // Until a view runs a command, records take the first view's selection.
  if (!m_document->cursorSource()) m_document->setCursorSource(this);
  m_document->setGroupUndo(m_options.testFlag(eoGroupUndo));
  m_document->setUndoAfterSave(m_options.testFlag(eoUndoAfterSave));
  connect(m_document, &HexDocument::changed, this, &HexView::documentChanged);
  connect(m_document, &HexDocument::reset, this, &HexView::documentReset);
  connect(m_document, &HexDocument::edited, this, &HexView::changed);
  connect(m_document, &QObject::destroyed, this, &HexView::documentDestroyed);
}

void HexView::documentDestroyed() {
  // The document is gone already: nothing of it may be touched.
  m_document = nullptr;
  setDocument(m_ownDocument);
}

// Null stands for the control's own document. Attaching resets the selection and scroll origin to
// the start, and documentReset then rebuilds the range and selection before the repaint and the
// changed signal.
void HexView::setDocument(HexDocument* document) {
  if (!document) document = m_ownDocument;
  if (document == m_document) return;
  if (m_document) {
    disconnect(m_document, nullptr, this, nullptr);
    if (m_document->cursorSource() == this) m_document->setCursorSource(nullptr);
  }
  attach(document);
  m_selStart = m_selEnd = {0, 0};
  m_topLine = m_leftChar = 0;
  documentReset();
  invalidate();
  emit changed();
}

void HexView::documentChanged(qint64 offset, qint64 removed, qint64 inserted) {
  if (m_takingBack) return;
  if (m_document->cursorSource() != this) {
    // Another view edited: positions behind the change move with the bytes.
    const auto follow = [&](HexPosition& sel) {
      if (sel.index < 0 || sel.index < offset) return;
      if (sel.index < offset + removed) {
        sel = {offset, 0};
      } else {
        sel.index = sel.index + inserted - removed;
      }
    };
    follow(m_selStart);
    follow(m_selEnd);
    updateScrollRange();
    updateSelection(false, false);
    invalidate();
    return;
  }
  // For this view's own edit, the selection is left alone here, and the scroll range is recomputed
  // only when the data length changed.
  if (removed != inserted) updateScrollRange();
  invalidate();
}

void HexView::documentReset() {
  // The flag is cleared so that a read failure on the new data is shown again. The selection
  // returns to the start only in views that are not the document's cursor source.
  m_readFailureShown = false;
  if (m_document->cursorSource() != this) {
    m_selStart = m_selEnd = {0, 0};
  }
  updateScrollRange();
  updateSelection(false, true);
}

void HexView::invalidate() { viewport()->update(); }

int32_t HexView::clientWidth() const { return viewport()->width(); }
int32_t HexView::clientHeight() const { return viewport()->height(); }

bool HexView::visibleFlag() const {
  // The control's own flag, not whether its window is on screen.
  return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

// One position past the last byte is counted, so data that fills whole lines gets one more line:
// 32 bytes at 16 per line give 3 lines, and empty data gives 1.
int64_t HexView::lineCount() const { return divRoundUp64(dataSize() + 1, m_lineSize); }

// ------------------------------------------------------------------ properties

void HexView::setAddressCursor(Qt::CursorShape value) {
  if (value == m_addressCursor) return;
  m_addressCursor = value;
  updateMouseCursor();
}

void HexView::setAddressMode(HexAddressMode value) {
  if (value == m_addressMode) return;
  m_addressMode = value;
  invalidate();
}

void HexView::setAddressPrefix(const std::string& value) {
  if (value == m_addressPrefix) return;
  m_addressPrefix = value;
  updateScrollRange();
}

void HexView::setAddressSize(int32_t value) {
  // The value is clamped before the comparison, so an out-of-range value equal to the clamped
  // current one does nothing.
  value = std::clamp(value, 2, 10);
  if (value == m_addressSize) return;
  m_addressSize = value;
  updateScrollRange();
}

void HexView::setFrame(bool value) {
  if (value == m_hasFrame) return;
  m_hasFrame = value;
  applyFrameStyle();
}

void HexView::setCharSpacing(int32_t value) {
  value = std::clamp(value, 0, 100);
  if (value == m_charSpacing) return;
  m_charSpacing = value;
  updateCharMetrics();
  updateScrollRange();
}

void HexView::setColors(const HexColors& value) { m_colors->assign(value); }

void HexView::setDigitGrouping(int32_t value) {
  // The upper bound follows the current line size: with 4 bytes per line only 1 to 4 are allowed,
  // and with 16 bytes per line only 1 to 8.
  value = std::clamp(value, 1, std::min(m_lineSize, 8));
  if (value == m_digitGrouping) return;
  m_digitGrouping = value;
  updateScrollRange();
}

void HexView::setDisabledDrawStyle(DisabledDrawStyle value) {
  if (value == m_disabledDrawStyle) return;
  m_disabledDrawStyle = value;
  if (!isEnabled()) invalidate();
}

void HexView::setDrawStyles(DrawStyles value) {
  if (value == m_drawStyles) return;
  // The new styles may hide the column being edited, so the edit area is chosen again and the
  // selection clamped before the range is recomputed.
  m_drawStyles = value;
  updateEditArea();
  clampSelectionToArea();
  updateScrollRange();
}

void HexView::setEditArea(EditArea value) {
  if (value == m_editArea) return;
  m_editArea = value;
  updateEditArea();
  clampSelectionToArea();
  // The caret moves to the new column, or goes where there is none.
  updateCaret(false);
  invalidate();
}

void HexView::clampSelectionToArea() {
  // Ends left at {-1, 0} while no column was editable would otherwise be
  // edited from once one is again: a delete that records but removes
  // nothing, a selection that stays broken.
  clampSelection(m_selEnd, m_editArea);
  clampSelection(m_selStart, m_editArea);
}

void HexView::setLineHeightPercent(int32_t value) {
  value = std::clamp(value, 10, 1000);
  if (value == m_lineHeightPercent) return;
  m_lineHeightPercent = value;
  updateCharMetrics();
  updateScrollRange();
}

void HexView::setLineSize(int32_t value) {
  value = std::clamp(value, 1, 128);
  if (value == m_lineSize) return;
  m_lineSize = value;
  updateScrollRange();
}

void HexView::setOptions(HexOptions value) {
  if (value == m_options) return;
  // This must be computed before m_options is overwritten, because it compares the old drop flag
  // with the new one.
  const bool dropChanged = value.testFlag(eoDropFiles) != m_options.testFlag(eoDropFiles);
  m_options = value;
  m_document->setGroupUndo(m_options.testFlag(eoGroupUndo));
  m_document->setUndoAfterSave(m_options.testFlag(eoUndoAfterSave));
  if (dropChanged) updateDropTarget();
}

// Only the state flag changes: no repaint and no caret update happen here.
void HexView::setReadOnly(bool value) { m_states.setFlag(esReadOnly, value); }

void HexView::setScrollSpeed(uint32_t value) {
  value = std::clamp<uint32_t>(value, 50, 1000);
  if (value == m_scrollSpeed) return;
  m_scrollSpeed = value;
  // The timer is stopped before the interval changes, so an automatic scroll in progress ends
  // rather than going on at the new speed.
  m_scrollTimer->stop();
  m_scrollTimer->setInterval(int(value));
}

void HexView::setCharMapping(const CharMapping& value) {
  if (value == m_charMapping) return;
  m_charMapping = value;
  // The mapping affects only the text column, so a repaint is needed only while that column is
  // drawn.
  if (m_drawStyles.testFlag(edText)) invalidate();
}

// A fresh shared copy is made, so other controls still holding the previous table, including the
// default, keep it unchanged.
void HexView::setKeyMapping(const KeyMapping& value) { m_keyMapping = std::make_shared<const KeyMapping>(value); }

void HexView::setData(const HexBuffer& value) {
  if (!value.buffer) {
    m_document->clear();
    return;
  }
  // A negative size is treated as 0, so the document gets empty data rather than clearing.
  m_document->setData(QByteArrayView(value.buffer, std::max<int64_t>(value.size, 0)));
}

// ------------------------------------------------------------------ selection

void HexView::setSelStart(HexPosition value) {
  if (value == m_selStart) return;
  m_selStart = value;
  updateSelection(false, false);
  invalidate();
}

void HexView::setSelEnd(HexPosition value) {
  if (value == m_selEnd) return;
  m_selEnd = value;
  updateSelection(false, false);
  invalidate();
}

HexPosition HexView::selLength() const {
  // Index and digit differences are taken separately: start {10, 1} and end {4, 0} give {6, 1}.
  return {std::abs(m_selEnd.index - m_selStart.index), std::abs(m_selEnd.digit - m_selStart.digit)};
}

// Only the index decides which end is low; when both indexes are equal, selLow and selHigh both
// return start.
HexPosition HexView::selLow() const { return m_selEnd.index < m_selStart.index ? m_selEnd : m_selStart; }

HexPosition HexView::selHigh() const { return m_selEnd.index < m_selStart.index ? m_selStart : m_selEnd; }

// ------------------------------------------------------------------- modified

// ------------------------------------------------------------------ edit area

void HexView::updateEditArea() {
  // The checks run in order, each falling to the next column: for example, with only the text
  // column drawn, eaAddress becomes eaDigits and then eaText. With neither digits nor text drawn,
  // the area ends as eaNone.
  if (m_editArea == eaNone) m_editArea = eaDigits;
  if (m_editArea == eaAddress && !m_drawStyles.testFlag(edAddress)) m_editArea = eaDigits;
  if (m_editArea == eaDigits && !m_drawStyles.testFlag(edDigits)) m_editArea = eaText;
  if (m_editArea == eaText && !m_drawStyles.testFlag(edText)) {
    m_editArea = m_drawStyles.testFlag(edDigits) ? eaDigits : eaNone;
  }
}

// ----------------------------------------------------------------------- font

void HexView::fontChange() {
  // Setting pitch and size raises the font's notification again; it ends
  // once the values stop changing.
  m_font.setPitch(fpFixed);
  const int32_t points = m_font.size();
  // A negative size is left as it is; any other size is held to 8 through 100 points.
  if (points >= 0) m_font.setSize(std::clamp(points, 8, 100));
  updateCharMetrics();
  updateScrollRange();
}

// --------------------------------------------------------------------- window

void HexView::applyFrameStyle() {
  if (m_hasFrame) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
  updateDropTarget();
  updateScrollRange();
}

void HexView::changeEvent(QEvent* e) {
  // The base class handles the event first, then the control updates the caret or colours.
  QAbstractScrollArea::changeEvent(e);
  switch (e->type()) {
    case QEvent::EnabledChange:
      updateCaret(false);
      invalidate();
      break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
      // Palette roles may now give other colours.
      m_colors->clearFadedColors();
      invalidate();
      break;
    default:
      break;
  }
}

bool HexView::event(QEvent* e) {
  // The control's boundary: an error of a command run by a key, the mouse or
  // the focus is shown here and goes no further (the event counts as
  // handled, so a key does not go on to the window).
  bool handled = true;
  reportErrors([&] {
    // Accepting the override stops Qt from treating a key this control binds as a window shortcut,
    // so the key is delivered here as a KeyPress.
    if (e->type() == QEvent::ShortcutOverride && claimsKey(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return;
    }
    if (e->type() == QEvent::KeyPress) {
      // Qt moves the focus on Tab before the key handler sees it. A bound Tab
      // switches the column instead; Ctrl+Tab still leaves the control.
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        // The keypad flag is ignored, so Tab on any keyboard is handled the same way. Ctrl+Tab
        // moves focus forward, while Ctrl+Shift+Tab or Ctrl+Backtab moves it back.
        const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
        if (m & Qt::ControlModifier) {
          focusNextPrevChild(!(m & Qt::ShiftModifier) && k->key() == Qt::Key_Tab);
          return;
        }
        if (claimsKey(k)) {
          keyPressEvent(k);
          return;
        }
      }
    }
    if (e->type() == QEvent::ApplicationPaletteChange) {
      m_colors->clearFadedColors();
      invalidate();
    }
    // Only the base class can report an event as unhandled; each early return above leaves handled
    // true.
    handled = QAbstractScrollArea::event(e);
  });
  return handled;
}

void HexView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateScrollRange();
}

// --------------------------------------------------------------------- Assign

void HexView::assign(const HexView& s) {
  // Each property goes through its setter so that its refresh runs. The draw styles are set before
  // the edit area so the area is checked against the copied columns. The data is set before the
  // selection so the copied positions refer to the copied bytes, and the modified state is then
  // cleared for the copy.
  if (&s == this) return;
  setAddressCursor(s.m_addressCursor);
  setAddressMode(s.m_addressMode);
  setAddressPrefix(s.m_addressPrefix);
  setAddressSize(s.m_addressSize);
  setFrame(s.m_hasFrame);
  setCharMapping(s.m_charMapping);
  setCharSpacing(s.m_charSpacing);
  setPalette(s.palette());
  setColors(*s.m_colors);
  setMinimumSize(s.minimumSize());
  setMaximumSize(s.maximumSize());
  setData(s.data());
  setDigitGrouping(s.m_digitGrouping);
  setDisabledDrawStyle(s.m_disabledDrawStyle);
  setDrawStyles(s.m_drawStyles);
  setEditArea(s.m_editArea);
  setEnabled(s.isEnabled());
  // Assigning the font raises its change hook, which recomputes the metrics through fontChange.
  m_font.assign(s.m_font);
  setKeyMapping(*s.m_keyMapping);
  setLineHeightPercent(s.m_lineHeightPercent);
  setLineSize(s.m_lineSize);
  setModified(false);
  setOptions(s.m_options);
  setContextMenuPolicy(s.contextMenuPolicy());
  setHorizontalScrollBarPolicy(s.horizontalScrollBarPolicy());
  setVerticalScrollBarPolicy(s.verticalScrollBarPolicy());
  setSelEnd(s.m_selEnd);
  setSelStart(s.m_selStart);
  setToolTip(s.toolTip());
  setFocusPolicy(s.focusPolicy());
  // setVisible is called only when the flags differ, because calling it marks the control as
  // explicitly shown or hidden.
  if (s.visibleFlag() != visibleFlag()) setVisible(s.visibleFlag());
}
