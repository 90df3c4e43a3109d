// The command frame, the enabled rules, the default key map and the modes.

#include <algorithm>

#include <QScopedValueRollback>

#include "editor/HexView.h"
#include "platform/Clipboard.h"
#include "platform/Memory.h"

const TKHexEditorKeyMapping& DefaultKeyMapping() {
  static const TKHexEditorKeyMapping map = [] {
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers shiftCtrl = shift | ctrl;
    const Qt::KeyboardModifiers shiftAlt = shift | alt;
    const Qt::KeyboardModifiers altCtrl = alt | ctrl;
    const Qt::KeyboardModifiers shiftAltCtrl = shift | alt | ctrl;
    const auto bind = [](Qt::KeyboardModifiers modifiers, Qt::Key key, HexCommand command) {
      return TKHexEditorKeyBinding{QKeySequence(QKeyCombination(modifiers, key)), command};
    };
    using C = HexCommand;
    return TKHexEditorKeyMapping{
        bind(none, Qt::Key_Left, C::Left),
        bind(none, Qt::Key_Right, C::Right),
        bind(none, Qt::Key_Return, C::Right),
        bind(none, Qt::Key_Up, C::Up),
        bind(none, Qt::Key_Down, C::Down),
        bind(none, Qt::Key_Home, C::LineStart),
        bind(none, Qt::Key_End, C::LineEnd),
        bind(none, Qt::Key_PageUp, C::PageUp),
        bind(none, Qt::Key_PageDown, C::PageDown),
        bind(altCtrl, Qt::Key_Left, C::PageLeft),
        bind(altCtrl, Qt::Key_Right, C::PageRight),
        bind(ctrl, Qt::Key_PageUp, C::PageTop),
        bind(ctrl, Qt::Key_PageDown, C::PageBottom),
        bind(ctrl, Qt::Key_Home, C::EditorTop),
        bind(ctrl, Qt::Key_End, C::EditorBottom),
        bind(shift, Qt::Key_Left, C::SelLeft),
        bind(shift, Qt::Key_Right, C::SelRight),
        bind(shift, Qt::Key_Up, C::SelUp),
        bind(shift, Qt::Key_Down, C::SelDown),
        bind(shift, Qt::Key_Home, C::SelLineStart),
        bind(shift, Qt::Key_End, C::SelLineEnd),
        bind(shift, Qt::Key_PageUp, C::SelPageUp),
        bind(shift, Qt::Key_PageDown, C::SelPageDown),
        bind(shiftAltCtrl, Qt::Key_Left, C::SelPageLeft),
        bind(shiftAltCtrl, Qt::Key_Right, C::SelPageRight),
        bind(shiftCtrl, Qt::Key_PageUp, C::SelPageTop),
        bind(shiftCtrl, Qt::Key_PageDown, C::SelPageBottom),
        bind(shiftCtrl, Qt::Key_Home, C::SelEditorTop),
        bind(shiftCtrl, Qt::Key_End, C::SelEditorBottom),
        bind(ctrl, Qt::Key_Up, C::ScrollUp),
        bind(ctrl, Qt::Key_Down, C::ScrollDown),
        bind(ctrl, Qt::Key_Left, C::ScrollLeft),
        bind(ctrl, Qt::Key_Right, C::ScrollRight),
        bind(ctrl, Qt::Key_Return, C::ScrollCenter),
        bind(ctrl, Qt::Key_Z, C::Undo),
        bind(alt, Qt::Key_Backspace, C::Undo),
        bind(shiftCtrl, Qt::Key_Z, C::Redo),
        bind(shiftAlt, Qt::Key_Backspace, C::Redo),
        bind(ctrl, Qt::Key_C, C::Copy),
        bind(ctrl, Qt::Key_Insert, C::Copy),
        bind(ctrl, Qt::Key_X, C::Cut),
        bind(shift, Qt::Key_Delete, C::Cut),
        bind(ctrl, Qt::Key_V, C::Paste),
        bind(shift, Qt::Key_Insert, C::Paste),
        bind(none, Qt::Key_Backspace, C::DeleteLastChar),
        bind(shift, Qt::Key_Backspace, C::DeleteLastChar),
        bind(none, Qt::Key_Delete, C::DeleteChar),
        bind(shiftCtrl, Qt::Key_Y, C::DeleteToLineEnd),
        bind(ctrl, Qt::Key_Y, C::DeleteLine),
        bind(ctrl, Qt::Key_A, C::SelectAll),
        bind(none, Qt::Key_Insert, C::ToggleMode),
        bind(none, Qt::Key_Tab, C::SwitchArea),
        bind(shift, Qt::Key_Tab, C::SwitchArea),
    };
  }();
  return map;
}

