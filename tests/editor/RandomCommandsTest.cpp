// A seeded random run over the whole command set: movement, typing, editing,
// clipboard, search and replace, modes, focus, undo and redo, keys, mouse and
// wheel, and property changes (lineSize, drawStyles, editArea, the view's
// size ...) in between. After every step the selection and the view keep
// their invariants and the bytes match a plain byte string kept beside the
// editor; every undo lands on bytes the history really had, and at the end
// of each stretch undoing everything gives back the bytes it began with.
//
// The suite runs a fixed seed. For a long run (BYTELOOM_RANDOM_SEED picks
// another seed):
//   BYTELOOM_RANDOM_COMMANDS=1000000 build/tests/test_editor --gtest_filter='randomCommands.*'
//
// In its failure mode one of the data blocks a command asks for fails now
// and then (failNthBlock): the command must then say so, naming the action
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
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "EditModel.h"
#include "editor/HexViewSearch.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"

namespace {

// The argument of a command that takes one.
struct Arg {
  // Only the member a command reads matters. InsertChar reads value, InsertDigits and InsertBytes
  // read text, GotoPoint and SelGotoPoint read point, and every other command leaves all three at
  // their defaults.
  int32_t value = 0;
  std::string text;
  QPoint point;
};

// Runs C through its typed method.
bool runTyped(HexView& hex, HexCommand c, const Arg& arg) {
  // Commands that carry an argument go to their own typed methods. Every other command goes
  // through runCommand, so its Arg is ignored. Texts are passed as views over the string's bytes,
  // so zero bytes inside them are kept.
  switch (c) {
    case HexCommand::GotoPoint: case HexCommand::SelGotoPoint:
      return hex.gotoPoint(arg.point, c == HexCommand::SelGotoPoint);
    case HexCommand::InsertChar:
      return hex.insertChar(arg.value);
    case HexCommand::InsertDigits:
      return hex.insertDigits(QByteArrayView(arg.text.data(), qsizetype(arg.text.size())));
    case HexCommand::InsertBytes:
      return hex.insertBytes(QByteArrayView(arg.text.data(), qsizetype(arg.text.size())));
    default:
      return hex.runCommand(c);
  }
}

using namespace edit_model;

// Renders a selection end as {index,digit} for failure messages; for example byte 3, digit 1
// prints as {3,1}.
std::string showSel(Sel s) { return "{" + std::to_string(s.index) + "," + std::to_string(s.digit) + "}"; }

// ---------------------------------------------------------------- the run

// The editor's state before a step.
struct Before {
  // Taken from plainBytes rather than read from the editor; checkInvariants held the two equal
  // after the previous step.
  std::string bytes;
  Sel selStart, selEnd;
  EditArea area = eaDigits;
  bool overwrite = false;
  bool writable = true;
  bool enabled = true;
  int32_t lineSize = 16;
  // The undo list's index before the step, -1 when no record is in force. command compares it with
  // the index afterwards to learn which records the step added.
  int32_t undoIndex = -1;
  // Sizes of the selection in whole bytes and in digits, whichever end comes first. For example
  // {5,1}..{2,0} gives 3 bytes and 1 digit.
  int32_t selBytes() const { return std::abs(selEnd.index - selStart.index); }
  int32_t selDigits() const { return std::abs(selEnd.digit - selStart.digit); }
  // low and high order the ends by index only. On equal indexes low is selStart and high is selEnd
  // whatever their digits, which copyOrCut puts right for its digit text.
  Sel low() const { return selEnd.index < selStart.index ? selEnd : selStart; }
  Sel high() const { return selEnd.index < selStart.index ? selStart : selEnd; }
};

// What a step must do.
struct Expected {
  // Empty when the return value is not checked, as for commands sent as key presses.
  std::optional<bool> Result;
  // When false, neither the bytes nor the selection are compared, and the step's span is marked
  // loose.
  bool bytesKnown = false;
  std::string bytes;
  std::optional<std::pair<Sel, Sel>> selection;  // before the final clamp
  // Byte strings an undo or redo may stop on inside the step, besides its first and last states.
  std::vector<std::string> middle;
  // What an undo back to the step's first record restores; none when the
  // step's first record holds no selection worth checking.
  std::optional<std::pair<Sel, Sel>> undoSelection;
  EditArea undoArea = eaDigits;
  // Set only by the mode commands; when empty, the overwrite state is not compared.
  std::optional<bool> overwrite;
};

// The records of one step: where an undo or redo may stop and the bytes
// that belong there.
struct Span {
  // Undo-list indexes of the step's first and last record, both inclusive.
  int32_t first = 0, last = 0;
  // Plain bytes before and after the step: an undo back to first must land on before, and a redo
  // up to last must land on after.
  std::string before, after;
  std::vector<std::string> middle;
  bool loose = false;  // no prediction was made: the middle is not known
  std::optional<std::pair<Sel, Sel>> undoSelection;
  EditArea undoArea = eaDigits;
};

// Drives one seeded run. It draws each step from its Dice, predicts the step through the edit
// model, runs it on a TestHexEditor, then checks the editor, the history and the clipboard.
// plainBytes, the span map and the prompt expectations are shared by all step methods. The first
// failed check sets failed, after which every step and the run loop return at once.
class CommandRun {
 public:
  // The reporter in place before the run is kept in m_reporter so the destructor can restore it.
  // Meanwhile errorReporter collects into reported, which faulted reads.
  explicit CommandRun(uint32_t seed, bool faults = false)
      : seed(seed), faults(faults), dice(seed), hex(400, 200), m_reporter(errorReporter) {
    // Errors a key raises are shown at the control: collected here.
    errorReporter = [this](const QString& m) { reported << m; };
    // What earlier tests left there may be megabytes: each step keeps copies
    // of the bytes.
    QGuiApplication::clipboard()->clear();
    // Well above the 6000 records at which run ends a stretch, so a stretch normally closes before
    // the history reaches its limit.
    hex.setUndoLimit(10000);
    hex.setLineSize(8);
    // Every replace prompt goes to prompted, which checks it against the model's expected prompts
    // and answers from the step's script. Search disconnects this handler for non-prompting runs
    // and reconnects it afterwards.
    QObject::connect(&hex, &HexView::replaceAsked,
                     [this](const std::string& f, const std::string& r, ReplaceAction* actionOut) {
                       prompted(&hex, f, r, *actionOut);
                     });
    // The editor starts with focus; property steps later take focus away and give it back at
    // random.
    giveFocus(&hex);
    newStretch();
  }

  // Runs steps until Count commands have run or a check fails.
  void run(int64_t count) {
    // A pass may run no counted command (a property change, a wheel, a save) or a counted one
    // after an uncounted select. The loop ends once count counted commands have run or a check has
    // failed.
    while (commandCount < count && !failed) {
      Step();
      // A stretch ends after its drawn number of steps or once the undo list holds more than 6000
      // records. Ending it undoes and redoes the whole history.
      if (++stretchSteps >= stretchLength || hex.undoList().count() > 6000) endStretch();
      // Every eighth step (steps & 7 is 0 at 8, 16, ...) repaints the viewport, so painting runs
      // on the states commands leave behind.
      if ((steps & 7) == 0 && !failed) hex.viewport()->repaint();
      // Every 256th step lets queued events such as timers run.
      if ((steps & 255) == 0) QApplication::processEvents();
    }
    // The final stretch is unwound as well, unless a failure stopped the run; then the state is
    // left as the report shows it.
    if (!failed) endStretch();
  }

  ~CommandRun() {
    // Disarms any pending block failure and restores the earlier reporter, so later tests run
    // without this run's hooks.
    failNthBlock(0);
    errorReporter = m_reporter;
  }

  uint32_t seed;
  bool faults;
  Dice dice;
  TestHexEditor hex;
  std::string plainBytes;  // the plain byte string beside the editor
  bool failed = false;
  int64_t steps = 0, commandCount = 0, stretches = 0, undos = 0, redos = 0, matches = 0, replacements = 0;
  int64_t blocksFailed = 0;
  int64_t wholeRecords = 0, pieceRecords = 0;  // replace records of either kind
  // Stretches over the pieces of a file (as large files are opened), and
  // whether the current one is.
  int64_t fileStretches = 0;
  bool overFile = false;
  QTemporaryDir files;

