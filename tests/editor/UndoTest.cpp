// The change lists, undo and redo, grouping, the save point and a full
// history.

#include <gtest/gtest.h>

#include <climits>

#include "EditFixture.h"

namespace {

bool Undo(HexView& hex) { return hex.undo(); }
bool Redo(HexView& hex) { return hex.redo(); }

int UndoAll(HexView& hex) {
  int steps = 0;
  while (Undo(hex)) ++steps;
  return steps;
}
int RedoAll(HexView& hex) {
  int steps = 0;
  while (Redo(hex)) ++steps;
  return steps;
}

// A text-area editor whose every typed character is its own undo step.
struct TTypist {
  TTestHexEditor hex;
  std::string typed;
  TTypist(int32_t undoLimit, TKHexEditorOptions options = {}) {
    hex.SetOptions(options);
    hex.SetUndoLimit(undoLimit);
    hex.SetEditArea(eaText);
    hex.SetState("|");
  }
  void Type(int n) {
    for (int i = 0; i < n; ++i) {
      const char c = char('A' + typed.size() % 26);
      typed.push_back(c);
      TypeValue(hex, c);
    }
  }
};

// --------------------------------------------------------------- the lists

TEST(ChangeList, RunsOfCaretRecordsKeepTheFirst) {
  TTestHexEditor hex;
  hex.SetState("|00 11 22");
  TKHexEditorChangeList& list = hex.UndoList();
  list.AddChange(ecrCaretPos, "", false);
  hex.SetSelEnd({2, 0});
  list.AddChange(ecrCaretPos, "", false);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0).SelEnd, (TKHexEditorSelection{0, 0}));
  // A caret record made by a command itself always stays.
  list.AddChange(ecrCaretPos, "", true);
  EXPECT_EQ(list.Count(), 2);
}

TEST(ChangeList, NewRecordsReuseUndoneSlotsAndClearTheRedoList) {
  TTestHexEditor hex;
  hex.SetEditArea(eaText);
  hex.SetOptions({});
  hex.SetState("|");
  TypeKeys(hex, "abc");
  ASSERT_TRUE(Undo(hex));
  ASSERT_TRUE(Undo(hex));
  EXPECT_EQ(hex.UndoList().Index(), 0);
  EXPECT_EQ(hex.UndoList().Count(), 3);
  EXPECT_TRUE(hex.RedoList().CanPop());
  TypeKeys(hex, "x");
  EXPECT_EQ(hex.UndoList().Index(), 1);
  EXPECT_EQ(hex.UndoList().Count(), 3);
  EXPECT_FALSE(hex.RedoList().CanPop());
  EXPECT_EQ(hex.Bytes(), "ax");
}

TEST(ChangeList, GroupsNestAndRecordsOutsideCarryTheirOwnReason) {
  TTestHexEditor hex;
  TKHexEditorChangeList& list = hex.UndoList();
  list.AddChange(ecrDeleteString, "a", true);
  list.BeginGroup(4);
  list.BeginGroup(6);
  list.AddChange(ecrInsertChar, "b", true);
  list.EndGroup();
  list.AddChange(ecrInsertString, "c", true);
  list.EndGroup();
  list.EndGroup();  // unbalanced: stays at 0
  EXPECT_EQ(list.GroupLevel(), 0);
  EXPECT_EQ(list.Item(0).Group, 0u);
  EXPECT_EQ(list.Item(0).GroupReason, ecrDeleteString);
  EXPECT_NE(list.Item(1).Group, 0u);
  EXPECT_EQ(list.Item(1).Group, list.Item(2).Group);
  EXPECT_EQ(list.Item(1).GroupReason, 4);
  EXPECT_EQ(list.Item(2).GroupReason, 4);

  // The group counter skips 0 when it wraps, and Clear keeps it.
  list.SetGroupData(UINT32_MAX, 3);
  list.EndGroup();
  list.BeginGroup(5);
  EXPECT_EQ(list.GroupCounter(), 1u);
  list.EndGroup();
  list.Clear();
  EXPECT_EQ(list.GroupCounter(), 1u);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.CanPop());
}

// ----------------------------------------------------------- undo and redo

