// The command frame, the enabled rules, the default key map and the modes.

#include <algorithm>

#include <QScopedValueRollback>

#include "editor/KHexEditor.h"
#include "platform/Clipboard.h"
#include "platform/Memory.h"

const TKHexEditorKeyMapping& DefaultKeyMapping() {
  // The lambda runs once, on the first call. KeyDown takes the first binding whose key and shift
  // state both match exactly. The same key with different shift states is therefore a separate
  // entry, and one command may have several keys, as Return also moving right.
  static const TKHexEditorKeyMapping map = [] {
    const TShiftState none;
    const TShiftState shift{ssShift};
    const TShiftState ctrl{ssCtrl};
    const TShiftState alt{ssAlt};
    const TShiftState shiftCtrl{ssShift, ssCtrl};
    const TShiftState shiftAlt{ssShift, ssAlt};
    const TShiftState altCtrl{ssAlt, ssCtrl};
    const TShiftState shiftAltCtrl{ssShift, ssAlt, ssCtrl};
    return TKHexEditorKeyMapping{
        {ecLeft, VK_LEFT, none},
        {ecRight, VK_RIGHT, none},
        {ecRight, VK_RETURN, none},
        {ecUp, VK_UP, none},
        {ecDown, VK_DOWN, none},
        {ecLineStart, VK_HOME, none},
        {ecLineEnd, VK_END, none},
        {ecPageUp, VK_PRIOR, none},
        {ecPageDown, VK_NEXT, none},
        {ecPageLeft, VK_LEFT, altCtrl},
        {ecPageRight, VK_RIGHT, altCtrl},
        {ecPageTop, VK_PRIOR, ctrl},
        {ecPageBottom, VK_NEXT, ctrl},
        {ecEditorTop, VK_HOME, ctrl},
        {ecEditorBottom, VK_END, ctrl},
        {ecSelLeft, VK_LEFT, shift},
        {ecSelRight, VK_RIGHT, shift},
        {ecSelUp, VK_UP, shift},
        {ecSelDown, VK_DOWN, shift},
        {ecSelLineStart, VK_HOME, shift},
        {ecSelLineEnd, VK_END, shift},
        {ecSelPageUp, VK_PRIOR, shift},
        {ecSelPageDown, VK_NEXT, shift},
        {ecSelPageLeft, VK_LEFT, shiftAltCtrl},
        {ecSelPageRight, VK_RIGHT, shiftAltCtrl},
        {ecSelPageTop, VK_PRIOR, shiftCtrl},
        {ecSelPageBottom, VK_NEXT, shiftCtrl},
        {ecSelEditorTop, VK_HOME, shiftCtrl},
        {ecSelEditorBottom, VK_END, shiftCtrl},
        {ecScrollUp, VK_UP, ctrl},
        {ecScrollDown, VK_DOWN, ctrl},
        {ecScrollLeft, VK_LEFT, ctrl},
        {ecScrollRight, VK_RIGHT, ctrl},
        {ecScrollCenter, VK_RETURN, ctrl},
        {ecUndo, 'Z', ctrl},
        {ecUndo, VK_BACK, alt},
        {ecRedo, 'Z', shiftCtrl},
        {ecRedo, VK_BACK, shiftAlt},
        {ecCopy, 'C', ctrl},
        {ecCopy, VK_INSERT, ctrl},
        {ecCut, 'X', ctrl},
        {ecCut, VK_DELETE, shift},
        {ecPaste, 'V', ctrl},
        {ecPaste, VK_INSERT, shift},
        {ecDeleteLastChar, VK_BACK, none},
        {ecDeleteLastChar, VK_BACK, shift},
        {ecDeleteChar, VK_DELETE, none},
        {ecDeleteEOL, 'Y', shiftCtrl},
        {ecDeleteLine, 'Y', ctrl},
        {ecSelectAll, 'A', ctrl},
        {ecToggleMode, VK_INSERT, none},
        {ecSwitchArea, VK_TAB, none},
        {ecSwitchArea, VK_TAB, shift},
    };
  }();
  return map;
}

