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

using edit_model::Snap;
using edit_model::TSnapshot;

void SetClipboard(const char* format, const std::string& bytes) {
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

void Select(HexView& hex, TKHexEditorSelection start, TKHexEditorSelection end) {
  hex.SetSelStart(start);
  hex.SetSelEnd(end);
}

struct TCase {
  const char* Name;
  std::function<void(TTestHexEditor&)> Setup;
  std::function<void(TTestHexEditor&)> Action;
  // What the failure says: the action and its size.
  const char* Message;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class OutOfMemory : public ::testing::TestWithParam<TCase> {
 protected:
  void TearDown() override { FailNthBlock(0); }
};

TEST_P(OutOfMemory, EveryFailureNamesTheActionAndChangesNothing) {
  const TCase& c = GetParam();
  const QRegularExpression message(QStringLiteral("^Not enough memory to %1\\.$").arg(QString::fromLatin1(c.Message)));
  int failures = 0;
  for (int64_t n = 1;; ++n) {
    ASSERT_LT(n, 100) << "the command never ran through";
    TTestHexEditor hex;
    QGuiApplication::clipboard()->clear();
    c.Setup(hex);
    const TSnapshot before = Snap(hex);
    FailNthBlock(n);
    QString raised;
    try {
      c.Action(hex);
    } catch (const EOutOfMemory& e) {
      raised = e.Message();
    }
    const bool injected = InjectedBlockFailureHappened();
    FailNthBlock(0);
    if (!injected) {
      EXPECT_TRUE(raised.isEmpty()) << "block " << n << ": " << raised.toStdString();
      break;
    }
    ++failures;
    EXPECT_TRUE(message.match(raised).hasMatch()) << "block " << n << " failed with: " << raised.toStdString();
    EXPECT_EQ(Snap(hex), before) << "after block " << n << " failed";
    EXPECT_EQ(hex.UndoList().GroupLevel(), 0);
  }
  EXPECT_GT(failures, 0) << "the command took no block";
}

const TKHexEditorSelection At0{0, 0};

void Execute(HexView& hex, HexCommand command) { hex.runCommand(command); }

// The markup's bytes and selection with a history to keep: a byte typed
// at the end, and a change taken back for redo.
void WithHistory(TTestHexEditor& hex, const char* markup) {
  hex.SetState(markup);
  const TEditorState at = hex.State();
  MoveCaret(hex, {hex.Size(), 0}, {hex.Size(), 0});
  TypeKeys(hex, "7");
  InsertString(hex, "zz");
  hex.undo();
  Select(hex, at.SelStart, at.SelEnd);
}

// Every 00 byte becomes AB AB.
void ReplaceAllZeros(HexView& hex) {
  TKHexEditorSearchData sd;
  InitSearchData(sd);
  sd.Options = {esoReplaceAll, esoEntireScope, esoNewSearch, esoHexDigits};
  sd.TextToFind = "00";
  sd.TextToReplace = "AB AB";
  hex.replace(sd);
}

// Two 00 bytes among 200: few enough for Replace All to record pieces
// (a buffer of many occurrences is recorded whole, and moves for nothing).
std::string FewZeros() {
  std::string markup = "|";
  for (int i = 0; i < 200; ++i) markup += (i == 50 || i == 150) ? "00 " : "11 ";
  markup.pop_back();
  return markup;
}

const TCase Cases[] = {
    {"TypingAtTheEnd",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       WithHistory(hex, "41 42 43|");
       Select(hex, {hex.Size(), 0}, {hex.Size(), 0});
     },
     [](TTestHexEditor& hex) { TypeKeys(hex, "x"); }, "insert 1 byte"},
    {"TypingOverASelection",
     [](TTestHexEditor& hex) { WithHistory(hex, "10 [20 30 4]0 50"); },
     [](TTestHexEditor& hex) { TypeKeys(hex, "a"); }, "(delete 2 bytes|insert 1 byte)"},
    {"PastingTheBinaryBlockOverASelection",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       WithHistory(hex, "10 [20 30] 40");
       SetClipboard(ClipboardBinaryFormat, std::string("\0\1\2\3\4", 5));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Paste); }, "(paste|read) 5 bytes( from the clipboard)?"},
    {"PastingDigitTextInTheDigits",
     [](TTestHexEditor& hex) {
       WithHistory(hex, "10 2|0 30");
       QGuiApplication::clipboard()->setText(QStringLiteral("ab cd ef"));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Paste); }, "(paste|read) 8 bytes( from the clipboard)?"},
    {"PastingPlainTextAsBytes",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       WithHistory(hex, "10 |20");
       QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Paste); }, "(paste|read) 5 bytes( from the clipboard)?"},
    {"CopyingBytes",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       WithHistory(hex, "41 [42 43 44] 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Copy); }, "copy 3 bytes to the clipboard"},
    {"CopyingDigits",
     [](TTestHexEditor& hex) {
       WithHistory(hex, "41 4[2 43 4]4 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Copy); }, "copy 2 bytes to the clipboard"},
    {"CuttingBytes",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       WithHistory(hex, "41 [42 43 44] 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Cut); }, "(copy 3 bytes to the clipboard|cut 3 bytes)"},
    {"CuttingDigits",
     [](TTestHexEditor& hex) {
       WithHistory(hex, "41 4[2 43 44] 45");
       QGuiApplication::clipboard()->setText(QStringLiteral("old"));
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Cut); }, "(copy 3 bytes to the clipboard|cut 3 bytes)"},
    {"DeletingALine",
     [](TTestHexEditor& hex) { WithHistory(hex, "00 11 22 3|3"); },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::DeleteLine); }, "delete 5 bytes"},
    {"InsertingDigitsInsideAByte",
     [](TTestHexEditor& hex) { WithHistory(hex, "10 2|0 30"); },
     [](TTestHexEditor& hex) { InsertDigits(hex, "1234"); }, "insert 3 bytes"},
    {"ReplacingAll",
     [](TTestHexEditor& hex) { WithHistory(hex, "|00 01 00 02 00"); },
     [](TTestHexEditor& hex) { ReplaceAllZeros(hex); }, "replace 1 byte with 2 bytes"},
    {"ReplacingAFewAmongMany", [](TTestHexEditor& hex) { WithHistory(hex, FewZeros().c_str()); },
     [](TTestHexEditor& hex) { ReplaceAllZeros(hex); }, "replace 1 byte with 2 bytes"},
    {"UndoingAReplaceAll",
     [](TTestHexEditor& hex) {
       hex.SetState(FewZeros().c_str());
       ReplaceAllZeros(hex);
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Undo); }, "undo a change of \\d+ bytes"},
    {"RedoingAReplaceAll",
     [](TTestHexEditor& hex) {
       hex.SetState(FewZeros().c_str());
       ReplaceAllZeros(hex);
       Execute(hex, HexCommand::Undo);
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Redo); }, "redo a change of \\d+ bytes"},
    {"UndoingACut",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       hex.SetState("41 [42 43 44] 45");
       Execute(hex, HexCommand::Cut);
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Undo); }, "undo a change of 3 bytes"},
    {"RedoingAPaste",
     [](TTestHexEditor& hex) {
       hex.SetEditArea(eaText);
       hex.SetState("41 [42] 45");
       SetClipboard(ClipboardBinaryFormat, "xyzw");
       Execute(hex, HexCommand::Paste);
       Execute(hex, HexCommand::Undo);
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Redo); }, "redo a change of 5 bytes"},
    {"UndoingTypingOverASelection",
     [](TTestHexEditor& hex) {
       hex.SetState("10 [20 30 4]0 50");
       TypeKeys(hex, "ab");
     },
     [](TTestHexEditor& hex) { Execute(hex, HexCommand::Undo); }, "undo a change of 4 bytes"},
    {"LoadingAStream",
     [](TTestHexEditor& hex) { WithHistory(hex, "01 02|"); },
     [](TTestHexEditor& hex) {
       TMemoryStream in(std::string("abcdefg"));
       hex.LoadFromStream(in);
     },
     "load 7 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemory, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OutOfMemoryKeys, AKeysFailureIsShownAtTheControlAndGoesNoFurther) {
  TTestHexEditor hex;
  hex.SetEditArea(eaText);
  hex.SetState("41 42|");
  GiveFocus(&hex);
  QStringList shown;
  const auto reporter = ErrorReporter;
  ErrorReporter = [&](const QString& m) { shown << m; };
  FailNthBlock(1);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(&hex, &press);
  FailNthBlock(0);
  ErrorReporter = reporter;
  EXPECT_EQ(shown, QStringList{QStringLiteral("Not enough memory to insert 1 byte.")});
  EXPECT_EQ(hex.Bytes(), "AB");
}

