// The change lists, undo and redo, grouping, the save point and a full
// history.

#include <gtest/gtest.h>

#include <climits>

#include "EditFixture.h"

namespace {

bool undo(HexView& hex) { return hex.undo(); }
bool redo(HexView& hex) { return hex.redo(); }

// Undoes until the editor refuses and returns the number of steps that worked, which is the depth
// of the history; redoAll does the same forwards.
int undoAll(HexView& hex) {
  int steps = 0;
  while (undo(hex)) ++steps;
  return steps;
}
int redoAll(HexView& hex) {
  int steps = 0;
  while (redo(hex)) ++steps;
  return steps;
}

// A text-area editor whose every typed character is its own undo step.
struct Typist {
  // Every character typed so far, so expected bytes are prefixes of it.
  TestHexEditor hex;
  std::string typed;
  // Without eoGroupUndo in the options, each typed character is its own record.
  Typist(int32_t undoLimit, HexOptions options = {}) {
    hex.setOptions(options);
    hex.setUndoLimit(undoLimit);
    hex.setEditArea(eaText);
    hex.setState("|");
  }
  void type(int n) {
    for (int i = 0; i < n; ++i) {
      // Letters run from 'A' to 'Z' and start again, picked by how many were typed before.
      const char c = char('A' + typed.size() % 26);
      typed.push_back(c);
      typeValue(hex, c);
    }
  }
};

// --------------------------------------------------------------- the lists

TEST(ChangeList, RunsOfCaretRecordsKeepTheFirst) {
  TestHexEditor hex;
  hex.setState("|00 11 22");
  UndoList& list = hex.undoList();
  // A caret record from a movement (false) is merged into the one before it: after moving to index
  // 2 no record is added, and the kept record still holds the caret at index 0.
  list.addChange(ecrCaretPos, {}, false);
  hex.setSelEnd({2, 0});
  list.addChange(ecrCaretPos, {}, false);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.item(0).selEnd, (HexPosition{0, 0}));
  // A caret record made by a command itself always stays.
  list.addChange(ecrCaretPos, {}, true);
  EXPECT_EQ(list.count(), 2);
}

// With grouping off, each letter is one record. After two undos the index is 0, on the record for
// 'a'. Typing 'x' moves the index to 1 while the count stays 3, so the new record reuses the
// undone slot, and the redo list is emptied.
TEST(ChangeList, NewRecordsReuseUndoneSlotsAndClearTheRedoList) {
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setOptions({});
  hex.setState("|");
  typeKeys(hex, "abc");
  ASSERT_TRUE(undo(hex));
  ASSERT_TRUE(undo(hex));
  EXPECT_EQ(hex.undoList().index(), 0);
  EXPECT_EQ(hex.undoList().count(), 3);
  EXPECT_TRUE(hex.redoList().canPop());
  typeKeys(hex, "x");
  EXPECT_EQ(hex.undoList().index(), 1);
  EXPECT_EQ(hex.undoList().count(), 3);
  EXPECT_FALSE(hex.redoList().canPop());
  EXPECT_EQ(hex.bytes(), "ax");
}

TEST(ChangeList, GroupsNestAndRecordsOutsideCarryTheirOwnReason) {
  TestHexEditor hex;
  UndoList& list = hex.undoList();
  // Outside any group a record gets group 0 and its own reason. Nested groups share the outer
  // group's number and reason, 4, and an extra endGroup leaves the level at 0.
  list.addChange(ecrDeleteString, hex.document()->fragment("a"), true);
  list.beginGroup(4);
  list.beginGroup(6);
  list.addChange(ecrInsertChar, hex.document()->fragment("b"), true);
  list.endGroup();
  list.addChange(ecrInsertString, hex.document()->fragment("c"), true);
  list.endGroup();
  list.endGroup();  // unbalanced: stays at 0
  EXPECT_EQ(list.groupLevel(), 0);
  EXPECT_EQ(list.item(0).group, 0u);
  EXPECT_EQ(list.item(0).groupReason, ecrDeleteString);
  EXPECT_NE(list.item(1).group, 0u);
  EXPECT_EQ(list.item(1).group, list.item(2).group);
  EXPECT_EQ(list.item(1).groupReason, 4);
  EXPECT_EQ(list.item(2).groupReason, 4);

  // The group counter skips 0 when it wraps, and Clear keeps it.
  list.setGroupData(UINT32_MAX, 3);
  list.endGroup();
  list.beginGroup(5);
  EXPECT_EQ(list.groupCounter(), 1u);
  list.endGroup();
  list.clear();
  EXPECT_EQ(list.groupCounter(), 1u);
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.canPop());
}

