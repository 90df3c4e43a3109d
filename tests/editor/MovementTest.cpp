// Caret movement, selection twins and the scroll commands.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/TestEditor.h"

namespace {

// One row of the movement table: the command, the buffer size, the collapsed selection it starts
// from and the one expected after, plus the column, top row and client size, which default to the
// digits, row 0 and 800 by 400 pixels (80 cells, 20 rows).
struct MoveCase {
  const char* name;
  HexCommand command;
  int32_t size;
  HexPosition from;
  HexPosition to;
  EditArea area = eaDigits;
  int32_t topLine = 0;
  int clientWidth = 800;
  int clientHeight = 400;
};

// Line size 16; cells of 10 x 20 pixels.
const MoveCase kMoveCases[] = {
    {"down onto the end position", HexCommand::Down, 20, {10, 1}, {20, 0}},
    {"down keeps the digit", HexCommand::Down, 20, {1, 1}, {17, 1}},
    {"up keeps the digit", HexCommand::Up, 20, {17, 1}, {1, 1}},
    {"up from the end position", HexCommand::Up, 20, {20, 0}, {4, 0}},
    {"line end on the last line", HexCommand::LineEnd, 20, {17, 0}, {20, 0}},
    {"line end", HexCommand::LineEnd, 20, {3, 0}, {15, 1}},
    {"line end, text area sets the digit", HexCommand::LineEnd, 20, {3, 0}, {15, 1}, eaText},
    {"line start", HexCommand::LineStart, 20, {19, 1}, {16, 0}},
    {"page down, no whole line below", HexCommand::PageDown, 100, {90, 1}, {90, 1}},
    {"page down by the lines left", HexCommand::PageDown, 100, {82, 0}, {98, 0}},
    {"page down by a page", HexCommand::PageDown, 1000, {33, 1}, {353, 1}},
    {"down from there", HexCommand::Down, 100, {90, 0}, {100, 0}},
    {"page up by a page", HexCommand::PageUp, 1000, {500, 1}, {180, 1}},
    {"page up by the lines above", HexCommand::PageUp, 1000, {40, 0}, {8, 0}},
    {"left into the low digit", HexCommand::Left, 20, {5, 0}, {4, 1}},
    {"left within the byte", HexCommand::Left, 20, {0, 1}, {0, 0}},
    {"right onto the next byte", HexCommand::Right, 20, {4, 1}, {5, 0}},
    {"right within the byte", HexCommand::Right, 20, {5, 0}, {5, 1}},
    {"right onto the end position", HexCommand::Right, 20, {19, 1}, {20, 0}},
    {"left in the text area", HexCommand::Left, 20, {5, 1}, {4, 1}, eaText},
    {"right in the text area", HexCommand::Right, 20, {5, 0}, {6, 0}, eaText},
    {"right onto the end, text area", HexCommand::Right, 20, {19, 1}, {20, 0}, eaText},
    {"right in the address area", HexCommand::Right, 20, {16, 0}, {17, 0}, eaAddress},
    // A 200-pixel view holds 8 bytes of digits (200 * 2 / 50) or 20 characters.
    {"page left", HexCommand::PageLeft, 20, {13, 1}, {5, 1}, eaDigits, 0, 200},
    {"page left stops at the line start", HexCommand::PageLeft, 20, {13, 0}, {0, 0}, eaText, 0, 200},
    {"page right", HexCommand::PageRight, 20, {3, 0}, {11, 0}, eaDigits, 0, 200},
    {"page right stops at the line end", HexCommand::PageRight, 20, {13, 1}, {15, 1}, eaDigits, 0, 200},
    {"page right ends on the end position", HexCommand::PageRight, 20, {17, 1}, {20, 0}, eaDigits, 0, 200},
    {"page top", HexCommand::PageTop, 1000, {245, 1}, {165, 1}, eaDigits, 10},
    {"page top from above the view", HexCommand::PageTop, 1000, {50, 0}, {162, 0}, eaDigits, 10},
    {"page bottom", HexCommand::PageBottom, 1000, {245, 0}, {469, 0}, eaDigits, 10},
    {"page bottom from below the view", HexCommand::PageBottom, 1000, {900, 1}, {468, 1}, eaDigits, 10},
    {"page bottom past the data", HexCommand::PageBottom, 100, {5, 1}, {100, 0}},
    {"editor top", HexCommand::EditorTop, 20, {17, 1}, {0, 0}},
    {"editor bottom", HexCommand::EditorBottom, 20, {3, 1}, {20, 0}},
};

TEST(Movement, CaretTable) {
  for (const MoveCase& c : kMoveCases) {
    TestHexEditor hex(c.clientWidth, c.clientHeight);
    hex.setBytes(std::string(size_t(c.size), 'x'));
    hex.setEditArea(c.area);
    hex.setTopLine(c.topLine);
    hex.setRawSelection(c.from, c.from);
    ASSERT_TRUE(hex.runCommand(c.command)) << c.name;
    EXPECT_EQ(hex.selEnd(), c.to) << c.name;
    EXPECT_EQ(hex.selStart(), c.to) << c.name << ": a plain movement collapses";
    EXPECT_TRUE(hex.caretInView()) << c.name;
  }
}

// Without extend a move from a selection collapses onto the caret's new place; with extend the
// anchor at 11 stays while the caret goes right, to the start or to the end.
TEST(Movement, PlainMovesCollapseOntoTheMovedCaretTwinsKeepTheAnchor) {
  TestHexEditor hex;
  hex.setState("00 [11 22 3]3 44");
  ASSERT_TRUE(hex.moveRight());
  EXPECT_EQ(hex.state(), parseMarkup("00 11 22 33 |44"));

  hex.setState("00 [11 22 3]3 44");
  ASSERT_TRUE(hex.moveRight(true));
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22 33 ]44"));
  ASSERT_TRUE(hex.moveToStart(true));
  EXPECT_EQ(hex.state(), parseMarkup("]00 [11 22 33 44"));
  ASSERT_TRUE(hex.moveToEnd(true));
  EXPECT_EQ(hex.state(), parseMarkup("00 [11 22 33 44]"));
  ASSERT_TRUE(hex.moveLeft());
  EXPECT_EQ(hex.state(), parseMarkup("00 11 22 33 4|4"));
}

