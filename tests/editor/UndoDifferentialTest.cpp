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

// Renders a state as markup plus its area, for failure messages.
std::string show(const ModelState& s) {
  return renderMarkup({s.bytes, s.selStart, s.selEnd}) + (s.area == eaDigits ? " (digits)" : " (text)");
}

struct RunOptions {
  uint32_t seed = 1;
  int steps = 3000;
  bool groupUndo = true;
  int32_t undoLimit = 10000;
  // With a small limit old records get discarded: undo and redo are then
  // checked for giving bytes that once existed, not against the model.
  bool exact = true;
};

class DifferentialRun {
 public:
  // The counter binds to hex, which is declared before it and so is already built. Both sides
  // start from the same 32 random bytes, which also serve as the original and the saved bytes. The
  // counter restarts at zero so that setup notifications are not counted.
  explicit DifferentialRun(const RunOptions& o) : O(o), dice(o.seed), changes(hex) {
    HexOptions options{eoUndoAfterSave};
    if (o.groupUndo) options.setFlag(eoGroupUndo);
    hex.setOptions(options);
    hex.setUndoLimit(o.undoLimit);
    hex.setLineSize(m.lineSize);
    m.groupUndo = o.groupUndo;
    for (int i = 0; i < 32; ++i) m.current.bytes.push_back(char(dice.below(256)));
    hex.setBytes(m.current.bytes);
    original = m.current.bytes;
    saved = original;
    seen.insert(original);
    changes.count = 0;
  }

  // The index runs from 0 to the size. A low digit is drawn only inside the buffer, since a
  // position at the end must have digit 0, as check() requires.
  Sel randomPosition() {
    const int32_t index = dice.below(m.size() + 1);
    return {index, index < m.size() ? dice.below(2) : 0};
  }

  // Builds up to seven characters from a pool that includes blanks; sizeof - 1 skips the
  // terminator. Now and then a 'g' or 'x' is slipped in so that the text must be refused.
  std::string randomDigitText() {
    static const char digits[] = "0123456789abcdefABCDEF  \t";
    std::string t;
    const int n = dice.below(8);
    for (int i = 0; i < n; ++i) t.push_back(digits[dice.below(int32_t(sizeof digits) - 1)]);
    if (dice.chance(5)) t.insert(size_t(dice.below(int32_t(t.size()) + 1)), 1, dice.chance(50) ? 'g' : 'x');
    return t;
  }

