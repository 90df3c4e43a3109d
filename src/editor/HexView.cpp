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

const TKHexEditorCharMapping& DefaultCharMapping() {
  static const TKHexEditorCharMapping map = [] {
    TKHexEditorCharMapping m{};
    for (int b = 0; b < 256; ++b) {
      const bool invisible = b < 0x20 || (b >= 0x7F && b <= 0xA0) || b == 0xAD;
      m[size_t(b)] = invisible ? '.' : char(b);
    }
    return m;
  }();
  return map;
}

namespace {

std::shared_ptr<const TKHexEditorKeyMapping> SharedDefaultKeyMapping() {
  // Shared by every control and never modified in place.
  static const std::shared_ptr<const TKHexEditorKeyMapping> map(
      std::shared_ptr<const TKHexEditorKeyMapping>(), &DefaultKeyMapping());
  return map;
}

}  // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
  // The rows cover every pixel: no background erase, no system fill.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  viewport()->setAutoFillBackground(false);
  // Moves without a button pressed keep the mouse cursor in step with the column.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);

  FFont.SetName(QStringLiteral("Courier"));
  FFont.SetStyle({fsBold});
  FFont.SetSize(11);
  FFont.SetPitch(fpFixed);
  FFont.OnChange = [this] { FontChange(); };

  resize(400, 300);

  FColors = std::make_unique<TKHexEditorColors>(this);
  FCharMapping = DefaultCharMapping();
  FKeyMapping = SharedDefaultKeyMapping();

  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(int(FScrollSpeed));
  connect(FScrollTimer, &QTimer::timeout, this, Reporting([this] { ScrollTimerTick(); }));

  m_ownDocument = new HexDocument(this);
  attach(m_ownDocument);

  FCaret = std::make_unique<TCaret>(viewport());

  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ReportErrors([&] { ModifyScrollBarAction(Qt::Horizontal, action); }); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ReportErrors([&] { ModifyScrollBarAction(Qt::Vertical, action); }); });

  ApplyFrameStyle();
  FontChange();
}

HexView::~HexView() {
  // Nothing is reported while the parts go.
  blockSignals(true);
  FFont.OnChange = nullptr;
  FScrollTimer->stop();
  FColors.reset();
  if (m_document) {
    disconnect(m_document, nullptr, this, nullptr);
    if (m_document->cursorSource() == this) m_document->setCursorSource(nullptr);
  }
}

void HexView::attach(HexDocument* Document) {
  m_document = Document;
  // Until a view runs a command, records take the first view's selection.
  if (!m_document->cursorSource()) m_document->setCursorSource(this);
  m_document->setGroupUndo(FOptions.testFlag(eoGroupUndo));
  m_document->setUndoAfterSave(FOptions.testFlag(eoUndoAfterSave));
  connect(m_document, &HexDocument::changed, this, &HexView::documentChanged);
  connect(m_document, &HexDocument::reset, this, &HexView::documentReset);
  connect(m_document, &HexDocument::edited, this, &HexView::changed);
}

void HexView::setDocument(HexDocument* Document) {
  if (!Document) Document = m_ownDocument;
  if (Document == m_document) return;
  disconnect(m_document, nullptr, this, nullptr);
  if (m_document->cursorSource() == this) m_document->setCursorSource(nullptr);
  attach(Document);
  FSelStart = FSelEnd = {0, 0};
  FTopLine = FLeftChar = 0;
  documentReset();
  Invalidate();
  emit changed();
}

void HexView::documentChanged(qint64 Offset, qint64 Removed, qint64 Inserted) {
  if (FTakingBack) return;
  if (m_document->cursorSource() != this) {
    // Another view edited: positions behind the change move with the bytes.
    const auto follow = [&](TKHexEditorSelection& Sel) {
      if (Sel.Index < 0 || Sel.Index < Offset) return;
      if (Sel.Index < Offset + Removed) {
        Sel = {int32_t(Offset), 0};
      } else {
        Sel.Index = int32_t(Sel.Index + Inserted - Removed);
      }
    };
    follow(FSelStart);
    follow(FSelEnd);
    UpdateScrollRange();
    UpdateSelection(false, false);
    Invalidate();
    return;
  }
  if (Removed != Inserted) UpdateScrollRange();
  Invalidate();
}

void HexView::documentReset() {
  if (m_document->cursorSource() != this) {
    FSelStart = FSelEnd = {0, 0};
  }
  UpdateScrollRange();
  UpdateSelection(false, true);
}

void HexView::Invalidate() { viewport()->update(); }

