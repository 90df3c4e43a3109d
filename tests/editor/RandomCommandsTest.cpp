// A seeded random run over the whole command set: movement, typing, editing,
// clipboard, search and replace, modes, focus, undo and redo, keys, mouse and
// wheel, and property changes (LineSize, DrawStyles, EditArea, the view's
// size ...) in between. After every step the selection and the view keep
// their invariants and the bytes match a plain byte string kept beside the
// editor; every undo lands on bytes the history really had, and at the end
// of each stretch undoing everything gives back the bytes it began with.
//
// The suite runs a fixed seed. For a long run (BYTELOOM_RANDOM_SEED picks
// another seed):
//   BYTELOOM_RANDOM_COMMANDS=1000000 build/tests/test_editor --gtest_filter='RandomCommands.*'
//
// In its failure mode one of the data blocks a command asks for fails now
// and then (FailNthBlock): the command must then say so, naming the action
// and its size, and leave everything as it was; otherwise it must do what
// the model says.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <QRegularExpression>

#include "EditModel.h"
#include "editor/HexViewSearch.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"

namespace {

// The argument of a command that takes one.
struct TArg {
  int32_t Value = 0;
  std::string Text;
  QPoint Point;
};

// Runs C through its typed method.
bool RunTyped(HexView& hex, HexCommand c, const TArg& arg) {
  switch (c) {
    case HexCommand::GotoPoint: case HexCommand::SelGotoPoint:
      return hex.gotoPoint(arg.Point, c == HexCommand::SelGotoPoint);
    case HexCommand::InsertChar:
      return hex.insertChar(arg.Value);
    case HexCommand::InsertDigits:
      return hex.insertDigits(QByteArrayView(arg.Text.data(), qsizetype(arg.Text.size())));
    case HexCommand::InsertBytes:
      return hex.insertBytes(QByteArrayView(arg.Text.data(), qsizetype(arg.Text.size())));
    default:
      return hex.runCommand(c);
  }
}

using namespace edit_model;

std::string ShowSel(TSel s) { return "{" + std::to_string(s.Index) + "," + std::to_string(s.Digit) + "}"; }

// ---------------------------------------------------------------- the run

// The editor's state before a step.
struct TBefore {
  std::string Bytes;
  TSel SelStart, SelEnd;
  TKHexEditorArea Area = eaDigits;
  bool Overwrite = false;
  bool Writable = true;
  bool Enabled = true;
  int32_t LineSize = 16;
  int32_t UndoIndex = -1;
  int32_t SelBytes() const { return std::abs(SelEnd.Index - SelStart.Index); }
  int32_t SelDigits() const { return std::abs(SelEnd.Digit - SelStart.Digit); }
  TSel Low() const { return SelEnd.Index < SelStart.Index ? SelEnd : SelStart; }
  TSel High() const { return SelEnd.Index < SelStart.Index ? SelStart : SelEnd; }
};

// What a step must do.
struct TExpected {
  std::optional<bool> Result;
  bool BytesKnown = false;
  std::string Bytes;
  std::optional<std::pair<TSel, TSel>> Selection;  // before the final clamp
  std::vector<std::string> Middle;
  // What an undo back to the step's first record restores; none when the
  // step's first record holds no selection worth checking.
  std::optional<std::pair<TSel, TSel>> UndoSelection;
  TKHexEditorArea UndoArea = eaDigits;
  std::optional<bool> Overwrite;
};

// The records of one step: where an undo or redo may stop and the bytes
// that belong there.
struct TSpan {
  int32_t First = 0, Last = 0;
  std::string Before, After;
  std::vector<std::string> Middle;
  bool Loose = false;  // no prediction was made: the middle is not known
  std::optional<std::pair<TSel, TSel>> UndoSelection;
  TKHexEditorArea UndoArea = eaDigits;
};

class TCommandRun {
 public:
  explicit TCommandRun(uint32_t seed, bool faults = false)
      : Seed(seed), Faults(faults), Dice(seed), Hex(400, 200), FReporter(ErrorReporter) {
    // Errors a key raises are shown at the control: collected here.
    ErrorReporter = [this](const QString& m) { Reported << m; };
    // What earlier tests left there may be megabytes: each step keeps copies
    // of the bytes.
    QGuiApplication::clipboard()->clear();
    Hex.SetUndoLimit(10000);
    Hex.SetLineSize(8);
    QObject::connect(&Hex, &HexView::replaceAsked, [this](const std::string& f, const std::string& r, TKHexEditorReplaceAction* actionOut) {
      Prompted(&Hex, f, r, *actionOut);
    });
    GiveFocus(&Hex);
    NewStretch();
  }

  // Runs steps until Count commands have run or a check fails.
  void Run(int64_t count) {
    while (Commands < count && !Failed) {
      Step();
      if (++StretchSteps >= StretchLength || Hex.UndoList().Count() > 6000) EndStretch();
      if ((Steps & 7) == 0 && !Failed) Hex.viewport()->repaint();
      if ((Steps & 255) == 0) QApplication::processEvents();
    }
    if (!Failed) EndStretch();
  }

  ~TCommandRun() {
    FailNthBlock(0);
    ErrorReporter = FReporter;
  }

  uint32_t Seed;
  bool Faults;
  TDice Dice;
  TTestHexEditor Hex;
  std::string Bytes;  // the plain byte string beside the editor
  bool Failed = false;
  int64_t Steps = 0, Commands = 0, Stretches = 0, Undos = 0, Redos = 0, Matches = 0, Replacements = 0;
  int64_t BlocksFailed = 0;
  int64_t WholeRecords = 0, PieceRecords = 0;  // replace records of either kind

 private:
  std::function<void(const QString&)> FReporter;
  QStringList Reported;
  // Whether a block failed in the last command run through Faulted.
  bool LastFaulted = false;
  // ------------------------------------------------------------ reporting
  void Fail(const std::string& what) {
    if (Failed) return;
    Failed = true;
    std::ostringstream o;
    o << what << "\nseed " << Seed << ", step " << Steps << " (command " << Commands << ")\nlast steps:";
    for (const std::string& s : Recent) o << "\n  " << s;
    o << "\neditor: " << RenderMarkup(Hex.State()) << " area " << int(Hex.EditArea()) << " line size "
      << Hex.LineSize() << "\nmodel:  " << ShowBytes(Bytes);
    ADD_FAILURE() << o.str();
  }
  void Note(std::string what) {
    Recent.push_back(std::move(what));
    if (Recent.size() > 16) Recent.pop_front();
  }
#define RUN_CHECK(cond, detail)                                   \
  do {                                                            \
    if (!(cond)) {                                                \
      std::ostringstream detail_;                                 \
      detail_ << #cond << ": " << detail;                         \
      Fail(detail_.str());                                        \
      return;                                                     \
    }                                                             \
  } while (0)