  // One random step on both sides; returns a description for failures.
  std::string Step() {
    std::ostringstream what;
    // The roll picks the step: 0-24 typing, 25-30 digit text, 31-36 byte strings, 37-51 delete
    // commands, 52-56 clearing the selection, 57-59 select all or clear all, 60-62 a mode switch,
    // 63-74 a caret move, 75-77 an area switch, 78-88 undo, 89-96 redo. The rest is a save or, in
    // inexact runs, a new limit.
    int32_t roll = dice.below(100);
    // Keep the buffer small enough to hit its edges often, but not empty.
    if (m.size() > 160 && roll < 40) roll = 40;
    if (m.size() < 8 && roll >= 37 && roll < 60) roll = dice.below(37);
    // After an undo, caret moves (which may keep the redo history), redo and
    // further undos are likely; after such a move, redo is.
    if (afterUndo == 1) {
      // Right after an undo, 70 is a caret move, 90 a redo and 80 another undo.
      const int32_t r = dice.below(100);
      if (r < 35) roll = 70;
      else if (r < 65) roll = 90;
      else if (r < 75) roll = 80;
    } else if (afterUndo == 2 && dice.chance(60)) {
      roll = 90;
    }
    // The state becomes 2 only when the step right after an undo is a caret move. Any other step
    // clears it.
    afterUndo = afterUndo == 1 && roll >= 63 && roll < 75 ? 2 : 0;
    bool expected = false, actual = false;
    bool hasResult = true;  // whether the step returns a result to compare
    if (roll < 25) {
      // In the digits area a typed value is one digit from 0 to 15; in the text area it can be any
      // byte.
      const int32_t v = m.current.area == eaDigits ? dice.below(16) : dice.below(256);
      what << "type " << v;
      expected = m.insertChar(v);
      actual = typeValue(hex, v);
    } else if (roll < 31) {
      const std::string t = randomDigitText();
      what << "insert digits \"" << t << '"';
      // The model is asked only in the digits area, since there the editor must accept or refuse
      // the same text.
      expected = m.current.area == eaDigits && m.insertDigits(t);
      actual = insertDigits(hex, t);
    } else if (roll < 37) {
      std::string s;
      // Zero bytes are drawn now and then so that refusing empty data is checked.
      const int n = dice.chance(5) ? 0 : 1 + dice.below(4);
      for (int i = 0; i < n; ++i) s.push_back(char(dice.below(256)));
      what << "insert " << n << " bytes";
      expected = m.insertString(s);
      actual = insertString(hex, s);
    } else if (roll < 52) {
      // Relies on the five delete commands following DeleteLastChar in order in HexCommand.
      const auto command = HexCommand(int(HexCommand::DeleteLastChar) + dice.below(5));
      what << "delete command " << int(command);
      expected = m.Delete(command);
      actual = hex.runCommand(command);
    } else if (roll < 57) {
      const bool digitExact = dice.chance(70);
      what << (digitExact ? "clear selection" : "clear index selection");
      expected = m.clearSelectionCommand(digitExact);
      actual = hex.runCommand(digitExact ? HexCommand::ClearSelection : HexCommand::ClearIndexSelection);
    } else if (roll < 60) {
      const bool all = dice.chance(30);
      what << (all ? "clear all" : "select all");
      expected = all ? m.clearAll() : m.selectAll();
      actual = hex.runCommand(all ? HexCommand::ClearAll : HexCommand::SelectAll);
    } else if (roll < 63) {
      what << "toggle mode";
      m.overwrite = !m.overwrite;
      expected = true;
      actual = hex.toggleOverwriteMode();
    } else if (roll < 75) {
      // Half the time start equals end, giving a bare caret; otherwise the result is a selection
      // in either direction.
      const Sel end = randomPosition();
      const Sel start = dice.chance(50) ? end : randomPosition();
      what << "move caret";
      m.moveCaret(start, end);
      ::moveCaret(hex, start, end);
      hasResult = false;
    } else if (roll < 78) {
      m.current.area = m.current.area == eaDigits ? eaText : eaDigits;
      what << "area " << int(m.current.area);
      hex.setEditArea(m.current.area);
      hasResult = false;
    } else if (roll < 89) {
      what << "undo";
      // undone lets check() accept any earlier bytes in an inexact run, and afterUndo steers the
      // next rolls.
      expected = m.undoStep();
      actual = hex.undo();
      undone = true;
      afterUndo = 1;
    } else if (roll < 97) {
      what << "redo";
      expected = m.redoStep();
      actual = hex.redo();
      undone = true;
    } else if (!O.exact && dice.chance(40)) {
      // A new limit trims the history: checked like an undo.
      const int32_t limit = 100 + dice.below(150);
      what << "undo limit " << limit;
      hex.setUndoLimit(limit);
      EXPECT_EQ(hex.undoLimit(), limit);
      hasResult = false;
      undone = true;
    } else {
      what << "save";
      hex.setModified(false);
      saved = m.current.bytes;
      expected = false;
      actual = hex.modified();
    }
    // In an inexact run the results of undo, redo and limit steps are not compared, since the
    // model cannot know which records were discarded.
    if (hasResult && (O.exact || !undone)) {
      EXPECT_EQ(actual, expected) << what.str();
    }
    return what.str();
  }