bool HexView::runFramed(HexCommand Command, qxp::function_ref<bool(int32_t Sel)> Body) {
  if (!canRun(Command)) return false;
  // The records it makes take this view's selection, and the other views
  // showing the document follow its edits.
  m_document->setCursorSource(this);
  // A command runs whole or not at all. Its records wait until it has run;
  // one that fails part way (short of memory) takes back what it changed.
  // Undo and redo take care of themselves; a nested command is part of
  // its caller's.
  const bool outermost = !UndoList().Deferring() && Command != HexCommand::Undo && Command != HexCommand::Redo;
  const TCommandStart start{FSelStart, FSelEnd, FEditArea, FTopLine, FLeftChar};
  if (outermost) UndoList().Defer();
  bool result = false;
  try {
    result = RunCommand(Command, Body);
  } catch (...) {
    if (outermost) TakeBackCommand(start);
    throw;
  }
  if (outermost) UndoList().Commit();
  return result;
}

void HexView::TakeBackCommand(const TCommandStart& Start) {
  const auto& pending = UndoList().Pending();
  size_t kept = pending.size();
  {
    // Bytes only: the view follows once, when all is back. Nothing else
    // may run short while the memory the command took is given back.
    const QScopedValueRollback<bool> quiet(FTakingBack, true);
    const TUsingReserve reserve;
    try {
      for (; kept > 0; --kept) m_document->takeBack(*pending[kept - 1]);
    } catch (...) {
      // Memory short even for that: what is left stays, recorded.
    }
  }
  UndoList().Commit(kept);
  ReturnTo(Start);
}

void HexView::ReturnTo(const TCommandStart& Start) {
  FSelStart = Start.SelStart;
  FSelEnd = Start.SelEnd;
  FEditArea = Start.EditArea;
  FTopLine = Start.TopLine;
  FLeftChar = Start.LeftChar;
  UpdateSelection(false, false);
  UpdateScrollRange();
  Invalidate();
}

bool HexView::RunCommand(HexCommand Command, qxp::function_ref<bool(int32_t Sel)> Body) {
  bool Result = false;
  const TKHexEditorSelection oldLength = SelLength();
  const TKHexEditorSelection oldSelEnd = FSelEnd;
  const TKHexEditorSelection oldSelStart = FSelStart;
  const int32_t sel = oldLength.Index;

  if (IsMovement(Command)) UndoList().AddChange(ecrCaretPos, std::string(), false);

  // One selectionChanged for the whole command, nested ones included.
  const QScopedValueRollback<int> depth(FCommandDepth, FCommandDepth + 1);

  // The repaint decision runs on every way out, as the frame's last step.
  struct RepaintDecision {
    HexView* self;
    TKHexEditorSelection oldLength, oldSelEnd, oldSelStart;
    ~RepaintDecision() {
      const bool wasEmpty = oldLength.Index == 0 && oldLength.Digit == 0;
      const bool isEmpty = self->FSelStart == self->FSelEnd;
      if (!wasEmpty || !isEmpty) {
        self->Invalidate();
      } else if (!self->FStates.testFlag(esCaretCreated) && self->FDrawStyles.testFlag(edInactiveCaret) &&
                 (self->FSelStart != oldSelStart || self->FSelEnd != oldSelEnd)) {
        self->Invalidate();
      }
    }
  } decision{this, oldLength, oldSelEnd, oldSelStart};

  Result = Body(sel);
  if (FCommandDepth == 1) NotifySelection();
  return Result;
}

