// A long fixed-seed run of typing, inserting, deleting, mode switches,
// caret moves, saves, undos and redos, checked after every step against a
// plain model: bytes, selection, area, the OnChange count and whether undo
// and redo are offered. Undoing everything restores the original bytes and
// redoing everything the final ones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "EditFixture.h"

namespace {

using TSel = TKHexEditorSelection;

struct TModelState {
  std::string Bytes;
  TSel SelStart;
  TSel SelEnd;
  TKHexEditorArea Area = eaDigits;
};

// What one undo takes back at least: a command's group, or a record made
// outside any group.
struct TEntry {
  uint8_t GroupReason = 0;
  int DataChanges = 0;         // records that raise OnChange
  bool EndsWithCaret = false;  // its newest record only records the caret
  TModelState Before;          // what undo restores
  TModelState After;           // what redo restores; taken at the undo
};

// The commands stated on bytes and digits (nibbles), with no undo list.
class TModel {
 public:
  TModelState S;
  bool Overwrite = false;
  bool GroupUndo = true;
  int32_t LineSize = 8;
  std::vector<TEntry> Undo, Redo;
  int64_t Changes = 0;

  int32_t Size() const { return int32_t(S.Bytes.size()); }
  int32_t SelBytes() const { return std::abs(S.SelEnd.Index - S.SelStart.Index); }
  TSel Low() const { return S.SelEnd.Index < S.SelStart.Index ? S.SelEnd : S.SelStart; }
  TSel High() const { return S.SelEnd.Index < S.SelStart.Index ? S.SelStart : S.SelEnd; }
  bool Data() const { return !S.Bytes.empty(); }
  void Collapse(TSel at) { S.SelStart = S.SelEnd = at; }

  static std::vector<uint8_t> Nibbles(const std::string& bytes) {
    std::vector<uint8_t> n;
    for (const char c : bytes) {
      n.push_back(uint8_t(c) >> 4);
      n.push_back(uint8_t(c) & 15);
    }
    return n;
  }
  static std::string Join(const std::vector<uint8_t>& n) {
    std::string bytes;
    for (size_t i = 0; i + 1 < n.size(); i += 2) bytes.push_back(char(n[i] << 4 | n[i + 1]));
    return bytes;
  }

  void Record(const TModelState& before, uint8_t groupReason, int data, bool endsWithCaret,
              bool mergesWithCaret = false) {
    if (mergesWithCaret && !Undo.empty() && Undo.back().EndsWithCaret) return;
    Undo.push_back({groupReason, data, endsWithCaret, before, {}});
    Redo.clear();
    Changes += data;
  }

  // The selected bytes go; returns the data records made.
  int ClearIndexSelection(uint8_t* reason) {
    const TSel lo = Low();
    const int32_t n = SelBytes();
    S.Bytes.erase(size_t(lo.Index), size_t(n));
    Collapse({lo.Index, 0});
    if (reason) *reason = ecrDeleteString;
    return n > 0 ? 1 : 0;
  }

  // The selected digits go, an even number of them: with an odd count the
  // last one stays.
  int ClearSelection(uint8_t* reason) {
    const TSel lo = Low(), hi = High();
    if (lo.Digit == 0) return ClearIndexSelection(reason);
    std::vector<uint8_t> n = Nibbles(S.Bytes);
    const int32_t from = 2 * lo.Index + 1;
    int32_t count = 2 * hi.Index + hi.Digit - from;
    count -= count % 2;
    n.erase(n.begin() + from, n.begin() + from + count);
    S.Bytes = Join(n);
    Collapse(lo);
    if (reason) *reason = 2;
    return (count > 0 ? 1 : 0) + 1;
  }

  bool InsertChar(int32_t v) {
    const TModelState before = S;
    int data = 1;
    if (SelBytes() > 0) data += ClearSelection(nullptr);
    TSel at = S.SelEnd;
    if (!Data() || (at.Digit == 0 && (!Overwrite || at.Index == Size()))) S.Bytes.insert(size_t(at.Index), 1, '\0');
    uint8_t& b = reinterpret_cast<uint8_t&>(S.Bytes[size_t(at.Index)]);
    if (S.Area == eaDigits) {
      b = at.Digit == 0 ? uint8_t((b & 0x0F) | (v & 15) << 4) : uint8_t((b & 0xF0) | (v & 15));
      at = at.Digit == 0 ? TSel{at.Index, 1} : TSel{at.Index + 1, 0};
    } else {
      b = uint8_t(v);
      ++at.Index;
      if (at.Index == Size()) at.Digit = 0;
    }
    Collapse(at);
    Record(before, 4, data, false);
    return true;
  }