  // --------------------------------------------------------------- state
  TBefore Before() {
    TBefore b;
    b.Bytes = Bytes;
    b.SelStart = Hex.SelStart();
    b.SelEnd = Hex.SelEnd();
    b.Area = Hex.EditArea();
    b.Overwrite = Hex.States().testFlag(esOverwrite);
    b.Writable = !Hex.ReadOnly();
    b.Enabled = Hex.isEnabled();
    b.LineSize = Hex.LineSize();
    b.UndoIndex = Hex.UndoList().Index();
    return b;
  }

  TModel ModelOf(const TBefore& b) const {
    TModel m;
    m.S = {b.Bytes, b.SelStart, b.SelEnd, b.Area};
    m.Overwrite = b.Overwrite;
    m.LineSize = b.LineSize;
    return m;
  }

  // A model step of TModel: bytes, selection and result.
  static void FromModel(TExpected& e, const TModel& m, bool result) {
    e.Result = result;
    e.BytesKnown = true;
    e.Bytes = m.S.Bytes;
    e.Selection = {{m.S.SelStart, m.S.SelEnd}};
  }

  void Unchanged(TExpected& e, const TBefore& b) {
    e.BytesKnown = true;
    e.Bytes = b.Bytes;
  }

  void CheckInvariants() {
    const int32_t size = Hex.Size();
    RUN_CHECK((size == 0) == (Hex.Buffer() == nullptr) && Hex.Empty() == (size == 0), "size " << size);
    RUN_CHECK(Hex.Bytes() == Bytes, "\neditor " << ShowBytes(Hex.Bytes()) << "\nmodel  " << ShowBytes(Bytes));
    const TKHexEditorArea area = Hex.EditArea();
    RUN_CHECK(SettledArea(area, Hex.DrawStyles()) == area, "area " << int(area));
    RUN_CHECK(ValidPosition(Hex.SelStart(), area, size), "SelStart " << ShowSel(Hex.SelStart()));
    RUN_CHECK(ValidPosition(Hex.SelEnd(), area, size), "SelEnd " << ShowSel(Hex.SelEnd()));
    RUN_CHECK(Hex.TopLine() >= 0 && Hex.TopLine() <= Hex.GetMaxTopLine(0), "TopLine " << Hex.TopLine());
    RUN_CHECK(Hex.LeftChar() >= 0 && Hex.LeftChar() <= Hex.GetMaxLeftChar(0), "LeftChar " << Hex.LeftChar());
    const TKHexEditorChangeList& undo = Hex.UndoList();
    RUN_CHECK(undo.Index() >= -1 && undo.Index() < undo.Count(), "undo index " << undo.Index());
    RUN_CHECK(undo.GroupLevel() == 0, "an undo group left open");
    RUN_CHECK(!Hex.States().testFlag(esCaretUpdating), "caret update left running");
  }

  // ------------------------------------------------------------ stretches
  // A stretch starts from fresh bytes and an empty history.
  void NewStretch() {
    std::string bytes;
    if (Dice.Chance(10)) {
      // A short motif repeated: many occurrences, which a replace keeps as
      // a whole buffer rather than pieces.
      std::string motif;
      for (int i = 1 + Dice.Below(4); i > 0; --i) motif.push_back(char('a' + Dice.Below(3)));
      while (bytes.size() < size_t(100 + Dice.Below(300))) bytes += motif;
    } else {
      const int n = Dice.Chance(5) ? 0 : Dice.Below(Dice.Chance(20) ? 300 : 64);
      for (int i = 0; i < n; ++i) bytes.push_back(char(Dice.Chance(30) ? 'a' + Dice.Below(3) : Dice.Below(256)));
    }
    Hex.SetBytes(bytes);
    Bytes = bytes;
    StartHistory();
    StretchLength = 100 + Dice.Below(500);
    StretchSteps = 0;
  }

  void StartHistory() {
    Spans.clear();
    Original = Bytes;
  }

  // Undoes everything, checking each step, then redoes everything.
  void EndStretch() {
    ++Stretches;
    Note("end of stretch: undo and redo everything");
    Hex.setEnabled(true);
    Hex.SetReadOnly(false);
    // What waits to be redone belongs to the history's end.
    for (int guard = Hex.RedoList().Count() + 2; guard > 0 && !Failed; --guard) {
      if (!Hex.redo()) break;
      AfterRedo();
    }
    if (Failed) return;
    const std::string final = Bytes;
    const int32_t top = Hex.UndoList().Index();
    for (int guard = Hex.UndoList().Count() + 2; guard > 0 && !Failed; --guard) {
      const int32_t before = Hex.UndoList().Index();
      if (!Hex.undo()) break;
      RUN_CHECK(Hex.UndoList().Index() < before, "undo did not move back");
      AfterUndo();
    }
    if (Failed) return;
    RUN_CHECK(!Hex.UndoList().CanPop(), "undo stopped early");
    RUN_CHECK(Hex.Bytes() == Original,
              "undoing everything\neditor   " << ShowBytes(Hex.Bytes()) << "\noriginal " << ShowBytes(Original));
    for (int guard = Hex.UndoList().Count() + 2; guard > 0 && !Failed; --guard) {
      if (!Hex.redo()) break;
      AfterRedo();
    }
    if (Failed) return;
    RUN_CHECK(Hex.UndoList().Index() == top, "redo stopped at record " << Hex.UndoList().Index() << " of " << top
                                                                       << "; redo list " << Hex.RedoList().Count()
                                                                       << " records, index " << Hex.RedoList().Index());
    RUN_CHECK(Hex.Bytes() == final,
              "redoing everything\neditor " << ShowBytes(Hex.Bytes()) << "\nfinal  " << ShowBytes(final));
    CheckInvariants();
    if (Dice.Chance(50)) {
      NewStretch();
    } else {
      // Go on with these bytes from an empty history.
      Hex.UndoList().Clear();
      Hex.RedoList().Clear();
      StartHistory();
      StretchLength = 100 + Dice.Below(500);
      StretchSteps = 0;
    }
  }

  // ----------------------------------------------------------- undo, redo
  const TSpan* SpanOf(int32_t record) const {
    auto it = Spans.upper_bound(record);
    if (it == Spans.begin()) return nullptr;
    --it;
    return record <= it->second.Last ? &it->second : nullptr;
  }

