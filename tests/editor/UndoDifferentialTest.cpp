// A long fixed-seed run of typing, inserting, deleting, mode switches,
// caret moves, saves, undos and redos, checked after every step against a
// plain model: bytes, selection, area, the changed() count and whether undo
// and redo are offered. Undoing everything restores the original bytes and
// redoing everything the final ones.

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

#include "EditModel.h"

namespace {

using namespace edit_model;

std::string Show(const TModelState& s) {
  return RenderMarkup({s.Bytes, s.SelStart, s.SelEnd}) + (s.Area == eaDigits ? " (digits)" : " (text)");
}

struct TRunOptions {
  uint32_t Seed = 1;
  int Steps = 3000;
  bool GroupUndo = true;
  int32_t UndoLimit = 10000;
  // With a small limit old records get discarded: undo and redo are then
  // checked for giving bytes that once existed, not against the model.
  bool Exact = true;
};

class TRun {
 public:
  explicit TRun(const TRunOptions& o) : O(o), Dice(o.Seed), Changes(Hex) {
    TKHexEditorOptions options{eoUndoAfterSave};
    if (o.GroupUndo) options.setFlag(eoGroupUndo);
    Hex.SetOptions(options);
    Hex.SetUndoLimit(o.UndoLimit);
    Hex.SetLineSize(M.LineSize);
    M.GroupUndo = o.GroupUndo;
    for (int i = 0; i < 32; ++i) M.S.Bytes.push_back(char(Dice.Below(256)));
    Hex.SetBytes(M.S.Bytes);
    Original = M.S.Bytes;
    Saved = Original;
    Seen.insert(Original);
    Changes.Count = 0;
  }

  TSel RandomPosition() {
    const int32_t index = Dice.Below(M.Size() + 1);
    return {index, index < M.Size() ? Dice.Below(2) : 0};
  }

  std::string RandomDigitText() {
    static const char digits[] = "0123456789abcdefABCDEF  \t";
    std::string t;
    const int n = Dice.Below(8);
    for (int i = 0; i < n; ++i) t.push_back(digits[Dice.Below(int32_t(sizeof digits) - 1)]);
    if (Dice.Chance(5)) t.insert(size_t(Dice.Below(int32_t(t.size()) + 1)), 1, Dice.Chance(50) ? 'g' : 'x');
    return t;
  }