// 1000 bytes fill rows 0 to 62, the end position 1000 sitting in row 62; moving there scrolls
// until it is the last of 20 visible rows, 62 − 19 = 43.
TEST(Movement, CaretIsScrolledIntoView) {
  TestHexEditor hex(300, 400);  // 30 cells across, 20 rows
  hex.setBytes(std::string(1000, 'x'));
  ASSERT_TRUE(hex.moveToEnd());
  EXPECT_EQ(hex.topLine(), 62 - 19);
  EXPECT_TRUE(hex.caretInView());
  // Horizontally too: the end position's digit cell lies right of the view.
  hex.setEditArea(eaText);
  // Row 62 starts in the text column at cell 53, past the 30-cell view, so the view scrolls right.
  ASSERT_TRUE(hex.moveToLineStart());
  EXPECT_TRUE(hex.caretInView());
  EXPECT_GT(hex.leftChar(), 0);
  ASSERT_TRUE(hex.moveToStart());
  EXPECT_EQ(hex.topLine(), 0);
  EXPECT_TRUE(hex.caretInView());
}

// Moving to the start or end still succeeds though the caret is already there, because the view
// must come back to it.
TEST(Movement, EditorTopAndBottomBringACaretAlreadyThereBackIntoView) {
  TestHexEditor hex(300, 400);
  hex.setBytes(std::string(1000, 'x'));
  // The view was scrolled away (wheel, scroll bar) from the caret at byte 0.
  hex.scrollBy(0, 30, true);
  ASSERT_FALSE(hex.caretInView());
  ASSERT_TRUE(hex.moveToStart());
  EXPECT_EQ(hex.topLine(), 0);
  EXPECT_TRUE(hex.caretInView());

  ASSERT_TRUE(hex.moveToEnd());
  hex.scrollBy(0, -30, true);
  ASSERT_FALSE(hex.caretInView());
  ASSERT_TRUE(hex.moveToEnd(true));
  // Extending to the end leaves the caret on the end position 1000.
  EXPECT_EQ(hex.selEnd(), (HexPosition{1000, 0}));
  EXPECT_TRUE(hex.caretInView());
  // In view and already there: nothing to do.
  EXPECT_FALSE(hex.canRun(HexCommand::EditorBottom));
}