  void AfterUndo() {
    ++Undos;
    const std::string now = Hex.Bytes();
    const int32_t first = Hex.UndoList().Index() + 1;  // the oldest record taken back
    const TSpan* span = SpanOf(first);
    RUN_CHECK(span, "undo took back record " << first << ", which no step made");
    if (first == span->First) {
      RUN_CHECK(now == span->Before, "undo to the start of a step\neditor " << ShowBytes(now) << "\nbefore "
                                                                          << ShowBytes(span->Before));
      if (span->UndoSelection) {
        const TKHexEditorArea area = SettledArea(span->UndoArea, Hex.DrawStyles());
        RUN_CHECK(Hex.EditArea() == area, "undo restored area " << int(Hex.EditArea()));
        const TSel start = Clamped(span->UndoSelection->first, area, Hex.Size());
        const TSel end = Clamped(span->UndoSelection->second, area, Hex.Size());
        RUN_CHECK(Hex.SelStart() == start && Hex.SelEnd() == end,
                  "undo restored " << ShowSel(Hex.SelStart()) << ".." << ShowSel(Hex.SelEnd()) << ", not "
                                   << ShowSel(start) << ".." << ShowSel(end));
      }
    } else if (!span->Loose) {
      RUN_CHECK(std::find(span->Middle.begin(), span->Middle.end(), now) != span->Middle.end(),
                "undo stopped inside a step on bytes it never had: " << ShowBytes(now));
    }
    Bytes = now;
    if (first == 0) RUN_CHECK(now == Original, "all undone but not the original bytes");
    CheckInvariants();
  }

  void AfterRedo() {
    ++Redos;
    const std::string now = Hex.Bytes();
    const int32_t last = Hex.UndoList().Index();
    const TSpan* span = SpanOf(last);
    RUN_CHECK(span, "redo brought back record " << last << ", which no step made");
    if (last == span->Last) {
      RUN_CHECK(now == span->After, "redo to the end of a step\neditor " << ShowBytes(now) << "\nafter  "
                                                                         << ShowBytes(span->After));
    } else if (!span->Loose) {
      RUN_CHECK(std::find(span->Middle.begin(), span->Middle.end(), now) != span->Middle.end(),
                "redo stopped inside a step on bytes it never had: " << ShowBytes(now));
    }
    Bytes = now;
    CheckInvariants();
  }

  // ------------------------------------------------------------ failures
  // Runs one command. In the failure mode one of its first data blocks
  // fails now and then; returns true when one did, after checking that the
  // command said so and changed nothing.
  template <typename TRun>
  bool Faulted(TRun&& run) {
    LastFaulted = false;
    const bool arm = Faults && Dice.Chance(40);
    TSnapshot before;
    if (arm) {
      before = Snap(Hex);
      FailNthBlock(1 + Dice.Below(3));
    }
    Reported.clear();
    QString raised;
    try {
      run();
    } catch (const EOutOfMemory& e) {
      raised = e.Message();
    }
    const bool injected = arm && InjectedBlockFailureHappened();
    if (arm) FailNthBlock(0);
    if (raised.isEmpty() && !Reported.isEmpty()) raised = Reported.front();
    if (!injected) {
      if (!raised.isEmpty()) Fail("failed with no block failing: " + raised.toStdString());
      return false;
    }
    LastFaulted = true;
    ++BlocksFailed;
    static const QRegularExpression named(
        QStringLiteral("^(Cannot open file .*\\. )?Not enough memory to .*\\b\\d+(\\.\\d)? (byte|bytes|KiB|MiB|GiB)\\b.*\\.$"));
    if (!named.match(raised).hasMatch()) {
      Fail("a failed block was reported as \"" + raised.toStdString() + "\"");
    } else if (Reported.size() > 1) {
      Fail("one failure shown " + std::to_string(Reported.size()) + " times");
    } else if (const TSnapshot after = Snap(Hex); !(after == before)) {
      std::ostringstream o;
      o << "a failed command changed the editor\nbefore ";
      PrintTo(before, &o);
      o << "\nafter  ";
      PrintTo(after, &o);
      Fail(o.str());
    }
    Note("  (a block failed: " + raised.toStdString() + ")");
    CheckInvariants();
    return true;
  }

  // ------------------------------------------------------------- one step
  // Runs one command (Action), then compares the editor with what was
  // expected and keeps the history's spans.
  template <typename TAction>
  void Command(const std::string& what, const TBefore& b, TExpected e, TAction&& action, bool counts = true) {
    if (Failed) return;
    Commands += counts;
    Note(what);
    bool result = false;
    if (Faulted([&] { result = action(); }) || Failed) return;
    const std::string now = Hex.Bytes();
    if (e.Result) RUN_CHECK(result == *e.Result, "returned " << result);
    if (e.BytesKnown) {
      RUN_CHECK(now == e.Bytes, "\neditor   " << ShowBytes(now) << "\nexpected " << ShowBytes(e.Bytes));
      if (e.Selection) {
        const TSel start = Clamped(e.Selection->first, Hex.EditArea(), Hex.Size());
        const TSel end = Clamped(e.Selection->second, Hex.EditArea(), Hex.Size());
        RUN_CHECK(Hex.SelStart() == start && Hex.SelEnd() == end,
                  "selection " << ShowSel(Hex.SelStart()) << ".." << ShowSel(Hex.SelEnd()) << ", expected "
                               << ShowSel(start) << ".." << ShowSel(end));
      }
    }
    if (e.Overwrite) RUN_CHECK(Hex.States().testFlag(esOverwrite) == *e.Overwrite, "mode");
    Bytes = now;
    const int32_t index = Hex.UndoList().Index();
    if (index > b.UndoIndex) {
      Spans.erase(Spans.upper_bound(b.UndoIndex), Spans.end());
      TSpan s;
      s.First = b.UndoIndex + 1;
      s.Last = index;
      s.Before = b.Bytes;
      s.After = now;
      s.Middle = e.Middle;
      s.Loose = !e.BytesKnown;
      s.UndoSelection = e.UndoSelection;
      s.UndoArea = e.UndoArea;
      Spans[s.First] = std::move(s);
    } else {
      RUN_CHECK(index == b.UndoIndex, "a command took records out of the history");
      RUN_CHECK(now == b.Bytes, "the bytes changed with nothing recorded\nbefore " << ShowBytes(b.Bytes));
    }
    CheckInvariants();
  }