bool HexView::canRun(HexCommand Command) {
  if (!isEnabled() || !VisibleFlag()) return false;
  const bool area = FEditArea != eaNone;
  const bool writable = !FStates.testFlag(esReadOnly);
  const bool data = !Empty();
  const TKHexEditorSelection len = SelLength();
  const int32_t sel = len.Index;
  const int32_t digits = len.Digit;
  const int32_t col = FSelEnd.Index % FLineSize;
  const int32_t lastCol = std::min(FLineSize - 1, Size());

  // The caret's row top in the current area, for the page-top and
  // page-bottom rules.
  auto caretRowY = [this]() { return SelToPoint64({FSelEnd.Index, 0}, FEditArea).Y; };

  switch (Command) {
    case HexCommand::Left: case HexCommand::SelLeft:
      return FSelEnd.Index > 0 || (FEditArea == eaDigits && FSelEnd.Digit > 0);
    case HexCommand::Right: case HexCommand::SelRight: case HexCommand::Down: case HexCommand::SelDown:
      return area && FSelEnd.Index < Size();
    case HexCommand::EditorBottom: case HexCommand::SelEditorBottom:
      return area && (FSelEnd.Index < Size() || !CaretInView());
    case HexCommand::Up: case HexCommand::SelUp: case HexCommand::PageUp: case HexCommand::SelPageUp:
      return FSelEnd.Index >= FLineSize;
    case HexCommand::LineStart: case HexCommand::SelLineStart:
      return area && col > 0;
    case HexCommand::LineEnd: case HexCommand::SelLineEnd:
      return area && col < lastCol;
    case HexCommand::PageDown: case HexCommand::SelPageDown:
      return area && FSelEnd.Index < (Size() / FLineSize) * FLineSize;
    case HexCommand::PageLeft: case HexCommand::SelPageLeft:
      return area && PageWidthBytes() > 0 && col > 0;
    case HexCommand::PageRight: case HexCommand::SelPageRight:
      return area && PageWidthBytes() > 0 && col < lastCol;
    case HexCommand::PageTop: case HexCommand::SelPageTop:
      return area && FSelEnd.Index > 0 && caretRowY() / FLineHeight != 0;
    case HexCommand::PageBottom: case HexCommand::SelPageBottom:
      return area && FSelEnd.Index < Size() && (ClientHeight() - caretRowY()) / FLineHeight != 1;
    case HexCommand::EditorTop: case HexCommand::SelEditorTop:
      // Also where the caret already is, when it is out of view: the key
      // brings it back.
      return FSelEnd.Index > 0 || (area && !CaretInView());
    case HexCommand::GotoPoint: case HexCommand::SelGotoPoint:
      return true;
    case HexCommand::ScrollUp: case HexCommand::ScrollDown: case HexCommand::ScrollLeft: case HexCommand::ScrollRight: case HexCommand::ScrollCenter:
      return CanScroll(Command);
    case HexCommand::Undo:
      return writable && UndoList().CanPop();
    case HexCommand::Redo:
      return writable && RedoList().CanPop();
    case HexCommand::Copy:
      return data && (sel > 0 || digits > 0);
    case HexCommand::Cut:
      return data && writable && (sel > 0 || digits > 0);
    case HexCommand::Paste:
      return writable && area && ClipboardFormatCount() >= 1;
    case HexCommand::InsertChar: case HexCommand::InsertBytes:
      return writable && area;
    case HexCommand::InsertDigits:
      return writable && FEditArea == eaDigits;
    case HexCommand::DeleteLastChar:
      return data && writable && area && (sel > 0 || FSelEnd.Index > 0);
    case HexCommand::DeleteChar:
      return data && writable && area && (sel > 0 || FSelEnd.Index < Size());
    case HexCommand::DeleteToLineStart:
      return data && writable && area && (sel > 0 || col > 0);
    case HexCommand::DeleteToLineEnd:
      return data && writable && area && (sel > 0 || col < std::min(FLineSize, Size()));
    case HexCommand::DeleteLine:
      return data && writable && area && (sel > 0 || col > 0 || FSelEnd.Index < Size());
    case HexCommand::SelectAll:
      // Selecting changes no byte: also in read-only mode, for copying.
      return data && area;
    case HexCommand::ClearAll:
      return data && writable && area;
    case HexCommand::ClearIndexSelection: case HexCommand::ClearSelection:
      return data && writable && area && sel > 0;
    case HexCommand::Find:
      return data;
    case HexCommand::Replace:
      // It replaces through the editing commands, which need an area: without
      // one it would report a replace that changed nothing.
      return data && writable && area;
    case HexCommand::InsertMode:
      return FStates.testFlag(esOverwrite);
    case HexCommand::OverwriteMode:
      return !FStates.testFlag(esOverwrite);
    case HexCommand::SwitchArea:
      return area && FDrawStyles.testFlag(edDigits) && FDrawStyles.testFlag(edText);
    default:
      return true;
  }
}