// A click in the address column of row 3 puts the caret at the row's first byte, 3 * 16 = 48; an
// extending click in the text column keeps 48 as anchor. A point past the text column fails and
// changes neither area nor caret.
TEST(Movement, GotoXYSwitchesTheArea) {
  TestHexEditor hex;
  hex.setBytes(std::string(100, 'x'));
  QPoint address{50, 65};  // row 3
  ASSERT_TRUE(hex.gotoPoint(address));
  EXPECT_EQ(hex.editArea(), eaAddress);
  EXPECT_EQ(hex.selEnd(), (HexPosition{48, 0}));
  EXPECT_EQ(hex.selStart(), (HexPosition{48, 0}));

  QPoint text{585, 25};  // right half of the character of byte 21
  ASSERT_TRUE(hex.gotoPoint(text, true));
  EXPECT_EQ(hex.editArea(), eaText);
  EXPECT_EQ(hex.selEnd(), (HexPosition{22, 0}));
  EXPECT_EQ(hex.selStart(), (HexPosition{48, 0}));

  QPoint offRight{700, 5};
  EXPECT_FALSE(hex.gotoPoint(offRight));
  EXPECT_EQ(hex.editArea(), eaText);
  EXPECT_EQ(hex.selEnd(), (HexPosition{22, 0}));
}

// In the address column Down steps a whole row, 16 to 32, and the caret stays in that column.
TEST(Movement, ArrowsInTheAddressAreaStepByBytesAndLines) {
  TestHexEditor hex;
  hex.setBytes(std::string(100, 'x'));
  QPoint address{50, 25};  // row 1
  ASSERT_TRUE(hex.gotoPoint(address));
  ASSERT_TRUE(hex.moveDown());
  EXPECT_EQ(hex.selEnd(), (HexPosition{32, 0}));
  EXPECT_EQ(hex.editArea(), eaAddress);
}

// ------------------------------------------------------------------- scrolling

TEST(ScrollCommands, UpTakesTheCaretOnTheLastVisibleLineAlong) {
  TestHexEditor hex(800, 400);  // 20 rows
  hex.setBytes(std::string(1000, 'x'));
  hex.setTopLine(10);
  hex.setRawSelection({300, 0}, {469, 1});  // caret on row 29, the last visible one
  ASSERT_TRUE(hex.scrollUp());
  EXPECT_EQ(hex.topLine(), 9);
  EXPECT_EQ(hex.selEnd(), (HexPosition{453, 1}));
  EXPECT_EQ(hex.selStart(), hex.selEnd());

  // Elsewhere in the view only the view moves.
  hex.setRawSelection({300, 0}, {200, 1});
  ASSERT_TRUE(hex.scrollUp());
  EXPECT_EQ(hex.topLine(), 8);
  EXPECT_EQ(hex.selEnd(), (HexPosition{200, 1}));
  EXPECT_EQ(hex.selStart(), (HexPosition{300, 0}));
}

// Caret at 165 is on row 10, the first visible one: each scroll down moves it one row with the
// view, to 181, then 197.
TEST(ScrollCommands, DownTakesTheCaretOnTheFirstVisibleLineAlong) {
  TestHexEditor hex(800, 400);
  hex.setBytes(std::string(1000, 'x'));
  hex.setTopLine(10);
  hex.setRawSelection({165, 0}, {165, 0});
  ASSERT_TRUE(hex.scrollDown());
  EXPECT_EQ(hex.topLine(), 11);
  EXPECT_EQ(hex.selEnd(), (HexPosition{181, 0}));
  ASSERT_TRUE(hex.scrollDown());
  EXPECT_EQ(hex.selEnd(), (HexPosition{197, 0}));
  EXPECT_TRUE(hex.caretInView());
}