  // The expectations of a command run with Data on the state B.
  TExpected Expect(HexCommand c, const TBefore& b, const TArg& data) {
    TExpected e;
    e.UndoSelection = {{b.SelStart, b.SelEnd}};
    e.UndoArea = b.Area;
    Unchanged(e, b);
    const bool area = b.Area != eaNone;
    const bool edit = b.Enabled && b.Writable && area;
    const bool hasData = !b.Bytes.empty();
    if (!b.Enabled) {
      e.Result = false;
      return e;
    }
    TModel m = ModelOf(b);
    switch (c) {
      case HexCommand::InsertChar:
        if (!edit) e.Result = false;
        else FromModel(e, m, m.InsertChar(data.Value));
        break;
      case HexCommand::InsertDigits:
        if (!edit || b.Area != eaDigits) e.Result = false;
        else FromModel(e, m, m.InsertDigits(data.Text));
        break;
      case HexCommand::InsertBytes:
        if (!edit) e.Result = false;
        else FromModel(e, m, m.InsertString(data.Text));
        break;
      case HexCommand::DeleteLastChar: case HexCommand::DeleteChar: case HexCommand::DeleteToLineStart: case HexCommand::DeleteToLineEnd: case HexCommand::DeleteLine:
        if (!edit) e.Result = false;
        else FromModel(e, m, m.Delete(c));
        break;
      case HexCommand::ClearSelection: case HexCommand::ClearIndexSelection:
        if (!edit) e.Result = false;
        else FromModel(e, m, m.ClearSelectionCommand(c == HexCommand::ClearSelection));
        break;
      case HexCommand::SelectAll:
        // Selecting changes no byte: read-only mode allows it.
        if (!b.Enabled || !area) e.Result = false;
        else FromModel(e, m, m.SelectAll());
        break;
      case HexCommand::ClearAll:
        if (!edit) {
          e.Result = false;
        } else {
          FromModel(e, m, m.ClearAll());
          e.Middle.push_back(b.Bytes);  // after selecting all
        }
        break;
      case HexCommand::Copy:
        e.Result = hasData && (b.SelBytes() > 0 || b.SelDigits() > 0);
        e.Selection = {{b.SelStart, b.SelEnd}};
        break;
      case HexCommand::Cut:
        e.Result = hasData && b.Writable && (b.SelBytes() > 0 || b.SelDigits() > 0);
        if (*e.Result && area && b.SelBytes() > 0) {
          m.ClearSelectionCommand(true);
          FromModel(e, m, true);
        }
        break;
      case HexCommand::InsertMode:
        e.Result = b.Overwrite;
        e.Overwrite = false;
        break;
      case HexCommand::OverwriteMode:
        e.Result = !b.Overwrite;
        e.Overwrite = true;
        break;
      case HexCommand::ToggleMode:
        e.Result = true;
        e.Overwrite = !b.Overwrite;
        break;
      case HexCommand::Undo:
        e.Result = b.Writable && b.UndoIndex >= 0;
        break;
      default:
        // Movement, scrolling and focus change no bytes; their rules have
        // tests of their own.
        break;
    }
    return e;
  }

  // A command run directly or through its key; undo and redo are checked
  // against the history.
  void RunCommand(HexCommand c, const TArg& data, bool byKey, const std::string& what) {
    if (Failed) return;
    const TBefore b = Before();
    if (c == HexCommand::Undo || c == HexCommand::Redo) {
      ++Commands;
      Note(what);
      const bool can = b.Enabled && b.Writable && (c == HexCommand::Undo ? Hex.UndoList() : Hex.RedoList()).CanPop();
      bool result = can;
      if (Faulted([&] {
            if (byKey) SendBinding(c);
            else result = Hex.runCommand(c);
          }) ||
          Failed)
        return;
      const int32_t index = Hex.UndoList().Index();
      RUN_CHECK(result == can, "returned " << result);
      RUN_CHECK((index != b.UndoIndex) == can, "the history moved: " << (index != b.UndoIndex));
      if (index == b.UndoIndex) {
        RUN_CHECK(Hex.Bytes() == b.Bytes, "nothing undone or redone, yet the bytes changed");
        return;
      }
      RUN_CHECK(c == HexCommand::Undo ? index < b.UndoIndex : index > b.UndoIndex, "the history moved the wrong way");
      if (c == HexCommand::Undo) AfterUndo();
      else AfterRedo();
      return;
    }
    TExpected e = Expect(c, b, data);
    Command(what, b, e, [&] {
      if (byKey) {
        SendBinding(c);
        return e.Result.value_or(true);
      }
      return RunTyped(Hex, c, data);
    });
  }

  // Presses a key bound to C in the default map.
  void SendBinding(HexCommand c) {
    std::vector<const TKHexEditorKeyBinding*> keys;
    for (const TKHexEditorKeyBinding& k : DefaultKeyMapping())
      if (k.Command == c) keys.push_back(&k);
    const TKHexEditorKeyBinding& k = *keys[size_t(Dice.Below(int32_t(keys.size())))];
    const QKeyCombination key = k.Keys[0];
    const bool letter = key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z;
    const bool ctrl = key.keyboardModifiers() & Qt::ControlModifier;
    SendKey(key.key(), key.keyboardModifiers(), letter && ctrl ? QString(QChar(int(key.key()) & 0x1F)) : QString());
  }