// ----------------------------------------------------------- typed commands

bool HexView::RunMove(HexCommand Plain, bool Extend, QPoint Point) {
  return runFramed(Extend ? ExtendingMovement(Plain) : Plain,
                   [&](int32_t) { return CmdMove(Plain, !Extend, Point); });
}

bool HexView::moveLeft(bool extend) { return RunMove(HexCommand::Left, extend); }
bool HexView::moveRight(bool extend) { return RunMove(HexCommand::Right, extend); }
bool HexView::moveUp(bool extend) { return RunMove(HexCommand::Up, extend); }
bool HexView::moveDown(bool extend) { return RunMove(HexCommand::Down, extend); }
bool HexView::moveToLineStart(bool extend) { return RunMove(HexCommand::LineStart, extend); }
bool HexView::moveToLineEnd(bool extend) { return RunMove(HexCommand::LineEnd, extend); }
bool HexView::movePageUp(bool extend) { return RunMove(HexCommand::PageUp, extend); }
bool HexView::movePageDown(bool extend) { return RunMove(HexCommand::PageDown, extend); }
bool HexView::movePageLeft(bool extend) { return RunMove(HexCommand::PageLeft, extend); }
bool HexView::movePageRight(bool extend) { return RunMove(HexCommand::PageRight, extend); }
bool HexView::moveToPageTop(bool extend) { return RunMove(HexCommand::PageTop, extend); }
bool HexView::moveToPageBottom(bool extend) { return RunMove(HexCommand::PageBottom, extend); }
bool HexView::moveToStart(bool extend) { return RunMove(HexCommand::EditorTop, extend); }
bool HexView::moveToEnd(bool extend) { return RunMove(HexCommand::EditorBottom, extend); }
bool HexView::gotoPoint(QPoint point, bool extend) { return RunMove(HexCommand::GotoPoint, extend, point); }

namespace {
// A body that always acts.
template <typename F>
auto Acting(F f) {
  return [f](int32_t sel) {
    f(sel);
    return true;
  };
}
}  // namespace

bool HexView::scrollUp() {
  return runFramed(HexCommand::ScrollUp, Acting([this](int32_t) { CmdScroll(HexCommand::ScrollUp); }));
}
bool HexView::scrollDown() {
  return runFramed(HexCommand::ScrollDown, Acting([this](int32_t) { CmdScroll(HexCommand::ScrollDown); }));
}
bool HexView::scrollLeft() {
  return runFramed(HexCommand::ScrollLeft, Acting([this](int32_t) { CmdScroll(HexCommand::ScrollLeft); }));
}
bool HexView::scrollRight() {
  return runFramed(HexCommand::ScrollRight, Acting([this](int32_t) { CmdScroll(HexCommand::ScrollRight); }));
}
bool HexView::scrollCenter() {
  return runFramed(HexCommand::ScrollCenter, Acting([this](int32_t) { CmdScroll(HexCommand::ScrollCenter); }));
}
void HexView::CmdUndo() { RunStep(false); }

void HexView::CmdRedo() { RunStep(true); }

void HexView::RunStep(bool Redo) {
  const TCommandStart start{FSelStart, FSelEnd, FEditArea, FTopLine, FLeftChar};
  std::optional<HexCursor> cursor;
  try {
    cursor = Redo ? m_document->redo() : m_document->undo();
  } catch (...) {
    ReturnTo(start);
    throw;
  }
  if (!cursor) return;
  FSelEnd = cursor->selEnd;
  FSelStart = cursor->selStart;
  FEditArea = cursor->area;
  UpdateEditArea();
  UpdateSelection(false, false);
  if (!CaretInView()) scrollCenter();
}