TEST(UndoRedo, TypedRunIsOneStepWithGroupUndo) {
  TTestHexEditor hex;
  hex.SetEditArea(eaText);
  hex.SetState("00 11 |22");
  MoveCaret(hex, {1, 0});
  TChangeCounter changes(hex);
  TypeKeys(hex, "abc");
  ASSERT_EQ(hex.State(), ParseMarkup("00 61 62 63 |11 22"));
  EXPECT_TRUE(Undo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 |11 22"));
  EXPECT_EQ(changes.Count, 6);
  EXPECT_TRUE(Undo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 11 |22"));
  EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  EXPECT_TRUE(Redo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 |11 22"));
  EXPECT_TRUE(Redo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 61 62 63 |11 22"));
  EXPECT_EQ(changes.Count, 9);
  EXPECT_FALSE(hex.canRun(HexCommand::Redo));
}

TEST(UndoRedo, TypedRunTakesOneStepPerCharacterWithoutGroupUndo) {
  TTestHexEditor hex;
  hex.SetOptions({});
  hex.SetEditArea(eaText);
  hex.SetState("00 |11");
  TypeKeys(hex, "abc");
  EXPECT_TRUE(Undo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 61 62 |11"));
  EXPECT_TRUE(Undo(hex));
  EXPECT_TRUE(Undo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 |11"));
  EXPECT_FALSE(Undo(hex));
}

TEST(UndoRedo, OverwrittenByteComesBackAndGoesAgain) {
  TTestHexEditor hex;
  hex.setOverwriteMode(true);
  hex.SetState("00 |11 22");
  TypeKeys(hex, "A5");
  ASSERT_EQ(hex.State(), ParseMarkup("00 A5 |22"));
  EXPECT_TRUE(Undo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 |11 22"));
  EXPECT_TRUE(Redo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 A5 |22"));
}

TEST(UndoRedo, TypingOverASelectionIsOneStepEvenWithoutGroupUndo) {
  for (const char* before : {"00 [11 22] 33", "00 1[1 2]2 33"}) {
    TTestHexEditor hex;
    hex.SetOptions({});
    hex.SetState(before);
    TypeKeys(hex, "A");
    const TEditorState typed = hex.State();
    EXPECT_TRUE(Undo(hex));
    EXPECT_EQ(hex.State(), ParseMarkup(before));
    EXPECT_FALSE(hex.canRun(HexCommand::Undo));
    EXPECT_TRUE(Redo(hex));
    EXPECT_EQ(hex.State(), typed);
  }
}

TEST(UndoRedo, WholeByteDeletesJoinNeighbouringStringInsertions) {
  for (const bool groupUndo : {true, false}) {
    TTestHexEditor hex;
    hex.SetOptions(groupUndo ? TKHexEditorOptions{eoGroupUndo} : TKHexEditorOptions{});
    hex.SetState("00 11 |22");
    InsertString(hex, "x");
    hex.SetSelStart({0, 0});
    hex.SetSelEnd({1, 0});
    hex.clearIndexSelection();
    InsertString(hex, "y");
    ASSERT_EQ(hex.Bytes(), "y\x11x\x22");
    EXPECT_EQ(UndoAll(hex), groupUndo ? 1 : 3);
    EXPECT_EQ(hex.Bytes(), HexBytes("00 11 22"));
  }
}

TEST(UndoRedo, EveryDeleteCommandIsUndoneExactly) {
  const struct {
    HexCommand command;
    const char* before;
  } cases[] = {{HexCommand::DeleteLastChar, "00 01 02 03 04 0|5"}, {HexCommand::DeleteChar, "00 01 0|2 03"},
               {HexCommand::DeleteToLineStart, "00 01 02 03 04 05 |06 07"}, {HexCommand::DeleteToLineEnd, "00 01 02 03 04 |05 06 07 08"},
               {HexCommand::DeleteLine, "00 01 02 03 04 0|5 06"}, {HexCommand::ClearSelection, "AA BB 1[2 34 56 7]8 CC"},
               {HexCommand::ClearSelection, "A[A BB ]CC"}, {HexCommand::ClearAll, "00 0|1 02"}};
  for (const auto& c : cases) {
    TTestHexEditor hex;
    hex.SetLineSize(4);
    hex.SetState(c.before);
    ASSERT_TRUE(hex.runCommand(c.command)) << c.before;
    const TEditorState after = hex.State();
    UndoAll(hex);
    EXPECT_EQ(hex.State(), ParseMarkup(c.before)) << c.before;
    RedoAll(hex);
    EXPECT_EQ(hex.State(), after) << c.before;
  }
}

TEST(UndoRedo, CaretMovementAfterUndoEndsTheRedoHistory) {
  TTestHexEditor hex;
  hex.SetOptions({});
  hex.SetState("|00 11");
  TypeKeys(hex, "AB");
  ASSERT_TRUE(Undo(hex));
  ASSERT_TRUE(hex.canRun(HexCommand::Redo));
  MoveCaret(hex, {2, 0});
  EXPECT_FALSE(hex.canRun(HexCommand::Redo));
  EXPECT_FALSE(Redo(hex));
}

// After an undo back to a caret record, moving the caret keeps the redo
// history; the redone change must land where it was made, not at the caret.
TEST(UndoRedo, RedoAfterCaretMovementAppliesWhereTheChangeWasMade) {
  TTestHexEditor hex;
  hex.SetEditArea(eaText);
  hex.SetState("00 11 |22");
  MoveCaret(hex, {1, 0});
  TypeKeys(hex, "x");
  ASSERT_TRUE(Undo(hex));
  ASSERT_EQ(hex.State(), ParseMarkup("00 |11 22"));
  MoveCaret(hex, {3, 0});
  ASSERT_TRUE(hex.canRun(HexCommand::Redo));
  EXPECT_TRUE(Redo(hex));
  EXPECT_EQ(hex.State(), ParseMarkup("00 78 |11 22"));
  EXPECT_TRUE(Undo(hex));
  EXPECT_EQ(hex.Bytes(), HexBytes("00 11 22"));
}

TEST(UndoRedo, DisabledWhileReadOnly) {
  TTestHexEditor hex;
  hex.SetState("|00");
  TypeKeys(hex, "1");
  hex.SetReadOnly(true);
  EXPECT_FALSE(Undo(hex));
  hex.SetReadOnly(false);
  EXPECT_TRUE(Undo(hex));
  hex.SetReadOnly(true);
  EXPECT_FALSE(Redo(hex));
  EXPECT_EQ(hex.Bytes(), HexBytes("00"));
}

// ------------------------------------------------------------ save point

TEST(SavePoint, ModifiedFollowsTheRecordedChanges) {
  TTestHexEditor hex;
  hex.SetOptions({eoGroupUndo, eoUndoAfterSave});
  hex.SetEditArea(eaText);
  hex.SetState("|00");
  TypeKeys(hex, "a");
  MoveCaret(hex, {0, 0});
  TypeKeys(hex, "b");
  hex.SetModified(false);
  EXPECT_FALSE(hex.Modified());
  MoveCaret(hex, {3, 0});
  EXPECT_FALSE(hex.Modified()) << "caret movements alone";
  TypeKeys(hex, "c");
  EXPECT_TRUE(hex.Modified());
  Undo(hex);
  Undo(hex);
  EXPECT_FALSE(hex.Modified());
  // Undoing a change older than the save point leaves other bytes than the
  // saved ones.
  Undo(hex);
  ASSERT_EQ(hex.Bytes(), std::string("a\x00", 2));
  EXPECT_TRUE(hex.Modified());
  Redo(hex);
  EXPECT_FALSE(hex.Modified());
  Redo(hex);
  Redo(hex);
  EXPECT_TRUE(hex.Modified());
}

TEST(SavePoint, NewChangeBehindTheSavePointLeavesItUnreachable) {
  TTestHexEditor hex;
  hex.SetOptions({eoGroupUndo, eoUndoAfterSave});
  hex.SetEditArea(eaText);
  hex.SetState("|00");
  TypeKeys(hex, "a");
  hex.SetModified(false);
  Undo(hex);
  TypeKeys(hex, "b");
  EXPECT_TRUE(hex.Modified());
  // Back where typing began, which is not what was saved.
  Undo(hex);
  ASSERT_EQ(hex.Bytes(), HexBytes("00"));
  EXPECT_TRUE(hex.Modified());
  hex.SetModified(false);
  EXPECT_FALSE(hex.Modified());
}

TEST(SavePoint, UndoneCaretRecordsDoNotLoseTheSavePoint) {
  TTestHexEditor hex;
  hex.SetOptions({eoGroupUndo, eoUndoAfterSave});
  hex.SetState("|00 11");
  hex.SetModified(false);
  MoveCaret(hex, {1, 0});
  Undo(hex);
  TypeKeys(hex, "5");
  EXPECT_TRUE(hex.Modified());
  Undo(hex);
  EXPECT_FALSE(hex.Modified());
}

TEST(SavePoint, WithoutUndoAfterSaveSavingClearsTheHistory) {
  TTestHexEditor hex;
  hex.SetState("|00");
  TypeKeys(hex, "12");
  Undo(hex);
  TypeKeys(hex, "3");
  Undo(hex);
  ASSERT_TRUE(hex.canRun(HexCommand::Redo));
  hex.SetModified(true);
  EXPECT_TRUE(hex.Modified());
  hex.SetModified(false);
  EXPECT_FALSE(hex.Modified());
  EXPECT_FALSE(hex.canRun(HexCommand::Undo));
  EXPECT_FALSE(hex.canRun(HexCommand::Redo));
}

// ------------------------------------------------------------ full history

TEST(UndoLimit, IsClampedAndSetOnBothLists) {
  TTestHexEditor hex;
  hex.SetUndoLimit(50);
  EXPECT_EQ(hex.UndoLimit(), 100);
  EXPECT_EQ(hex.RedoList().Limit(), 100);
  hex.SetUndoLimit(20000);
  EXPECT_EQ(hex.UndoLimit(), 10000);
  EXPECT_EQ(hex.RedoList().Limit(), 10000);
}

// A full list discards its oldest records: the newest change stays
// undoable, and undoing everything gives bytes that once existed.
TEST(UndoLimit, FullListDiscardsTheOldestRecords) {
  TTypist t(100);
  t.Type(150);
  EXPECT_EQ(t.hex.UndoList().Count(), 100);
  EXPECT_TRUE(Undo(t.hex));
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 149));
  EXPECT_EQ(UndoAll(t.hex), 99);
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 50));
  EXPECT_EQ(RedoAll(t.hex), 100);
  EXPECT_EQ(t.hex.Bytes(), t.typed);
}

TEST(UndoLimit, FullListDiscardsWholeGroups) {
  TTestHexEditor hex;
  hex.SetOptions({});
  hex.SetUndoLimit(100);
  hex.SetEditArea(eaText);
  hex.SetState("|00");
  std::string bytes = HexBytes("00");
  // Each step replaces the selected byte: two records in one group.
  for (int i = 0; i < 75; ++i) {
    hex.SetSelStart({0, 0});
    hex.SetSelEnd({1, 0});
    TypeValue(hex, 'a' + i % 26);
    const TKHexEditorChangeList& list = hex.UndoList();
    ASSERT_EQ(list.Item(0).Group, list.Item(1).Group) << "step " << i;
    ASSERT_EQ(list.Item(0).Reason, ecrDeleteString) << "step " << i;
  }
  EXPECT_EQ(UndoAll(hex), 50);
  EXPECT_EQ(hex.Bytes(), std::string(1, char('a' + 24)));
}

TEST(UndoLimit, DiscardedSavePointKeepsModifiedUntilTheNextSave) {
  TTypist t(100, {eoUndoAfterSave});
  t.Type(10);
  t.hex.SetModified(false);
  t.Type(140);
  UndoAll(t.hex);
  ASSERT_EQ(t.hex.Bytes(), t.typed.substr(0, 50));
  EXPECT_TRUE(t.hex.Modified());
  t.hex.SetModified(false);
  EXPECT_FALSE(t.hex.Modified());
}

TEST(UndoLimit, SavePointMovesWithTheDiscardedRecords) {
  TTypist t(100, {eoUndoAfterSave});
  t.Type(120);
  t.hex.SetModified(false);
  t.Type(30);
  for (int i = 0; i < 30; ++i) Undo(t.hex);
  ASSERT_EQ(t.hex.Bytes(), t.typed.substr(0, 120));
  EXPECT_FALSE(t.hex.Modified());
  Undo(t.hex);
  EXPECT_TRUE(t.hex.Modified());
}

TEST(UndoLimit, LoweringItDiscardsTheOldestRecords) {
  TTypist t(1000, {eoUndoAfterSave});
  t.Type(50);
  t.hex.SetModified(false);
  t.Type(250);
  t.hex.SetUndoLimit(100);
  EXPECT_EQ(t.hex.UndoList().Count(), 100);
  EXPECT_EQ(UndoAll(t.hex), 100);
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 200));
  EXPECT_TRUE(t.hex.Modified()) << "the save point was discarded";
}

// Undone steps sit above Index; lowering the limit must not turn them back
// into history, and the redo list must stay in step with them.
TEST(UndoLimit, LoweringItWithUndoneStepsKeepsBothListsInStep) {
  TTypist t(1000);
  t.Type(250);
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(Undo(t.hex));
  t.hex.SetUndoLimit(100);
  EXPECT_LE(t.hex.UndoList().Count(), 100);
  EXPECT_LE(t.hex.RedoList().Count(), 100);
  // The oldest history and the furthest undone steps went.
  EXPECT_EQ(UndoAll(t.hex), 0);
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 100));
  EXPECT_EQ(RedoAll(t.hex), 100);
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 200));
  EXPECT_EQ(UndoAll(t.hex), 100);
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 100));
}

TEST(UndoLimit, LoweringItKeepsFewUndoneSteps) {
  TTypist t(1000);
  t.Type(250);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Undo(t.hex));
  t.hex.SetUndoLimit(100);
  EXPECT_EQ(RedoAll(t.hex), 20);
  EXPECT_EQ(t.hex.Bytes(), t.typed);
  EXPECT_EQ(UndoAll(t.hex), 100);
  EXPECT_EQ(t.hex.Bytes(), t.typed.substr(0, 150));
}

}  // namespace