  // One random step on both sides; returns a description for failures.
  std::string Step() {
    std::ostringstream what;
    int32_t roll = Dice.Below(100);
    // Keep the buffer small enough to hit its edges often, but not empty.
    if (M.Size() > 160 && roll < 40) roll = 40;
    if (M.Size() < 8 && roll >= 37 && roll < 60) roll = Dice.Below(37);
    // After an undo, caret moves (which may keep the redo history), redo and
    // further undos are likely; after such a move, redo is.
    if (AfterUndo == 1) {
      const int32_t r = Dice.Below(100);
      if (r < 35) roll = 70;
      else if (r < 65) roll = 90;
      else if (r < 75) roll = 80;
    } else if (AfterUndo == 2 && Dice.Chance(60)) {
      roll = 90;
    }
    AfterUndo = AfterUndo == 1 && roll >= 63 && roll < 75 ? 2 : 0;
    bool expected = false, actual = false;
    bool hasResult = true;  // whether the step returns a result to compare
    if (roll < 25) {
      const int32_t v = M.S.Area == eaDigits ? Dice.Below(16) : Dice.Below(256);
      what << "type " << v;
      expected = M.InsertChar(v);
      actual = TypeValue(Hex, v);
    } else if (roll < 31) {
      const std::string t = RandomDigitText();
      what << "insert digits \"" << t << '"';
      expected = M.S.Area == eaDigits && M.InsertDigits(t);
      actual = InsertDigits(Hex, t);
    } else if (roll < 37) {
      std::string s;
      const int n = Dice.Chance(5) ? 0 : 1 + Dice.Below(4);
      for (int i = 0; i < n; ++i) s.push_back(char(Dice.Below(256)));
      what << "insert " << n << " bytes";
      expected = M.InsertString(s);
      actual = InsertString(Hex, s);
    } else if (roll < 52) {
      const auto command = HexCommand(int(HexCommand::DeleteLastChar) + Dice.Below(5));
      what << "delete command " << int(command);
      expected = M.Delete(command);
      actual = Hex.runCommand(command);
    } else if (roll < 57) {
      const bool digitExact = Dice.Chance(70);
      what << (digitExact ? "clear selection" : "clear index selection");
      expected = M.ClearSelectionCommand(digitExact);
      actual = Hex.runCommand(digitExact ? HexCommand::ClearSelection : HexCommand::ClearIndexSelection);
    } else if (roll < 60) {
      const bool all = Dice.Chance(30);
      what << (all ? "clear all" : "select all");
      expected = all ? M.ClearAll() : M.SelectAll();
      actual = Hex.runCommand(all ? HexCommand::ClearAll : HexCommand::SelectAll);
    } else if (roll < 63) {
      what << "toggle mode";
      M.Overwrite = !M.Overwrite;
      expected = true;
      actual = Hex.toggleOverwriteMode();
    } else if (roll < 75) {
      const TSel end = RandomPosition();
      const TSel start = Dice.Chance(50) ? end : RandomPosition();
      what << "move caret";
      M.MoveCaret(start, end);
      ::MoveCaret(Hex, start, end);
      hasResult = false;
    } else if (roll < 78) {
      M.S.Area = M.S.Area == eaDigits ? eaText : eaDigits;
      what << "area " << int(M.S.Area);
      Hex.SetEditArea(M.S.Area);
      hasResult = false;
    } else if (roll < 89) {
      what << "undo";
      expected = M.UndoStep();
      actual = Hex.undo();
      Undone = true;
      AfterUndo = 1;
    } else if (roll < 97) {
      what << "redo";
      expected = M.RedoStep();
      actual = Hex.redo();
      Undone = true;
    } else if (!O.Exact && Dice.Chance(40)) {
      // A new limit trims the history: checked like an undo.
      const int32_t limit = 100 + Dice.Below(150);
      what << "undo limit " << limit;
      Hex.SetUndoLimit(limit);
      EXPECT_EQ(Hex.UndoLimit(), limit);
      hasResult = false;
      Undone = true;
    } else {
      what << "save";
      Hex.SetModified(false);
      Saved = M.S.Bytes;
      expected = false;
      actual = Hex.Modified();
    }
    if (hasResult && (O.Exact || !Undone)) {
      EXPECT_EQ(actual, expected) << what.str();
    }
    return what.str();
  }

  // Compares the editor with the model (or, after undo and redo in a run
  // that discards records, with the states seen so far).
  void Check(const std::string& what) {
    SCOPED_TRACE(what);
    const TModelState actual{Hex.Bytes(), Hex.SelStart(), Hex.SelEnd(), Hex.EditArea()};
    const int32_t size = int32_t(actual.Bytes.size());
    for (const TSel& s : {actual.SelStart, actual.SelEnd}) {
      const bool valid = s.Index >= 0 && s.Index <= size && s.Digit >= 0 && s.Digit <= 1 && !(s.Index == size && s.Digit);
      ASSERT_TRUE(valid) << Show(actual);
    }
    if (actual.Bytes != Saved) {
      ASSERT_TRUE(Hex.Modified()) << "bytes differ from the saved ones";
    }
    if (!Hex.Modified()) {
      ASSERT_EQ(actual.Bytes, Saved) << "not modified";
    }
    if (!O.Exact && Undone) {
      ASSERT_TRUE(Seen.count(actual.Bytes)) << "bytes that never existed: " << Show(actual);
      // Go on from where the editor is.
      M.S = actual;
      M.Undo.clear();
      M.Redo.clear();
      M.Changes = Changes.Count;
      Undone = false;
      return;
    }
    ASSERT_EQ(actual.Bytes, M.S.Bytes) << "editor " << Show(actual) << "\nmodel  " << Show(M.S);
    ASSERT_EQ(actual.SelStart, M.S.SelStart) << "editor " << Show(actual) << "\nmodel  " << Show(M.S);
    ASSERT_EQ(actual.SelEnd, M.S.SelEnd) << "editor " << Show(actual) << "\nmodel  " << Show(M.S);
    ASSERT_EQ(actual.Area, M.S.Area);
    ASSERT_EQ(Changes.Count, M.Changes);
    if (O.Exact) {
      ASSERT_EQ(Hex.canRun(HexCommand::Undo), !M.Undo.empty());
      ASSERT_EQ(Hex.canRun(HexCommand::Redo), !M.Redo.empty());
    }
    Seen.insert(actual.Bytes);
    Undone = false;
  }