bool HexView::undo() { return runFramed(HexCommand::Undo, Acting([this](int32_t) { CmdUndo(); })); }
bool HexView::redo() { return runFramed(HexCommand::Redo, Acting([this](int32_t) { CmdRedo(); })); }
bool HexView::copy() { return runFramed(HexCommand::Copy, Acting([this](int32_t sel) { CmdCopy(sel); })); }
bool HexView::cut() { return runFramed(HexCommand::Cut, Acting([this](int32_t sel) { CmdCut(sel); })); }
bool HexView::paste() {
  return runFramed(HexCommand::Paste, Acting([this](int32_t sel) { CmdPaste(sel); }));
}
bool HexView::insertChar(int value) {
  return runFramed(HexCommand::InsertChar, Acting([this, value](int32_t sel) { CmdInsertChar(sel, value); }));
}
bool HexView::insertDigits(QByteArrayView digits) {
  const std::string_view text(digits.data(), size_t(digits.size()));
  return runFramed(HexCommand::InsertDigits, [&](int32_t sel) { return CmdInsertDigits(sel, text); });
}
bool HexView::insertBytes(QByteArrayView bytes) {
  const std::string_view text(bytes.data(), size_t(bytes.size()));
  return runFramed(HexCommand::InsertBytes, [&](int32_t sel) { return CmdInsertString(sel, text, nullptr); });
}
bool HexView::deleteLastChar() {
  return runFramed(HexCommand::DeleteLastChar,
                   Acting([this](int32_t sel) { CmdDelete(HexCommand::DeleteLastChar, sel); }));
}
bool HexView::deleteChar() {
  return runFramed(HexCommand::DeleteChar, Acting([this](int32_t sel) { CmdDelete(HexCommand::DeleteChar, sel); }));
}
bool HexView::deleteToLineStart() {
  return runFramed(HexCommand::DeleteToLineStart,
                   Acting([this](int32_t sel) { CmdDelete(HexCommand::DeleteToLineStart, sel); }));
}
bool HexView::deleteToLineEnd() {
  return runFramed(HexCommand::DeleteToLineEnd,
                   Acting([this](int32_t sel) { CmdDelete(HexCommand::DeleteToLineEnd, sel); }));
}
bool HexView::deleteLine() {
  return runFramed(HexCommand::DeleteLine, Acting([this](int32_t sel) { CmdDelete(HexCommand::DeleteLine, sel); }));
}
bool HexView::selectAll() {
  return runFramed(HexCommand::SelectAll, Acting([this](int32_t) { CmdSelectAll(); }));
}
bool HexView::clearAll() {
  return runFramed(HexCommand::ClearAll, Acting([this](int32_t) { CmdClearAll(); }));
}
bool HexView::clearIndexSelection() {
  return runFramed(HexCommand::ClearIndexSelection, Acting([this](int32_t sel) { CmdClearIndexSelection(sel); }));
}
bool HexView::clearSelection() {
  return runFramed(HexCommand::ClearSelection, Acting([this](int32_t sel) { CmdClearSelection(sel); }));
}
bool HexView::find(TKHexEditorSearchData& request) {
  return runFramed(HexCommand::Find, [&](int32_t) { return CmdSearch(request); });
}
bool HexView::replace(TKHexEditorSearchData& request) {
  return runFramed(HexCommand::Replace, [&](int32_t) { return CmdReplace(request); });
}
bool HexView::setOverwriteMode(bool overwrite) {
  const HexCommand command = overwrite ? HexCommand::OverwriteMode : HexCommand::InsertMode;
  return runFramed(command, Acting([this, command](int32_t) { CmdMode(command); }));
}
bool HexView::toggleOverwriteMode() {
  return runFramed(HexCommand::ToggleMode, Acting([this](int32_t) { CmdMode(HexCommand::ToggleMode); }));
}
bool HexView::gotFocus() {
  return runFramed(HexCommand::GotFocus, Acting([this](int32_t) { CmdFocus(); }));
}
bool HexView::lostFocus() {
  return runFramed(HexCommand::LostFocus, Acting([this](int32_t) { CmdFocus(); }));
}
bool HexView::switchArea() {
  return runFramed(HexCommand::SwitchArea, Acting([this](int32_t) { CmdSwitchArea(); }));
}