  // A key pressed and released, as the window system delivers it.
  void SendKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&Hex, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&Hex, &release);
  }

  // ------------------------------------------------------------- actions
  // A selection made as a movement command makes it: a caret record, then
  // the new ends.
  void Select() {
    const TSel s = RandomPosition(), to = RandomPosition();
    const TBefore b = Before();
    TExpected e;
    Unchanged(e, b);
    e.UndoSelection = {{b.SelStart, b.SelEnd}};
    e.UndoArea = b.Area;
    e.Selection = {{s, to}};
    Command("select " + ShowSel(s) + ".." + ShowSel(to), b, e, [&] {
      MoveCaret(Hex, s, to);
      return true;
    }, false);
  }

  TSel RandomPosition() {
    const int32_t size = Hex.Size();
    const int32_t index = Dice.Below(size + 1);
    return {index, index < size ? Dice.Below(2) : 0};
  }

  std::string RandomBytes(int max) {
    std::string s;
    const int n = Dice.Below(max + 1);
    for (int i = 0; i < n; ++i) s.push_back(char(Dice.Chance(40) ? 'a' + Dice.Below(3) : Dice.Below(256)));
    return s;
  }

  std::string RandomDigitText(int max) {
    static const char digits[] = "0123456789abcdefABCDEF  \t";
    std::string t;
    const int n = Dice.Below(max + 1);
    for (int i = 0; i < n; ++i) t.push_back(digits[Dice.Below(int32_t(sizeof digits) - 1)]);
    if (Dice.Chance(8)) t.insert(size_t(Dice.Below(int32_t(t.size()) + 1)), 1, "gxZ-"[Dice.Below(4)]);
    return t;
  }

  std::string HexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string t;
    for (const char c : bytes) {
      if (!t.empty() && Dice.Chance(30)) t += Dice.Chance(80) ? ' ' : '\t';
      t += digits[uint8_t(c) >> 4];
      t += digits[uint8_t(c) & 15];
    }
    if (!t.empty() && Dice.Chance(10)) t.pop_back();  // an odd digit over
    return t;
  }

  void Step() {
    ++Steps;
    int32_t roll = Dice.Below(1000);
    // Keep the buffer small enough to meet its edges often.
    if (Hex.Size() > 400 && roll < 400) roll = 400 + Dice.Below(100);
    if (roll < 200) return Move();
    if (roll < 230) return Scroll();
    if (roll < 330) return Type();
    if (roll < 370) return InsertDigitsOrString();
    if (roll < 500) return Delete();
    if (roll < 530) return SelectOrClear();
    if (roll < 610) return Clipboard();
    if (roll < 680) return Search();
    if (roll < 700) return Mode();
    if (roll < 800) return UndoRedo();
    if (roll < 850) return BoundKey();
    if (roll < 950) return Property();
    if (roll < 985) return Mouse();
    return Files();
  }

  void Move() {
    if (Dice.Chance(10)) {
      QPoint p{Dice.Below(Hex.ClientWidth() + 60) - 30, Dice.Below(Hex.ClientHeight() + 60) - 30};
      const bool sel = Dice.Chance(30);
      RunCommand(sel ? HexCommand::SelGotoPoint : HexCommand::GotoPoint, TArg{.Point = p}, false,
                 std::string(sel ? "sel goto " : "goto ") + std::to_string(p.x()) + "," + std::to_string(p.y()));
      return;
    }
    const auto c = HexCommand(Dice.Below(29));  // HexCommand::Left .. HexCommand::SelEditorBottom but HexCommand::GotoPoint
    const auto cmd = c >= HexCommand::GotoPoint ? HexCommand(int(c) + 1) : c;
    RunCommand(cmd, {}, false, "move " + std::to_string(int(cmd)));
  }

  void Scroll() {
    const auto c = HexCommand(int(HexCommand::ScrollUp) + Dice.Below(5));
    RunCommand(c, {}, false, "scroll " + std::to_string(int(c)));
  }

  void Type() {
    if (Dice.Chance(30)) {
      // Typing through key events.
      const TBefore b = Before();
      static const char keys[] = "0123456789abcdefABCDEFxyz ~!";
      const char ch = keys[Dice.Below(int32_t(sizeof keys) - 1)];
      const bool ctrl = Dice.Chance(10) && ch >= 'x' && ch <= 'z';
      // Ctrl+X is cut; Ctrl+Y deletes the line; Ctrl+Z undoes: those go
      // through the key map.
      if (ctrl) {
        const HexCommand c = ch == 'x' ? HexCommand::Cut : ch == 'y' ? HexCommand::DeleteLine : HexCommand::Undo;
        RunCommand(c, {}, true, std::string("ctrl+") + ch);
        return;
      }
      int32_t value = -1;
      if (b.Area == eaDigits) value = DigitValue(ch);
      else if (b.Area == eaText) value = uint8_t(ch);
      TExpected e;
      if (value >= 0) {
        e = Expect(HexCommand::InsertChar, b, TArg{.Value = value});
      } else {
        Unchanged(e, b);
        e.Selection = {{b.SelStart, b.SelEnd}};
      }
      e.Result.reset();
      Command(std::string("key '") + ch + "'", b, e, [&] {
        const bool shifted = std::isupper(uint8_t(ch)) || ch == '~' || ch == '!';
        SendKey(Qt::Key(std::toupper(uint8_t(ch))), shifted ? Qt::ShiftModifier : Qt::NoModifier,
                QString(QChar(ch)));
        return true;
      });
      return;
    }
    const TBefore b = Before();
    int32_t value = b.Area == eaDigits && Dice.Chance(90) ? Dice.Below(16) : Dice.Below(256);
    RunCommand(HexCommand::InsertChar, TArg{.Value = value}, false, "type " + std::to_string(value));
  }

  void InsertDigitsOrString() {
    if (Dice.Chance(50)) {
      std::string t = Dice.Chance(70) ? HexOf(RandomBytes(4)) : RandomDigitText(8);
      RunCommand(HexCommand::InsertDigits, TArg{.Text = t}, false, "insert digits \"" + t + "\"");
    } else {
      std::string s = RandomBytes(6);
      RunCommand(HexCommand::InsertBytes, TArg{.Text = s}, false, "insert " + ShowBytes(s));
    }
  }

  void Delete() {
    if (Dice.Chance(25)) Select();  // something to delete
    const auto c = HexCommand(int(HexCommand::DeleteLastChar) + Dice.Below(5));
    RunCommand(c, {}, Dice.Chance(20) && c != HexCommand::DeleteToLineStart, "delete " + std::to_string(int(c)));
  }

  void SelectOrClear() {
    static const HexCommand commands[] = {HexCommand::SelectAll, HexCommand::ClearAll, HexCommand::ClearSelection, HexCommand::ClearIndexSelection};
    const HexCommand c = commands[Dice.Below(4)];
    if (c == HexCommand::ClearSelection || c == HexCommand::ClearIndexSelection) Select();
    RunCommand(c, {}, false, "command " + std::to_string(int(c)));
  }

  // ------------------------------------------------------------ clipboard

  void PutOnClipboard() {
    auto* mime = new QMimeData;
    const int32_t kind = Dice.Below(5);
    std::string what;
    switch (kind) {
      case 0: {
        const std::string t = Dice.Chance(60) ? HexOf(RandomBytes(5)) : RandomDigitText(6);
        mime->setText(QString::fromLatin1(t.data(), qsizetype(t.size())));
        what = "text \"" + t + "\"";
        break;
      }
      case 1: {
        std::string t = RandomBytes(6);
        mime->setText(QString::fromLatin1(t.data(), qsizetype(t.size())));
        what = "text " + ShowBytes(t);
        break;
      }
      case 2: {
        const std::string b = Dice.Chance(10) ? std::string() : RandomBytes(6);
        mime->setData(ClipboardBinaryFormat, QByteArray(b.data(), qsizetype(b.size())));
        if (Dice.Chance(50)) mime->setText(QStringLiteral("12"));
        what = "block " + ShowBytes(b);
        break;
      }
      case 3: {
        const std::string b = RandomBytes(6);
        mime->setData("application/octet-stream", QByteArray(b.data(), qsizetype(b.size())));
        what = "other format " + ShowBytes(b);
        break;
      }
      default:
        delete mime;
        mime = nullptr;
        QGuiApplication::clipboard()->clear();
        what = "nothing";
        break;
    }
    if (mime) QGuiApplication::clipboard()->setMimeData(mime);
    Note("clipboard: " + what);
  }

  void Clipboard() {
    const int32_t roll = Dice.Below(100);
    if (roll < 15) return PutOnClipboard();
    if (roll < 25) Select();  // something to copy or cut
    if (roll < 55) return CopyOrCut(roll < 42 ? HexCommand::Copy : HexCommand::Cut);
    Paste();
  }

  void CopyOrCut(HexCommand c) {
    const TBefore b = Before();
    const TClipboardContent old = ReadClipboardContent();
    const bool byKey = Dice.Chance(25);
    RunCommand(c, {}, byKey, c == HexCommand::Copy ? "copy" : "cut");
    if (Failed || LastFaulted || !b.Enabled) return;
    const bool ran = !b.Bytes.empty() && (b.SelBytes() > 0 || b.SelDigits() > 0) && (c == HexCommand::Copy || b.Writable);
    const TClipboardContent now = ReadClipboardContent();
    std::string text, binary;
    bool placed = false;
    if (ran && b.Area == eaDigits) {
      TSel lo = b.Low(), hi = b.High();
      if (lo.Index == hi.Index && lo.Digit > hi.Digit) std::swap(lo, hi);
      text = DigitText(b.Bytes, lo, hi);
      placed = true;
    } else if (ran && b.SelBytes() > 0) {
      const TSel lo = b.Low();
      binary = b.Bytes.substr(size_t(lo.Index), size_t(b.SelBytes()));
      for (const char ch : binary) text.push_back(Mapping[uint8_t(ch)]);
      if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
      placed = true;
    }
    if (!placed) {
      RUN_CHECK(now.Formats == old.Formats && now.Text == old.Text && now.Binary == old.Binary,
                "the clipboard changed though nothing was copied");
      return;
    }
    RUN_CHECK(now.Text == text, "clipboard text \"" << now.Text << "\", expected \"" << text << "\"");
    RUN_CHECK(now.HasBinary == (b.Area != eaDigits), "binary block present: " << now.HasBinary);
    RUN_CHECK(now.Binary == binary, "clipboard block " << ShowBytes(now.Binary));
  }

  void Paste() {
    const TBefore b = Before();
    const TClipboardContent clip = ReadClipboardContent();
    TExpected e;
    e.UndoSelection = {{b.SelStart, b.SelEnd}};
    e.UndoArea = b.Area;
    Unchanged(e, b);
    const bool enabled = b.Enabled && b.Writable && b.Area != eaNone && !clip.Formats.empty();
    e.Result = enabled;
    if (enabled) {
      TModel m = ModelOf(b);
      ModelPaste(m, clip, &e.Middle);
      e.Bytes = m.S.Bytes;
      e.Selection = {{m.S.SelStart, m.S.SelEnd}};
    }
    const bool byKey = Dice.Chance(25);
    Command("paste", b, e, [&] {
      if (byKey) {
        SendBinding(HexCommand::Paste);
        return enabled;
      }
      return Hex.paste();
    });
  }

  // ------------------------------------------------------- search, replace
  std::string RandomFindText() {
    const std::string& b = Bytes;
    const int32_t roll = Dice.Below(100);
    if (roll < 55 && !b.empty()) {
      const int32_t at = Dice.Below(int32_t(b.size()));
      std::string t = b.substr(size_t(at), size_t(1 + Dice.Below(3)));
      if (Dice.Chance(30))
        for (char& ch : t)
          if (std::isalpha(uint8_t(ch))) ch = char(ch ^ 0x20);
      return t;
    }
    if (roll < 85) return RandomBytes(3);
    if (roll < 93) return std::string(size_t(Dice.Below(3)), ' ');
    return RandomDigitText(4);
  }

  TKHexEditorSearchOptions RandomOptions() {
    TKHexEditorSearchOptions o;
    auto maybe = [&](TKHexEditorSearchOption x, int p) {
      if (Dice.Chance(p)) o.setFlag(x);
    };
    maybe(esoReplaceAll, 40);
    maybe(esoBackward, 35);
    maybe(esoEntireScope, 40);
    maybe(esoNewSearch, 65);
    maybe(esoMatchCase, 40);
    maybe(esoPromptOnReplace, 50);
    maybe(esoSelectedOnly, 20);
    maybe(esoHexDigits, 35);
    maybe(esoHexConverted, 5);
    return o;
  }

  void Search() {
    const bool replace = Dice.Chance(45);
    if (!Dice.Chance(40) || Record.TextToFind.empty()) {
      // A new record as a dialog fills it.
      Record = {};
      Record.Options = RandomOptions();
      Record.TextToFind = RandomFindText();
      Record.TextToReplace = Dice.Chance(20) ? std::string() : RandomBytes(3);
      if (Record.Options.testFlag(esoHexDigits)) {
        if (Dice.Chance(85)) Record.TextToFind = HexOf(Record.TextToFind);
        if (Dice.Chance(85)) Record.TextToReplace = HexOf(Record.TextToReplace);
      }
    } else if (Dice.Chance(30)) {
      // Search again with a tweak.
      Record.Options.setFlag(esoBackward, Dice.Chance(50));
      if (Dice.Chance(30)) Record.Options.setFlag(esoReplaceAll, Dice.Chance(50));
    }
    if (Dice.Chance(15)) {
      Record.ScopeStart = Dice.Below(Hex.Size() + 12) - 6;
      Record.ScopeEnd = Dice.Below(Hex.Size() + 12) - 6;
    }
    if (Dice.Chance(15)) Select();
    const TBefore b = Before();
    const bool prompting = Dice.Chance(60);
    std::vector<TKHexEditorReplaceAction> script;
    for (int i = 0; i < 6; ++i) {
      const int32_t r = Dice.Below(100);
      script.push_back(r < 45 ? eraYes : r < 75 ? eraNo : r < 88 ? eraAll : eraCancel);
    }
    const bool enabled = b.Enabled && !b.Bytes.empty() && (!replace || (b.Writable && b.Area != eaNone));
    TSearchOutcome model = ModelSearch(Record, replace, b.Bytes, b.SelStart, b.SelEnd, prompting, script);

    TExpected e;
    Unchanged(e, b);
    e.Result = enabled;
    if (enabled) {
      e.Bytes = model.Bytes;
      e.Selection = {{model.SelStart, model.SelEnd}};
      // One record: its undo gives back the bytes and the selection from
      // before the command.
      if (model.Replaced > 0) {
        e.UndoSelection = {{b.SelStart, b.SelEnd}};
        e.UndoArea = b.Area;
      }
    }
    Expected = &model;
    Script = &script;
    PromptCount = 0;
    std::ostringstream what;
    what << (replace ? "replace " : "search ") << ShowBytes(Record.TextToFind) << " by "
         << ShowBytes(Record.TextToReplace) << " options " << Record.Options.toInt() << " scope "
         << Record.ScopeStart << ".." << Record.ScopeEnd << (prompting ? " prompting" : "");
    TKHexEditorSearchData& record = Record;
    Command(what.str(), b, e, [&] {
      // The prompt comes back on every way out, a failed replace too.
      struct TPrompt {
        TCommandRun* Run;
        bool Off;
        ~TPrompt() {
          if (!Off) return;
          QObject::connect(&Run->Hex, &HexView::replaceAsked, [run = Run](const std::string& f, const std::string& t, TKHexEditorReplaceAction* actionOut) {
            TKHexEditorReplaceAction& action = *actionOut;
            run->Prompted(&run->Hex, f, t, action);
          });
        }
      } prompt{this, !prompting};
      if (!prompting) QObject::disconnect(&Hex, &HexView::replaceAsked, nullptr, nullptr);
      return (replace ? Hex.replace(record) : Hex.find(record));
    });
    Expected = nullptr;
    Script = nullptr;
    if (Failed || LastFaulted || !enabled) return;
    RUN_CHECK(PromptCount == model.Prompts.size(), PromptCount << " prompts, expected " << model.Prompts.size());
    const TKHexEditorSearchData& m = model.Record;
    RUN_CHECK(Record.ErrorReason == m.ErrorReason, "error " << int(Record.ErrorReason) << ", expected "
                                                             << int(m.ErrorReason));
    RUN_CHECK(Record.Options == m.Options, "options " << Record.Options.toInt() << ", expected "
                                                      << m.Options.toInt());
    RUN_CHECK(Record.ScopeStart == m.ScopeStart && Record.ScopeEnd == m.ScopeEnd,
              "scope " << Record.ScopeStart << ".." << Record.ScopeEnd);
    RUN_CHECK(Record.TextToFind == m.TextToFind && Record.TextToReplace == m.TextToReplace, "texts");
    Matches += model.Matched;
    Replacements += model.Replaced;
    if (Hex.UndoList().Index() > b.UndoIndex) {
      const TKHexEditorChangeItem& record = Hex.UndoList().Item(Hex.UndoList().Index());
      RUN_CHECK(record.Reason == ecrReplace && record.Replaced, "a replace left another record");
      ++(record.Replaced->isWhole() ? WholeRecords : PieceRecords);
    }
  }

  void Prompted(HexView* sender, const std::string& f, const std::string& r,
                TKHexEditorReplaceAction& action) {
    if (!Expected) {
      Fail("a prompt outside a replace");
      return;
    }
    const size_t k = PromptCount++;
    if (k >= Expected->Prompts.size()) {
      Fail("one prompt too many");
      action = eraCancel;
      return;
    }
    const auto [incoming, p] = Expected->Prompts[k];
    RUN_CHECK(sender == &Hex, "sender");
    RUN_CHECK(f == Expected->Find && r == Expected->Replace, "prompt texts " << ShowBytes(f) << " / " << ShowBytes(r));
    RUN_CHECK(action == incoming, "prompt " << k << " got action " << int(action) << ", expected " << int(incoming));
    const TKHexEditorArea area = Hex.EditArea();
    const TSel start = Clamped({int32_t(p), 0}, area, Hex.Size());
    const TSel end = Clamped({int32_t(p + Expected->PatternLength), 0}, area, Hex.Size());
    RUN_CHECK(Hex.SelStart() == start && Hex.SelEnd() == end, "prompt " << k << " shows " << ShowSel(Hex.SelStart())
                                                                          << ".." << ShowSel(Hex.SelEnd()));
    action = k < Script->size() ? (*Script)[k] : eraYes;
  }

  // ------------------------------------------------------------- the rest
  void Mode() {
    static const HexCommand commands[] = {HexCommand::InsertMode, HexCommand::OverwriteMode, HexCommand::ToggleMode, HexCommand::GotFocus,
                                                  HexCommand::LostFocus};
    const HexCommand c = commands[Dice.Below(5)];
    RunCommand(c, {}, c == HexCommand::ToggleMode && Dice.Chance(30), "mode " + std::to_string(int(c)));
  }

  void UndoRedo() {
    const bool undo = Dice.Chance(60);
    RunCommand(undo ? HexCommand::Undo : HexCommand::Redo, {}, Dice.Chance(20), undo ? "undo" : "redo");
  }

  void BoundKey() {
    const TKHexEditorKeyMapping& map = DefaultKeyMapping();
    const HexCommand c = map[size_t(Dice.Below(int32_t(map.size())))].Command;
    if (c == HexCommand::Paste) return Paste();
    if (c == HexCommand::Copy || c == HexCommand::Cut) return CopyOrCut(c);
    RunCommand(c, {}, true, "key for " + std::to_string(int(c)));
  }

  void Property() {
    const TBefore b = Before();
    std::ostringstream what;
    bool selectionKept = true;  // only EditArea and DrawStyles may clamp it
    switch (Dice.Below(16)) {
      case 0: case 1: {
        static const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 32, 64, 127, 128, 0, 200, -3};
        const int32_t v = sizes[Dice.Below(int32_t(std::size(sizes)))];
        Hex.SetLineSize(v);
        what << "LineSize " << v;
        break;
      }
      case 2: case 3: {
        TKHexEditorDrawStyles d = TKHexEditorDrawStyles::fromInt(uint32_t(Dice.Below(256)));
        if (Dice.Chance(80)) d.setFlag(Dice.Chance(50) ? edDigits : edText);
        Hex.SetDrawStyles(d);
        selectionKept = false;
        what << "DrawStyles " << d.toInt();
        break;
      }
      case 4: case 5: {
        const auto a = TKHexEditorArea(Dice.Below(4));
        Hex.SetEditArea(a);
        selectionKept = false;
        what << "EditArea " << int(a);
        break;
      }
      case 6: {
        const int32_t v = Dice.Below(12) - 1;
        Hex.SetDigitGrouping(v);
        what << "DigitGrouping " << v;
        break;
      }
      case 7: {
        const int32_t v = Dice.Below(14) - 1;
        Hex.SetAddressSize(v);
        Hex.SetAddressMode(Dice.Chance(50) ? eamHex : eamDec);
        static const char* prefixes[] = {"", "0x", "$", "address:"};
        Hex.SetAddressPrefix(prefixes[Dice.Below(4)]);
        what << "address " << v;
        break;
      }
      case 8: {
        const int w = Dice.Chance(10) ? Dice.Below(12) : 20 + Dice.Below(900);
        const int h = Dice.Chance(10) ? Dice.Below(25) : 20 + Dice.Below(500);
        Hex.SetClientSize(w, h);
        what << "client " << w << "x" << h;
        break;
      }
      case 9: {
        Hex.FixedCharWidth = 1 + Dice.Below(20);
        Hex.FixedLineHeight = 1 + Dice.Below(30);
        Hex.ApplyMetrics();
        what << "metrics " << Hex.FixedCharWidth << "x" << Hex.FixedLineHeight;
        break;
      }
      case 10: case 11:
        Hex.SetReadOnly(!Hex.ReadOnly());
        what << "ReadOnly " << Hex.ReadOnly();
        break;
      case 12: {
        TKHexEditorOptions o = Hex.Options();
        const auto x = TKHexEditorOption(Dice.Below(3));
        o.setFlag(x, !o.testFlag(x));
        Hex.SetOptions(o);
        what << "Options " << o.toInt();
        break;
      }
      case 13: {
        TKHexEditorCharMapping map = DefaultCharMapping();
        if (Dice.Chance(70))
          for (int i = 0; i < 8; ++i) map[size_t(Dice.Below(256))] = char(Dice.Below(256));
        Hex.SetCharMapping(map);
        Mapping = map;
        what << "CharMapping";
        break;
      }
      case 14:
        if (Dice.Chance(40)) {
          Hex.setEnabled(!Hex.isEnabled());
          what << "enabled " << Hex.isEnabled();
        } else if (Dice.Chance(50)) {
          GiveFocus(&Hex);
          what << "focus";
        } else {
          Hex.clearFocus();
          what << "no focus";
        }
        break;
      default: {
        const int bars = int(Dice.Below(4));
        Hex.setHorizontalScrollBarPolicy(bars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        Hex.setVerticalScrollBarPolicy(bars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        Hex.SetFrame(!Dice.Chance(50));
        what << "scroll bars " << bars << " frame " << Hex.HasFrame();
        break;
      }
    }
    Note(what.str());
    if (selectionKept) {
      RUN_CHECK(Hex.SelStart() == b.SelStart && Hex.SelEnd() == b.SelEnd, "a property moved the selection");
    } else {
      const TKHexEditorArea area = Hex.EditArea();
      RUN_CHECK(Hex.SelStart() == Clamped(b.SelStart, area, Hex.Size()) &&
                    Hex.SelEnd() == Clamped(b.SelEnd, area, Hex.Size()),
                "the area changed, the selection more than clamped");
    }
    RUN_CHECK(Hex.UndoList().Index() == b.UndoIndex, "a property change was recorded");
    CheckInvariants();
  }

  void Mouse() {
    QWidget* vp = Hex.viewport();
    const QPointF p(Dice.Below(Hex.ClientWidth() + 80) - 40, Dice.Below(Hex.ClientHeight() + 80) - 40);
    if (Dice.Chance(30)) {
      const int delta = Dice.Chance(30) ? Dice.Below(241) - 120 : (Dice.Chance(50) ? 120 : -120);
      const Qt::KeyboardModifiers mods = Dice.Chance(20) ? Qt::ControlModifier : Qt::NoModifier;
      QWheelEvent wheel(p, vp->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                        false);
      const TBefore b = Before();
      Note("wheel " + std::to_string(delta));
      QApplication::sendEvent(vp, &wheel);
      RUN_CHECK(Hex.SelStart() == b.SelStart && Hex.SelEnd() == b.SelEnd, "the wheel moved the selection");
      CheckInvariants();
      return;
    }
    // A press (a command), a drag and a release.
    const TBefore b = Before();
    TExpected e;
    Unchanged(e, b);
    e.UndoSelection = {{b.SelStart, b.SelEnd}};
    e.UndoArea = b.Area;
    const bool shift = Dice.Chance(30);
    const QPointF to(Dice.Below(Hex.ClientWidth() + 80) - 40, Dice.Below(Hex.ClientHeight() + 80) - 40);
    std::ostringstream what;
    what << "mouse " << p.x() << "," << p.y() << " to " << to.x() << "," << to.y() << (shift ? " shift" : "");
    Command(what.str(), b, e, [&] {
      const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
      QMouseEvent press(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
      QApplication::sendEvent(vp, &press);
      QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
      QApplication::sendEvent(vp, &move);
      QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, mods);
      QApplication::sendEvent(vp, &release);
      Hex.ScrollTimer()->stop();
      return true;
    });
    RUN_CHECK(!Hex.States().testFlag(esMouseSelecting), "still selecting after the release");
  }

  void Files() {
    const int32_t roll = Dice.Below(100);
    if (roll < 40) {
      TMemoryStream out;
      Hex.SaveToStream(out);
      Note("save to a stream");
      RUN_CHECK(out.Data() == Bytes, "saved " << ShowBytes(out.Data()));
      return;
    }
    if (roll < 70) {
      // A save point: with eoUndoAfterSave the history stays, otherwise it goes.
      Hex.SetModified(false);
      Note("saved");
      RUN_CHECK(!Hex.Modified(), "modified after a save");
      if (!Hex.UndoList().CanPop() && Hex.UndoList().Count() == 0) StartHistory();
      return;
    }
    std::string bytes = RandomBytes(Dice.Chance(50) ? 0 : 80);
    TMemoryStream in(bytes);
    Note("load " + ShowBytes(bytes));
    if (Faulted([&] { Hex.LoadFromStream(in); }) || Failed) return;
    if (!bytes.empty()) {
      Bytes = bytes;
      StartHistory();
      RUN_CHECK(!Hex.UndoList().CanPop() && !Hex.RedoList().CanPop(), "history kept after a load");
    }
    CheckInvariants();
  }

  std::deque<std::string> Recent;
  std::map<int32_t, TSpan> Spans;
  std::string Original;  // the bytes the history begins with
  int StretchLength = 0, StretchSteps = 0;
  TKHexEditorSearchData Record;
  TKHexEditorCharMapping Mapping = DefaultCharMapping();
  const TSearchOutcome* Expected = nullptr;
  const std::vector<TKHexEditorReplaceAction>* Script = nullptr;
  size_t PromptCount = 0;
#undef RUN_CHECK
};

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoll(v, nullptr, 10) : fallback;
}

