// The command frame, the enabled rules, the default key map and the modes.

#include <algorithm>

#include <QScopedValueRollback>

#include "editor/HexView.h"
#include "platform/Clipboard.h"
#include "platform/Memory.h"

// Builds the default key table once, on the first call, and returns that same instance afterwards.
// Several commands have two keys: Return also moves right, Ctrl+Insert copies, Shift+Delete cuts,
// Shift+Insert pastes, Alt+Backspace undoes, and Tab with or without Shift switches area.
const KeyMapping& defaultKeyMapping() {
  static const KeyMapping map = [] {
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers shiftCtrl = shift | ctrl;
    const Qt::KeyboardModifiers shiftAlt = shift | alt;
    const Qt::KeyboardModifiers altCtrl = alt | ctrl;
    const Qt::KeyboardModifiers shiftAltCtrl = shift | alt | ctrl;
    const auto bind = [](Qt::KeyboardModifiers modifiers, Qt::Key key, HexCommand command) {
      return KeyBinding{QKeySequence(QKeyCombination(modifiers, key)), command};
    };
    using C = HexCommand;
    return KeyMapping{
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

// Every typed command goes through here. canRun gates it, then the body runs inside runInsideHold
// while undo records are held back until the outermost command finishes. Returns false when the
// command is not allowed, otherwise the body's result.
bool HexView::runFramed(HexCommand command, qxp::function_ref<bool(int64_t sel)> body) {
  if (!canRun(command)) return false;
  // The records it makes take this view's selection, and the other views
  // showing the document follow its edits.
  m_document->setCursorSource(this);
  // A command runs whole or not at all. Its records wait until it has run;
  // one that fails part way (short of memory) takes back what it changed.
  // Undo and redo take care of themselves; a nested command is part of
  // its caller's.
  const bool outermost = !undoList().deferring() && command != HexCommand::Undo && command != HexCommand::Redo;
  // The view state to go back to if the body throws.
  const CommandStart start{m_selStart, m_selEnd, m_editArea, m_topLine, m_leftChar};
  // Records of nested commands join this deferred batch; an undo or redo is never deferred here.
  if (outermost) undoList().defer();
  bool result = false;
  try {
    result = runInsideHold(command, body);
  } catch (...) {
    // Only the outermost frame takes back. A nested frame just rethrows, so the outer frame undoes
    // the whole command once.
    if (outermost) takeBackCommand(start);
    throw;
  }
  // The batch is committed even when the body returned false.
  if (outermost) undoList().commit();
  return result;
}

// Reverses the pending records newest first, so each one is taken back against the document state
// it produced.
void HexView::takeBackCommand(const CommandStart& start) {
  const auto& pending = undoList().pending();
  // kept counts the records whose changes remain. With three pending, if taking back the third
  // works and the second throws, kept ends at 2.
  size_t kept = pending.size();
  {
    // Bytes only: the view follows once, when all is back. Nothing else
    // may run short while the memory the command took is given back.
    const QScopedValueRollback<bool> quiet(m_takingBack, true);
    const UsingReserve reserve;
    try {
      for (; kept > 0; --kept) m_document->takeBack(*pending[kept - 1]);
    } catch (...) {
      // Memory short even for that: what is left stays, recorded.
    }
  }
  // The records already taken back leave the batch; the rest are committed so undo can still
  // reverse them.
  undoList().commit(kept);
  // The view follows once, after the bytes are settled.
  returnTo(start);
}

// Restores caret, selection, area and scroll position exactly. It then refreshes the selection,
// the scroll range (the data size may have changed back) and the picture.
void HexView::returnTo(const CommandStart& start) {
  m_selStart = start.selStart;
  m_selEnd = start.selEnd;
  m_editArea = start.editArea;
  m_topLine = start.topLine;
  m_leftChar = start.leftChar;
  updateSelection(false, false);
  updateScrollRange();
  invalidate();
}

// Runs the body with the selection's byte count. It keeps a nesting depth so that only the
// outermost command notifies, and decides on leaving whether the view needs a repaint.
bool HexView::runInsideHold(HexCommand command, qxp::function_ref<bool(int64_t sel)> body) {
  bool Result = false;
  const HexPosition oldLength = selLength();
  const HexPosition oldSelEnd = m_selEnd;
  const HexPosition oldSelStart = m_selStart;
  const int64_t sel = oldLength.index;

  // A movement first adds an ecrCaretPos change to the undo list, before the caret moves.
  if (isMovement(command)) undoList().addChange(ecrCaretPos, {}, false);

  // One selectionChanged for the whole command, nested ones included.
  const QScopedValueRollback<int> depth(m_commandDepth, m_commandDepth + 1);

  // The repaint decision runs on every way out, as the frame's last step.
  struct RepaintDecision {
    HexView* self;
    HexPosition oldLength, oldSelEnd, oldSelStart;
    // Repaints whenever a selection existed before or exists after. With none on either side only
    // the caret moved, which needs a repaint only when painting draws the inactive caret (no caret
    // created) and the position changed.
    ~RepaintDecision() {
      const bool wasEmpty = oldLength.index == 0 && oldLength.digit == 0;
      const bool isEmpty = self->m_selStart == self->m_selEnd;
      if (!wasEmpty || !isEmpty) {
        self->invalidate();
      } else if (!self->m_states.testFlag(esCaretCreated) && self->m_drawStyles.testFlag(edInactiveCaret) &&
                 (self->m_selStart != oldSelStart || self->m_selEnd != oldSelEnd)) {
        self->invalidate();
      }
    }
  } decision{this, oldLength, oldSelEnd, oldSelStart};

  Result = body(sel);
  // Reached only when the body returns normally; a throwing body skips the notification, while the
  // repaint decision still runs.
  if (m_commandDepth == 1) notifySelection();
  return Result;
}

// Decides whether a command may run now from the enabled and visible state, the edit area, write
// access, the data, the caret and the selection. Commands not listed are always allowed.
bool HexView::canRun(HexCommand command) {
  if (!isEnabled() || !visibleFlag()) return false;
  const bool area = m_editArea != eaNone;
  const bool writable = !m_states.testFlag(esReadOnly);
  const bool data = !empty();
  const HexPosition len = selLength();
  const int64_t sel = len.index;
  const int32_t digits = len.digit;
  // The caret's column within its row.
  const int32_t col = int32_t(m_selEnd.index % m_lineSize);
  // The last column the caret can reach in a row, since the caret may stand one past the last
  // byte. With 16 bytes per row and 5 bytes of data it is 5; with 40 bytes it is 15.
  const int64_t lastCol = std::min<int64_t>(m_lineSize - 1, dataSize());

  // The caret's row top in the current area, for the page-top and
  // page-bottom rules.
  auto caretRowY = [this]() { return selToPoint64({m_selEnd.index, 0}, m_editArea).y; };

  switch (command) {
    case HexCommand::Left: case HexCommand::SelLeft:
      // Left also works at byte 0 when the caret is on the low digit, since it can still step to
      // the high digit.
      return m_selEnd.index > 0 || (m_editArea == eaDigits && m_selEnd.digit > 0);
    case HexCommand::Right: case HexCommand::SelRight: case HexCommand::Down: case HexCommand::SelDown:
      // An index equal to dataSize is the end position after the last byte, so Right and Down stop
      // there.
      return area && m_selEnd.index < dataSize();
    case HexCommand::EditorBottom: case HexCommand::SelEditorBottom:
      // Also allowed at the end when the caret is scrolled out of view, so the key brings it back.
      return area && (m_selEnd.index < dataSize() || !caretInView());
    case HexCommand::Up: case HexCommand::SelUp: case HexCommand::PageUp: case HexCommand::SelPageUp:
      // Only from the second row on.
      return m_selEnd.index >= m_lineSize;
    case HexCommand::LineStart: case HexCommand::SelLineStart:
      return area && col > 0;
    case HexCommand::LineEnd: case HexCommand::SelLineEnd:
      return area && col < lastCol;
    case HexCommand::PageDown: case HexCommand::SelPageDown:
      // Only before the first byte of the last row. With 40 bytes and 16 per row, the last row
      // begins at 32, so a caret at 35 cannot page down.
      return area && m_selEnd.index < (dataSize() / m_lineSize) * m_lineSize;
    case HexCommand::PageLeft: case HexCommand::SelPageLeft:
      // Needs a page width of at least one byte.
      return area && pageWidthBytes() > 0 && col > 0;
    case HexCommand::PageRight: case HexCommand::SelPageRight:
      return area && pageWidthBytes() > 0 && col < lastCol;
    case HexCommand::PageTop: case HexCommand::SelPageTop:
      // The caret row's top divided by the row height is the visible row the caret is on; 0 means
      // it is already on the top row.
      return area && m_selEnd.index > 0 && caretRowY() / m_lineHeight != 0;
    case HexCommand::PageBottom: case HexCommand::SelPageBottom:
      // With a client height of 100 and rows of 20, a caret row at 80 leaves exactly one row from
      // its top down, the bottom row, so the command is off. At 60 it is on.
      return area && m_selEnd.index < dataSize() && (clientHeight() - caretRowY()) / m_lineHeight != 1;
    case HexCommand::EditorTop: case HexCommand::SelEditorTop:
      // Also where the caret already is, when it is out of view: the key
      // brings it back.
      return m_selEnd.index > 0 || (area && !caretInView());
    case HexCommand::GotoPoint: case HexCommand::SelGotoPoint:
      return true;
    case HexCommand::ScrollUp: case HexCommand::ScrollDown: case HexCommand::ScrollLeft: case HexCommand::ScrollRight: case HexCommand::ScrollCenter:
      return canScroll(command);
    case HexCommand::Undo:
      // Undo and redo change bytes, so read-only mode blocks them.
      return writable && undoList().canPop();
    case HexCommand::Redo:
      return writable && redoList().canPop();
    case HexCommand::Copy:
      // A selection of digits only, with no whole byte, still counts.
      return data && (sel > 0 || digits > 0);
    case HexCommand::Cut:
      return data && writable && (sel > 0 || digits > 0);
    case HexCommand::Paste:
      // Needs at least one clipboard format to be present.
      return writable && area && clipboardFormatCount() >= 1;
    case HexCommand::InsertChar: case HexCommand::InsertBytes:
      return writable && area;
    case HexCommand::InsertDigits:
      return writable && m_editArea == eaDigits;
    case HexCommand::DeleteLastChar:
      // Backspace needs a selection to remove or a byte before the caret.
      return data && writable && area && (sel > 0 || m_selEnd.index > 0);
    case HexCommand::DeleteChar:
      return data && writable && area && (sel > 0 || m_selEnd.index < dataSize());
    case HexCommand::DeleteToLineStart:
      return data && writable && area && (sel > 0 || col > 0);
    case HexCommand::DeleteToLineEnd:
      return data && writable && area && (sel > 0 || col < std::min<int64_t>(m_lineSize, dataSize()));
    case HexCommand::DeleteLine:
      return data && writable && area && (sel > 0 || col > 0 || m_selEnd.index < dataSize());
    case HexCommand::SelectAll:
      // Selecting changes no byte: also in read-only mode, for copying.
      return data && area;
    case HexCommand::ClearAll:
      return data && writable && area;
    case HexCommand::ClearIndexSelection: case HexCommand::ClearSelection:
      // Clearing needs a selection of at least one whole byte.
      return data && writable && area && sel > 0;
    case HexCommand::Find:
      return data;
    case HexCommand::Replace:
      // It replaces through the editing commands, which need an area: without
      // one it would report a replace that changed nothing.
      return data && writable && area;
    case HexCommand::InsertMode:
      // Each mode command is allowed only when it changes the state, so cmdMode signals real
      // changes.
      return m_states.testFlag(esOverwrite);
    case HexCommand::OverwriteMode:
      return !m_states.testFlag(esOverwrite);
    case HexCommand::SwitchArea:
      // Switching needs both areas drawn.
      return area && m_drawStyles.testFlag(edDigits) && m_drawStyles.testFlag(edText);
    default:
      return true;
  }
}

// ----------------------------------------------------------- typed commands

bool HexView::runMove(HexCommand plain, bool extend, QPoint point) {
  // Only canRun sees the Sel variant; cmdMove always gets the plain movement, with !extend as its
  // flag.
  return runFramed(extend ? extendingMovement(plain) : plain, [&](int64_t) { return cmdMove(plain, !extend, point); });
}

bool HexView::moveLeft(bool extend) { return runMove(HexCommand::Left, extend); }
bool HexView::moveRight(bool extend) { return runMove(HexCommand::Right, extend); }
bool HexView::moveUp(bool extend) { return runMove(HexCommand::Up, extend); }
bool HexView::moveDown(bool extend) { return runMove(HexCommand::Down, extend); }
bool HexView::moveToLineStart(bool extend) { return runMove(HexCommand::LineStart, extend); }
bool HexView::moveToLineEnd(bool extend) { return runMove(HexCommand::LineEnd, extend); }
bool HexView::movePageUp(bool extend) { return runMove(HexCommand::PageUp, extend); }
bool HexView::movePageDown(bool extend) { return runMove(HexCommand::PageDown, extend); }
bool HexView::movePageLeft(bool extend) { return runMove(HexCommand::PageLeft, extend); }
bool HexView::movePageRight(bool extend) { return runMove(HexCommand::PageRight, extend); }
bool HexView::moveToPageTop(bool extend) { return runMove(HexCommand::PageTop, extend); }
bool HexView::moveToPageBottom(bool extend) { return runMove(HexCommand::PageBottom, extend); }
bool HexView::moveToStart(bool extend) { return runMove(HexCommand::EditorTop, extend); }
bool HexView::moveToEnd(bool extend) { return runMove(HexCommand::EditorBottom, extend); }
bool HexView::gotoPoint(QPoint point, bool extend) { return runMove(HexCommand::GotoPoint, extend, point); }

namespace {
// A body that always acts.
template <typename F>
auto acting(F f) {
  // The wrapped function returns nothing, so the frame reports true whenever canRun passed and
  // nothing threw.
  return [f](int64_t sel) {
    f(sel);
    return true;
  };
}
}  // namespace

bool HexView::scrollUp() {
  return runFramed(HexCommand::ScrollUp, acting([this](int64_t) { cmdScroll(HexCommand::ScrollUp); }));
}
bool HexView::scrollDown() {
  return runFramed(HexCommand::ScrollDown, acting([this](int64_t) { cmdScroll(HexCommand::ScrollDown); }));
}
bool HexView::scrollLeft() {
  return runFramed(HexCommand::ScrollLeft, acting([this](int64_t) { cmdScroll(HexCommand::ScrollLeft); }));
}
bool HexView::scrollRight() {
  return runFramed(HexCommand::ScrollRight, acting([this](int64_t) { cmdScroll(HexCommand::ScrollRight); }));
}
bool HexView::scrollCenter() {
  return runFramed(HexCommand::ScrollCenter, acting([this](int64_t) { cmdScroll(HexCommand::ScrollCenter); }));
}
void HexView::cmdUndo() { runStep(false); }

void HexView::cmdRedo() { runStep(true); }

// Undo and redo run outside any deferred batch. A step that throws puts the view back as it was
// and rethrows.
void HexView::runStep(bool redo) {
  const CommandStart start{m_selStart, m_selEnd, m_editArea, m_topLine, m_leftChar};
  std::optional<HexCursor> cursor;
  try {
    cursor = redo ? m_document->redo() : m_document->undo();
  } catch (...) {
    returnTo(start);
    throw;
  }
  // No cursor means nothing was undone or redone, and the view stays where it is.
  if (!cursor) return;
  // The view takes the selection and area stored with the step.
  m_selEnd = cursor->selEnd;
  m_selStart = cursor->selStart;
  m_editArea = cursor->area;
  updateEditArea();
  updateSelection(false, false);
  // scrollCenter runs as a nested command: it must pass canRun on its own, and the depth counter
  // keeps a single selectionChanged for the outer undo or redo.
  if (!caretInView()) scrollCenter();
}

bool HexView::undo() {
  return runFramed(HexCommand::Undo, acting([this](int64_t) { cmdUndo(); }));
}
bool HexView::redo() {
  return runFramed(HexCommand::Redo, acting([this](int64_t) { cmdRedo(); }));
}
bool HexView::copy() {
  return runFramed(HexCommand::Copy, acting([this](int64_t sel) { cmdCopy(sel); }));
}
bool HexView::cut() {
  return runFramed(HexCommand::Cut, acting([this](int64_t sel) { cmdCut(sel); }));
}
bool HexView::paste() {
  return runFramed(HexCommand::Paste, acting([this](int64_t sel) { cmdPaste(sel); }));
}
bool HexView::insertChar(int value) {
  return runFramed(HexCommand::InsertChar, acting([this, value](int64_t sel) { cmdInsertChar(sel, value); }));
}
bool HexView::insertDigits(QByteArrayView digits) {
  // The view borrows the caller's bytes. runFramed calls the body before it returns, so the bytes
  // stay valid for as long as the body needs them.
  const std::string_view text(digits.data(), size_t(digits.size()));
  // Returns the body's own result rather than the always-true of acting.
  return runFramed(HexCommand::InsertDigits, [&](int64_t sel) { return cmdInsertDigits(sel, text); });
}
bool HexView::insertBytes(QByteArrayView bytes) {
  const std::string_view text(bytes.data(), size_t(bytes.size()));
  return runFramed(HexCommand::InsertBytes, [&](int64_t sel) { return cmdInsertString(sel, text, nullptr); });
}
bool HexView::deleteLastChar() {
  return runFramed(HexCommand::DeleteLastChar,
                   acting([this](int64_t sel) { cmdDelete(HexCommand::DeleteLastChar, sel); }));
}
bool HexView::deleteChar() {
  return runFramed(HexCommand::DeleteChar, acting([this](int64_t sel) { cmdDelete(HexCommand::DeleteChar, sel); }));
}
bool HexView::deleteToLineStart() {
  return runFramed(HexCommand::DeleteToLineStart,
                   acting([this](int64_t sel) { cmdDelete(HexCommand::DeleteToLineStart, sel); }));
}
bool HexView::deleteToLineEnd() {
  return runFramed(HexCommand::DeleteToLineEnd,
                   acting([this](int64_t sel) { cmdDelete(HexCommand::DeleteToLineEnd, sel); }));
}
bool HexView::deleteLine() {
  return runFramed(HexCommand::DeleteLine, acting([this](int64_t sel) { cmdDelete(HexCommand::DeleteLine, sel); }));
}
bool HexView::selectAll() {
  return runFramed(HexCommand::SelectAll, acting([this](int64_t) { cmdSelectAll(); }));
}
bool HexView::clearAll() {
  return runFramed(HexCommand::ClearAll, acting([this](int64_t) { cmdClearAll(); }));
}
bool HexView::clearIndexSelection() {
  return runFramed(HexCommand::ClearIndexSelection, acting([this](int64_t sel) { cmdClearIndexSelection(sel); }));
}
bool HexView::clearSelection() {
  return runFramed(HexCommand::ClearSelection, acting([this](int64_t sel) { cmdClearSelection(sel); }));
}
bool HexView::find(SearchRequest& request) {
  return runFramed(HexCommand::Find, [&](int64_t) { return cmdSearch(request); });
}
bool HexView::replace(SearchRequest& request) {
  return runFramed(HexCommand::Replace, [&](int64_t) { return cmdReplace(request); });
}
bool HexView::setOverwriteMode(bool overwrite) {
  const HexCommand command = overwrite ? HexCommand::OverwriteMode : HexCommand::InsertMode;
  return runFramed(command, acting([this, command](int64_t) { cmdMode(command); }));
}
bool HexView::toggleOverwriteMode() {
  return runFramed(HexCommand::ToggleMode, acting([this](int64_t) { cmdMode(HexCommand::ToggleMode); }));
}
bool HexView::gotFocus() {
  return runFramed(HexCommand::GotFocus, acting([this](int64_t) { cmdFocus(); }));
}
bool HexView::lostFocus() {
  return runFramed(HexCommand::LostFocus, acting([this](int64_t) { cmdFocus(); }));
}
bool HexView::switchArea() {
  return runFramed(HexCommand::SwitchArea, acting([this](int64_t) { cmdSwitchArea(); }));
}

// Runs a command that needs no argument. Moves are split into their plain form and whether they
// extend the selection. Commands that carry an argument return false here and run through their
// own methods.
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
      return runMove(plainMovement(command), extendsSelection(command));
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

// InsertMode and OverwriteMode set the flag, and every other command toggles it. The caret is
// redrawn for the new mode and the new state is signalled.
void HexView::cmdMode(HexCommand command) {
  switch (command) {
    case HexCommand::InsertMode:
      m_states.setFlag(esOverwrite, false);
      break;
    case HexCommand::OverwriteMode:
      m_states.setFlag(esOverwrite);
      break;
    default:
      m_states.setFlag(esOverwrite, !m_states.testFlag(esOverwrite));
      break;
  }
  updateCaret(true);
  emit overwriteChanged(m_states.testFlag(esOverwrite));
}

void HexView::cmdSwitchArea() {
  // From the address column the caret goes to the digits, as from the text.
  setEditArea(m_editArea == eaDigits ? eaText : eaDigits);
  // A caret alone starts on the high digit of its byte; a selection keeps
  // its digits.
  if (m_selStart == m_selEnd) {
    // Resetting the digit before copying the end to the start leaves an empty selection on the
    // high digit.
    m_selEnd.digit = 0;
    m_selStart = m_selEnd;
  }
  updateSelection(false, true);
  invalidate();
}