  TRunOptions O;
  TDice Dice;
  TTestHexEditor Hex;
  TChangeCounter Changes;
  TModel M;
  std::string Original, Saved;
  std::unordered_set<std::string> Seen;
  bool Undone = false;
  int AfterUndo = 0;
};

void PrintTo(const TRunOptions& o, std::ostream* os) {
  *os << "seed " << o.Seed << ", " << o.Steps << " steps, " << (o.GroupUndo ? "" : "no ") << "eoGroupUndo, limit "
      << o.UndoLimit;
}

class UndoDifferential : public ::testing::TestWithParam<TRunOptions> {};

TEST_P(UndoDifferential, EditorFollowsTheModel) {
  TRun run(GetParam());
  for (int step = 0; step < run.O.Steps; ++step) {
    const std::string what = run.Step();
    run.Check("step " + std::to_string(step) + ": " + what);
    if (HasFatalFailure() || HasFailure()) return;
  }
  // The final bytes include any steps still waiting to be redone.
  if (run.O.Exact) {
    while (run.M.RedoStep()) {
      ASSERT_TRUE(run.Hex.redo());
      run.Check("redo what is left");
      if (HasFatalFailure()) return;
    }
  } else {
    while (run.Hex.redo()) {
    }
  }
  const std::string final = run.Hex.Bytes();
  if (run.O.Exact) {
    ASSERT_LT(run.Hex.UndoList().Count(), run.O.UndoLimit) << "no record may have been discarded";
    while (run.M.UndoStep()) {
      ASSERT_TRUE(run.Hex.undo());
      run.Check("undo everything");
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(run.Hex.canRun(HexCommand::Undo));
    EXPECT_EQ(run.Hex.Bytes(), run.Original);
    while (run.M.RedoStep()) {
      ASSERT_TRUE(run.Hex.redo());
      run.Check("redo everything");
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(run.Hex.canRun(HexCommand::Redo));
  } else {
    int undos = 0;
    while (run.Hex.undo()) ++undos;
    EXPECT_GT(undos, 0);
    EXPECT_TRUE(run.Seen.count(run.Hex.Bytes())) << "undoing everything gave bytes that never existed";
    while (run.Hex.redo()) {
    }
  }
  EXPECT_EQ(run.Hex.Bytes(), final);
}

INSTANTIATE_TEST_SUITE_P(Runs, UndoDifferential,
                         ::testing::Values(TRunOptions{20240611, 3000, true, 10000, true},
                                           TRunOptions{777, 3000, false, 10000, true},
                                           TRunOptions{4242, 4000, true, 100, false},
                                           TRunOptions{99, 4000, false, 100, false}),
                         [](const auto& info) {
                           const TRunOptions& o = info.param;
                           return std::string(o.GroupUndo ? "GroupUndo" : "NoGroupUndo") +
                                  (o.Exact ? "" : "Limit100") + "Seed" + std::to_string(o.Seed);
                         });

}  // namespace
