// State, properties, construction and copying of the hex-editor control.

#include "editor/KHexEditor.h"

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

// Built once, on the first call, into a function-local static. For example, 0x41 maps to 'A',
// while 0x0A and 0x85 map to '.'.
const TKHexEditorCharMapping& DefaultCharMapping() {
  static const TKHexEditorCharMapping map = [] {
    TKHexEditorCharMapping m{};
    for (int b = 0; b < 256; ++b) {
      // The middle range covers DEL (0x7F), the C1 codes (0x80..0x9F) and the no-break space
      // (0xA0); 0xAD is the soft hyphen.
      const bool invisible = b < 0x20 || (b >= 0x7F && b <= 0xA0) || b == 0xAD;
      m[size_t(b)] = invisible ? '.' : char(b);
    }
    return m;
  }();
  return map;
}

namespace {

// The aliasing constructor with an empty owner points at the static default map without owning or
// deleting it, so every control shares one map at no cost. SetKeyMapping swaps the pointer for an
// owned copy and never writes through it.
std::shared_ptr<const TKHexEditorKeyMapping> SharedDefaultKeyMapping() {
  // Shared by every control and never modified in place.
  static const std::shared_ptr<const TKHexEditorKeyMapping> map(
      std::shared_ptr<const TKHexEditorKeyMapping>(), &DefaultKeyMapping());
  return map;
}

}  // namespace

TKCustomHexEditor::TKCustomHexEditor(QWidget* parent) : QAbstractScrollArea(parent) {
  // The rows cover every pixel: no background erase, no system fill.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  viewport()->setAutoFillBackground(false);
  // Moves without a button pressed keep the mouse cursor in step with the column.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);

  // The font is set up before OnChange is attached, so these four setters do not call FontChange
  // on a half-built control. FontChange runs once at the end instead.
  FFont.SetName(QStringLiteral("Courier"));
  FFont.SetStyle({fsBold});
  FFont.SetSize(11);
  FFont.SetPitch(fpFixed);
  FFont.OnChange = [this] { FontChange(); };

  resize(400, 300);

  // The colours, character map and key map exist before any metric or scroll-range update below
  // reads them.
  FColors = std::make_unique<TKHexEditorColors>(this);
  FCharMapping = DefaultCharMapping();
  FKeyMapping = SharedDefaultKeyMapping();

  // The redo list is made first because the undo list at the next step takes its pointer.
  FRedoList = std::make_unique<TKHexEditorChangeList>(this, nullptr);

  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(int(FScrollSpeed));
  // The timer starts at the current scroll speed, and SetScrollSpeed later keeps it in step.
  // Reporting wraps the tick so an error in it is shown rather than passed to the event loop.
  connect(FScrollTimer, &QTimer::timeout, this, Reporting([this] { ScrollTimerTick(); }));

  FUndoList = std::make_unique<TKHexEditorChangeList>(this, FRedoList.get());
  FUndoList->OnChange = [this](TKHexEditorChangeList* Sender, TKHexEditorChangeReason Reason) {
    UndoListChanged(Sender, Reason);
  };

  FCaret = std::make_unique<TCaret>(viewport());

  // Scroll-bar actions go through ModifyScrollBarAction under ReportErrors, for the same reason.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ReportErrors([&] { ModifyScrollBarAction(Qt::Horizontal, action); }); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ReportErrors([&] { ModifyScrollBarAction(Qt::Vertical, action); }); });

  // These run last, once every member exists, so the frame, the character metrics and the scroll
  // range are worked out from finished state.
  ApplyFrameStyle();
  FontChange();
}

TKCustomHexEditor::~TKCustomHexEditor() {
  // Nothing is reported while the parts go.
  blockSignals(true);
  // Detaching OnChange stops the font from calling FontChange on a control that is being torn
  // down.
  FFont.OnChange = nullptr;
  FScrollTimer->stop();
  FColors.reset();
  // The undo list holds a pointer to the redo list, so it goes first.
  FUndoList.reset();
  FRedoList.reset();
  // FBuffer is the block that SetData allocated with AllocBytes.
  FreeBytes(FBuffer);
  FBuffer = nullptr;
  FSize = 0;
}