bool HexView::runCommand(HexCommand command) {
  switch (command) {
    case HexCommand::Left: case HexCommand::Right: case HexCommand::Up: case HexCommand::Down:
    case HexCommand::LineStart: case HexCommand::LineEnd: case HexCommand::PageUp: case HexCommand::PageDown:
    case HexCommand::PageLeft: case HexCommand::PageRight: case HexCommand::PageTop: case HexCommand::PageBottom:
    case HexCommand::EditorTop: case HexCommand::EditorBottom:
    case HexCommand::SelLeft: case HexCommand::SelRight: case HexCommand::SelUp: case HexCommand::SelDown:
    case HexCommand::SelLineStart: case HexCommand::SelLineEnd: case HexCommand::SelPageUp:
    case HexCommand::SelPageDown: case HexCommand::SelPageLeft: case HexCommand::SelPageRight:
    case HexCommand::SelPageTop: case HexCommand::SelPageBottom: case HexCommand::SelEditorTop:
    case HexCommand::SelEditorBottom:
      return RunMove(PlainMovement(command), ExtendsSelection(command));
    case HexCommand::ScrollUp: return scrollUp();
    case HexCommand::ScrollDown: return scrollDown();
    case HexCommand::ScrollLeft: return scrollLeft();
    case HexCommand::ScrollRight: return scrollRight();
    case HexCommand::ScrollCenter: return scrollCenter();
    case HexCommand::Undo: return undo();
    case HexCommand::Redo: return redo();
    case HexCommand::Copy: return copy();
    case HexCommand::Cut: return cut();
    case HexCommand::Paste: return paste();
    case HexCommand::DeleteLastChar: return deleteLastChar();
    case HexCommand::DeleteChar: return deleteChar();
    case HexCommand::DeleteToLineStart: return deleteToLineStart();
    case HexCommand::DeleteToLineEnd: return deleteToLineEnd();
    case HexCommand::DeleteLine: return deleteLine();
    case HexCommand::SelectAll: return selectAll();
    case HexCommand::ClearAll: return clearAll();
    case HexCommand::ClearIndexSelection: return clearIndexSelection();
    case HexCommand::ClearSelection: return clearSelection();
    case HexCommand::InsertMode: return setOverwriteMode(false);
    case HexCommand::OverwriteMode: return setOverwriteMode(true);
    case HexCommand::ToggleMode: return toggleOverwriteMode();
    case HexCommand::GotFocus: return gotFocus();
    case HexCommand::LostFocus: return lostFocus();
    case HexCommand::SwitchArea: return switchArea();
    case HexCommand::GotoPoint: case HexCommand::SelGotoPoint: case HexCommand::InsertChar:
    case HexCommand::InsertDigits: case HexCommand::InsertBytes: case HexCommand::Find: case HexCommand::Replace:
      break;  // they need their argument
  }
  return false;
}

void HexView::CmdMode(HexCommand Command) {
  switch (Command) {
    case HexCommand::InsertMode: FStates.setFlag(esOverwrite, false); break;
    case HexCommand::OverwriteMode: FStates.setFlag(esOverwrite); break;
    default: FStates.setFlag(esOverwrite, !FStates.testFlag(esOverwrite)); break;
  }
  UpdateCaret(true);
  emit overwriteChanged(FStates.testFlag(esOverwrite));
}

void HexView::CmdSwitchArea() {
  // From the address column the caret goes to the digits, as from the text.
  SetEditArea(FEditArea == eaDigits ? eaText : eaDigits);
  // A caret alone starts on the high digit of its byte; a selection keeps
  // its digits.
  if (FSelStart == FSelEnd) {
    FSelEnd.Digit = 0;
    FSelStart = FSelEnd;
  }
  UpdateSelection(false, true);
  Invalidate();
}