// The same run with one of the first data blocks of two in five commands
// failing: each such command must say so and change nothing, all others
// must do what the model says.
TEST(RandomCommands, FailingBlocksChangeNothing) {
  const int64_t count = EnvNumber("BYTELOOM_RANDOM_FAULT_COMMANDS", 20000);
  const auto seed = uint32_t(EnvNumber("BYTELOOM_RANDOM_SEED", 20260611));
  const auto started = std::chrono::steady_clock::now();
  TCommandRun run(seed, true);
  run.Run(count);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "random commands with failing blocks: seed " << seed << ", " << run.Commands << " commands, "
            << run.BlocksFailed << " of them failed by a block and changed nothing, " << run.Undos << " undo and "
            << run.Redos << " redo steps checked, " << seconds << " s" << std::endl;
  EXPECT_GE(run.Commands, count);
  EXPECT_GT(run.BlocksFailed, count / 100);
}

TEST(RandomCommands, EditorKeepsItsInvariantsAndFollowsThePlainBytes) {
  const int64_t count = EnvNumber("BYTELOOM_RANDOM_COMMANDS", 50000);
  const auto seed = uint32_t(EnvNumber("BYTELOOM_RANDOM_SEED", 20260611));
  const auto started = std::chrono::steady_clock::now();
  TCommandRun run(seed);
  run.Run(count);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "random commands: seed " << seed << ", " << run.Commands << " commands in " << run.Steps
            << " steps, " << run.Stretches << " stretches undone and redone whole, " << run.Undos << " undo and "
            << run.Redos << " redo steps checked, " << run.Matches << " searches matched, " << run.Replacements
            << " replacements in " << run.PieceRecords << " piece and " << run.WholeRecords << " whole-buffer records, "
            << seconds << " s" << std::endl;
  EXPECT_GE(run.Commands, count);
}

}  // namespace