void TKCustomHexEditor::Invalidate() { viewport()->update(); }

int32_t TKCustomHexEditor::ClientWidth() const { return viewport()->width(); }
int32_t TKCustomHexEditor::ClientHeight() const { return viewport()->height(); }

// A control that was never shown or hidden explicitly counts as visible.
bool TKCustomHexEditor::VisibleFlag() const {
  // The control's own flag, not whether its window is on screen.
  return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

int32_t TKCustomHexEditor::LineCount() const {
  // The +1 leaves a row for the position just after the last byte. With FSize 16 and FLineSize 16
  // this gives 17/16, rounded up to 2 rows; an empty buffer still has 1 row.
  return DivRoundUp(FSize + 1, FLineSize);
}

// ------------------------------------------------------------------ properties

void TKCustomHexEditor::SetAddressCursor(Qt::CursorShape Value) {
  if (Value == FAddressCursor) return;
  FAddressCursor = Value;
  UpdateMouseCursor();
}

void TKCustomHexEditor::SetAddressMode(TKHexEditorAddressMode Value) {
  if (Value == FAddressMode) return;
  FAddressMode = Value;
  Invalidate();
}

void TKCustomHexEditor::SetAddressPrefix(const std::string& Value) {
  if (Value == FAddressPrefix) return;
  FAddressPrefix = Value;
  UpdateScrollRange();
}

void TKCustomHexEditor::SetAddressSize(int32_t Value) {
  Value = std::clamp(Value, 2, 10);
  if (Value == FAddressSize) return;
  FAddressSize = Value;
  UpdateScrollRange();
}

void TKCustomHexEditor::SetFrame(bool Value) {
  if (Value == FHasFrame) return;
  FHasFrame = Value;
  ApplyFrameStyle();
}

void TKCustomHexEditor::SetCharSpacing(int32_t Value) {
  Value = std::clamp(Value, 0, 100);
  if (Value == FCharSpacing) return;
  FCharSpacing = Value;
  UpdateCharMetrics();
  UpdateScrollRange();
}

void TKCustomHexEditor::SetColors(const TKHexEditorColors& Value) { FColors->Assign(Value); }

void TKCustomHexEditor::SetDigitGrouping(int32_t Value) {
  // The upper bound follows the current line size. A line of 4 bytes allows grouping 1..4, and any
  // line of 8 or more allows 1..8.
  Value = std::clamp(Value, 1, std::min(FLineSize, 8));
  if (Value == FDigitGrouping) return;
  FDigitGrouping = Value;
  UpdateScrollRange();
}

void TKCustomHexEditor::SetDisabledDrawStyle(TKHexEditorDisabledDrawStyle Value) {
  if (Value == FDisabledDrawStyle) return;
  FDisabledDrawStyle = Value;
  if (!isEnabled()) Invalidate();
}

void TKCustomHexEditor::SetDrawStyles(TKHexEditorDrawStyles Value) {
  if (Value == FDrawStyles) return;
  // The edit area is checked against the new styles before the selection is clamped, because the
  // clamp depends on that area.
  FDrawStyles = Value;
  UpdateEditArea();
  ClampSelectionToArea();
  UpdateScrollRange();
}

void TKCustomHexEditor::SetEditArea(TKHexEditorArea Value) {
  if (Value == FEditArea) return;
  // UpdateEditArea may replace the requested column with another one when the requested column is
  // not drawn.
  FEditArea = Value;
  UpdateEditArea();
  ClampSelectionToArea();
  // The caret moves to the new column, or goes where there is none.
  UpdateCaret(false);
  Invalidate();
}

void TKCustomHexEditor::ClampSelectionToArea() {
  // Ends left at {-1, 0} while no column was editable would otherwise be
  // edited from once one is again: a delete that records but removes
  // nothing, a selection that stays broken.
  ClampSelection(FSelEnd, FEditArea);
  ClampSelection(FSelStart, FEditArea);
}

void TKCustomHexEditor::SetLineHeightPercent(int32_t Value) {
  Value = std::clamp(Value, 10, 1000);
  if (Value == FLineHeightPercent) return;
  FLineHeightPercent = Value;
  UpdateCharMetrics();
  UpdateScrollRange();
}

void TKCustomHexEditor::SetLineSize(int32_t Value) {
  Value = std::clamp(Value, 1, 128);
  if (Value == FLineSize) return;
  FLineSize = Value;
  UpdateScrollRange();
}

void TKCustomHexEditor::SetOptions(TKHexEditorOptions Value) {
  if (Value == FOptions) return;
  const bool dropChanged = Value.Contains(eoDropFiles) != FOptions.Contains(eoDropFiles);
  FOptions = Value;
  if (dropChanged) UpdateDropTarget();
}

// Only the state flag changes; there is no repaint or caret update.
void TKCustomHexEditor::SetReadOnly(bool Value) { FStates.Set(esReadOnly, Value); }

void TKCustomHexEditor::SetScrollSpeed(uint32_t Value) {
  Value = std::clamp<uint32_t>(Value, 50, 1000);
  if (Value == FScrollSpeed) return;
  FScrollSpeed = Value;
  // The timer is stopped and given the new interval, and nothing here restarts it.
  FScrollTimer->stop();
  FScrollTimer->setInterval(int(Value));
}

int32_t TKCustomHexEditor::UndoLimit() const { return FUndoList->Limit(); }

void TKCustomHexEditor::SetUndoLimit(int32_t Value) {
  // Both lists take the same limit, and only the undo list's limit is compared.
  Value = std::clamp(Value, 100, 10000);
  if (Value == FUndoList->Limit()) return;
  FUndoList->SetLimit(Value);
  FRedoList->SetLimit(Value);
}

void TKCustomHexEditor::SetCharMapping(const TKHexEditorCharMapping& Value) {
  if (Value == FCharMapping) return;
  FCharMapping = Value;
  if (FDrawStyles.Contains(edText)) Invalidate();
}

void TKCustomHexEditor::SetKeyMapping(const TKHexEditorKeyMapping& Value) {
  // The shared default is never altered. Each call makes a new owned copy, even of an equal map.
  FKeyMapping = std::make_shared<const TKHexEditorKeyMapping>(Value);
}

void TKCustomHexEditor::SetData(const TKHexEditorBuffer& Value) {
  if (Value.Buffer == FBuffer && Value.Size == FSize) return;
  // A null buffer or a negative size counts as 0 bytes.
  const int32_t n = Value.Buffer ? std::max(Value.Size, 0) : 0;
  // The size is checked before anything is cleared, so a throw leaves the current data in place.
  if (n > KHexEditorMaxSize) throw EOutOfMemory();
  // A source inside our own block must be copied before Clear releases it.
  uint8_t* early = nullptr;
  // For example, Value.Buffer = FBuffer + 10 with Size 5 points into our own block. It is copied
  // into early before Clear frees that block.
  if (n > 0 && FBuffer && Value.Buffer >= FBuffer && Value.Buffer < FBuffer + FSize) {
    early = AllocBytes(size_t(n));
    std::memcpy(early, Value.Buffer, size_t(n));
  }
  Clear();
  // A null buffer leaves the control cleared and returns without calling BufferChanged. A non-null
  // empty buffer still reaches BufferChanged.
  if (!Value.Buffer) return;
  if (n > 0) {
    FBuffer = early ? early : AllocBytes(size_t(n));
    if (!early) std::memcpy(FBuffer, Value.Buffer, size_t(n));
    FSize = n;
  }
  BufferChanged();
}

// ------------------------------------------------------------------ selection

void TKCustomHexEditor::SetSelStart(TKHexEditorSelection Value) {
  if (Value == FSelStart) return;
  FSelStart = Value;
  UpdateSelection(false, false);
  Invalidate();
}

void TKCustomHexEditor::SetSelEnd(TKHexEditorSelection Value) {
  if (Value == FSelEnd) return;
  FSelEnd = Value;
  UpdateSelection(false, false);
  Invalidate();
}

TKHexEditorSelection TKCustomHexEditor::SelLength() const {
  // Each field is an absolute difference. Start {5,1} and end {2,0} give {3,1}.
  return {std::abs(FSelEnd.Index - FSelStart.Index), std::abs(FSelEnd.Digit - FSelStart.Digit)};
}

TKHexEditorSelection TKCustomHexEditor::SelLow() const {
  // Only Index is compared. With equal indices the start is returned even when its Digit is
  // higher, which is why CmdCopy swaps that case.
  return FSelEnd.Index < FSelStart.Index ? FSelEnd : FSelStart;
}

TKHexEditorSelection TKCustomHexEditor::SelHigh() const {
  return FSelEnd.Index < FSelStart.Index ? FSelStart : FSelEnd;
}

// ------------------------------------------------------------------- modified

bool TKCustomHexEditor::Modified() const {
  // The flag records a SetModified(true); the undo list reports its own edits.
  return FStates.Contains(esModified) || FUndoList->Modified();
}

void TKCustomHexEditor::SetModified(bool Value) {
  if (Value == Modified()) return;
  // Setting the flag touches no history. Only clearing it does.
  if (Value) {
    FStates.Include(esModified);
    return;
  }
  FStates.Exclude(esModified);
  // With eoUndoAfterSave the history stays and is only marked unmodified; otherwise both lists are
  // emptied.
  if (FOptions.Contains(eoUndoAfterSave)) {
    FUndoList->SetModified(false);
  } else {
    FUndoList->Clear();
    FRedoList->Clear();
  }
}

void TKCustomHexEditor::UndoListChanged(TKHexEditorChangeList* Sender, TKHexEditorChangeReason Reason) {
  // Caret records made by movements and any redo-list change do not raise changed().
  if (Sender == FUndoList.get() && Reason != ecrCaretPos) DoChange();
}

void TKCustomHexEditor::DoChange() { emit changed(); }

// ------------------------------------------------------------------ edit area

void TKCustomHexEditor::UpdateEditArea() {
  // An eaNone left from earlier retries from the digits, so a column can become editable again
  // when styles return. Only edAddress drawn: eaDigits becomes eaText, then eaNone.
  if (FEditArea == eaNone) FEditArea = eaDigits;
  if (FEditArea == eaAddress && !FDrawStyles.Contains(edAddress)) FEditArea = eaDigits;
  if (FEditArea == eaDigits && !FDrawStyles.Contains(edDigits)) FEditArea = eaText;
  if (FEditArea == eaText && !FDrawStyles.Contains(edText)) {
    FEditArea = FDrawStyles.Contains(edDigits) ? eaDigits : eaNone;
  }
}

// ----------------------------------------------------------------------- font

void TKCustomHexEditor::FontChange() {
  // Setting pitch and size raises the font's notification again; it ends
  // once the values stop changing.
  FFont.SetPitch(fpFixed);
  const int32_t points = FFont.Size();
  // A negative size is left as it is; others are clamped, so 6 becomes 8. The setters raise the
  // notification again, which ends once nothing changes.
  if (points >= 0) FFont.SetSize(std::clamp(points, 8, 100));
  UpdateCharMetrics();
  UpdateScrollRange();
}

// --------------------------------------------------------------------- window

void TKCustomHexEditor::ApplyFrameStyle() {
  if (FHasFrame) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
  // The frame changes the viewport size, so the drop target and the scroll range are recomputed.
  UpdateDropTarget();
  UpdateScrollRange();
}

void TKCustomHexEditor::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  switch (e->type()) {
    case QEvent::EnabledChange:
      // The caret and the disabled draw style depend on the enabled state.
      UpdateCaret(false);
      Invalidate();
      break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
      // Palette roles may now give other colours.
      FColors->ClearFadedColors();
      Invalidate();
      break;
    default:
      break;
  }
}