bool TKCustomHexEditor::ExecuteCommand(TKHexEditorCommand Command, void* Data) {
  // A disabled command returns false without running or recording anything.
  if (!CommandEnabled(Command)) return false;
  // A command runs whole or not at all. Its records wait until it has run;
  // one that fails part way (short of memory) takes back what it changed.
  // Undo and redo take care of themselves.
  if (FUndoList->Deferring() || Command == ecUndo || Command == ecRedo) return RunCommand(Command, Data);
  // The selection, edit area and scroll position are kept so they can be restored if the command
  // throws.
  const TCommandStart start{FSelStart, FSelEnd, FEditArea, FTopLine, FLeftChar};
  // Undo records of this command stay pending until Commit.
  FUndoList->Defer();
  bool result = false;
  try {
    result = RunCommand(Command, Data);
  } catch (...) {
    // The partial changes are undone before the exception goes on, so the caller still sees the
    // failure.
    TakeBackCommand(start);
    throw;
  }
  // Committed on any normal return, also when the command reports false.
  FUndoList->Commit();
  return result;
}

void TKCustomHexEditor::TakeBackCommand(const TCommandStart& Start) {
  const auto& pending = FUndoList->Pending();
  // kept counts the pending records whose changes are still in the buffer.
  size_t kept = pending.size();
  {
    // Bytes only: the view follows once, when all is back. Nothing else
    // may run short while the memory the command took is given back.
    const QScopedValueRollback<bool> quiet(FTakingBack, true);
    const TUsingReserve reserve;
    try {
      // Newest first. If TakeBack throws at record k, kept stays k and records 0..k-1 remain
      // applied.
      for (; kept > 0; --kept) TakeBack(*pending[kept - 1]);
    } catch (...) {
      // Memory short even for that: what is left stays, recorded.
    }
  }
  // The records for changes that could not be taken back stay in the undo list.
  FUndoList->Commit(kept);
  // The view is restored only after the bytes, so it is recomputed once.
  ReturnTo(Start);
}

void TKCustomHexEditor::ReturnTo(const TCommandStart& Start) {
  // The fields are written directly; the selection, the scroll range and the painting are then
  // brought up to date from them.
  FSelStart = Start.SelStart;
  FSelEnd = Start.SelEnd;
  FEditArea = Start.EditArea;
  FTopLine = Start.TopLine;
  FLeftChar = Start.LeftChar;
  UpdateSelection(false, false);
  UpdateScrollRange();
  Invalidate();
}

