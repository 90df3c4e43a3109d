// Running short of memory in every command that takes some: the Nth block
// of data the command asks for fails, for N = 1, 2, ... until the command
// runs through. Each failure must name the action and its size and leave
// the bytes, the selection, both histories, the modified mark and the
// clipboard exactly as they were.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>

#include "EditFixture.h"
#include "EditModel.h"
#include "editor/HexViewSearch.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"
#include "support/QStringPrinter.h"

namespace {

using edit_model::snap;
using edit_model::Snapshot;

// Hands the MIME object to the application clipboard, which owns it from then on; the bytes are
// filed under the given format name only, with no text alternative.
void setClipboard(const char* format, const std::string& bytes) {
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

void select(HexView& hex, HexPosition start, HexPosition end) {
  hex.setSelStart(start);
  hex.setSelEnd(end);
}

// The setup runs before the snapshot and before any block is made to fail. The action is the part
// under test. The message is pasted into a regular expression, so alternatives such as "(delete 2
// bytes|insert 1 byte)" accept whichever step ran short.
struct Case {
  const char* name;
  std::function<void(TestHexEditor&)> setup;
  std::function<void(TestHexEditor&)> Action;
  // What the failure says: the action and its size.
  const char* message;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OutOfMemory : public ::testing::TestWithParam<Case> {
 protected:
  // Calls failNthBlock(0), as the loop does after each action, so a run cut short by ASSERT_LT
  // does not leave that setting for the tests after it.
  void TearDown() override { failNthBlock(0); }
};

TEST_P(OutOfMemory, EveryFailureNamesTheActionAndChangesNothing) {
  const Case& c = GetParam();
  // The message is inserted unescaped, so its groups and \d+ act as pattern syntax. The anchors
  // demand the whole text, such as "Not enough memory to insert 1 byte."
  const QRegularExpression message(QStringLiteral("^Not enough memory to %1\\.$").arg(QString::fromLatin1(c.message)));
  int failures = 0;
  for (int64_t n = 1;; ++n) {
    ASSERT_LT(n, 100) << "the command never ran through";
    // A fresh editor for every n, and a cleared clipboard below, since the clipboard is shared by
    // the whole application and would otherwise carry the last run's contents.
    TestHexEditor hex;
    QGuiApplication::clipboard()->clear();
    c.setup(hex);
    // Taken after setup and before the failure is armed, so the blocks the setup itself takes are
    // never counted as the command's.
    const Snapshot before = snap(hex);
    failNthBlock(n);
    QString raised;
    try {
      c.Action(hex);
    } catch (const OutOfMemoryError& e) {
      raised = e.message();
    }
    // Read before failNthBlock(0) resets the injection.
    const bool injected = injectedBlockFailureHappened();
    failNthBlock(0);
    // No injected failure means the command needed fewer than n blocks and finished, so it must
    // not have raised anything; the loop ends there.
    if (!injected) {
      EXPECT_TRUE(raised.isEmpty()) << "block " << n << ": " << raised.toStdString();
      break;
    }
    ++failures;
    EXPECT_TRUE(message.match(raised).hasMatch()) << "block " << n << " failed with: " << raised.toStdString();
    EXPECT_EQ(snap(hex), before) << "after block " << n << " failed";
    // A failure must not leave an undo group open.
    EXPECT_EQ(hex.undoList().groupLevel(), 0);
  }
  EXPECT_GT(failures, 0) << "the command took no block";
}

const HexPosition at0{0, 0};

void execute(HexView& hex, HexCommand command) { hex.runCommand(command); }

// The markup's bytes and selection with a history to keep: a byte typed
// at the end, and a change taken back for redo.
void withHistory(TestHexEditor& hex, const char* markup) {
  hex.setState(markup);
  const EditorState at = hex.state();
  // Moves the caret to the end so the typed "7" appends a byte and becomes an undo record. The
  // "zz" insert that is then undone leaves a redo record.
  moveCaret(hex, {hex.dataSize(), 0}, {hex.dataSize(), 0});
  typeKeys(hex, "7");
  insertString(hex, "zz");
  hex.undo();
  // Restores the markup's selection, since the history steps above moved it.
  select(hex, at.selStart, at.selEnd);
}

// Every 00 byte becomes AB AB.
void replaceAllZeros(HexView& hex) {
  SearchRequest sd;
  initSearchData(sd);
  // With esoHexDigits, "00" and "AB AB" are read as byte values, so each zero byte becomes two
  // 0xAB bytes.
  sd.options = {esoReplaceAll, esoEntireScope, esoNewSearch, esoHexDigits};
  sd.textToFind = "00";
  sd.textToReplace = "AB AB";
  hex.replace(sd);
}

// Two 00 bytes among 200: few enough for Replace All to record pieces
// (a buffer of many occurrences is recorded whole, and moves for nothing).
std::string fewZeros() {
  // The leading "|" puts the caret at the start. Each token carries a trailing space, and pop_back
  // drops the last one; bytes 50 and 150 are the zeros.
  std::string markup = "|";
  for (int i = 0; i < 200; ++i) markup += (i == 50 || i == 150) ? "00 " : "11 ";
  markup.pop_back();
  return markup;
}

const Case cases[] = {
    {"TypingAtTheEnd",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       withHistory(hex, "41 42 43|");
       // The "7" that withHistory appended moved the end past the markup's caret, so the caret is
       // set again at the new end.
       select(hex, {hex.dataSize(), 0}, {hex.dataSize(), 0});
     },
     [](TestHexEditor& hex) { typeKeys(hex, "x"); }, "insert 1 byte"},
    {"TypingOverASelection", [](TestHexEditor& hex) { withHistory(hex, "10 [20 30 4]0 50"); },
     [](TestHexEditor& hex) { typeKeys(hex, "a"); }, "(delete 2 bytes|insert 1 byte)"},
    {"PastingTheBinaryBlockOverASelection",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       withHistory(hex, "10 [20 30] 40");
       // The length is given explicitly because the string starts with a zero byte; built from the
       // pointer alone it would be empty.
       setClipboard(clipboardBinaryFormat, std::string("\0\1\2\3\4", 5));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Paste); }, "(paste|read) 5 bytes( from the clipboard)?"},
    {"PastingDigitTextInTheDigits",
     [](TestHexEditor& hex) {
       withHistory(hex, "10 2|0 30");
       // The 8 in this case's message equals the character count of this text.
       QGuiApplication::clipboard()->setText(QStringLiteral("ab cd ef"));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Paste); }, "(paste|read) 8 bytes( from the clipboard)?"},
    {"PastingPlainTextAsBytes",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       withHistory(hex, "10 |20");
       QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Paste); }, "(paste|read) 5 bytes( from the clipboard)?"},
    {"CopyingBytes",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       withHistory(hex, "41 [42 43 44] 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Copy); }, "copy 3 bytes to the clipboard"},
    {"CopyingDigits",
     [](TestHexEditor& hex) {
       withHistory(hex, "41 4[2 43 4]4 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Copy); }, "copy 2 bytes to the clipboard"},
    {"CuttingBytes",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       withHistory(hex, "41 [42 43 44] 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Cut); }, "(copy 3 bytes to the clipboard|cut 3 bytes)"},
    {"CuttingDigits",
     [](TestHexEditor& hex) {
       withHistory(hex, "41 4[2 43 44] 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Cut); }, "(copy 3 bytes to the clipboard|cut 3 bytes)"},
    // The first of two lines: deleting all the bytes takes their block
    // whole and needs no memory.
    {"DeletingALine", [](TestHexEditor& hex) { withHistory(hex, "00 11 22 3|3 44 55 66 77 88 99 AA BB CC DD EE FF 01"); },
     [](TestHexEditor& hex) { execute(hex, HexCommand::DeleteLine); }, "delete 16 bytes"},
    {"InsertingDigitsInsideAByte", [](TestHexEditor& hex) { withHistory(hex, "10 2|0 30"); },
     [](TestHexEditor& hex) { insertDigits(hex, "1234"); }, "insert 3 bytes"},
    {"ReplacingAll", [](TestHexEditor& hex) { withHistory(hex, "|00 01 00 02 00"); },
     [](TestHexEditor& hex) { replaceAllZeros(hex); }, "replace 1 byte with 2 bytes"},
    {"ReplacingAFewAmongMany", [](TestHexEditor& hex) { withHistory(hex, fewZeros().c_str()); },
     [](TestHexEditor& hex) { replaceAllZeros(hex); }, "replace 1 byte with 2 bytes"},
    {"UndoingAReplaceAll",
     [](TestHexEditor& hex) {
       // No withHistory here: the Replace All must be the newest undo record.
       hex.setState(fewZeros().c_str());
       replaceAllZeros(hex);
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Undo); }, "undo a change of \\d+ bytes"},
    {"RedoingAReplaceAll",
     [](TestHexEditor& hex) {
       hex.setState(fewZeros().c_str());
       replaceAllZeros(hex);
       execute(hex, HexCommand::Undo);
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Redo); }, "redo a change of \\d+ bytes"},
    {"UndoingACut",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       hex.setState("41 [42 43 44] 45");
       execute(hex, HexCommand::Cut);
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Undo); }, "undo a change of 3 bytes"},
    {"RedoingAPaste",
     [](TestHexEditor& hex) {
       hex.setEditArea(eaText);
       hex.setState("41 [42] 45");
       // The redo's "5 bytes" counts the 4 pasted bytes plus the 1 selected byte they replace.
       setClipboard(clipboardBinaryFormat, "xyzw");
       execute(hex, HexCommand::Paste);
       execute(hex, HexCommand::Undo);
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Redo); }, "redo a change of 5 bytes"},
    {"UndoingTypingOverASelection",
     [](TestHexEditor& hex) {
       hex.setState("10 [20 30 4]0 50");
       typeKeys(hex, "ab");
     },
     [](TestHexEditor& hex) { execute(hex, HexCommand::Undo); }, "undo a change of 4 bytes"},
    {"LoadingAStream", [](TestHexEditor& hex) { withHistory(hex, "01 02|"); },
     [](TestHexEditor& hex) {
       // 7 bytes in the stream, matching "load 7 bytes".
       MemoryStream in(std::string("abcdefg"));
       hex.loadFromStream(in);
     },
     "load 7 bytes"},
};

// Each instance is named after its case, as PrintTo does for failure output.
INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemory, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutOfMemoryKeys, AKeysFailureIsShownAtTheControlAndGoesNoFurther) {
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setState("41 42|");
  giveFocus(&hex);
  QStringList shown;
  // The reporter is swapped for one that records messages, and restored before the checks. This
  // shows that a failure inside key handling is reported rather than thrown out of sendEvent.
  const auto reporter = errorReporter;
  errorReporter = [&](const QString& m) { shown << m; };
  failNthBlock(1);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(&hex, &press);
  failNthBlock(0);
  errorReporter = reporter;
  EXPECT_EQ(shown, QStringList{QStringLiteral("Not enough memory to insert 1 byte.")});
  // The failed insert leaves 41 42 unchanged.
  EXPECT_EQ(hex.bytes(), "AB");
}

// Undo and redo move a record's bytes between the lists: undoing a cut
// takes only what the buffer grows by, redoing it nothing.
TEST(OutOfMemoryUndo, UndoAndRedoMoveTheRecordsBytes) {
  // 4 << 20 is 4,194,304 bytes, and the cut is 3 << 19, which is 1,572,864 bytes starting at
  // offset 1000.
  constexpr int32_t size = 4 << 20, cut = 3 << 19;
  TestHexEditor hex;
  hex.setEditArea(eaText);
  hex.setBytes(std::string(size_t(size), 'q'));
  select(hex, {1000, 0}, {1000 + cut, 0});
  execute(hex, HexCommand::Cut);
  ASSERT_EQ(hex.dataSize(), size - cut);
  // Called here so that bytesCounted() reflects only what the undo takes, not the cut's blocks.
  failNthBlock(0);
  execute(hex, HexCommand::Undo);
  EXPECT_EQ(hex.dataSize(), size);
  // The block grows into what it kept when it shrank.
  EXPECT_LE(bytesCounted(), uint64_t(cut)) << "undo copied the record";
  // More than half the cut (786,432 bytes) shows the block really grew, not that nothing was
  // measured.
  EXPECT_GT(bytesCounted(), uint64_t(cut) / 2);
  failNthBlock(0);
  execute(hex, HexCommand::Redo);
  EXPECT_EQ(hex.dataSize(), size - cut);
  EXPECT_EQ(bytesCounted(), 0u) << "redo took memory";
  execute(hex, HexCommand::Undo);
  // A further undo after redo restores every 'q', so moving the record lost no bytes.
  EXPECT_EQ(hex.bytes(), std::string(size_t(size), 'q'));
  // The cut put 1.5 MiB on the shared clipboard; it is cleared so later tests do not start with
  // it.
  QGuiApplication::clipboard()->clear();
}

}  // namespace