  bool InsertDigits(const std::string& text) {
    std::vector<uint8_t> d;
    for (const char c : text) {
      if (c == ' ' || c == '\t') continue;
      if (!std::isxdigit(uint8_t(c))) return false;
      d.push_back(uint8_t(std::stoi(std::string(1, c), nullptr, 16)));
    }
    if (text.empty()) return false;
    const TModelState before = S;
    const bool hadSelection = SelBytes() > 0;
    int data = hadSelection ? ClearSelection(nullptr) : 0;
    const bool multi = d.size() >= 2;
    if (multi && d.size() % 2) d.pop_back();
    const TSel at = S.SelEnd;
    std::vector<uint8_t> n = Nibbles(S.Bytes);
    if (Data() && (!multi || at.Digit > 0)) {
      if (at.Index == Size()) {
        // No byte to merge with: a zero byte stands in, nothing is removed.
        n.push_back(d.empty() ? 0 : d[0]);
        n.push_back(0);
        data += 1;
      } else {
        if (d.size() == 1) n[size_t(2 * at.Index + at.Digit)] = d[0];
        if (multi) n.insert(n.begin() + 2 * at.Index + 1, d.begin(), d.end());
        data += 2;  // the byte is removed and put back changed
      }
    } else if (multi) {
      n.insert(n.begin() + 2 * at.Index, d.begin(), d.end());
      data += 1;
    }
    S.Bytes = Join(n);
    Collapse(at);
    if (hadSelection || data > 0) Record(before, 5, data, false);
    return true;
  }

  bool InsertString(const std::string& s) {
    if (s.empty()) return false;
    const TModelState before = S;
    int data = 1;
    if (SelBytes() > 0) data += ClearIndexSelection(nullptr);
    S.Bytes.insert(size_t(S.SelEnd.Index), s);
    Collapse(S.SelEnd);
    Record(before, 6, data, false);
    return true;
  }

  bool Delete(TKHexEditorCommand command) {
    const int32_t e = S.SelEnd.Index, col = e % LineSize, lineStart = e - col;
    const int32_t lineEnd = std::min(lineStart + LineSize, Size());
    bool enabled = SelBytes() > 0;
    int32_t a = 0, b = 0;
    switch (command) {
      case ecDeleteLastChar: enabled |= e > 0; a = e - 1; b = e; break;
      case ecDeleteChar: enabled |= e < Size(); a = e; b = e + 1; break;
      case ecDeleteBOL: enabled |= col > 0; a = lineStart; b = e; break;
      case ecDeleteEOL: enabled |= col < std::min(LineSize, Size()); a = e; b = lineEnd; break;
      default: enabled |= col > 0 || e < Size(); a = lineStart; b = lineEnd; break;
    }
    if (!Data() || !enabled) return false;
    const TModelState before = S;
    if (SelBytes() > 0) {
      uint8_t reason = 0;
      const int data = ClearSelection(&reason);
      Record(before, reason, data, false);
      return true;
    }
    if (b > a) {
      S.Bytes.erase(size_t(a), size_t(b - a));
      Collapse({a, 0});
    }
    Record(before, 3, b > a ? 1 : 0, b <= a);
    return true;
  }

  bool ClearSelectionCommand(bool digitExact) {
    if (!Data() || SelBytes() == 0) return false;
    const TModelState before = S;
    uint8_t reason = 0;
    const int data = digitExact ? ClearSelection(&reason) : ClearIndexSelection(&reason);
    Record(before, reason, data, false);
    return true;
  }

  bool SelectAll() {
    if (!Data()) return false;
    Record(S, 0, 0, true);
    S.SelStart = {0, 0};
    S.SelEnd = {Size(), 0};
    return true;
  }

  bool ClearAll() {
    if (!SelectAll()) return false;
    const TModelState before = S;
    ClearIndexSelection(nullptr);
    Record(before, ecrDeleteString, 1, false);
    return true;
  }

