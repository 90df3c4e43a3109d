// The command frame: the enabled rules, the caret record of the movement
// group, results, and when a command repaints the whole control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QVBoxLayout>

#include "platform/Caret.h"
#include "support/TestEditor.h"

namespace {

// Tests the editor's command frame: a table of cases for canRun, the caret record that movement
// commands add to the undo list, the false result of bodies that cannot act, and whether a command
// repaints the whole viewport. Each EnabledCase row is applied by apply to a new TestHexEditor and
// then checked against canRun alone. The frame tests run commands and read undoList, which holds
// an ecrCaretPos entry with the caret before a move. PaintSpy gathers the regions of paint events
// to tell a full repaint from a partial one, and the focus tests check that the caret is created
// and removed as focus arrives and leaves. Flag bits combine in EnabledCase::flags and are turned
// into editor setup by apply.
enum Flag : unsigned {
  FlagReadOnly = 1,
  FlagOverwrite = 2,
  FlagNoArea = 4,       // only the address column is drawn: editArea is eaNone
  FlagUndoRecord = 8,   // the undo list holds a record
  FlagRedoRecord = 16,  // the redo list holds a record
  // RuleTable puts an empty QMimeData on the clipboard for such rows, so there is nothing to
  // paste.
  FlagNoClipboard = 32,
  // apply calls setEnabled(false), and every row with this flag expects false, even for unknown
  // ordinals.
  FlagDisabled = 64,
  // apply hides the editor, and every row with this flag expects false.
  FlagHidden = 128,
};

// Marks an anchor that was not given: apply then uses the caret as anchor, so there is no
// selection.
constexpr HexPosition same{-2, -2};

struct EnabledCase {
  const char* name;
  HexCommand command;
  bool expected;
  // Zero or less leaves the buffer empty, since apply only sets bytes when the size is positive.
  int32_t size = 20;
  // Byte index and digit within the byte; rows with FlagNoArea use byte −1.
  HexPosition caret{0, 0};
  HexPosition anchor = same;
  EditArea area = eaDigits;
  unsigned flags = 0;
  // RuleTable asserts that the editor kept this value, so a row is never judged at a scroll
  // position the view clamped.
  int32_t topLine = 0;
  // The client size decides how many rows and columns are visible and so the page and scroll
  // rules, for example PageLeft is disabled at width 20 in the digit column but enabled in the
  // text column.
  int clientWidth = 800;
  int clientHeight = 400;
};

// Line size 16 throughout; a 20-byte buffer has rows 0..15 and 16..20.
const EnabledCase kEnabledCases[] = {
    {.name = "left at start", .command = HexCommand::Left, .expected = false},
    {.name = "left from low digit at start", .command = HexCommand::Left, .expected = true, .caret = {0, 1}},
    {.name = "left from low digit at start, text",
     .command = HexCommand::SelLeft,
     .expected = false,
     .caret = {0, 1},
     .area = eaText},
    {.name = "left from byte 1", .command = HexCommand::SelLeft, .expected = true, .caret = {1, 0}},
    {.name = "right before end", .command = HexCommand::Right, .expected = true, .caret = {19, 1}},
    {.name = "right at end", .command = HexCommand::SelRight, .expected = false, .caret = {20, 0}},
    {.name = "right without area",
     .command = HexCommand::Right,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "down at end", .command = HexCommand::Down, .expected = false, .caret = {20, 0}},
    {.name = "down on last row", .command = HexCommand::SelDown, .expected = true, .caret = {17, 0}},
    {.name = "editor bottom at end", .command = HexCommand::EditorBottom, .expected = false, .caret = {20, 0}},
    {.name = "editor bottom at end, out of view",
     .command = HexCommand::EditorBottom,
     .expected = true,
     .size = 1000,
     .caret = {1000, 0}},
    {.name = "editor bottom at end, no area",
     .command = HexCommand::SelEditorBottom,
     .expected = false,
     .size = 0,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "editor bottom", .command = HexCommand::SelEditorBottom, .expected = true, .caret = {3, 0}},
    {.name = "up on first row", .command = HexCommand::Up, .expected = false, .caret = {15, 1}},
    {.name = "up on second row", .command = HexCommand::SelUp, .expected = true, .caret = {16, 0}},
    {.name = "page up on first row", .command = HexCommand::PageUp, .expected = false, .caret = {15, 0}},
    {.name = "page up on second row", .command = HexCommand::SelPageUp, .expected = true, .caret = {16, 0}},
    {.name = "line start at column 0", .command = HexCommand::LineStart, .expected = false, .caret = {16, 0}},
    {.name = "line start at column 1", .command = HexCommand::SelLineStart, .expected = true, .caret = {17, 0}},
    {.name = "line end at column 15", .command = HexCommand::LineEnd, .expected = false, .caret = {15, 0}},
    {.name = "line end at column 14", .command = HexCommand::SelLineEnd, .expected = true, .caret = {14, 1}},
    {.name = "line end, short buffer", .command = HexCommand::LineEnd, .expected = true, .size = 5, .caret = {4, 0}},
    {.name = "line end at end, short buffer",
     .command = HexCommand::LineEnd,
     .expected = false,
     .size = 5,
     .caret = {5, 0}},
    {.name = "page down above last row", .command = HexCommand::PageDown, .expected = true, .caret = {15, 1}},
    {.name = "page down on last row", .command = HexCommand::SelPageDown, .expected = false, .caret = {16, 0}},
    {.name = "page down, no whole line below",
     .command = HexCommand::PageDown,
     .expected = true,
     .size = 100,
     .caret = {90, 0}},
    {.name = "page left at column 1", .command = HexCommand::PageLeft, .expected = true, .caret = {17, 0}},
    {.name = "page left at column 0", .command = HexCommand::SelPageLeft, .expected = false, .caret = {16, 0}},
    {.name = "page left, narrow view",
     .command = HexCommand::PageLeft,
     .expected = false,
     .caret = {17, 0},
     .clientWidth = 20},
    {.name = "page left, narrow view, text",
     .command = HexCommand::PageLeft,
     .expected = true,
     .caret = {17, 0},
     .area = eaText,
     .clientWidth = 20},
    {.name = "page right at column 14", .command = HexCommand::PageRight, .expected = true, .caret = {14, 0}},
    {.name = "page right at column 15", .command = HexCommand::SelPageRight, .expected = false, .caret = {15, 0}},
    {.name = "page right, narrow view",
     .command = HexCommand::PageRight,
     .expected = false,
     .caret = {14, 0},
     .clientWidth = 20},
    {.name = "page top on top row",
     .command = HexCommand::PageTop,
     .expected = false,
     .size = 1000,
     .caret = {165, 0},
     .topLine = 10},
    {.name = "page top below top row",
     .command = HexCommand::SelPageTop,
     .expected = true,
     .size = 1000,
     .caret = {181, 0},
     .topLine = 10},
    {.name = "page top above the view",
     .command = HexCommand::PageTop,
     .expected = true,
     .size = 1000,
     .caret = {5, 0},
     .topLine = 10},
    {.name = "page top at byte 0",
     .command = HexCommand::PageTop,
     .expected = false,
     .size = 1000,
     .caret = {0, 0},
     .topLine = 1},
    {.name = "page bottom on last whole row",
     .command = HexCommand::PageBottom,
     .expected = false,
     .size = 1000,
     .caret = {304, 0}},
    {.name = "page bottom above it",
     .command = HexCommand::SelPageBottom,
     .expected = true,
     .size = 1000,
     .caret = {288, 0}},
    {.name = "page bottom on the part row",
     .command = HexCommand::PageBottom,
     .expected = true,
     .size = 1000,
     .caret = {320, 0},
     .clientHeight = 410},
    {.name = "page bottom at end", .command = HexCommand::PageBottom, .expected = false, .size = 20, .caret = {20, 0}},
    {.name = "editor top at start", .command = HexCommand::EditorTop, .expected = false, .caret = {0, 1}},
    {.name = "editor top at start, out of view",
     .command = HexCommand::SelEditorTop,
     .expected = true,
     .size = 1000,
     .topLine = 10},
    {.name = "editor top", .command = HexCommand::SelEditorTop, .expected = true, .caret = {1, 0}},
    {.name = "goto without area, read-only, empty",
     .command = HexCommand::GotoPoint,
     .expected = true,
     .size = 0,
     .caret = {-1, 0},
     .flags = FlagNoArea | FlagReadOnly},
    {.name = "sel goto", .command = HexCommand::SelGotoPoint, .expected = true},
    {.name = "scroll up at top", .command = HexCommand::ScrollUp, .expected = false, .size = 1000},
    {.name = "scroll up", .command = HexCommand::ScrollUp, .expected = true, .size = 1000, .topLine = 1},
    {.name = "scroll down at bottom",
     .command = HexCommand::ScrollDown,
     .expected = false,
     .size = 1000,
     .topLine = 44},
    {.name = "scroll down", .command = HexCommand::ScrollDown, .expected = true, .size = 1000, .topLine = 43},
    {.name = "scroll left at left", .command = HexCommand::ScrollLeft, .expected = false},
    {.name = "scroll right, row fits", .command = HexCommand::ScrollRight, .expected = false},
    {.name = "scroll right, narrow view", .command = HexCommand::ScrollRight, .expected = true, .clientWidth = 300},
    {.name = "scroll center, caret below",
     .command = HexCommand::ScrollCenter,
     .expected = true,
     .size = 1000,
     .caret = {800, 0}},
    {.name = "scroll center, caret in view",
     .command = HexCommand::ScrollCenter,
     .expected = false,
     .size = 1000,
     .caret = {20, 0}},
    {.name = "undo with a record", .command = HexCommand::Undo, .expected = true, .flags = FlagUndoRecord},
    {.name = "undo without a record", .command = HexCommand::Undo, .expected = false},
    {.name = "undo read-only", .command = HexCommand::Undo, .expected = false, .flags = FlagUndoRecord | FlagReadOnly},
    {.name = "redo with a record", .command = HexCommand::Redo, .expected = true, .flags = FlagRedoRecord},
    {.name = "redo read-only", .command = HexCommand::Redo, .expected = false, .flags = FlagRedoRecord | FlagReadOnly},
    {.name = "copy one digit", .command = HexCommand::Copy, .expected = true, .caret = {5, 1}, .anchor = {5, 0}},
    {.name = "copy nothing selected", .command = HexCommand::Copy, .expected = false, .caret = {5, 1}},
    {.name = "copy read-only",
     .command = HexCommand::Copy,
     .expected = true,
     .caret = {7, 0},
     .anchor = {5, 0},
     .flags = FlagReadOnly},
    {.name = "copy empty buffer", .command = HexCommand::Copy, .expected = false, .size = 0},
    {.name = "cut one digit", .command = HexCommand::Cut, .expected = true, .caret = {5, 1}, .anchor = {5, 0}},
    {.name = "cut read-only",
     .command = HexCommand::Cut,
     .expected = false,
     .caret = {7, 0},
     .anchor = {5, 0},
     .flags = FlagReadOnly},
    {.name = "paste", .command = HexCommand::Paste, .expected = true},
    {.name = "paste into empty buffer", .command = HexCommand::Paste, .expected = true, .size = 0},
    {.name = "paste, clipboard empty", .command = HexCommand::Paste, .expected = false, .flags = FlagNoClipboard},
    {.name = "paste read-only", .command = HexCommand::Paste, .expected = false, .flags = FlagReadOnly},
    {.name = "paste without area",
     .command = HexCommand::Paste,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "insert char into empty buffer", .command = HexCommand::InsertChar, .expected = true, .size = 0},
    {.name = "insert char read-only", .command = HexCommand::InsertChar, .expected = false, .flags = FlagReadOnly},
    {.name = "insert string without area",
     .command = HexCommand::InsertBytes,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "insert string, text", .command = HexCommand::InsertBytes, .expected = true, .area = eaText},
    {.name = "insert digits", .command = HexCommand::InsertDigits, .expected = true},
    {.name = "insert digits, text", .command = HexCommand::InsertDigits, .expected = false, .area = eaText},
    {.name = "delete last char at start", .command = HexCommand::DeleteLastChar, .expected = false, .caret = {0, 1}},
    {.name = "delete last char, selection",
     .command = HexCommand::DeleteLastChar,
     .expected = true,
     .caret = {0, 0},
     .anchor = {2, 0}},
    {.name = "delete last char", .command = HexCommand::DeleteLastChar, .expected = true, .caret = {1, 0}},
    {.name = "delete last char read-only",
     .command = HexCommand::DeleteLastChar,
     .expected = false,
     .caret = {1, 0},
     .flags = FlagReadOnly},
    {.name = "delete char at end", .command = HexCommand::DeleteChar, .expected = false, .caret = {20, 0}},
    {.name = "delete char at end, selection",
     .command = HexCommand::DeleteChar,
     .expected = true,
     .caret = {20, 0},
     .anchor = {18, 0}},
    {.name = "delete char, empty buffer", .command = HexCommand::DeleteChar, .expected = false, .size = 0},
    {.name = "delete BOL at column 0", .command = HexCommand::DeleteToLineStart, .expected = false, .caret = {16, 0}},
    {.name = "delete BOL at column 1", .command = HexCommand::DeleteToLineStart, .expected = true, .caret = {17, 0}},
    {.name = "delete EOL at column 15", .command = HexCommand::DeleteToLineEnd, .expected = true, .caret = {15, 0}},
    {.name = "delete EOL at end, short buffer",
     .command = HexCommand::DeleteToLineEnd,
     .expected = false,
     .size = 5,
     .caret = {5, 0}},
    {.name = "delete line at end, column 0",
     .command = HexCommand::DeleteLine,
     .expected = false,
     .size = 16,
     .caret = {16, 0}},
    {.name = "delete line at end, column 4", .command = HexCommand::DeleteLine, .expected = true, .caret = {20, 0}},
    {.name = "delete line at start", .command = HexCommand::DeleteLine, .expected = true},
    {.name = "select all", .command = HexCommand::SelectAll, .expected = true},
    {.name = "select all read-only", .command = HexCommand::SelectAll, .expected = true, .flags = FlagReadOnly},
    {.name = "select all without area",
     .command = HexCommand::SelectAll,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "clear all read-only", .command = HexCommand::ClearAll, .expected = false, .flags = FlagReadOnly},
    {.name = "select all, empty buffer", .command = HexCommand::SelectAll, .expected = false, .size = 0},
    {.name = "clear all without area",
     .command = HexCommand::ClearAll,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "clear all", .command = HexCommand::ClearAll, .expected = true},
    {.name = "clear index selection, one digit",
     .command = HexCommand::ClearIndexSelection,
     .expected = false,
     .caret = {5, 1},
     .anchor = {5, 0}},
    {.name = "clear selection, one digit",
     .command = HexCommand::ClearSelection,
     .expected = false,
     .caret = {5, 1},
     .anchor = {5, 0}},
    {.name = "clear selection, one byte",
     .command = HexCommand::ClearSelection,
     .expected = true,
     .caret = {6, 0},
     .anchor = {5, 0}},
    {.name = "search read-only", .command = HexCommand::Find, .expected = true, .flags = FlagReadOnly},
    {.name = "search empty buffer", .command = HexCommand::Find, .expected = false, .size = 0},
    {.name = "replace", .command = HexCommand::Replace, .expected = true},
    {.name = "replace read-only", .command = HexCommand::Replace, .expected = false, .flags = FlagReadOnly},
    {.name = "replace without area",
     .command = HexCommand::Replace,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "insert mode while inserting", .command = HexCommand::InsertMode, .expected = false},
    {.name = "insert mode while overwriting",
     .command = HexCommand::InsertMode,
     .expected = true,
     .flags = FlagOverwrite},
    {.name = "overwrite mode while overwriting",
     .command = HexCommand::OverwriteMode,
     .expected = false,
     .flags = FlagOverwrite},
    {.name = "overwrite mode while inserting", .command = HexCommand::OverwriteMode, .expected = true},
    {.name = "toggle mode read-only", .command = HexCommand::ToggleMode, .expected = true, .flags = FlagReadOnly},
    {.name = "got focus", .command = HexCommand::GotFocus, .expected = true},
    {.name = "lost focus", .command = HexCommand::LostFocus, .expected = true},
    {.name = "switch area, digits", .command = HexCommand::SwitchArea, .expected = true, .flags = FlagReadOnly},
    {.name = "switch area, text", .command = HexCommand::SwitchArea, .expected = true, .area = eaText},
    {.name = "switch area, one column",
     .command = HexCommand::SwitchArea,
     .expected = false,
     .caret = {-1, 0},
     .flags = FlagNoArea},
    {.name = "ordinal 62", .command = HexCommand(62), .expected = true},
    {.name = "ordinal 255", .command = HexCommand(255), .expected = true},
    {.name = "disabled: goto", .command = HexCommand::GotoPoint, .expected = false, .flags = FlagDisabled},
    {.name = "disabled: toggle mode", .command = HexCommand::ToggleMode, .expected = false, .flags = FlagDisabled},
    {.name = "disabled: ordinal 62", .command = HexCommand(62), .expected = false, .flags = FlagDisabled},
    {.name = "hidden: search", .command = HexCommand::Find, .expected = false, .flags = FlagHidden},
    {.name = "hidden: focus", .command = HexCommand::GotFocus, .expected = false, .flags = FlagHidden},
};

// The client size, bytes and draw styles are set before the top line and the selection, so the
// scroll position and caret are set against the final view and buffer. The flags come last, with
// disabling and hiding after everything else.
void apply(TestHexEditor& hex, const EnabledCase& c) {
  hex.setClientSize(c.clientWidth, c.clientHeight);
  if (c.size > 0) hex.setBytes(std::string(size_t(c.size), '\x5A'));
  // Drawing only the address column leaves the editor without an edit area, which the FlagNoArea
  // rows pair with caret byte −1.
  if (c.flags & FlagNoArea) hex.setDrawStyles({edAddress});
  hex.setEditArea(c.area);
  hex.setTopLine(c.topLine);
  // With no anchor given, anchor and caret are the same position, so nothing is selected.
  hex.setRawSelection(c.anchor == same ? c.caret : c.anchor, c.caret);
  if (c.flags & FlagReadOnly) hex.setReadOnly(true);
  if (c.flags & FlagOverwrite) hex.setOverwriteMode(true);
  // An empty ecrCaretPos change is enough to make the undo list non-empty for the Undo rows.
  if (c.flags & FlagUndoRecord) hex.undoList().addChange(ecrCaretPos, {}, false);
  if (c.flags & FlagRedoRecord) hex.redoList().addChange(ecrCaretPos, {}, false);
  if (c.flags & FlagDisabled) hex.setEnabled(false);
  if (c.flags & FlagHidden) hex.hide();
}

TEST(CanRun, RuleTable) {
  // The clipboard is primed with text so that Paste rows have something to paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("41"));
  for (const EnabledCase& c : kEnabledCases) {
    // Clipboard content carries from row to row: a FlagNoClipboard row empties it, and the next
    // row that finds no formats puts the text back, so the rows can come in any order.
    if (c.flags & FlagNoClipboard) {
      QGuiApplication::clipboard()->setMimeData(new QMimeData);
    } else if (QGuiApplication::clipboard()->mimeData()->formats().isEmpty()) {
      QGuiApplication::clipboard()->setText(QStringLiteral("41"));
    }
    // A new editor for each row, so no state from an earlier row reaches the next one.
    TestHexEditor hex;
    apply(hex, c);
    ASSERT_EQ(hex.topLine(), c.topLine) << c.name << ": the view can't take that scroll position";
    EXPECT_EQ(hex.canRun(c.command), c.expected) << c.name;
  }
}

// Calls canRun for every ordinal from 0 to SwitchArea and checks that nothing changed: not the
// caret and selection, not the scroll position, and not the undo list.
TEST(CanRun, IsAPureQuery) {
  TestHexEditor hex(800, 400);
  hex.setBytes(std::string(1000, 'x'));
  hex.setTopLine(10);
  hex.setRawSelection({5, 0}, {800, 1});
  const EditorState before = hex.state();
  for (int c = 0; c <= int(HexCommand::SwitchArea); ++c) hex.canRun(HexCommand(c));
  EXPECT_EQ(hex.state(), before);
  EXPECT_EQ(hex.topLine(), 10);
  EXPECT_EQ(hex.undoList().count(), 0);
}

// ------------------------------------------------------------------ the frame

TEST(CommandFrame, DisabledCommandDoesNothing) {
  TestHexEditor hex;
  // The markup puts the caret before byte 0; with nothing to undo, both commands are disabled.
  hex.setState("|00 01 02");
  EXPECT_FALSE(hex.moveLeft());
  EXPECT_FALSE(hex.undo());
  EXPECT_EQ(hex.undoList().count(), 0) << "a disabled movement records no caret position";
  EXPECT_EQ(hex.state(), parseMarkup("|00 01 02"));
}

TEST(CommandFrame, MovementRecordsTheCaretBeforeMoving) {
  TestHexEditor hex;
  hex.setBytes(std::string(100, 'x'));
  // Row 5 holds bytes 80 to 95 and the buffer ends at 100, so no whole line follows the caret at
  // byte 90.
  hex.setRawSelection({90, 1}, {90, 1});
  // Enabled, but no whole line follows: the caret stays, the record is made.
  ASSERT_TRUE(hex.movePageDown());
  EXPECT_EQ(hex.selEnd(), (HexPosition{90, 1}));
  ASSERT_EQ(hex.undoList().count(), 1);
  EXPECT_EQ(hex.undoList().item(0).reason, ecrCaretPos);
  EXPECT_EQ(hex.undoList().item(0).selEnd, (HexPosition{90, 1}));

  // The record holds the position before the move.
  hex.undoList().clear();
  // Moves the caret from digit 1 to digit 0 of byte 90, and the single new record must hold digit
  // 1.
  ASSERT_TRUE(hex.moveLeft(true));
  ASSERT_EQ(hex.undoList().count(), 1);
  EXPECT_EQ(hex.undoList().item(0).selEnd, (HexPosition{90, 1}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{90, 0}));
}

TEST(CommandFrame, OnlyTheMovementGroupRecordsTheCaret) {
  // A 100-pixel-high view over 1000 bytes, so both ScrollDown and ScrollUp are enabled.
  TestHexEditor hex(800, 100);
  hex.setBytes(std::string(1000, 'x'));
  // Scrolling, mode, focus and area commands run but add nothing to the undo list; only gotoPoint,
  // a movement command, adds a record below.
  for (HexCommand c : {HexCommand::ScrollDown, HexCommand::ScrollUp, HexCommand::ToggleMode, HexCommand::GotFocus, HexCommand::SwitchArea}) {
    ASSERT_TRUE(hex.runCommand(c)) << int(c);
  }
  EXPECT_EQ(hex.undoList().count(), 0);
  QPoint p{250, 10};
  EXPECT_TRUE(hex.gotoPoint(p));
  EXPECT_EQ(hex.undoList().count(), 1);
}

// Both points lie outside the three bytes: one to the right of all columns, one below the only
// row. So gotoPoint returns false and leaves caret, selection and area as they were.
TEST(CommandFrame, BodiesThatCannotActReturnFalse) {
  TestHexEditor hex;
  hex.setState("00 01 |02");
  QPoint offRight{750, 5};
  QPoint belowLastRow{250, 100};
  EXPECT_FALSE(hex.gotoPoint(offRight));
  EXPECT_FALSE(hex.gotoPoint(belowLastRow, true));
  EXPECT_EQ(hex.state(), parseMarkup("00 01 |02"));
  EXPECT_EQ(hex.editArea(), eaDigits);
  // The caret record of the frame has been made all the same.
  EXPECT_EQ(hex.undoList().count(), 1);
}

// ---------------------------------------------------------- repaint decision

// Collects the region of the paint events of a widget.
class PaintSpy : public QObject {
 public:
  // Installs itself as an event filter on the widget it watches, so it must not outlive that
  // widget.
  explicit PaintSpy(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
  // Settles pending paints, then forgets them.
  void reset() {
    QApplication::processEvents();
    m_region = QRegion();
  }
  // Whether the whole widget was painted since the last Reset.
  bool fullRepaint() {
    QApplication::processEvents();
    // (QRegion::contains only tells whether a rectangle overlaps.)
    return (QRegion(m_widget->rect()) - m_region).isEmpty();
  }
  // Returns false so the widget still paints; each paint event's region is added to the running
  // total.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) m_region += static_cast<QPaintEvent*>(e)->region();
    return false;
  }