TEST(ScrollCommands, Sideways) {
  // 30 cells across: the digit column starts at cell 12 and byte 11's high
  // digit sits at cell 39.
  TestHexEditor hex(300, 400);
  hex.setBytes(std::string(100, 'x'));

  hex.setLeftChar(10);  // cells 10..39 visible
  hex.setRawSelection({11, 0}, {11, 0});
  // Cells 9 to 38 no longer hold byte 11's high digit at cell 39, so the caret steps back to byte
  // 10's low digit at cell 38.
  ASSERT_TRUE(hex.scrollLeft());
  EXPECT_EQ(hex.leftChar(), 9);
  EXPECT_EQ(hex.selEnd(), (HexPosition{10, 1})) << "the caret left the view on the right";
  EXPECT_TRUE(hex.caretInView());

  hex.setLeftChar(12);  // byte 0's high digit at the left edge
  hex.setRawSelection({0, 0}, {0, 0});
  // Byte 0's high digit at cell 12 leaves the view at leftChar 13; the caret moves to its low
  // digit at cell 13.
  ASSERT_TRUE(hex.scrollRight());
  EXPECT_EQ(hex.leftChar(), 13);
  EXPECT_EQ(hex.selEnd(), (HexPosition{0, 1}));
  EXPECT_TRUE(hex.caretInView());

  // In the text column (cells 53..68) a scroll that would push the column's
  // first cell out of view on the right is refused.
  hex.setEditArea(eaText);
  hex.setLeftChar(25);
  hex.setRawSelection({0, 0}, {0, 0});
  // leftChar 24 shows cells 24 to 53, still the column's first cell; 23 would drop cell 53, so the
  // second scroll leaves 24 while the command still reports success.
  ASSERT_TRUE(hex.scrollLeft());
  EXPECT_EQ(hex.leftChar(), 24);
  ASSERT_TRUE(hex.scrollLeft());
  EXPECT_EQ(hex.leftChar(), 24);
}

TEST(ScrollCommands, CenterBringsTheCaretToTheMiddle) {
  TestHexEditor hex(800, 400);
  hex.setBytes(std::string(2000, 'x'));
  hex.setRawSelection({1600, 0}, {1600, 0});  // row 100, far below
  ASSERT_TRUE(hex.scrollCenter());
  EXPECT_EQ(hex.topLine(), 90);
  EXPECT_EQ(hex.selToPoint(hex.selEnd(), eaDigits).y(), 200);
  EXPECT_FALSE(hex.canRun(HexCommand::ScrollCenter));
}

// Down, down, up leaves the top line at 1; neither selection end moves and no undo entry is made.
TEST(ScrollCommands, LeaveTheSelectionAndRecordNothing) {
  TestHexEditor hex(800, 400);
  hex.setBytes(std::string(1000, 'x'));
  hex.setRawSelection({100, 0}, {120, 1});
  ASSERT_TRUE(hex.scrollDown());
  ASSERT_TRUE(hex.scrollDown());
  ASSERT_TRUE(hex.scrollUp());
  EXPECT_EQ(hex.topLine(), 1);
  EXPECT_EQ(hex.selStart(), (HexPosition{100, 0}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{120, 1}));
  EXPECT_EQ(hex.undoList().count(), 0);
}