int32_t HexView::ClientWidth() const { return viewport()->width(); }
int32_t HexView::ClientHeight() const { return viewport()->height(); }

bool HexView::VisibleFlag() const {
  // The control's own flag, not whether its window is on screen.
  return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

int32_t HexView::LineCount() const {
  return DivRoundUp(Size() + 1, FLineSize);
}

// ------------------------------------------------------------------ properties

void HexView::SetAddressCursor(Qt::CursorShape Value) {
  if (Value == FAddressCursor) return;
  FAddressCursor = Value;
  UpdateMouseCursor();
}

void HexView::SetAddressMode(TKHexEditorAddressMode Value) {
  if (Value == FAddressMode) return;
  FAddressMode = Value;
  Invalidate();
}

void HexView::SetAddressPrefix(const std::string& Value) {
  if (Value == FAddressPrefix) return;
  FAddressPrefix = Value;
  UpdateScrollRange();
}

void HexView::SetAddressSize(int32_t Value) {
  Value = std::clamp(Value, 2, 10);
  if (Value == FAddressSize) return;
  FAddressSize = Value;
  UpdateScrollRange();
}

void HexView::SetFrame(bool Value) {
  if (Value == FHasFrame) return;
  FHasFrame = Value;
  ApplyFrameStyle();
}

void HexView::SetCharSpacing(int32_t Value) {
  Value = std::clamp(Value, 0, 100);
  if (Value == FCharSpacing) return;
  FCharSpacing = Value;
  UpdateCharMetrics();
  UpdateScrollRange();
}

void HexView::SetColors(const TKHexEditorColors& Value) { FColors->Assign(Value); }

void HexView::SetDigitGrouping(int32_t Value) {
  Value = std::clamp(Value, 1, std::min(FLineSize, 8));
  if (Value == FDigitGrouping) return;
  FDigitGrouping = Value;
  UpdateScrollRange();
}

void HexView::SetDisabledDrawStyle(TKHexEditorDisabledDrawStyle Value) {
  if (Value == FDisabledDrawStyle) return;
  FDisabledDrawStyle = Value;
  if (!isEnabled()) Invalidate();
}

void HexView::SetDrawStyles(TKHexEditorDrawStyles Value) {
  if (Value == FDrawStyles) return;
  FDrawStyles = Value;
  UpdateEditArea();
  ClampSelectionToArea();
  UpdateScrollRange();
}

void HexView::SetEditArea(TKHexEditorArea Value) {
  if (Value == FEditArea) return;
  FEditArea = Value;
  UpdateEditArea();
  ClampSelectionToArea();
  // The caret moves to the new column, or goes where there is none.
  UpdateCaret(false);
  Invalidate();
}

void HexView::ClampSelectionToArea() {
  // Ends left at {-1, 0} while no column was editable would otherwise be
  // edited from once one is again: a delete that records but removes
  // nothing, a selection that stays broken.
  ClampSelection(FSelEnd, FEditArea);
  ClampSelection(FSelStart, FEditArea);
}

void HexView::SetLineHeightPercent(int32_t Value) {
  Value = std::clamp(Value, 10, 1000);
  if (Value == FLineHeightPercent) return;
  FLineHeightPercent = Value;
  UpdateCharMetrics();
  UpdateScrollRange();
}

void HexView::SetLineSize(int32_t Value) {
  Value = std::clamp(Value, 1, 128);
  if (Value == FLineSize) return;
  FLineSize = Value;
  UpdateScrollRange();
}

void HexView::SetOptions(TKHexEditorOptions Value) {
  if (Value == FOptions) return;
  const bool dropChanged = Value.testFlag(eoDropFiles) != FOptions.testFlag(eoDropFiles);
  FOptions = Value;
  m_document->setGroupUndo(FOptions.testFlag(eoGroupUndo));
  m_document->setUndoAfterSave(FOptions.testFlag(eoUndoAfterSave));
  if (dropChanged) UpdateDropTarget();
}

void HexView::SetReadOnly(bool Value) { FStates.setFlag(esReadOnly, Value); }

void HexView::SetScrollSpeed(uint32_t Value) {
  Value = std::clamp<uint32_t>(Value, 50, 1000);
  if (Value == FScrollSpeed) return;
  FScrollSpeed = Value;
  FScrollTimer->stop();
  FScrollTimer->setInterval(int(Value));
}

void HexView::SetCharMapping(const TKHexEditorCharMapping& Value) {
  if (Value == FCharMapping) return;
  FCharMapping = Value;
  if (FDrawStyles.testFlag(edText)) Invalidate();
}

void HexView::SetKeyMapping(const TKHexEditorKeyMapping& Value) {
  FKeyMapping = std::make_shared<const TKHexEditorKeyMapping>(Value);
}

void HexView::SetData(const TKHexEditorBuffer& Value) {
  if (!Value.Buffer) {
    m_document->clear();
    return;
  }
  m_document->setData(QByteArrayView(Value.Buffer, std::max(Value.Size, 0)));
}

// ------------------------------------------------------------------ selection

void HexView::SetSelStart(TKHexEditorSelection Value) {
  if (Value == FSelStart) return;
  FSelStart = Value;
  UpdateSelection(false, false);
  Invalidate();
}

void HexView::SetSelEnd(TKHexEditorSelection Value) {
  if (Value == FSelEnd) return;
  FSelEnd = Value;
  UpdateSelection(false, false);
  Invalidate();
}

TKHexEditorSelection HexView::SelLength() const {
  return {std::abs(FSelEnd.Index - FSelStart.Index), std::abs(FSelEnd.Digit - FSelStart.Digit)};
}

TKHexEditorSelection HexView::SelLow() const {
  return FSelEnd.Index < FSelStart.Index ? FSelEnd : FSelStart;
}

TKHexEditorSelection HexView::SelHigh() const {
  return FSelEnd.Index < FSelStart.Index ? FSelStart : FSelEnd;
}

// ------------------------------------------------------------------- modified

// ------------------------------------------------------------------ edit area

void HexView::UpdateEditArea() {
  if (FEditArea == eaNone) FEditArea = eaDigits;
  if (FEditArea == eaAddress && !FDrawStyles.testFlag(edAddress)) FEditArea = eaDigits;
  if (FEditArea == eaDigits && !FDrawStyles.testFlag(edDigits)) FEditArea = eaText;
  if (FEditArea == eaText && !FDrawStyles.testFlag(edText)) {
    FEditArea = FDrawStyles.testFlag(edDigits) ? eaDigits : eaNone;
  }
}

// ----------------------------------------------------------------------- font

void HexView::FontChange() {
  // Setting pitch and size raises the font's notification again; it ends
  // once the values stop changing.
  FFont.SetPitch(fpFixed);
  const int32_t points = FFont.Size();
  if (points >= 0) FFont.SetSize(std::clamp(points, 8, 100));
  UpdateCharMetrics();
  UpdateScrollRange();
}

// --------------------------------------------------------------------- window

void HexView::ApplyFrameStyle() {
  if (FHasFrame) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
  UpdateDropTarget();
  UpdateScrollRange();
}

void HexView::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  switch (e->type()) {
    case QEvent::EnabledChange:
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

bool HexView::event(QEvent* e) {
  // The control's boundary: an error of a command run by a key, the mouse or
  // the focus is shown here and goes no further (the event counts as
  // handled, so a key does not go on to the window).
  bool handled = true;
  ReportErrors([&] {
    if (e->type() == QEvent::ShortcutOverride && ClaimsKey(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return;
    }
    if (e->type() == QEvent::KeyPress) {
      // Qt moves the focus on Tab before the key handler sees it. A bound Tab
      // switches the column instead; Ctrl+Tab still leaves the control.
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
        if (m & Qt::ControlModifier) {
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
  return handled;
}

void HexView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollRange();
}

// --------------------------------------------------------------------- Assign

void HexView::Assign(const HexView& S) {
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
  SetData(S.Data());
  SetDigitGrouping(S.FDigitGrouping);
  SetDisabledDrawStyle(S.FDisabledDrawStyle);
  SetDrawStyles(S.FDrawStyles);
  SetEditArea(S.FEditArea);
  setEnabled(S.isEnabled());
  FFont.Assign(S.FFont);
  SetKeyMapping(*S.FKeyMapping);
  SetLineHeightPercent(S.FLineHeightPercent);
  SetLineSize(S.FLineSize);
  SetModified(false);
  SetOptions(S.FOptions);
  setContextMenuPolicy(S.contextMenuPolicy());
  setHorizontalScrollBarPolicy(S.horizontalScrollBarPolicy());
  setVerticalScrollBarPolicy(S.verticalScrollBarPolicy());
  SetSelEnd(S.FSelEnd);
  SetSelStart(S.FSelStart);
  setToolTip(S.toolTip());
  setFocusPolicy(S.focusPolicy());
  if (S.VisibleFlag() != VisibleFlag()) setVisible(S.VisibleFlag());
}