  void MoveCaret(TSel start, TSel end) {
    Record(S, 0, 0, true, true);
    S.SelStart = start;
    S.SelEnd = end;
  }

  bool UndoStep() {
    if (Undo.empty()) return false;
    const uint8_t first = Undo.back().GroupReason;
    do {
      TEntry e = Undo.back();
      Undo.pop_back();
      e.After = S;
      S = e.Before;
      Changes += e.DataChanges;
      Redo.push_back(e);
    } while (GroupUndo && !Undo.empty() && Undo.back().GroupReason == first);
    return true;
  }

  bool RedoStep() {
    if (Redo.empty()) return false;
    const uint8_t first = Redo.back().GroupReason;
    do {
      TEntry e = Redo.back();
      Redo.pop_back();
      S = e.After;
      Changes += e.DataChanges;
      Undo.push_back(e);
    } while (GroupUndo && !Redo.empty() && Redo.back().GroupReason == first);
    return true;
  }
};

// Deterministic on every platform: plain modulo on the raw engine.
class TDice {
 public:
  explicit TDice(uint32_t seed) : FEngine(seed) {}
  int32_t Below(int32_t n) { return int32_t(FEngine() % uint32_t(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }

 private:
  std::mt19937 FEngine;
};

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
    if (o.GroupUndo) options.Include(eoGroupUndo);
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
      const auto command = TKHexEditorCommand(ecDeleteLastChar + Dice.Below(5));
      what << "delete command " << int(command);
      expected = M.Delete(command);
      actual = Hex.ExecuteCommand(command);
    } else if (roll < 57) {
      const bool digitExact = Dice.Chance(70);
      what << (digitExact ? "clear selection" : "clear index selection");
      expected = M.ClearSelectionCommand(digitExact);
      actual = Hex.ExecuteCommand(digitExact ? ecClearSelection : ecClearIndexSelection);
    } else if (roll < 60) {
      const bool all = Dice.Chance(30);
      what << (all ? "clear all" : "select all");
      expected = all ? M.ClearAll() : M.SelectAll();
      actual = Hex.ExecuteCommand(all ? ecClearAll : ecSelectAll);
    } else if (roll < 63) {
      what << "toggle mode";
      M.Overwrite = !M.Overwrite;
      expected = true;
      actual = Hex.ExecuteCommand(ecToggleMode);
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
      actual = Hex.ExecuteCommand(ecUndo);
      Undone = true;
      AfterUndo = 1;
    } else if (roll < 97) {
      what << "redo";
      expected = M.RedoStep();
      actual = Hex.ExecuteCommand(ecRedo);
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
      ASSERT_EQ(Hex.CommandEnabled(ecUndo), !M.Undo.empty());
      ASSERT_EQ(Hex.CommandEnabled(ecRedo), !M.Redo.empty());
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
      ASSERT_TRUE(run.Hex.ExecuteCommand(ecRedo));
      run.Check("redo what is left");
      if (HasFatalFailure()) return;
    }
  } else {
    while (run.Hex.ExecuteCommand(ecRedo)) {
    }
  }
  const std::string final = run.Hex.Bytes();
  if (run.O.Exact) {
    ASSERT_LT(run.Hex.UndoList().Count(), run.O.UndoLimit) << "no record may have been discarded";
    while (run.M.UndoStep()) {
      ASSERT_TRUE(run.Hex.ExecuteCommand(ecUndo));
      run.Check("undo everything");
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(run.Hex.CommandEnabled(ecUndo));
    EXPECT_EQ(run.Hex.Bytes(), run.Original);
    while (run.M.RedoStep()) {
      ASSERT_TRUE(run.Hex.ExecuteCommand(ecRedo));
      run.Check("redo everything");
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(run.Hex.CommandEnabled(ecRedo));
  } else {
    int undos = 0;
    while (run.Hex.ExecuteCommand(ecUndo)) ++undos;
    EXPECT_GT(undos, 0);
    EXPECT_TRUE(run.Seen.count(run.Hex.Bytes())) << "undoing everything gave bytes that never existed";
    while (run.Hex.ExecuteCommand(ecRedo)) {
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