bool TKCustomHexEditor::RunCommand(TKHexEditorCommand Command, void* Data) {
  bool Result = true;
  // These values are taken before the command runs, for the repaint decision. sel, the selected
  // byte count, goes to the editing commands.
  const TKHexEditorSelection oldLength = SelLength();
  const TKHexEditorSelection oldSelEnd = FSelEnd;
  const TKHexEditorSelection oldSelStart = FSelStart;
  const int32_t sel = oldLength.Index;

  // Commands ordered before ecScrollUp in the command enumeration add a caret-position record
  // first. The scroll commands and those after them add none.
  if (Command < ecScrollUp) FUndoList->AddChange(ecrCaretPos, std::string(), false);

  // One selectionChanged for the whole command, nested ones included.
  ++FCommandDepth;
  // The depth is decremented on every exit, exceptions included.
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{FCommandDepth};

  // The repaint decision runs on every way out, as the frame's last step.
  struct RepaintDecision {
    TKCustomHexEditor* self;
    TKHexEditorSelection oldLength, oldSelEnd, oldSelStart;
    // Declared after depth, this destructor runs first, while the depth still counts this call. It
    // repaints when a selection existed or exists now. With none before or after, it repaints only
    // if no caret has been created, the inactive caret is drawn and the caret moved.
    ~RepaintDecision() {
      const bool wasEmpty = oldLength.Index == 0 && oldLength.Digit == 0;
      const bool isEmpty = self->FSelStart == self->FSelEnd;
      if (!wasEmpty || !isEmpty) {
        self->Invalidate();
      } else if (!self->FStates.Contains(esCaretCreated) && self->FDrawStyles.Contains(edInactiveCaret) &&
                 (self->FSelStart != oldSelStart || self->FSelEnd != oldSelEnd)) {
        self->Invalidate();
      }
    }
  } decision{this, oldLength, oldSelEnd, oldSelStart};

  switch (Command) {
    case ecLeft: case ecRight: case ecUp: case ecDown: case ecLineStart: case ecLineEnd:
    case ecPageUp: case ecPageDown: case ecPageLeft: case ecPageRight: case ecPageTop:
    case ecPageBottom: case ecEditorTop: case ecEditorBottom: case ecGotoXY:
    case ecSelLeft: case ecSelRight: case ecSelUp: case ecSelDown: case ecSelLineStart:
    case ecSelLineEnd: case ecSelPageUp: case ecSelPageDown: case ecSelPageLeft:
    case ecSelPageRight: case ecSelPageTop: case ecSelPageBottom: case ecSelEditorTop:
    case ecSelEditorBottom: case ecSelGotoXY:
      Result = CmdMove(Command, Data);
      break;
    case ecScrollUp: case ecScrollDown: case ecScrollLeft: case ecScrollRight: case ecScrollCenter:
      CmdScroll(Command);
      break;
    case ecUndo: CmdUndo(); break;
    case ecRedo: CmdRedo(); break;
    case ecCopy: CmdCopy(sel); break;
    case ecCut: CmdCut(sel); break;
    case ecPaste: CmdPaste(sel); break;
    case ecInsertChar: CmdInsertChar(sel, Data); break;
    case ecInsertDigits: Result = CmdInsertDigits(sel, Data); break;
    case ecInsertString: Result = CmdInsertString(sel, Data); break;
    case ecDeleteLastChar: case ecDeleteChar: case ecDeleteBOL: case ecDeleteEOL: case ecDeleteLine:
      CmdDelete(Command, sel);
      break;
    case ecSelectAll: CmdSelectAll(); break;
    case ecClearAll: CmdClearAll(); break;
    case ecClearIndexSelection: CmdClearIndexSelection(sel); break;
    case ecClearSelection: CmdClearSelection(sel); break;
    case ecSearch: Result = CmdSearch(Data); break;
    case ecReplace: Result = CmdReplace(Data); break;
    case ecInsertMode: case ecOverwriteMode: case ecToggleMode: CmdMode(Command); break;
    case ecGotFocus: case ecLostFocus: CmdFocus(); break;
    case ecSwitchArea: CmdSwitchArea(); break;
    // A command with no body still returns true.
    default: break;  // no body
  }
  // Only the outermost run notifies, and only on a normal return.
  if (FCommandDepth == 1) NotifySelection();
  return Result;
}