 private:
  // The error reporter that was installed before this run.
  std::function<void(const QString&)> m_reporter;
  // Messages the editor reported during the current command; faulted clears it before each run.
  QStringList reported;
  // Whether a block failed in the last command run through Faulted.
  bool lastFaulted = false;
  // ------------------------------------------------------------ reporting
  void fail(const std::string& what) {
    // Only the first failure is reported, because failed also stops run and every later step.
    if (failed) return;
    failed = true;
    std::ostringstream o;
    // The report names the seed and the step, so the run can be repeated with
    // BYTELOOM_RANDOM_SEED. It then lists the recent notes, the editor's state and the model's
    // bytes.
    o << what << "\nseed " << seed << ", step " << steps << " (command " << commandCount << ")\nlast steps:";
    for (const std::string& s : recent) o << "\n  " << s;
    o << "\neditor: " << renderMarkup(hex.state()) << " area " << int(hex.editArea()) << " line size " << hex.lineSize()
      << "\nmodel:  " << showBytes(plainBytes);
    ADD_FAILURE() << o.str();
  }
  // Keeps the 16 most recent step descriptions for the failure report; older ones drop off the
  // front.
  void note(std::string what) {
    recent.push_back(std::move(what));
    if (recent.size() > 16) recent.pop_front();
  }
// Checks a condition inside a void member: on failure it reports the condition's text plus the
// detail and returns from the calling method. It is undefined again at the end of the class.
#define RUN_CHECK(cond, detail)           \
  do {                                    \
    if (!(cond)) {                        \
      std::ostringstream detail_;         \
      detail_ << #cond << ": " << detail; \
      fail(detail_.str());                \
      return;                             \
    }                                     \
  } while (0)

  // --------------------------------------------------------------- state
  Before before() {
    // Captures what the predictions need. Each field is read before the command runs, so it
    // describes the state the command started from.
    Before b;
    b.bytes = plainBytes;
    b.selStart = hex.selStart();
    b.selEnd = hex.selEnd();
    b.area = hex.editArea();
    b.overwrite = hex.states().testFlag(esOverwrite);
    b.writable = !hex.readOnly();
    b.enabled = hex.isEnabled();
    b.lineSize = hex.lineSize();
    b.undoIndex = hex.undoList().index();
    return b;
  }

  // A model starting from B: bytes, both selection ends and area, plus the overwrite mode and the
  // line size.
  Model modelOf(const Before& b) const {
    Model m;
    m.current = {b.bytes, b.selStart, b.selEnd, b.area};
    m.overwrite = b.overwrite;
    m.lineSize = b.lineSize;
    return m;
  }

  // A model step of Model: bytes, selection and result.
  static void fromModel(Expected& e, const Model& m, bool result) {
    // Called after a model call has run: its result and the model's new bytes and selection become
    // the expectation. command clamps the selection before comparing.
    e.Result = result;
    e.bytesKnown = true;
    e.bytes = m.current.bytes;
    e.selection = {{m.current.selStart, m.current.selEnd}};
  }

  // The default expectation: the bytes stay as they were. The selection and the result stay
  // unchecked unless a caller sets them.
  void unchanged(Expected& e, const Before& b) {
    e.bytesKnown = true;
    e.bytes = b.bytes;
  }

  void checkInvariants() {
    const int32_t size = hex.dataSize();
    // Pieces over a file never become one block.
    RUN_CHECK((size == 0 || overFile) == (hex.buffer() == nullptr) && hex.empty() == (size == 0), "size " << size);
    // After every step the editor's bytes must equal the plain string; that equality lets
    // plainBytes serve as the next step's model input.
    RUN_CHECK(hex.bytes() == plainBytes, "\neditor " << showBytes(hex.bytes()) << "\nmodel  " << showBytes(plainBytes));
    const EditArea area = hex.editArea();
    // The area must already be the one settledArea gives for the current draw styles.
    RUN_CHECK(settledArea(area, hex.drawStyles()) == area, "area " << int(area));
    RUN_CHECK(validPosition(hex.selStart(), area, size), "SelStart " << showSel(hex.selStart()));
    RUN_CHECK(validPosition(hex.selEnd(), area, size), "SelEnd " << showSel(hex.selEnd()));
    // Scroll positions must stay between 0 and their maxima through client size, metrics and line
    // size changes.
    RUN_CHECK(hex.topLine() >= 0 && hex.topLine() <= hex.getMaxTopLine(0), "TopLine " << hex.topLine());
    RUN_CHECK(hex.leftChar() >= 0 && hex.leftChar() <= hex.getMaxLeftChar(0), "LeftChar " << hex.leftChar());
    const UndoList& undo = hex.undoList();
    // The index is -1 when nothing is in force and at most the last record.
    RUN_CHECK(undo.index() >= -1 && undo.index() < undo.count(), "undo index " << undo.index());
    // Each command must close any undo group it opens, including one that a failed block
    // interrupted.
    RUN_CHECK(undo.groupLevel() == 0, "an undo group left open");
    RUN_CHECK(!hex.states().testFlag(esCaretUpdating), "caret update left running");
  }