bool TKCustomHexEditor::event(QEvent* e) {
  // The control's boundary: an error of a command run by a key, the mouse or
  // the focus is shown here and goes no further (the event counts as
  // handled, so a key does not go on to the window).
  bool handled = true;
  ReportErrors([&] {
    // Accepting the override keeps window shortcuts from taking a bound key, so the key arrives as
    // a KeyPress.
    if (e->type() == QEvent::ShortcutOverride && ClaimsKey(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return;
    }
    if (e->type() == QEvent::KeyPress) {
      // Qt moves the focus on Tab before the key handler sees it. A bound Tab
      // switches the column instead; Ctrl+Tab still leaves the control.
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        // The keypad modifier is ignored, so keypad keys match like the main keys.
        const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
        if (m & Qt::ControlModifier) {
          // Ctrl+Tab moves the focus forward; adding Shift, or Backtab, moves it backward.
          focusNextPrevChild(!(m & Qt::ShiftModifier) && k->key() == Qt::Key_Tab);
          return;
        }
        if (ClaimsKey(k)) {
          keyPressEvent(k);
          return;
        }
      }
    }
    if (e->type() == QEvent::ApplicationPaletteChange) {
      FColors->ClearFadedColors();
      Invalidate();
    }
    handled = QAbstractScrollArea::event(e);
  });
  // If ReportErrors catches an error first, handled stays true.
  return handled;
}