bool TKCustomHexEditor::CommandEnabled(TKHexEditorCommand Command) {
  // A disabled or hidden control enables no command.
  if (!isEnabled() || !VisibleFlag()) return false;
  const bool area = FEditArea != eaNone;
  const bool writable = !FStates.Contains(esReadOnly);
  const bool data = !Empty();
  const TKHexEditorSelection len = SelLength();
  const int32_t sel = len.Index;
  const int32_t digits = len.Digit;
  // This is the caret's column in its line; with FLineSize 16 and index 37 it is 5.
  const int32_t col = FSelEnd.Index % FLineSize;
  // The caret may sit at FSize, after the last byte. With FSize 10 and FLineSize 16, lastCol is
  // 10, so LineEnd is disabled once the caret reaches index 10.
  const int32_t lastCol = std::min(FLineSize - 1, FSize);

  // The caret's row top in the current area, for the page-top and
  // page-bottom rules.
  auto caretRowY = [this]() { return SelToPoint64({FSelEnd.Index, 0}, FEditArea).Y; };

  switch (Command) {
    case ecLeft: case ecSelLeft:
      // In the digits area the caret can still move left from the low digit of byte 0.
      return FSelEnd.Index > 0 || (FEditArea == eaDigits && FSelEnd.Digit > 0);
    case ecRight: case ecSelRight: case ecDown: case ecSelDown:
      // The caret can reach FSize but not go beyond it.
      return area && FSelEnd.Index < FSize;
    case ecEditorBottom: case ecSelEditorBottom:
      // Also enabled at the end when the caret is scrolled out of view, so the key brings it back.
      return area && (FSelEnd.Index < FSize || !CaretInView());
    case ecUp: case ecSelUp: case ecPageUp: case ecSelPageUp:
      // Needs a line above the caret.
      return FSelEnd.Index >= FLineSize;
    case ecLineStart: case ecSelLineStart:
      return area && col > 0;
    case ecLineEnd: case ecSelLineEnd:
      return area && col < lastCol;
    case ecPageDown: case ecSelPageDown:
      // The bound is the start of the last line: with FSize 40 and FLineSize 16 it is 32, so
      // PageDown is enabled while the caret is before 32.
      return area && FSelEnd.Index < (FSize / FLineSize) * FLineSize;
    case ecPageLeft: case ecSelPageLeft:
      return area && PageWidthBytes() > 0 && col > 0;
    case ecPageRight: case ecSelPageRight:
      return area && PageWidthBytes() > 0 && col < lastCol;
    case ecPageTop: case ecSelPageTop:
      // A row index other than 0 from the client top means the caret is below the first visible
      // row.
      return area && FSelEnd.Index > 0 && caretRowY() / FLineHeight != 0;
    case ecPageBottom: case ecSelPageBottom:
      // A quotient of 1 means the caret is on the last whole visible row. With ClientHeight 200
      // and FLineHeight 20, y 180 disables the command and y 160 enables it.
      return area && FSelEnd.Index < FSize && (ClientHeight() - caretRowY()) / FLineHeight != 1;
    case ecEditorTop: case ecSelEditorTop:
      // Also where the caret already is, when it is out of view: the key
      // brings it back.
      return FSelEnd.Index > 0 || (area && !CaretInView());
    case ecGotoXY: case ecSelGotoXY:
      return true;
    case ecScrollUp: case ecScrollDown: case ecScrollLeft: case ecScrollRight: case ecScrollCenter:
      return CanScroll(Command);
    case ecUndo:
      // Undo and redo change bytes, so read-only mode disables them.
      return writable && FUndoList->CanPop();
    case ecRedo:
      return writable && FRedoList->CanPop();
    case ecCopy:
      return data && (sel > 0 || digits > 0);
    case ecCut:
      return data && writable && (sel > 0 || digits > 0);
    case ecPaste:
      // Any clipboard format at all enables Paste.
      return writable && area && ClipboardFormatCount() >= 1;
    case ecInsertChar: case ecInsertString:
      return writable && area;
    case ecInsertDigits:
      return writable && FEditArea == eaDigits;
    case ecDeleteLastChar:
      return data && writable && area && (sel > 0 || FSelEnd.Index > 0);
    case ecDeleteChar:
      return data && writable && area && (sel > 0 || FSelEnd.Index < FSize);
    case ecDeleteBOL:
      return data && writable && area && (sel > 0 || col > 0);
    case ecDeleteEOL:
      // Enabled while the caret is short of the line's end or the data's end, whichever comes
      // first.
      return data && writable && area && (sel > 0 || col < std::min(FLineSize, FSize));
    case ecDeleteLine:
      return data && writable && area && (sel > 0 || col > 0 || FSelEnd.Index < FSize);
    case ecSelectAll:
      // Selecting changes no byte: also in read-only mode, for copying.
      return data && area;
    case ecClearAll:
      return data && writable && area;
    case ecClearIndexSelection: case ecClearSelection:
      return data && writable && area && sel > 0;
    case ecSearch:
      return data;
    case ecReplace:
      // It replaces through the editing commands, which need an area: without
      // one it would report a replace that changed nothing.
      return data && writable && area;
    case ecInsertMode:
      return FStates.Contains(esOverwrite);
    case ecOverwriteMode:
      return !FStates.Contains(esOverwrite);
    case ecSwitchArea:
      // Switching needs both areas drawn.
      return area && FDrawStyles.Contains(edDigits) && FDrawStyles.Contains(edText);
    default:
      return true;
  }
}

void TKCustomHexEditor::CmdMode(TKHexEditorCommand Command) {
  switch (Command) {
    case ecInsertMode: FStates.Exclude(esOverwrite); break;
    case ecOverwriteMode: FStates.Include(esOverwrite); break;
    // ecToggleMode flips the state.
    default: FStates.Set(esOverwrite, !FStates.Contains(esOverwrite)); break;
  }
  // The caret is updated to the new mode before listeners hear of it.
  UpdateCaret(true);
  emit overwriteChanged(FStates.Contains(esOverwrite));
}

void TKCustomHexEditor::CmdSwitchArea() {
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