  // ------------------------------------------------------------ stretches
  // A stretch starts from fresh bytes and an empty history.
  void newStretch() {
    std::string bytes;
    if (dice.chance(10)) {
      // A short motif repeated: many occurrences, which a replace keeps as
      // a whole buffer rather than pieces.
      std::string motif;
      // The motif is one or more letters among a, b and c. The loop below draws its length bound
      // anew on every pass, so it stops the first time the bytes reach the bound just drawn.
      for (int i = 1 + dice.below(4); i > 0; --i) motif.push_back(char('a' + dice.below(3)));
      while (bytes.size() < size_t(100 + dice.below(300))) bytes += motif;
    } else {
      // Otherwise the bytes are sometimes empty, usually short and now and then longer. Some of
      // them are the letters a to c, which random texts also use, so found texts often occur more
      // than once.
      const int n = dice.chance(5) ? 0 : dice.below(dice.chance(20) ? 300 : 64);
      for (int i = 0; i < n; ++i) bytes.push_back(char(dice.chance(30) ? 'a' + dice.below(3) : dice.below(256)));
    }
    // Over a file, the bytes are written to a file in the temporary directory and opened, so the
    // editor holds pieces rather than one block; checkInvariants relies on overFile for its buffer
    // check.
    overFile = dice.chance(30);
    if (overFile) {
      // Each stretch its own file: the last one's pieces may still read theirs.
      const QString path = files.filePath(QStringLiteral("stretch%1.bin").arg(stretches));
      QFile f(path);
      // Both the open and a complete write are required; otherwise the run fails.
      RUN_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()),
                "cannot write " << path.toStdString());
      f.close();
      hex.document()->openFile(path);
      ++fileStretches;
    } else {
      hex.setBytes(bytes);
    }
    // The model restarts from the same bytes with an empty span map.
    plainBytes = bytes;
    startHistory();
    // Each stretch lasts a freshly drawn number of steps, at least 100.
    stretchLength = 100 + dice.below(500);
    stretchSteps = 0;
  }

  void startHistory() {
    // Spans describe only records made since this point, and original is what undoing all of them
    // must give back.
    spans.clear();
    original = plainBytes;
  }

  // Undoes everything, checking each step, then redoes everything.
  void endStretch() {
    ++stretches;
    note("end of stretch: undo and redo everything");
    hex.setEnabled(true);
    hex.setReadOnly(false);
    // What waits to be redone belongs to the history's end.
    for (int guard = hex.redoList().count() + 2; guard > 0 && !failed; --guard) {
      if (!hex.redo()) break;
      afterRedo();
    }
    if (failed) return;
    // final and top record the history's end, which redoing everything must reach again.
    const std::string final = plainBytes;
    const int32_t top = hex.undoList().index();
    for (int guard = hex.undoList().count() + 2; guard > 0 && !failed; --guard) {
      const int32_t before = hex.undoList().index();
      if (!hex.undo()) break;
      // Each successful undo must lower the index; afterUndo then checks the bytes against the
      // span that holds the record.
      RUN_CHECK(hex.undoList().index() < before, "undo did not move back");
      afterUndo();
    }
    if (failed) return;
    // Once the loop ends, nothing may be left to undo and the bytes must be those the history
    // began with.
    RUN_CHECK(!hex.undoList().canPop(), "undo stopped early");
    RUN_CHECK(hex.bytes() == original,
              "undoing everything\neditor   " << showBytes(hex.bytes()) << "\noriginal " << showBytes(original));
    for (int guard = hex.undoList().count() + 2; guard > 0 && !failed; --guard) {
      if (!hex.redo()) break;
      afterRedo();
    }
    if (failed) return;
    // Redo must climb back to the same record and reproduce the same bytes as before the undos.
    RUN_CHECK(hex.undoList().index() == top, "redo stopped at record " << hex.undoList().index() << " of " << top
                                                                       << "; redo list " << hex.redoList().count()
                                                                       << " records, index " << hex.redoList().index());
    RUN_CHECK(hex.bytes() == final,
              "redoing everything\neditor " << showBytes(hex.bytes()) << "\nfinal  " << showBytes(final));
    checkInvariants();
    // The next stretch either starts from fresh bytes, possibly over a file, or keeps the present
    // bytes with both lists emptied.
    if (dice.chance(50)) {
      newStretch();
    } else {
      // Go on with these bytes from an empty history.
      hex.undoList().clear();
      hex.redoList().clear();
      startHistory();
      stretchLength = 100 + dice.below(500);
      stretchSteps = 0;
    }
  }

  // ----------------------------------------------------------- undo, redo
  const Span* spanOf(int32_t record) const {
    // upper_bound finds the first span starting after the record; stepping back gives the last one
    // starting at or before it, which must also reach the record. With spans 0..2 and 5..7, record
    // 3 steps back to span 0, and since 3 is past 2 the result is null.
    auto it = spans.upper_bound(record);
    if (it == spans.begin()) return nullptr;
    --it;
    return record <= it->second.last ? &it->second : nullptr;
  }

  void afterUndo() {
    ++undos;
    const std::string now = hex.bytes();
    // After an undo from index 7 to 4, first is 5: the lowest record taken back.
    const int32_t first = hex.undoList().index() + 1;  // the oldest record taken back
    const Span* span = spanOf(first);
    RUN_CHECK(span, "undo took back record " << first << ", which no step made");
    // Back at a step's start, the bytes must be exactly those from before the step. Where the step
    // predicted one, the area and the selection it started from must come back too, clamped to the
    // present area and size.
    if (first == span->first) {
      RUN_CHECK(now == span->before,
                "undo to the start of a step\neditor " << showBytes(now) << "\nbefore " << showBytes(span->before));
      if (span->undoSelection) {
        const EditArea area = settledArea(span->undoArea, hex.drawStyles());
        RUN_CHECK(hex.editArea() == area, "undo restored area " << int(hex.editArea()));
        const Sel start = clamped(span->undoSelection->first, area, hex.dataSize());
        const Sel end = clamped(span->undoSelection->second, area, hex.dataSize());
        RUN_CHECK(hex.selStart() == start && hex.selEnd() == end,
                  "undo restored " << showSel(hex.selStart()) << ".." << showSel(hex.selEnd()) << ", not "
                                   << showSel(start) << ".." << showSel(end));
      }
    } else if (!span->loose) {
      // An undo that stops inside a step must land on one of the step's known middle states,
      // unless the step is loose.
      RUN_CHECK(std::find(span->middle.begin(), span->middle.end(), now) != span->middle.end(),
                "undo stopped inside a step on bytes it never had: " << showBytes(now));
    }
    // plainBytes follows the editor, so the next step's model starts where the undo left off.
    plainBytes = now;
    // Taking back record 0 means the whole history is undone.
    if (first == 0) RUN_CHECK(now == original, "all undone but not the original bytes");
    checkInvariants();
  }

  void afterRedo() {
    ++redos;
    const std::string now = hex.bytes();
    // After a redo, the index is the newest record brought back; reaching a span's last record
    // must give its after bytes.
    const int32_t last = hex.undoList().index();
    const Span* span = spanOf(last);
    RUN_CHECK(span, "redo brought back record " << last << ", which no step made");
    if (last == span->last) {
      RUN_CHECK(now == span->after,
                "redo to the end of a step\neditor " << showBytes(now) << "\nafter  " << showBytes(span->after));
    } else if (!span->loose) {
      RUN_CHECK(std::find(span->middle.begin(), span->middle.end(), now) != span->middle.end(),
                "redo stopped inside a step on bytes it never had: " << showBytes(now));
    }
    plainBytes = now;
    checkInvariants();
  }

  // ------------------------------------------------------------ failures
  // Runs one command. In the failure mode one of its first data blocks
  // fails now and then; returns true when one did, after checking that the
  // command said so and changed nothing.
  template <typename Run>
  bool faulted(Run&& run) {
    // lastFaulted tells the step methods, after command returns, to skip their own checks.
    lastFaulted = false;
    // Failures are armed only in the failure mode and only for some commands. The snapshot is
    // taken before arming, so it shows the untouched editor.
    const bool arm = faults && dice.chance(40);
    Snapshot before;
    if (arm) {
      before = snap(hex);
      // Arms the failure of a block early in the command; injectedBlockFailureHappened later tells
      // whether the command reached that block.
      failNthBlock(1 + dice.below(3));
    }
    reported.clear();
    QString raised;
    // Either way of reporting counts: a thrown OutOfMemoryError or a message sent to
    // errorReporter.
    try {
      run();
    } catch (const OutOfMemoryError& e) {
      raised = e.message();
    }
    const bool injected = arm && injectedBlockFailureHappened();
    // Disarmed at once, so the checks and later steps run with no injected failure.
    if (arm) failNthBlock(0);
    if (raised.isEmpty() && !reported.isEmpty()) raised = reported.front();
    // With no injected failure, any report is itself a failure; the caller then goes on with its
    // normal checks.
    if (!injected) {
      if (!raised.isEmpty()) fail("failed with no block failing: " + raised.toStdString());
      return false;
    }
    lastFaulted = true;
    ++blocksFailed;
    // The message must read like "Not enough memory to insert 12 bytes." or "Not enough memory to
    // paste 1.5 KiB.", optionally after a "Cannot open file" sentence. It names the action and a
    // size with its unit, and ends with a full stop.
    static const QRegularExpression named(
        QStringLiteral("^(Cannot open file .*\\. )?Not enough memory to .*\\b\\d+(\\.\\d)? (byte|bytes|KiB|MiB|GiB)\\b.*\\.$"));
    if (!named.match(raised).hasMatch()) {
      fail("a failed block was reported as \"" + raised.toStdString() + "\"");
    } else if (reported.size() > 1) {
      fail("one failure shown " + std::to_string(reported.size()) + " times");
    } else if (const Snapshot after = snap(hex); !(after == before)) {
      std::ostringstream o;
      o << "a failed command changed the editor\nbefore ";
      PrintTo(before, &o);
      o << "\nafter  ";
      PrintTo(after, &o);
      fail(o.str());
    }
    note("  (a block failed: " + raised.toStdString() + ")");
    // checkInvariants also compares with plainBytes, which a failed command leaves as it was.
    checkInvariants();
    return true;
  }

  // ------------------------------------------------------------- one step
  // Runs one command (Action), then compares the editor with what was
  // expected and keeps the history's spans.
  template <typename Action>
  void command(const std::string& what, const Before& b, Expected e, Action&& action, bool counts = true) {
    if (failed) return;
    // counts is false for the select steps that set up another command, so commandCount counts
    // only the commands under test.
    commandCount += counts;
    note(what);
    bool result = false;
    // A faulted command was already checked by faulted; none of the model checks below apply to
    // it.
    if (faulted([&] { result = action(); }) || failed) return;
    const std::string now = hex.bytes();
    if (e.Result) RUN_CHECK(result == *e.Result, "returned " << result);
    if (e.bytesKnown) {
      RUN_CHECK(now == e.bytes, "\neditor   " << showBytes(now) << "\nexpected " << showBytes(e.bytes));
      if (e.selection) {
        // Predicted ends are clamped to the editor's present area and size before comparing.
        const Sel start = clamped(e.selection->first, hex.editArea(), hex.dataSize());
        const Sel end = clamped(e.selection->second, hex.editArea(), hex.dataSize());
        RUN_CHECK(hex.selStart() == start && hex.selEnd() == end,
                  "selection " << showSel(hex.selStart()) << ".." << showSel(hex.selEnd()) << ", expected "
                               << showSel(start) << ".." << showSel(end));
      }
    }
    if (e.overwrite) RUN_CHECK(hex.states().testFlag(esOverwrite) == *e.overwrite, "mode");
    plainBytes = now;
    const int32_t index = hex.undoList().index();
    // When the step added records, spans above the old index belonged to undone steps the new
    // records replaced, so they are dropped and one span covers the new records. Example: old
    // index 4 with spans keyed 3 and 6; the step leaves index 6, so span 6 is erased and span 5..6
    // is stored.
    if (index > b.undoIndex) {
      spans.erase(spans.upper_bound(b.undoIndex), spans.end());
      Span s;
      s.first = b.undoIndex + 1;
      s.last = index;
      s.before = b.bytes;
      s.after = now;
      s.middle = e.middle;
      s.loose = !e.bytesKnown;
      s.undoSelection = e.undoSelection;
      s.undoArea = e.undoArea;
      spans[s.first] = std::move(s);
    } else {
      // With no records added, the index must not have dropped and the bytes must not have
      // changed, since a change with no record could never be undone.
      RUN_CHECK(index == b.undoIndex, "a command took records out of the history");
      RUN_CHECK(now == b.bytes, "the bytes changed with nothing recorded\nbefore " << showBytes(b.bytes));
    }
    checkInvariants();
  }

  // The expectations of a command run with Data on the state B.
  Expected expect(HexCommand c, const Before& b, const Arg& data) {
    // Starts from no change, with the selection and area an undo should restore. Each case below
    // swaps in the model's prediction when the command can run.
    Expected e;
    e.undoSelection = {{b.selStart, b.selEnd}};
    e.undoArea = b.area;
    unchanged(e, b);
    // edit holds when the editor is enabled, writable and has an edit area. Most editing cases
    // need it; without it they expect false and no change.
    const bool area = b.area != eaNone;
    const bool edit = b.enabled && b.writable && area;
    const bool hasData = !b.bytes.empty();
    // A disabled editor runs no command, so every command expects false.
    if (!b.enabled) {
      e.Result = false;
      return e;
    }
    Model m = modelOf(b);
    switch (c) {
      case HexCommand::InsertChar:
        if (!edit) e.Result = false;
        else
          fromModel(e, m, m.insertChar(data.value));
        break;
      case HexCommand::InsertDigits:
        // Digits can be inserted only in the digits area.
        if (!edit || b.area != eaDigits)
          e.Result = false;
        else
          fromModel(e, m, m.insertDigits(data.text));
        break;
      case HexCommand::InsertBytes:
        if (!edit) e.Result = false;
        else
          fromModel(e, m, m.insertString(data.text));
        break;
      case HexCommand::DeleteLastChar: case HexCommand::DeleteChar: case HexCommand::DeleteToLineStart: case HexCommand::DeleteToLineEnd: case HexCommand::DeleteLine:
        if (!edit) e.Result = false;
        else
          fromModel(e, m, m.Delete(c));
        break;
      case HexCommand::ClearSelection: case HexCommand::ClearIndexSelection:
        if (!edit) e.Result = false;
        else
          fromModel(e, m, m.clearSelectionCommand(c == HexCommand::ClearSelection));
        break;
      case HexCommand::SelectAll:
        // Selecting changes no byte: read-only mode allows it.
        if (!b.enabled || !area)
          e.Result = false;
        else
          fromModel(e, m, m.selectAll());
        break;
      case HexCommand::ClearAll:
        if (!edit) {
          e.Result = false;
        } else {
          fromModel(e, m, m.clearAll());
          e.middle.push_back(b.bytes);  // after selecting all
        }
        break;
      case HexCommand::Copy:
        // Copy succeeds whenever there is data and at least one byte or one digit is selected,
        // even when read-only. It changes no bytes and keeps the selection.
        e.Result = hasData && (b.selBytes() > 0 || b.selDigits() > 0);
        e.selection = {{b.selStart, b.selEnd}};
        break;
      case HexCommand::Cut:
        // Cut needs writable but not an edit area. Bytes are predicted only with an area and at
        // least one whole byte selected, by clearing that selection in the model; with only digits
        // selected, the bytes are expected unchanged.
        e.Result = hasData && b.writable && (b.selBytes() > 0 || b.selDigits() > 0);
        if (*e.Result && area && b.selBytes() > 0) {
          m.clearSelectionCommand(true);
          fromModel(e, m, true);
        }
        break;
      case HexCommand::InsertMode:
        // InsertMode reports whether the mode changed, so it is true only when coming from
        // overwrite; insert mode holds afterwards either way.
        e.Result = b.overwrite;
        e.overwrite = false;
        break;
      case HexCommand::OverwriteMode:
        e.Result = !b.overwrite;
        e.overwrite = true;
        break;
      case HexCommand::ToggleMode:
        e.Result = true;
        e.overwrite = !b.overwrite;
        break;
      case HexCommand::Undo:
        e.Result = b.writable && b.undoIndex >= 0;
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
  void runInsideHold(HexCommand c, const Arg& data, bool byKey, const std::string& what) {
    if (failed) return;
    const Before b = before();
    // Undo and redo are checked against the history rather than the model. The index must move
    // exactly when the list can pop, and afterUndo or afterRedo then check the bytes.
    if (c == HexCommand::Undo || c == HexCommand::Redo) {
      ++commandCount;
      note(what);
      const bool can = b.enabled && b.writable && (c == HexCommand::Undo ? hex.undoList() : hex.redoList()).canPop();
      // A key press returns nothing, so on the key path result keeps its predicted value and the
      // index checks do the work.
      bool result = can;
      if (faulted([&] {
            if (byKey)
              sendBinding(c);
            else
              result = hex.runCommand(c);
          }) ||
          failed)
        return;
      const int32_t index = hex.undoList().index();
      RUN_CHECK(result == can, "returned " << result);
      // The history moves if and only if the list could pop.
      RUN_CHECK((index != b.undoIndex) == can, "the history moved: " << (index != b.undoIndex));
      if (index == b.undoIndex) {
        RUN_CHECK(hex.bytes() == b.bytes, "nothing undone or redone, yet the bytes changed");
        return;
      }
      RUN_CHECK(c == HexCommand::Undo ? index < b.undoIndex : index > b.undoIndex, "the history moved the wrong way");
      if (c == HexCommand::Undo)
        afterUndo();
      else
        afterRedo();
      return;
    }
    Expected e = expect(c, b, data);
    // The key path has no return value, so it reports the predicted result, or true where none was
    // predicted; the bytes and selection are still compared.
    command(what, b, e, [&] {
      if (byKey) {
        sendBinding(c);
        return e.Result.value_or(true);
      }
      return runTyped(hex, c, data);
    });
  }

  // Presses a key bound to C in the default map.
  void sendBinding(HexCommand c) {
    // Collects every binding the default map gives C; one is picked at random and its first key
    // combination is sent.
    std::vector<const KeyBinding*> keys;
    for (const KeyBinding& k : defaultKeyMapping())
      if (k.command == c) keys.push_back(&k);
    const KeyBinding& k = *keys[size_t(dice.below(int32_t(keys.size())))];
    const QKeyCombination key = k.keys[0];
    const bool letter = key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z;
    const bool ctrl = key.keyboardModifiers() & Qt::ControlModifier;
    // For Ctrl with a letter, the text is the control character: the letter's code masked to its
    // low five bits, so Ctrl+C gives 3. Other keys carry no text.
    sendKey(key.key(), key.keyboardModifiers(), letter && ctrl ? QString(QChar(int(key.key()) & 0x1F)) : QString());
  }

  // A key pressed and released, as the window system delivers it.
  void sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&hex, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&hex, &release);
  }

  // ------------------------------------------------------------- actions
  // A selection made as a movement command makes it: a caret record, then
  // the new ends.
  void select() {
    // Both ends are drawn first. The step is not counted as a command; it expects unchanged bytes
    // and exactly the new ends.
    const Sel s = randomPosition(), to = randomPosition();
    const Before b = before();
    Expected e;
    unchanged(e, b);
    e.undoSelection = {{b.selStart, b.selEnd}};
    e.undoArea = b.area;
    e.selection = {{s, to}};
    command(
        "select " + showSel(s) + ".." + showSel(to), b, e,
        [&] {
          moveCaret(hex, s, to);
          return true;
        },
        false);
  }

  Sel randomPosition() {
    const int32_t size = hex.dataSize();
    // Any index up to the size. The digit is 0 or 1 inside the data and always 0 at the end
    // position.
    const int32_t index = dice.below(size + 1);
    return {index, index < size ? dice.below(2) : 0};
  }

  std::string randomBytes(int max) {
    std::string s;
    const int n = dice.below(max + 1);
    // Some bytes are the letters a to c, so random texts often match the bytes or one another.
    for (int i = 0; i < n; ++i) s.push_back(char(dice.chance(40) ? 'a' + dice.below(3) : dice.below(256)));
    return s;
  }

  std::string randomDigitText(int max) {
    // Hex digits of both cases plus spaces and a tab; the array's trailing nul is never drawn. Now
    // and then one character that is no hex digit is inserted.
    static const char digits[] = "0123456789abcdefABCDEF  \t";
    std::string t;
    const int n = dice.below(max + 1);
    for (int i = 0; i < n; ++i) t.push_back(digits[dice.below(int32_t(sizeof digits) - 1)]);
    if (dice.chance(8)) t.insert(size_t(dice.below(int32_t(t.size()) + 1)), 1, "gxZ-"[dice.below(4)]);
    return t;
  }

  // Writes bytes as lowercase hex pairs, sometimes separated by a space or tab. Bytes 0xAB 0x01
  // give ab01 or ab 01, and dropping the odd digit gives ab0.
  std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string t;
    for (const char c : bytes) {
      if (!t.empty() && dice.chance(30)) t += dice.chance(80) ? ' ' : '\t';
      t += digits[uint8_t(c) >> 4];
      t += digits[uint8_t(c) & 15];
    }
    if (!t.empty() && dice.chance(10)) t.pop_back();  // an odd digit over
    return t;
  }

  void Step() {
    ++steps;
    int32_t roll = dice.below(1000);
    // Keep the buffer small enough to meet its edges often.
    if (hex.dataSize() > 400 && roll < 400) roll = 400 + dice.below(100);
    // The roll's bands choose the kind of step: below 200 moves, 200 to 229 scrolls, 230 to 329
    // types, and so on down to 985 and up for files.
    if (roll < 200) return move();
    if (roll < 230) return scroll();
    if (roll < 330) return type();
    if (roll < 370) return insertDigitsOrString();
    if (roll < 500) return Delete();
    if (roll < 530) return selectOrClear();
    if (roll < 610) return Clipboard();
    if (roll < 680) return Search();
    if (roll < 700) return mode();
    if (roll < 800) return undoRedo();
    if (roll < 850) return boundKey();
    if (roll < 950) return property();
    if (roll < 985) return mouse();
    return Files();
  }

  void move() {
    if (dice.chance(10)) {
      // Points reach up to 30 pixels past each side of the client area, so positions outside it
      // are tried too.
      QPoint p{dice.below(hex.clientWidth() + 60) - 30, dice.below(hex.clientHeight() + 60) - 30};
      const bool sel = dice.chance(30);
      runInsideHold(sel ? HexCommand::SelGotoPoint : HexCommand::GotoPoint, Arg{.point = p}, false,
                    std::string(sel ? "sel goto " : "goto ") + std::to_string(p.x()) + "," + std::to_string(p.y()));
      return;
    }
    const auto c =
        HexCommand(dice.below(29));  // HexCommand::Left .. HexCommand::selEditorBottom but HexCommand::gotoPoint
    // Values at or past GotoPoint are shifted up by one, so GotoPoint, which needs a point, is
    // never drawn here. If GotoPoint were value 10, a draw of 10 would run 11 and a draw of 9
    // would run 9.
    const auto cmd = c >= HexCommand::GotoPoint ? HexCommand(int(c) + 1) : c;
    runInsideHold(cmd, {}, false, "move " + std::to_string(int(cmd)));
  }

  void scroll() {
    // Five consecutive enum values starting at ScrollUp.
    const auto c = HexCommand(int(HexCommand::ScrollUp) + dice.below(5));
    runInsideHold(c, {}, false, "scroll " + std::to_string(int(c)));
  }

  void type() {
    if (dice.chance(30)) {
      // Typing through key events.
      const Before b = before();
      static const char keys[] = "0123456789abcdefABCDEFxyz ~!";
      const char ch = keys[dice.below(int32_t(sizeof keys) - 1)];
      // Ctrl is used only with x, y or z.
      const bool ctrl = dice.chance(10) && ch >= 'x' && ch <= 'z';
      // Ctrl+X is cut; Ctrl+Y deletes the line; Ctrl+Z undoes: those go
      // through the key map.
      if (ctrl) {
        const HexCommand c = ch == 'x' ? HexCommand::Cut : ch == 'y' ? HexCommand::DeleteLine : HexCommand::Undo;
        runInsideHold(c, {}, true, std::string("ctrl+") + ch);
        return;
      }
      int32_t value = -1;
      // The key's value depends on the area: a hex digit's value in the digits area, the character
      // code in the text area. Otherwise it stays negative and the key must change nothing.
      if (b.area == eaDigits)
        value = digitValue(ch);
      else if (b.area == eaText)
        value = uint8_t(ch);
      Expected e;
      if (value >= 0) {
        e = expect(HexCommand::InsertChar, b, Arg{.value = value});
      } else {
        unchanged(e, b);
        e.selection = {{b.selStart, b.selEnd}};
      }
      // A key press returns nothing, so the result is not compared.
      e.Result.reset();
      command(std::string("key '") + ch + "'", b, e, [&] {
        // Uppercase letters, ~ and ! are sent with Shift; the key code is the character
        // upper-cased.
        const bool shifted = std::isupper(uint8_t(ch)) || ch == '~' || ch == '!';
        sendKey(Qt::Key(std::toupper(uint8_t(ch))), shifted ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(ch)));
        return true;
      });
      return;
    }
    const Before b = before();
    // In the digits area, direct insertion mostly uses values under 16 but sometimes any byte
    // value.
    int32_t value = b.area == eaDigits && dice.chance(90) ? dice.below(16) : dice.below(256);
    runInsideHold(HexCommand::InsertChar, Arg{.value = value}, false, "type " + std::to_string(value));
  }

  void insertDigitsOrString() {
    if (dice.chance(50)) {
      std::string t = dice.chance(70) ? hexOf(randomBytes(4)) : randomDigitText(8);
      runInsideHold(HexCommand::InsertDigits, Arg{.text = t}, false, "insert digits \"" + t + "\"");
    } else {
      std::string s = randomBytes(6);
      runInsideHold(HexCommand::InsertBytes, Arg{.text = s}, false, "insert " + showBytes(s));
    }
  }

  void Delete() {
    if (dice.chance(25)) select();  // something to delete
    // Five consecutive delete commands from DeleteLastChar: the same five expect handles together.
    const auto c = HexCommand(int(HexCommand::DeleteLastChar) + dice.below(5));
    // Sometimes sent as a key, but DeleteToLineStart always runs directly.
    runInsideHold(c, {}, dice.chance(20) && c != HexCommand::DeleteToLineStart, "delete " + std::to_string(int(c)));
  }

  void selectOrClear() {
    static const HexCommand commands[] = {HexCommand::SelectAll, HexCommand::ClearAll, HexCommand::ClearSelection, HexCommand::ClearIndexSelection};
    const HexCommand c = commands[dice.below(4)];
    // The clear commands get a fresh selection first.
    if (c == HexCommand::ClearSelection || c == HexCommand::ClearIndexSelection) select();
    runInsideHold(c, {}, false, "command " + std::to_string(int(c)));
  }

  // ------------------------------------------------------------ clipboard

  void putOnClipboard() {
    // Fills the clipboard with one of five kinds of content: hex-digit text, raw bytes as text,
    // the editor's binary format (possibly empty, possibly with text beside it), an unrelated
    // binary format, or nothing at all.
    auto* mime = new QMimeData;
    const int32_t kind = dice.below(5);
    std::string what;
    switch (kind) {
      case 0: {
        const std::string t = dice.chance(60) ? hexOf(randomBytes(5)) : randomDigitText(6);
        // fromLatin1 maps each byte to one character, so every byte value survives as text.
        mime->setText(QString::fromLatin1(t.data(), qsizetype(t.size())));
        what = "text \"" + t + "\"";
        break;
      }
      case 1: {
        std::string t = randomBytes(6);
        mime->setText(QString::fromLatin1(t.data(), qsizetype(t.size())));
        what = "text " + showBytes(t);
        break;
      }
      case 2: {
        const std::string b = dice.chance(10) ? std::string() : randomBytes(6);
        mime->setData(clipboardBinaryFormat, QByteArray(b.data(), qsizetype(b.size())));
        if (dice.chance(50)) mime->setText(QStringLiteral("12"));
        what = "block " + showBytes(b);
        break;
      }
      case 3: {
        const std::string b = randomBytes(6);
        mime->setData("application/octet-stream", QByteArray(b.data(), qsizetype(b.size())));
        what = "other format " + showBytes(b);
        break;
      }
      default:
        delete mime;
        mime = nullptr;
        QGuiApplication::clipboard()->clear();
        what = "nothing";
        break;
    }
    // The clipboard takes ownership of the mime data.
    if (mime) QGuiApplication::clipboard()->setMimeData(mime);
    note("clipboard: " + what);
  }

  void Clipboard() {
    // Below 15 fills the clipboard. From 15 to 24 it selects first and then, like 25 to 54, copies
    // (below 42) or cuts. From 55 up it pastes.
    const int32_t roll = dice.below(100);
    if (roll < 15) return putOnClipboard();
    if (roll < 25) select();  // something to copy or cut
    if (roll < 55) return copyOrCut(roll < 42 ? HexCommand::Copy : HexCommand::Cut);
    Paste();
  }

  void copyOrCut(HexCommand c) {
    const Before b = before();
    // The old content is read so that a command which placed nothing can be checked to have left
    // the clipboard alone.
    const ClipboardContent old = readClipboardContent();
    const bool byKey = dice.chance(25);
    runInsideHold(c, {}, byKey, c == HexCommand::Copy ? "copy" : "cut");
    // Nothing to compare when a check already failed, a block failed, or the editor was disabled.
    if (failed || lastFaulted || !b.enabled) return;
    // The same rule expect uses: data present, a selection of a byte or a digit, and writable for
    // Cut.
    const bool ran =
        !b.bytes.empty() && (b.selBytes() > 0 || b.selDigits() > 0) && (c == HexCommand::Copy || b.writable);
    const ClipboardContent now = readClipboardContent();
    std::string text, binary;
    bool placed = false;
    // In the digits area, the clipboard gets the digit text of the selection and no binary block.
    if (ran && b.area == eaDigits) {
      Sel lo = b.low(), hi = b.high();
      // For example, {3,1}..{3,0} becomes {3,0}..{3,1}, so the digit text runs forward.
      if (lo.index == hi.index && lo.digit > hi.digit) std::swap(lo, hi);
      text = digitText(b.bytes, lo, hi);
      placed = true;
    } else if (ran && b.selBytes() > 0) {
      const Sel lo = b.low();
      binary = b.bytes.substr(size_t(lo.index), size_t(b.selBytes()));
      for (const char ch : binary) text.push_back(mapping[uint8_t(ch)]);
      if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
      placed = true;
    }
    if (!placed) {
      RUN_CHECK(now.formats == old.formats && now.text == old.text && now.binary == old.binary,
                "the clipboard changed though nothing was copied");
      return;
    }
    RUN_CHECK(now.text == text, "clipboard text \"" << now.text << "\", expected \"" << text << "\"");
    // A binary block is present exactly when the area is not the digits area.
    RUN_CHECK(now.hasBinary == (b.area != eaDigits), "binary block present: " << now.hasBinary);
    RUN_CHECK(now.binary == binary, "clipboard block " << showBytes(now.binary));
  }

  void Paste() {
    const Before b = before();
    const ClipboardContent clip = readClipboardContent();
    Expected e;
    e.undoSelection = {{b.selStart, b.selEnd}};
    e.undoArea = b.area;
    unchanged(e, b);
    // Paste runs only when enabled, writable, with an area and with some format on the clipboard.
    // modelPaste then gives the bytes, the selection and any middle states.
    const bool enabled = b.enabled && b.writable && b.area != eaNone && !clip.formats.empty();
    e.Result = enabled;
    if (enabled) {
      Model m = modelOf(b);
      modelPaste(m, clip, &e.middle);
      e.bytes = m.current.bytes;
      e.selection = {{m.current.selStart, m.current.selEnd}};
    }
    const bool byKey = dice.chance(25);
    command("paste", b, e, [&] {
      if (byKey) {
        sendBinding(HexCommand::Paste);
        // A key press returns nothing, so the predicted result stands in for it.
        return enabled;
      }
      return hex.paste();
    });
  }

  // ------------------------------------------------------- search, replace
  std::string randomFindText() {
    const std::string& b = plainBytes;
    const int32_t roll = dice.below(100);
    // Mostly a short piece of the present bytes, sometimes with its letters' case flipped (xor
    // 0x20 switches ASCII case), so whether it matches depends on the match-case option.
    if (roll < 55 && !b.empty()) {
      const int32_t at = dice.below(int32_t(b.size()));
      std::string t = b.substr(size_t(at), size_t(1 + dice.below(3)));
      if (dice.chance(30))
        for (char& ch : t)
          if (std::isalpha(uint8_t(ch))) ch = char(ch ^ 0x20);
      return t;
    }
    if (roll < 85) return randomBytes(3);
    // A run of spaces, possibly empty.
    if (roll < 93) return std::string(size_t(dice.below(3)), ' ');
    return randomDigitText(4);
  }

  SearchOptions randomOptions() {
    SearchOptions o;
    // Each option is set independently with its own odds, so any combination can arise.
    auto maybe = [&](SearchOption x, int p) {
      if (dice.chance(p)) o.setFlag(x);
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
    const bool replace = dice.chance(45);
    // A fresh record unless this step reuses the last one, which it may do only when that record
    // has a text to find.
    if (!dice.chance(40) || searchRecord.textToFind.empty()) {
      // A new record as a dialog fills it.
      searchRecord = {};
      searchRecord.options = randomOptions();
      searchRecord.textToFind = randomFindText();
      searchRecord.textToReplace = dice.chance(20) ? std::string() : randomBytes(3);
      // With hex digits on, the texts are usually turned into hex-digit strings; otherwise they
      // stay raw bytes.
      if (searchRecord.options.testFlag(esoHexDigits)) {
        if (dice.chance(85)) searchRecord.textToFind = hexOf(searchRecord.textToFind);
        if (dice.chance(85)) searchRecord.textToReplace = hexOf(searchRecord.textToReplace);
      }
    } else if (dice.chance(30)) {
      // Search again with a tweak.
      searchRecord.options.setFlag(esoBackward, dice.chance(50));
      if (dice.chance(30)) searchRecord.options.setFlag(esoReplaceAll, dice.chance(50));
    }
    if (dice.chance(15)) {
      // Scope ends are drawn from six below zero to a few past the size, in either order.
      searchRecord.scopeStart = dice.below(hex.dataSize() + 12) - 6;
      searchRecord.scopeEnd = dice.below(hex.dataSize() + 12) - 6;
    }
    if (dice.chance(15)) select();
    const Before b = before();
    const bool prompting = dice.chance(60);
    // Answers for the first six prompts; prompted answers yes to any after them.
    std::vector<ReplaceAction> script;
    for (int i = 0; i < 6; ++i) {
      const int32_t r = dice.below(100);
      script.push_back(r < 45 ? eraYes : r < 75 ? eraNo : r < 88 ? eraAll : eraCancel);
    }
    // Search needs an enabled editor with data; replace also needs it writable and with an area.
    const bool enabled = b.enabled && !b.bytes.empty() && (!replace || (b.writable && b.area != eaNone));
    // The model runs the same search on the same state and gives the bytes, selection, prompts and
    // updated record to expect.
    SearchOutcome model = modelSearch(searchRecord, replace, b.bytes, b.selStart, b.selEnd, prompting, script);

    Expected e;
    unchanged(e, b);
    e.Result = enabled;
    if (enabled) {
      e.bytes = model.bytes;
      e.selection = {{model.selStart, model.selEnd}};
      // One record: its undo gives back the bytes and the selection from
      // before the command.
      if (model.replaced > 0) {
        e.undoSelection = {{b.selStart, b.selEnd}};
        e.undoArea = b.area;
      }
    }
    // These point at locals and tell prompted what to expect while the command runs; both are
    // cleared right after it.
    expectedPrompts = &model;
    promptScript = &script;
    promptCount = 0;
    std::ostringstream what;
    what << (replace ? "replace " : "search ") << showBytes(searchRecord.textToFind) << " by "
         << showBytes(searchRecord.textToReplace) << " options " << searchRecord.options.toInt() << " scope "
         << searchRecord.scopeStart << ".." << searchRecord.scopeEnd << (prompting ? " prompting" : "");
    SearchRequest& record = searchRecord;
    command(what.str(), b, e, [&] {
      // The prompt comes back on every way out, a failed replace too.
      struct Prompt {
        CommandRun* run;
        bool off;
        // The handler is reconnected only when it was disconnected for a non-prompting run, so one
        // connection remains in both cases.
        ~Prompt() {
          if (!off) return;
          QObject::connect(&run->hex, &HexView::replaceAsked,
                           [run = run](const std::string& f, const std::string& t, ReplaceAction* actionOut) {
                             ReplaceAction& action = *actionOut;
                             run->prompted(&run->hex, f, t, action);
                           });
        }
      } prompt{this, !prompting};
      // With no handler connected, replaceAsked reaches nobody during this command.
      if (!prompting) QObject::disconnect(&hex, &HexView::replaceAsked, nullptr, nullptr);
      return (replace ? hex.replace(record) : hex.find(record));
    });
    expectedPrompts = nullptr;
    promptScript = nullptr;
    if (failed || lastFaulted || !enabled) return;
    // The number of prompts shown must match the model's.
    RUN_CHECK(promptCount == model.Prompts.size(), promptCount << " prompts, expected " << model.Prompts.size());
    const SearchRequest& m = model.record;
    // find and replace write back into the record; each field must equal what the model left in
    // its copy.
    RUN_CHECK(searchRecord.errorReason == m.errorReason,
              "error " << int(searchRecord.errorReason) << ", expected " << int(m.errorReason));
    RUN_CHECK(searchRecord.options == m.options,
              "options " << searchRecord.options.toInt() << ", expected " << m.options.toInt());
    RUN_CHECK(searchRecord.scopeStart == m.scopeStart && searchRecord.scopeEnd == m.scopeEnd,
              "scope " << searchRecord.scopeStart << ".." << searchRecord.scopeEnd);
    RUN_CHECK(searchRecord.textToFind == m.textToFind && searchRecord.textToReplace == m.textToReplace, "texts");
    matches += model.matched;
    replacements += model.replaced;
    // A replace that added records must end on a single replace record, counted as whole-buffer or
    // pieces.
    if (hex.undoList().index() > b.undoIndex) {
      const UndoRecord& record = hex.undoList().item(hex.undoList().index());
      RUN_CHECK(record.reason == ecrReplace && record.replaced, "a replace left another record");
      ++(record.replaced->isWhole() ? wholeRecords : pieceRecords);
    }
  }

  void prompted(HexView* sender, const std::string& f, const std::string& r, ReplaceAction& action) {
    // A prompt while no search step is running is a failure.
    if (!expectedPrompts) {
      fail("a prompt outside a replace");
      return;
    }
    // k numbers the prompts within this command. The model lists each expected prompt with the
    // action the editor passes in and the match position.
    const size_t k = promptCount++;
    if (k >= expectedPrompts->Prompts.size()) {
      fail("one prompt too many");
      action = eraCancel;
      return;
    }
    const auto [incoming, p] = expectedPrompts->Prompts[k];
    RUN_CHECK(sender == &hex, "sender");
    RUN_CHECK(f == expectedPrompts->Find && r == expectedPrompts->Replace,
              "prompt texts " << showBytes(f) << " / " << showBytes(r));
    RUN_CHECK(action == incoming, "prompt " << k << " got action " << int(action) << ", expected " << int(incoming));
    const EditArea area = hex.editArea();
    // The match must be selected while its prompt is shown: from p to p plus the pattern length,
    // at digit 0, clamped.
    const Sel start = clamped({int32_t(p), 0}, area, hex.dataSize());
    const Sel end = clamped({int32_t(p + expectedPrompts->patternLength), 0}, area, hex.dataSize());
    RUN_CHECK(hex.selStart() == start && hex.selEnd() == end,
              "prompt " << k << " shows " << showSel(hex.selStart()) << ".." << showSel(hex.selEnd()));
    // Answers from the script first, then yes.
    action = k < promptScript->size() ? (*promptScript)[k] : eraYes;
  }

  // ------------------------------------------------------------- the rest
  void mode() {
    static const HexCommand commands[] = {HexCommand::InsertMode, HexCommand::OverwriteMode, HexCommand::ToggleMode, HexCommand::GotFocus,
                                                  HexCommand::LostFocus};
    const HexCommand c = commands[dice.below(5)];
    // Only ToggleMode is sometimes sent as a key.
    runInsideHold(c, {}, c == HexCommand::ToggleMode && dice.chance(30), "mode " + std::to_string(int(c)));
  }

  void undoRedo() {
    const bool undo = dice.chance(60);
    runInsideHold(undo ? HexCommand::Undo : HexCommand::Redo, {}, dice.chance(20), undo ? "undo" : "redo");
  }

  void boundKey() {
    const KeyMapping& map = defaultKeyMapping();
    // Any command from the default key map, pressed as its key. Paste, copy and cut go to their
    // own steps, which also check the clipboard.
    const HexCommand c = map[size_t(dice.below(int32_t(map.size())))].command;
    if (c == HexCommand::Paste) return Paste();
    if (c == HexCommand::Copy || c == HexCommand::Cut) return copyOrCut(c);
    runInsideHold(c, {}, true, "key for " + std::to_string(int(c)));
  }

  void property() {
    const Before b = before();
    std::ostringstream what;
    bool selectionKept = true;  // only editArea and drawStyles may clamp it
    switch (dice.below(16)) {
      case 0: case 1: {
        // Includes 0, a negative size, sizes above 128 and sizes that are not powers of two.
        static const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 32, 64, 127, 128, 0, 200, -3};
        const int32_t v = sizes[dice.below(int32_t(std::size(sizes)))];
        hex.setLineSize(v);
        what << "LineSize " << v;
        break;
      }
      case 2: case 3: {
        // Any combination of the low eight style bits, usually with the digits or the text style
        // set.
        DrawStyles d = DrawStyles::fromInt(uint32_t(dice.below(256)));
        if (dice.chance(80)) d.setFlag(dice.chance(50) ? edDigits : edText);
        hex.setDrawStyles(d);
        selectionKept = false;
        what << "DrawStyles " << d.toInt();
        break;
      }
      case 4: case 5: {
        // An area drawn among the first four enum values.
        const auto a = EditArea(dice.below(4));
        hex.setEditArea(a);
        selectionKept = false;
        what << "EditArea " << int(a);
        break;
      }
      case 6: {
        const int32_t v = dice.below(12) - 1;
        hex.setDigitGrouping(v);
        what << "DigitGrouping " << v;
        break;
      }
      case 7: {
        const int32_t v = dice.below(14) - 1;
        hex.setAddressSize(v);
        hex.setAddressMode(dice.chance(50) ? eamHex : eamDec);
        static const char* prefixes[] = {"", "0x", "$", "address:"};
        hex.setAddressPrefix(prefixes[dice.below(4)]);
        what << "address " << v;
        break;
      }
      case 8: {
        // Usually a sizable client area, sometimes only a few pixels or zero.
        const int w = dice.chance(10) ? dice.below(12) : 20 + dice.below(900);
        const int h = dice.chance(10) ? dice.below(25) : 20 + dice.below(500);
        hex.setClientSize(w, h);
        what << "client " << w << "x" << h;
        break;
      }
      case 9: {
        hex.fixedCharWidth = 1 + dice.below(20);
        hex.fixedLineHeight = 1 + dice.below(30);
        hex.applyMetrics();
        what << "metrics " << hex.fixedCharWidth << "x" << hex.fixedLineHeight;
        break;
      }
      case 10: case 11:
        hex.setReadOnly(!hex.readOnly());
        what << "ReadOnly " << hex.readOnly();
        break;
      case 12: {
        HexOptions o = hex.options();
        const auto x = HexOption(dice.below(3));
        o.setFlag(x, !o.testFlag(x));
        hex.setOptions(o);
        what << "Options " << o.toInt();
        break;
      }
      case 13: {
        CharMapping map = defaultCharMapping();
        // Most new mappings change a few random entries; mapping keeps a copy so copyOrCut can
        // predict the copied text.
        if (dice.chance(70))
          for (int i = 0; i < 8; ++i) map[size_t(dice.below(256))] = char(dice.below(256));
        hex.setCharMapping(map);
        mapping = map;
        what << "CharMapping";
        break;
      }
      case 14:
        if (dice.chance(40)) {
          hex.setEnabled(!hex.isEnabled());
          what << "enabled " << hex.isEnabled();
        } else if (dice.chance(50)) {
          giveFocus(&hex);
          what << "focus";
        } else {
          hex.clearFocus();
          what << "no focus";
        }
        break;
      default: {
        const int bars = int(dice.below(4));
        hex.setHorizontalScrollBarPolicy(bars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        hex.setVerticalScrollBarPolicy(bars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        hex.setFrame(!dice.chance(50));
        what << "scroll bars " << bars << " frame " << hex.hasFrame();
        break;
      }
    }
    note(what.str());
    // Properties other than area and draw styles must keep both ends as they were; those two may
    // only clamp them into the new area and size.
    if (selectionKept) {
      RUN_CHECK(hex.selStart() == b.selStart && hex.selEnd() == b.selEnd, "a property moved the selection");
    } else {
      const EditArea area = hex.editArea();
      RUN_CHECK(hex.selStart() == clamped(b.selStart, area, hex.dataSize()) &&
                    hex.selEnd() == clamped(b.selEnd, area, hex.dataSize()),
                "the area changed, the selection more than clamped");
    }
    // No property change may add an undo record.
    RUN_CHECK(hex.undoList().index() == b.undoIndex, "a property change was recorded");
    checkInvariants();
  }

  void mouse() {
    QWidget* vp = hex.viewport();
    // Up to 40 pixels outside the client area on each side.
    const QPointF p(dice.below(hex.clientWidth() + 80) - 40, dice.below(hex.clientHeight() + 80) - 40);
    if (dice.chance(30)) {
      // Usually one notch of 120 in either direction, sometimes any delta from -120 to 120, with
      // Ctrl some of the time.
      const int delta = dice.chance(30) ? dice.below(241) - 120 : (dice.chance(50) ? 120 : -120);
      const Qt::KeyboardModifiers mods = dice.chance(20) ? Qt::ControlModifier : Qt::NoModifier;
      QWheelEvent wheel(p, vp->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                        false);
      const Before b = before();
      note("wheel " + std::to_string(delta));
      QApplication::sendEvent(vp, &wheel);
      // A wheel scroll, with or without Ctrl, must leave the selection as it was.
      RUN_CHECK(hex.selStart() == b.selStart && hex.selEnd() == b.selEnd, "the wheel moved the selection");
      checkInvariants();
      return;
    }
    // A press (a command), a drag and a release.
    const Before b = before();
    // The bytes must stay unchanged. The selection is not predicted, only what an undo must
    // restore.
    Expected e;
    unchanged(e, b);
    e.undoSelection = {{b.selStart, b.selEnd}};
    e.undoArea = b.area;
    const bool shift = dice.chance(30);
    const QPointF to(dice.below(hex.clientWidth() + 80) - 40, dice.below(hex.clientHeight() + 80) - 40);
    std::ostringstream what;
    what << "mouse " << p.x() << "," << p.y() << " to " << to.x() << "," << to.y() << (shift ? " shift" : "");
    command(what.str(), b, e, [&] {
      const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
      QMouseEvent press(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
      QApplication::sendEvent(vp, &press);
      QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
      QApplication::sendEvent(vp, &move);
      QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, mods);
      QApplication::sendEvent(vp, &release);
      // Stopped so that no auto-scroll fires after the step is over.
      hex.scrollTimer()->stop();
      return true;
    });
    // The release must end mouse selection.
    RUN_CHECK(!hex.states().testFlag(esMouseSelecting), "still selecting after the release");
  }

  void Files() {
    const int32_t roll = dice.below(100);
    // Below 40 saves to a stream, 40 to 69 marks a save point, and the rest loads from a stream.
    if (roll < 40) {
      MemoryStream out;
      hex.saveToStream(out);
      note("save to a stream");
      // A save writes exactly the plain bytes.
      RUN_CHECK(out.data() == plainBytes, "saved " << showBytes(out.data()));
      return;
    }
    if (roll < 70) {
      // A save point: with eoUndoAfterSave the history stays, otherwise it goes.
      hex.setModified(false);
      note("saved");
      RUN_CHECK(!hex.modified(), "modified after a save");
      // If marking the save emptied the history, original and the spans restart from the present
      // bytes.
      if (!hex.undoList().canPop() && hex.undoList().count() == 0) startHistory();
      return;
    }
    std::string bytes = randomBytes(dice.chance(50) ? 0 : 80);
    MemoryStream in(bytes);
    note("load " + showBytes(bytes));
    if (faulted([&] { hex.loadFromStream(in); }) || failed) return;
    // An empty load must leave the editor as it was, since plainBytes is kept and checkInvariants
    // compares against it. A non-empty load replaces the bytes and must empty both lists.
    if (!bytes.empty()) {
      plainBytes = bytes;
      overFile = false;  // a stream is read into one block
      startHistory();
      RUN_CHECK(!hex.undoList().canPop() && !hex.redoList().canPop(), "history kept after a load");
    }
    checkInvariants();
  }

  // Notes of the most recent steps for the failure report.
  std::deque<std::string> recent;
  // Keyed by each span's first record; spanOf finds the span that holds a given record.
  std::map<int32_t, Span> spans;
  std::string original;  // the bytes the history begins with
  int stretchLength = 0, stretchSteps = 0;
  // The search record kept from one search step to the next, as a dialog keeps it.
  SearchRequest searchRecord;
  CharMapping mapping = defaultCharMapping();
  // Non-null only while a search step's command runs.
  const SearchOutcome* expectedPrompts = nullptr;
  const std::vector<ReplaceAction>* promptScript = nullptr;
  size_t promptCount = 0;
#undef RUN_CHECK
};

// Reads a whole number from the environment. Unset or empty gives fallback, and text that is no
// number gives 0, as strtoll returns.
int64_t envNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoll(v, nullptr, 10) : fallback;
}