 private:
  QWidget* m_widget;
  QRegion m_region;
};

// With focus and no selection, moving the caret must repaint only part of the viewport.
TEST(RepaintDecision, CaretMovesWithoutFullRepaintWhenFocused) {
  TestHexEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setState("00 |01 02 03");
  PaintSpy spy(hex.viewport());
  spy.reset();
  ASSERT_TRUE(hex.moveRight());
  EXPECT_FALSE(spy.fullRepaint());
  // The caret itself was redrawn at its new place.
  EXPECT_EQ(hex.caret().rect().left, hex.selToPoint({1, 1}, eaDigits).x());
}

// Whether a command repaints the whole viewport depends on focus, on the inactive-caret draw style
// and on whether the selection changes: any change to a selection is a full repaint, and so is a
// moved inactive caret while unfocused. A plain caret move while focused is not, nor is a move
// while unfocused without an inactive caret, nor a click that leaves the caret where it is.
TEST(RepaintDecision, Table) {
  struct Case {
    const char* name;
    bool focused;
    bool inactiveCaret;
    const char* before;
    HexCommand command;
    bool full;
  };
  // {1, 0} in the digit column: a click there leaves the caret where it is.
  QPoint onByte1{141, 5};
  const Case cases[] = {
      {"focused, no selection", true, true, "00 |01 02 03", HexCommand::Right, false},
      {"focused, selection collapses", true, true, "00 [01 02] 03", HexCommand::Right, true},
      {"focused, selection made", true, true, "00 |01 02 03", HexCommand::SelRight, true},
      {"focused, empty selection of one digit", true, true, "00 [0]1 02 03", HexCommand::GotoPoint, true},
      {"unfocused, inactive caret moves", false, true, "00 |01 02 03", HexCommand::Right, true},
      {"unfocused, no inactive caret", false, false, "00 |01 02 03", HexCommand::Right, false},
      {"unfocused, caret stays", false, true, "00 |01 02 03", HexCommand::GotoPoint, false},
  };
  for (const Case& c : cases) {
    // Each case builds a new window with a line edit beside the editor, so that focus can be put
    // somewhere other than the editor.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* hex = new TestHexEditor(800, 400);
    layout->addWidget(other);
    layout->addWidget(hex);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(giveFocus(c.focused ? static_cast<QWidget*>(hex) : other)) << c.name;
    DrawStyles styles = hex->drawStyles();
    // Turns the inactive-caret draw style on or off for this case only, keeping the other styles.
    styles.setFlag(edInactiveCaret, c.inactiveCaret);
    hex->setDrawStyles(styles);
    // The state is set after focus and styles, and the spy is reset afterwards, so only the
    // command's own paints are judged.
    hex->setState(c.before);
    PaintSpy spy(hex->viewport());
    spy.reset();
    // GotoPoint needs a point, so it is run through gotoPoint with the click on byte 1; every
    // other command goes through runCommand.
    const bool ran = c.command == HexCommand::GotoPoint ? hex->gotoPoint(onByte1) : hex->runCommand(c.command);
    ASSERT_TRUE(ran) << c.name;
    EXPECT_EQ(spy.fullRepaint(), c.full) << c.name;
  }
}

// ------------------------------------------------------------ focus commands

TEST(FocusCommands, CaretFollowsTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* other = new QLineEdit(&window);
  auto* hex = new TestHexEditor(800, 400);
  layout->addWidget(hex);
  layout->addWidget(other);
  window.resize(900, 600);
  window.show();
  // The bar marks the caret at byte 1, digit 1, the place selToPoint is asked for below.
  hex->setState("00 1|1 22");

  // Taking focus must create the caret, show it and put its rectangle at the caret position in the
  // digit column.
  ASSERT_TRUE(giveFocus(hex));
  EXPECT_TRUE(hex->states().testFlag(esCaretCreated));
  EXPECT_TRUE(hex->caret().visible());
  const QPoint at = hex->selToPoint({1, 1}, eaDigits);
  EXPECT_EQ(hex->caret().rect().left, at.x());
  EXPECT_EQ(hex->caret().rect().top, at.y());

  // The spy starts after focus has arrived, so it sees only the paints caused by losing focus.
  PaintSpy spy(hex->viewport());
  spy.reset();
  // Losing focus must remove the caret and clear esCaretCreated.
  ASSERT_TRUE(giveFocus(other));
  EXPECT_FALSE(hex->states().testFlag(esCaretCreated));
  EXPECT_FALSE(hex->caret().created());
  EXPECT_TRUE(spy.fullRepaint()) << "the selection colours and the inactive caret change";
}

}  // namespace