// Undo and redo move a record's bytes between the lists: undoing a cut
// takes only what the buffer grows by, redoing it nothing.
TEST(OutOfMemoryUndo, UndoAndRedoMoveTheRecordsBytes) {
  constexpr int32_t size = 4 << 20, cut = 3 << 19;
  TTestHexEditor hex;
  hex.SetEditArea(eaText);
  hex.SetBytes(std::string(size_t(size), 'q'));
  Select(hex, {1000, 0}, {1000 + cut, 0});
  Execute(hex, HexCommand::Cut);
  ASSERT_EQ(hex.Size(), size - cut);
  FailNthBlock(0);
  Execute(hex, HexCommand::Undo);
  EXPECT_EQ(hex.Size(), size);
  // The block grows into what it kept when it shrank.
  EXPECT_LE(BytesCounted(), uint64_t(cut)) << "undo copied the record";
  EXPECT_GT(BytesCounted(), uint64_t(cut) / 2);
  FailNthBlock(0);
  Execute(hex, HexCommand::Redo);
  EXPECT_EQ(hex.Size(), size - cut);
  EXPECT_EQ(BytesCounted(), 0u) << "redo took memory";
  Execute(hex, HexCommand::Undo);
  EXPECT_EQ(hex.Bytes(), std::string(size_t(size), 'q'));
  QGuiApplication::clipboard()->clear();
}

}  // namespace