// The same run with one of the first data blocks of two in five commands
// failing: each such command must say so and change nothing, all others
// must do what the model says.
TEST(RandomCommands, FailingBlocksChangeNothing) {
  // 20000 commands unless BYTELOOM_RANDOM_FAULT_COMMANDS sets another count; both tests read the
  // same seed variable.
  const int64_t count = envNumber("BYTELOOM_RANDOM_FAULT_COMMANDS", 20000);
  const auto seed = uint32_t(envNumber("BYTELOOM_RANDOM_SEED", 20260611));
  const auto started = std::chrono::steady_clock::now();
  CommandRun run(seed, true);
  run.run(count);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "random commands with failing blocks: seed " << seed << ", " << run.commandCount << " commands, "
            << run.blocksFailed << " of them failed by a block and changed nothing, " << run.undos << " undo and "
            << run.redos << " redo steps checked, " << run.fileStretches << " stretches over a file, " << seconds
            << " s" << std::endl;
  EXPECT_GE(run.commandCount, count);
  // More than one command in a hundred must have had a block fail (over 200 of 20000), and at
  // least one stretch must have run over a file.
  EXPECT_GT(run.blocksFailed, count / 100);
  EXPECT_GT(run.fileStretches, 0);
}

TEST(RandomCommands, EditorKeepsItsInvariantsAndFollowsThePlainBytes) {
  // 50000 commands unless BYTELOOM_RANDOM_COMMANDS sets another count.
  const int64_t count = envNumber("BYTELOOM_RANDOM_COMMANDS", 50000);
  const auto seed = uint32_t(envNumber("BYTELOOM_RANDOM_SEED", 20260611));
  const auto started = std::chrono::steady_clock::now();
  CommandRun run(seed);
  run.run(count);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "random commands: seed " << seed << ", " << run.commandCount << " commands in " << run.steps
            << " steps, " << run.stretches << " stretches undone and redone whole, " << run.undos << " undo and "
            << run.redos << " redo steps checked, " << run.matches << " searches matched, " << run.replacements
            << " replacements in " << run.pieceRecords << " piece and " << run.wholeRecords << " whole-buffer records, "
            << run.fileStretches << " stretches over a file, " << seconds << " s" << std::endl;
  // The run must reach its count without a failure stopping it early, and at least one stretch
  // must have been over a file.
  EXPECT_GE(run.commandCount, count);
  EXPECT_GT(run.fileStretches, 0);
}

}  // namespace