TEST(Movement, MoveCaretToCentresAFarTargetAndExtendsOnRequest) {
  TestHexEditor hex(800, 400);  // 20 rows
  hex.setBytes(std::string(1600, 'x'));
  hex.setRawSelection({3, 1}, {3, 1});
  hex.moveCaretTo(800, false);
  EXPECT_EQ(hex.state().selStart, (HexPosition{800, 0}));
  EXPECT_EQ(hex.state().selEnd, (HexPosition{800, 0}));
  EXPECT_TRUE(hex.caretInView());
  EXPECT_EQ(hex.topLine(), 50 - 10) << "row 50 in the middle of the view";
  ASSERT_EQ(hex.undoList().count(), 1);
  EXPECT_EQ(hex.undoList().item(0).selEnd, (HexPosition{3, 1})) << "undone like a caret movement";

  // Extending keeps 800 as anchor; byte 810 is on row 50, already visible.
  hex.moveCaretTo(810, true);
  EXPECT_EQ(hex.selStart(), (HexPosition{800, 0}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{810, 0}));
  EXPECT_EQ(hex.topLine(), 40) << "a near target does not scroll";
  hex.moveCaretTo(5000, true);
  EXPECT_EQ(hex.selEnd(), (HexPosition{1600, 0})) << "clamped to the end position";
  EXPECT_TRUE(hex.caretInView());
}

// Counts selectionChanged emissions: one per move that changes an end, two for a click then a
// drag, one for typing over a selection, none when both ends stay.
TEST(Movement, SelectionChangedFollowsEveryWayTheEndsMove) {
  TestHexEditor hex;
  QSignalSpy spy(&hex, &HexView::selectionChanged);
  hex.setBytes(std::string(100, 'x'));  // the caret stays at 0
  EXPECT_EQ(spy.count(), 0);
  ASSERT_TRUE(hex.moveRight());
  EXPECT_EQ(spy.count(), 1);
  ASSERT_TRUE(hex.moveDown(true));
  EXPECT_EQ(spy.count(), 2);
  QPoint p{250, 45};  // a click and a drag
  ASSERT_TRUE(hex.gotoPoint(p));
  hex.setSelEndFromPoint({300, 45}, false);
  EXPECT_EQ(spy.count(), 4);
  // Typing over the selection deletes it, then moves on: one signal.
  int32_t digit = 7;
  ASSERT_TRUE(hex.insertChar(digit));
  EXPECT_EQ(spy.count(), 5);
  // Commands that leave both ends where they were say nothing.
  ASSERT_TRUE(hex.toggleOverwriteMode());
  EXPECT_EQ(spy.count(), 5);
}

// ------------------------------------------------------------ large buffers

TEST(Movement, FarPositionsInTheLargestBuffer) {
  TestHexEditor hex(800, 400);
  hex.setLineSize(1);
  hex.adoptZeroBuffer(HexMaxSize);
  const int64_t maxTop = hex.getMaxTopLine(0);
  ASSERT_EQ(maxTop, HexMaxSize + 1 - 20 + 1);

  // The end position becomes the last visible row: top line HexMaxSize − 19.
  ASSERT_TRUE(hex.moveToEnd());
  EXPECT_EQ(hex.selEnd(), (HexPosition{HexMaxSize, 0}));
  EXPECT_TRUE(hex.caretInView());
  EXPECT_EQ(hex.topLine(), HexMaxSize - 19);

  // The caret 2^48 rows above the view: rows do not fit 32 bits, nor rows
  // times pixels.
  hex.setRawSelection({5, 0}, {5, 0});
  // Page top takes the far caret to the first visible row without scrolling.
  ASSERT_TRUE(hex.moveToPageTop());
  EXPECT_EQ(hex.selEnd().index, HexMaxSize - 19);
  EXPECT_EQ(hex.topLine(), HexMaxSize - 19);

  // A far caret brought to the middle of the view (as a found occurrence is).
  hex.setTopLine(0);
  hex.setRawSelection({HexMaxSize - 1000, 0}, {HexMaxSize - 1000, 0});
  ASSERT_TRUE(hex.scrollCenter());
  EXPECT_TRUE(hex.caretInView());
  hex.setRawSelection({int64_t(5) << 40, 0}, {int64_t(5) << 40, 0});
  hex.setTopLine(0);
  ASSERT_TRUE(hex.moveToPageBottom());
  EXPECT_EQ(hex.selEnd().index, 19);
  ASSERT_TRUE(hex.movePageDown());
  EXPECT_EQ(hex.selEnd().index, 39);
}

}  // namespace