void TKCustomHexEditor::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollRange();
}

// --------------------------------------------------------------------- Assign

void TKCustomHexEditor::Assign(const TKCustomHexEditor& S) {
  if (&S == this) return;
  SetAddressCursor(S.FAddressCursor);
  SetAddressMode(S.FAddressMode);
  SetAddressPrefix(S.FAddressPrefix);
  SetAddressSize(S.FAddressSize);
  SetFrame(S.FHasFrame);
  SetCharMapping(S.FCharMapping);
  SetCharSpacing(S.FCharSpacing);
  setPalette(S.palette());
  SetColors(*S.FColors);
  setMinimumSize(S.minimumSize());
  setMaximumSize(S.maximumSize());
  // The data is copied before the selection, so the copied selection ends refer to the new buffer.
  SetData(S.Data());
  SetDigitGrouping(S.FDigitGrouping);
  SetDisabledDrawStyle(S.FDisabledDrawStyle);
  SetDrawStyles(S.FDrawStyles);
  // The draw styles come first, so the copied area is checked against them.
  SetEditArea(S.FEditArea);
  setEnabled(S.isEnabled());
  FFont.Assign(S.FFont);
  SetKeyMapping(*S.FKeyMapping);
  SetLineHeightPercent(S.FLineHeightPercent);
  SetLineSize(S.FLineSize);
  // This uses this control's options, because SetOptions runs afterwards: history is kept only if
  // this control already has eoUndoAfterSave.
  SetModified(false);
  SetOptions(S.FOptions);
  setContextMenuPolicy(S.contextMenuPolicy());
  setHorizontalScrollBarPolicy(S.horizontalScrollBarPolicy());
  setVerticalScrollBarPolicy(S.verticalScrollBarPolicy());
  SetSelEnd(S.FSelEnd);
  SetSelStart(S.FSelStart);
  setToolTip(S.toolTip());
  setFocusPolicy(S.focusPolicy());
  // Only the control's own explicit flag is copied, and only when the two differ.
  if (S.VisibleFlag() != VisibleFlag()) setVisible(S.VisibleFlag());
}