  // Compares the editor with the model (or, after undo and redo in a run
  // that discards records, with the states seen so far).
  void check(const std::string& what) {
    SCOPED_TRACE(what);
    const ModelState actual{hex.bytes(), hex.selStart(), hex.selEnd(), hex.editArea()};
    const int32_t size = int32_t(actual.bytes.size());
    // Each end of the selection must lie in 0..size with digit 0 or 1, and a position at the end
    // of the buffer must have digit 0.
    for (const Sel& s : {actual.selStart, actual.selEnd}) {
      const bool valid =
          s.index >= 0 && s.index <= size && s.digit >= 0 && s.digit <= 1 && !(s.index == size && s.digit);
      ASSERT_TRUE(valid) << show(actual);
    }
    // Bytes that differ from the saved ones require the modified flag, but the flag may still be
    // set over the saved bytes.
    if (actual.bytes != saved) {
      ASSERT_TRUE(hex.modified()) << "bytes differ from the saved ones";
    }
    if (!hex.modified()) {
      ASSERT_EQ(actual.bytes, saved) << "not modified";
    }
    // Once records may have been dropped, the model takes over the editor's state and counter and
    // drops its own history, which no longer matches.
    if (!O.exact && undone) {
      ASSERT_TRUE(seen.count(actual.bytes)) << "bytes that never existed: " << show(actual);
      // Go on from where the editor is.
      m.current = actual;
      m.undo.clear();
      m.redo.clear();
      m.changes = changes.count;
      undone = false;
      return;
    }
    ASSERT_EQ(actual.bytes, m.current.bytes) << "editor " << show(actual) << "\nmodel  " << show(m.current);
    ASSERT_EQ(actual.selStart, m.current.selStart) << "editor " << show(actual) << "\nmodel  " << show(m.current);
    ASSERT_EQ(actual.selEnd, m.current.selEnd) << "editor " << show(actual) << "\nmodel  " << show(m.current);
    ASSERT_EQ(actual.area, m.current.area);
    ASSERT_EQ(changes.count, m.changes);
    // Whether undo and redo are offered is compared only when no record can have been discarded.
    if (O.exact) {
      ASSERT_EQ(hex.canRun(HexCommand::Undo), !m.undo.empty());
      ASSERT_EQ(hex.canRun(HexCommand::Redo), !m.redo.empty());
    }
    // Each state that passes joins seen, against which inexact runs test the bytes that undo and
    // redo restore.
    seen.insert(actual.bytes);
    undone = false;
  }

  RunOptions O;
  Dice dice;
  TestHexEditor hex;
  ChangeCounter changes;
  Model m;
  std::string original, saved;
  std::unordered_set<std::string> seen;
  bool undone = false;
  int afterUndo = 0;
};

void PrintTo(const RunOptions& o, std::ostream* os) {
  *os << "seed " << o.seed << ", " << o.steps << " steps, " << (o.groupUndo ? "" : "no ") << "eoGroupUndo, limit "
      << o.undoLimit;
}

class UndoDifferential : public ::testing::TestWithParam<RunOptions> {};

TEST_P(UndoDifferential, EditorFollowsTheModel) {
  DifferentialRun run(GetParam());
  for (int step = 0; step < run.O.steps; ++step) {
    const std::string what = run.Step();
    run.check("step " + std::to_string(step) + ": " + what);
    // The run stops at the first failing step, since every later step would be compared with a
    // model that has already diverged.
    if (HasFatalFailure() || HasFailure()) return;
  }
  // The final bytes include any steps still waiting to be redone.
  if (run.O.exact) {
    while (run.m.redoStep()) {
      ASSERT_TRUE(run.hex.redo());
      run.check("redo what is left");
      if (HasFatalFailure()) return;
    }
  } else {
    while (run.hex.redo()) {
    }
  }
  const std::string final = run.hex.bytes();
  if (run.O.exact) {
    // Below the limit no record was dropped, so undoing every step must lead back to the original
    // bytes.
    ASSERT_LT(run.hex.undoList().count(), run.O.undoLimit) << "no record may have been discarded";
    while (run.m.undoStep()) {
      ASSERT_TRUE(run.hex.undo());
      run.check("undo everything");
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(run.hex.canRun(HexCommand::Undo));
    EXPECT_EQ(run.hex.bytes(), run.original);
    while (run.m.redoStep()) {
      ASSERT_TRUE(run.hex.redo());
      run.check("redo everything");
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(run.hex.canRun(HexCommand::Redo));
  } else {
    // At least one undo must work, and undoing everything must give bytes seen during the run.
    int undos = 0;
    while (run.hex.undo()) ++undos;
    EXPECT_GT(undos, 0);
    EXPECT_TRUE(run.seen.count(run.hex.bytes())) << "undoing everything gave bytes that never existed";
    while (run.hex.redo()) {
    }
  }
  EXPECT_EQ(run.hex.bytes(), final);
}

// Two exact runs, with and without group undo, and two runs with limit 100 where records are
// discarded. Names read like NoGroupUndoLimit100Seed99.
INSTANTIATE_TEST_SUITE_P(Runs, UndoDifferential,
                         ::testing::Values(RunOptions{20240611, 3000, true, 10000, true},
                                           RunOptions{777, 3000, false, 10000, true},
                                           RunOptions{4242, 4000, true, 100, false},
                                           RunOptions{99, 4000, false, 100, false}),
                         [](const auto& info) {
                           const RunOptions& o = info.param;
                           return std::string(o.groupUndo ? "GroupUndo" : "NoGroupUndo") + (o.exact ? "" : "Limit100") +
                                  "Seed" + std::to_string(o.seed);
                         });

}  // namespace