// ----------------------------------------------------------- undo and redo

TEST(UndoRedo, TypedRunIsOneStepWithGroupUndo) {
  // With default options the caret move is one record and "abc" one step. Typing notifies 3 times,
  // and the first undo brings the count to 6. The caret undo and both redos add 3 more.
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setState("00 11 |22");
  moveCaret(hex, {1, 0});
  ChangeCounter changes(hex);
  typeKeys(hex, "abc");
  ASSERT_EQ(hex.state(), parseMarkup("00 61 62 63 |11 22"));
  EXPECT_TRUE(undo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11 22"));
  EXPECT_EQ(changes.count, 6);
  EXPECT_TRUE(undo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 11 |22"));
  EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  EXPECT_TRUE(redo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11 22"));
  EXPECT_TRUE(redo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 61 62 63 |11 22"));
  EXPECT_EQ(changes.count, 9);
  EXPECT_FALSE(hex.canRun(HexCommand::Redo));
}

// Three undos take back the letters one at a time, and a fourth finds nothing to undo.
TEST(UndoRedo, TypedRunTakesOneStepPerCharacterWithoutGroupUndo) {
  TestHexEditor hex;
  hex.setOptions({});
  hex.setEditArea(eaText);
  hex.setState("00 |11");
  typeKeys(hex, "abc");
  EXPECT_TRUE(undo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 61 62 |11"));
  EXPECT_TRUE(undo(hex));
  EXPECT_TRUE(undo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11"));
  EXPECT_FALSE(undo(hex));
}

TEST(UndoRedo, OverwrittenByteComesBackAndGoesAgain) {
  TestHexEditor hex;
  hex.setOverwriteMode(true);
  hex.setState("00 |11 22");
  typeKeys(hex, "A5");
  ASSERT_EQ(hex.state(), parseMarkup("00 A5 |22"));
  EXPECT_TRUE(undo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 |11 22"));
  EXPECT_TRUE(redo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 A5 |22"));
}

// Even without eoGroupUndo, removing the selection and typing over it are undone together, for
// whole-byte and digit-exact selections alike.
TEST(UndoRedo, TypingOverASelectionIsOneStepEvenWithoutGroupUndo) {
  for (const char* before : {"00 [11 22] 33", "00 1[1 2]2 33"}) {
    TestHexEditor hex;
    hex.setOptions({});
    hex.setState(before);
    typeKeys(hex, "A");
    const EditorState typed = hex.state();
    EXPECT_TRUE(undo(hex));
    EXPECT_EQ(hex.state(), parseMarkup(before));
    EXPECT_FALSE(hex.canRun(HexCommand::Undo));
    EXPECT_TRUE(redo(hex));
    EXPECT_EQ(hex.state(), typed);
  }
}

// "x" goes in before 22, byte 00 is cleared, and "y" goes in at the start, giving y 11 x 22. That
// is one undo step with grouping and three without.
TEST(UndoRedo, WholeByteDeletesJoinNeighbouringStringInsertions) {
  for (const bool groupUndo : {true, false}) {
    TestHexEditor hex;
    hex.setOptions(groupUndo ? HexOptions{eoGroupUndo} : HexOptions{});
    hex.setState("00 11 |22");
    insertString(hex, "x");
    hex.setSelStart({0, 0});
    hex.setSelEnd({1, 0});
    hex.clearIndexSelection();
    insertString(hex, "y");
    ASSERT_EQ(hex.bytes(), "y\x11x\x22");
    EXPECT_EQ(undoAll(hex), groupUndo ? 1 : 3);
    EXPECT_EQ(hex.bytes(), hexBytes("00 11 22"));
  }
}

// Undoing all must restore both the bytes and the selection exactly, and redoing all must give
// back the state the command left.
TEST(UndoRedo, EveryDeleteCommandIsUndoneExactly) {
  const struct {
    HexCommand command;
    const char* before;
  } cases[] = {{HexCommand::DeleteLastChar, "00 01 02 03 04 0|5"}, {HexCommand::DeleteChar, "00 01 0|2 03"},
               {HexCommand::DeleteToLineStart, "00 01 02 03 04 05 |06 07"}, {HexCommand::DeleteToLineEnd, "00 01 02 03 04 |05 06 07 08"},
               {HexCommand::DeleteLine, "00 01 02 03 04 0|5 06"}, {HexCommand::ClearSelection, "AA BB 1[2 34 56 7]8 CC"},
               {HexCommand::ClearSelection, "A[A BB ]CC"}, {HexCommand::ClearAll, "00 0|1 02"}};
  for (const auto& c : cases) {
    TestHexEditor hex;
    hex.setLineSize(4);
    hex.setState(c.before);
    ASSERT_TRUE(hex.runCommand(c.command)) << c.before;
    const EditorState after = hex.state();
    undoAll(hex);
    EXPECT_EQ(hex.state(), parseMarkup(c.before)) << c.before;
    redoAll(hex);
    EXPECT_EQ(hex.state(), after) << c.before;
  }
}

// With grouping off the undo lands on a typed record, so a caret move after it ends the redo
// history.
TEST(UndoRedo, CaretMovementAfterUndoEndsTheRedoHistory) {
  TestHexEditor hex;
  hex.setOptions({});
  hex.setState("|00 11");
  typeKeys(hex, "AB");
  ASSERT_TRUE(undo(hex));
  ASSERT_TRUE(hex.canRun(HexCommand::Redo));
  moveCaret(hex, {2, 0});
  EXPECT_FALSE(hex.canRun(HexCommand::Redo));
  EXPECT_FALSE(redo(hex));
}

// After an undo back to a caret record, moving the caret keeps the redo
// history; the redone change must land where it was made, not at the caret.
TEST(UndoRedo, RedoAfterCaretMovementAppliesWhereTheChangeWasMade) {
  // The undo leaves the caret at index 1. Redo after moving the caret to 3 still puts 78 at index
  // 1, with the caret after it.
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setState("00 11 |22");
  moveCaret(hex, {1, 0});
  typeKeys(hex, "x");
  ASSERT_TRUE(undo(hex));
  ASSERT_EQ(hex.state(), parseMarkup("00 |11 22"));
  moveCaret(hex, {3, 0});
  ASSERT_TRUE(hex.canRun(HexCommand::Redo));
  EXPECT_TRUE(redo(hex));
  EXPECT_EQ(hex.state(), parseMarkup("00 78 |11 22"));
  EXPECT_TRUE(undo(hex));
  EXPECT_EQ(hex.bytes(), hexBytes("00 11 22"));
}

// Read-only refuses undo and redo but keeps the history, so the undo works once read-only is off.
TEST(UndoRedo, DisabledWhileReadOnly) {
  TestHexEditor hex;
  hex.setState("|00");
  typeKeys(hex, "1");
  hex.setReadOnly(true);
  EXPECT_FALSE(undo(hex));
  hex.setReadOnly(false);
  EXPECT_TRUE(undo(hex));
  hex.setReadOnly(true);
  EXPECT_FALSE(redo(hex));
  EXPECT_EQ(hex.bytes(), hexBytes("00"));
}

// ------------------------------------------------------------ save point

TEST(SavePoint, ModifiedFollowsTheRecordedChanges) {
  // "a" gives 61 00, the move is recorded, and "b" gives 62 61 00 before the save. "c" sets the
  // flag, and two undos take back "c" and the second move to reach the save point again.
  TestHexEditor hex;
  hex.setOptions({eoGroupUndo, eoUndoAfterSave});
  hex.setEditArea(eaText);
  hex.setState("|00");
  typeKeys(hex, "a");
  moveCaret(hex, {0, 0});
  typeKeys(hex, "b");
  hex.setModified(false);
  EXPECT_FALSE(hex.modified());
  moveCaret(hex, {3, 0});
  EXPECT_FALSE(hex.modified()) << "caret movements alone";
  typeKeys(hex, "c");
  EXPECT_TRUE(hex.modified());
  undo(hex);
  undo(hex);
  EXPECT_FALSE(hex.modified());
  // Undoing a change older than the save point leaves other bytes than the
  // saved ones.
  undo(hex);
  ASSERT_EQ(hex.bytes(), std::string("a\x00", 2));
  EXPECT_TRUE(hex.modified());
  // Redoing "b" returns to the save point; redoing the move and "c" leaves it again.
  redo(hex);
  EXPECT_FALSE(hex.modified());
  redo(hex);
  redo(hex);
  EXPECT_TRUE(hex.modified());
}

// Typing "b" after undoing "a" replaces the record past the save point, so no undo can reach it
// again; only a new save clears the flag.
TEST(SavePoint, NewChangeBehindTheSavePointLeavesItUnreachable) {
  TestHexEditor hex;
  hex.setOptions({eoGroupUndo, eoUndoAfterSave});
  hex.setEditArea(eaText);
  hex.setState("|00");
  typeKeys(hex, "a");
  hex.setModified(false);
  undo(hex);
  typeKeys(hex, "b");
  EXPECT_TRUE(hex.modified());
  // Back where typing began, which is not what was saved.
  undo(hex);
  ASSERT_EQ(hex.bytes(), hexBytes("00"));
  EXPECT_TRUE(hex.modified());
  hex.setModified(false);
  EXPECT_FALSE(hex.modified());
}

// The caret record is undone and its slot taken by the typed 5; undoing that still finds the save
// point.
TEST(SavePoint, UndoneCaretRecordsDoNotLoseTheSavePoint) {
  TestHexEditor hex;
  hex.setOptions({eoGroupUndo, eoUndoAfterSave});
  hex.setState("|00 11");
  hex.setModified(false);
  moveCaret(hex, {1, 0});
  undo(hex);
  typeKeys(hex, "5");
  EXPECT_TRUE(hex.modified());
  undo(hex);
  EXPECT_FALSE(hex.modified());
}

// Without eoUndoAfterSave, clearing the flag empties both lists.
TEST(SavePoint, WithoutUndoAfterSaveSavingClearsTheHistory) {
  TestHexEditor hex;
  hex.setState("|00");
  typeKeys(hex, "12");
  undo(hex);
  typeKeys(hex, "3");
  undo(hex);
  ASSERT_TRUE(hex.canRun(HexCommand::Redo));
  hex.setModified(true);
  EXPECT_TRUE(hex.modified());
  hex.setModified(false);
  EXPECT_FALSE(hex.modified());
  EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  EXPECT_FALSE(hex.canRun(HexCommand::Redo));
}

// ------------------------------------------------------------ full history

TEST(UndoLimit, IsClampedAndSetOnBothLists) {
  // The limit is clamped to 100 to 10000, and the redo list gets the same value.
  TestHexEditor hex;
  hex.setUndoLimit(50);
  EXPECT_EQ(hex.undoLimit(), 100);
  EXPECT_EQ(hex.redoList().limit(), 100);
  hex.setUndoLimit(20000);
  EXPECT_EQ(hex.undoLimit(), 10000);
  EXPECT_EQ(hex.redoList().limit(), 10000);
}

// A full list discards its oldest records: the newest change stays
// undoable, and undoing everything gives bytes that once existed.
TEST(UndoLimit, FullListDiscardsTheOldestRecords) {
  // 150 characters under limit 100 keep the newest 100 records. One undo drops the 150th
  // character, 99 more leave the first 50, and 100 redos give everything back.
  Typist t(100);
  t.type(150);
  EXPECT_EQ(t.hex.undoList().count(), 100);
  EXPECT_TRUE(undo(t.hex));
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 149));
  EXPECT_EQ(undoAll(t.hex), 99);
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 50));
  EXPECT_EQ(redoAll(t.hex), 100);
  EXPECT_EQ(t.hex.bytes(), t.typed);
}

// Each step types over the selected byte, adding a delete record and then an insert record in one
// group. Since item(0), the oldest record, stays a delete of the same group, whole groups are
// discarded. 75 steps make 150 records; keeping the newest 50 groups means undoing all returns to
// the byte typed at step 24.
TEST(UndoLimit, FullListDiscardsWholeGroups) {
  TestHexEditor hex;
  hex.setOptions({});
  hex.setUndoLimit(100);
  hex.setEditArea(eaText);
  hex.setState("|00");
  std::string bytes = hexBytes("00");
  // Each step replaces the selected byte: two records in one group.
  for (int i = 0; i < 75; ++i) {
    hex.setSelStart({0, 0});
    hex.setSelEnd({1, 0});
    typeValue(hex, 'a' + i % 26);
    const UndoList& list = hex.undoList();
    ASSERT_EQ(list.item(0).group, list.item(1).group) << "step " << i;
    ASSERT_EQ(list.item(0).reason, ecrDeleteString) << "step " << i;
  }
  EXPECT_EQ(undoAll(hex), 50);
  EXPECT_EQ(hex.bytes(), std::string(1, char('a' + 24)));
}

TEST(UndoLimit, DiscardedSavePointKeepsModifiedUntilTheNextSave) {
  // Saved after 10 characters, then 140 more are typed: only characters 51 to 150 stay undoable,
  // so the save point is gone.
  Typist t(100, {eoUndoAfterSave});
  t.type(10);
  t.hex.setModified(false);
  t.type(140);
  undoAll(t.hex);
  ASSERT_EQ(t.hex.bytes(), t.typed.substr(0, 50));
  EXPECT_TRUE(t.hex.modified());
  t.hex.setModified(false);
  EXPECT_FALSE(t.hex.modified());
}

// The save at 120 lies inside the kept characters 51 to 150, so thirty undos reach it and one more
// leaves it.
TEST(UndoLimit, SavePointMovesWithTheDiscardedRecords) {
  Typist t(100, {eoUndoAfterSave});
  t.type(120);
  t.hex.setModified(false);
  t.type(30);
  for (int i = 0; i < 30; ++i) undo(t.hex);
  ASSERT_EQ(t.hex.bytes(), t.typed.substr(0, 120));
  EXPECT_FALSE(t.hex.modified());
  undo(t.hex);
  EXPECT_TRUE(t.hex.modified());
}

// Cutting 300 records to the newest 100 lets undo reach only 200 characters, and the save point at
// 50 is gone with the rest.
TEST(UndoLimit, LoweringItDiscardsTheOldestRecords) {
  Typist t(1000, {eoUndoAfterSave});
  t.type(50);
  t.hex.setModified(false);
  t.type(250);
  t.hex.setUndoLimit(100);
  EXPECT_EQ(t.hex.undoList().count(), 100);
  EXPECT_EQ(undoAll(t.hex), 100);
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 200));
  EXPECT_TRUE(t.hex.modified()) << "the save point was discarded";
}

// Undone steps sit above Index; lowering the limit must not turn them back
// into history, and the redo list must stay in step with them.
TEST(UndoLimit, LoweringItWithUndoneStepsKeepsBothListsInStep) {
  // At 100 of 250 characters with 150 undone, limit 100 keeps no history and only the 100 nearest
  // undone steps, so redoing all reaches 200.
  Typist t(1000);
  t.type(250);
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(undo(t.hex));
  t.hex.setUndoLimit(100);
  EXPECT_LE(t.hex.undoList().count(), 100);
  EXPECT_LE(t.hex.redoList().count(), 100);
  // The oldest history and the furthest undone steps went.
  EXPECT_EQ(undoAll(t.hex), 0);
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 100));
  EXPECT_EQ(redoAll(t.hex), 100);
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 200));
  EXPECT_EQ(undoAll(t.hex), 100);
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 100));
}

// With 20 undone at 230, those 20 stay and 80 history records fill the rest, so from 250, 100
// undos reach 150.
TEST(UndoLimit, LoweringItKeepsFewUndoneSteps) {
  Typist t(1000);
  t.type(250);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(undo(t.hex));
  t.hex.setUndoLimit(100);
  EXPECT_EQ(redoAll(t.hex), 20);
  EXPECT_EQ(t.hex.bytes(), t.typed);
  EXPECT_EQ(undoAll(t.hex), 100);
  EXPECT_EQ(t.hex.bytes(), t.typed.substr(0, 150));
}

}  // namespace
