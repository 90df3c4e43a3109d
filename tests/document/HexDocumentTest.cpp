// The document on its own: no widget, no view, a plain Qt Core program.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstring>
#include <tuple>
#include <vector>

#include "document/HexDocument.h"
#include "document/SearchScan.h"
#include "platform/Errors.h"

namespace {

QByteArray bytes(const HexDocument& doc) {
  return doc.isEmpty() ? QByteArray() : QByteArray(reinterpret_cast<const char*>(doc.data()), doc.size());
}

// Every changed() the document emits.
struct ChangeLog {
  explicit ChangeLog(HexDocument& doc) {
    QObject::connect(&doc, &HexDocument::changed, [this](qint64 o, qint64 r, qint64 i) { changes.push_back({o, r, i}); });
    QObject::connect(&doc, &HexDocument::modifiedChanged, [this](bool m) { modified.push_back(m); });
  }
  std::vector<std::tuple<qint64, qint64, qint64>> changes;
  std::vector<bool> modified;
};

struct PrimitiveCase {
  const char* name;
  const char* before;
  char op;  // i(nsert), r(emove), o(verwrite)
  qint64 offset;
  const char* bytes;  // for i and o
  qint64 count;       // for r
  const char* after;
  std::vector<std::tuple<qint64, qint64, qint64>> changes;
};

class Primitives : public testing::TestWithParam<PrimitiveCase> {};

// Each primitive changes the bytes as a plain byte array would and reports
// exactly the range it touched; out of range, it does and reports nothing.
TEST_P(Primitives, ChangeTheBytesAndReportTheRange) {
  const PrimitiveCase& c = GetParam();
  HexDocument doc;
  doc.setData(QByteArray(c.before));
  ChangeLog log(doc);
  switch (c.op) {
    case 'i': doc.insert(c.offset, QByteArray(c.bytes)); break;
    case 'r': doc.remove(c.offset, c.count); break;
    case 'o': doc.overwrite(c.offset, QByteArray(c.bytes)); break;
  }
  EXPECT_EQ(bytes(doc), QByteArray(c.after));
  EXPECT_EQ(doc.size(), qint64(std::strlen(c.after)));
  EXPECT_EQ(log.changes, c.changes);
  // Unrecorded: the history is the caller's.
  EXPECT_FALSE(doc.undoList().canPop());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Primitives,
    testing::Values(PrimitiveCase{"InsertAtStart", "abc", 'i', 0, "XY", 0, "XYabc", {{0, 0, 2}}},
                    PrimitiveCase{"InsertAtEnd", "abc", 'i', 3, "XY", 0, "abcXY", {{3, 0, 2}}},
                    PrimitiveCase{"InsertPastEnd", "abc", 'i', 4, "XY", 0, "abc", {}},
                    PrimitiveCase{"InsertNothing", "abc", 'i', 1, "", 0, "abc", {}},
                    PrimitiveCase{"RemoveMiddle", "abcdef", 'r', 2, "", 3, "abf", {{2, 3, 0}}},
                    PrimitiveCase{"RemoveAll", "abc", 'r', 0, "", 3, "", {{0, 3, 0}}},
                    PrimitiveCase{"RemovePastEnd", "abc", 'r', 2, "", 2, "abc", {}},
                    PrimitiveCase{"OverwriteMiddle", "abcdef", 'o', 1, "XY", 0, "aXYdef", {{1, 2, 2}}},
                    PrimitiveCase{"OverwriteClippedAtEnd", "abc", 'o', 2, "XYZ", 0, "abX", {{2, 1, 1}}},
                    PrimitiveCase{"OverwriteAtEnd", "abc", 'o', 3, "X", 0, "abc", {}}),
    [](const testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

// Recorded edits undo and redo without a view, the modified state follows
// the save point both ways, and each step reports where the caret goes.
TEST(HexDocument, RecordedEditsUndoAndRedoWithoutAView) {
  HexDocument doc;
  doc.setUndoAfterSave(true);
  doc.setData(QByteArray("0123456789"));
  ChangeLog log(doc);
  EXPECT_FALSE(doc.isModified());

  doc.insertRecorded(10, QByteArray("AB"));
  doc.removeRecorded(2, 3);
  EXPECT_EQ(bytes(doc), QByteArray("0156789AB"));
  EXPECT_TRUE(doc.isModified());
  EXPECT_EQ(log.modified, std::vector<bool>{true});

  // Two separate edits of different kinds: two steps.
  std::optional<HexCursor> cursor = doc.undo();
  ASSERT_TRUE(cursor);
  EXPECT_EQ(bytes(doc), QByteArray("0123456789AB"));
  EXPECT_EQ(std::min(cursor->selStart.index, cursor->selEnd.index), 2);
  cursor = doc.undo();
  ASSERT_TRUE(cursor);
  EXPECT_EQ(bytes(doc), QByteArray("0123456789"));
  EXPECT_EQ(cursor->selEnd.index, 10);
  EXPECT_FALSE(doc.isModified());
  EXPECT_FALSE(doc.undo());

  ASSERT_TRUE(doc.redo());
  ASSERT_TRUE(doc.redo());
  EXPECT_EQ(bytes(doc), QByteArray("0156789AB"));
  EXPECT_FALSE(doc.redo());
  EXPECT_TRUE(doc.isModified());
  EXPECT_EQ(log.modified, (std::vector<bool>{true, false, true}));

  // A save point, then undo past it.
  doc.setModified(false);
  EXPECT_FALSE(doc.isModified());
  ASSERT_TRUE(doc.undo());
  EXPECT_TRUE(doc.isModified());
  EXPECT_EQ(log.modified, (std::vector<bool>{true, false, true, false, true}));
}

// Without undo after save, saving clears the history.
TEST(HexDocument, SavePointClearsTheHistoryUnlessUndoAfterSave) {
  HexDocument doc;
  doc.setData(QByteArray("abc"));
  doc.insertRecorded(0, QByteArray("x"));
  doc.setModified(false);
  EXPECT_FALSE(doc.undoList().canPop());
  EXPECT_FALSE(doc.undo());
  EXPECT_EQ(bytes(doc), QByteArray("xabc"));
}

// A replacement reports the span from its first piece to the end of its
// last, and the change it gives back restores the bytes.
TEST(HexDocument, ReplacementReportsItsSpanAndComesBack) {
  HexDocument doc;
  doc.setData(QByteArray("abcdefghij"));
  ChangeLog log(doc);
  ReplaceChange change = ReplaceChange::pieces({2, 6}, 2, "XYZ", 3);
  ReplaceChange back = doc.apply(change);
  EXPECT_EQ(bytes(doc), QByteArray("abXYZefXYZij"));
  doc.apply(back);
  EXPECT_EQ(bytes(doc), QByteArray("abcdefghij"));
  EXPECT_EQ(log.changes, (std::vector<std::tuple<qint64, qint64, qint64>>{{2, 6, 8}, {2, 8, 6}}));
}

// Load and save through files; a file that can't be opened leaves the
// content and history as they were.
TEST(HexDocument, LoadsAndSavesFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("data.bin");
  HexDocument doc;
  int resets = 0;
  QObject::connect(&doc, &HexDocument::reset, [&] { ++resets; });
  doc.setData(QByteArray("\x00\x01\xfe\xff", 4));
  doc.insertRecorded(4, QByteArray("z"));
  doc.saveToFile(path);

  HexDocument other;
  other.loadFromFile(path);
  EXPECT_EQ(bytes(other), QByteArray("\x00\x01\xfe\xffz", 5));
  EXPECT_FALSE(other.isModified());

  resets = 0;
  EXPECT_THROW(doc.loadFromFile(dir.filePath("missing.bin")), PlatformError);
  EXPECT_EQ(bytes(doc), QByteArray("\x00\x01\xfe\xffz", 5));
  EXPECT_TRUE(doc.undoList().canPop());
  EXPECT_EQ(resets, 0);
}

// Search looks only at starts within the range, and a pattern that would
// run past the end does not match.
TEST(HexDocument, FindsTheLowestOrHighestStartInTheRange) {
  HexDocument doc;
  const SearchPattern bc("bc", false);
  EXPECT_EQ(doc.find(bc, 0, 10, false), -1);  // no bytes
  doc.setData(QByteArray("abcabcabc"));
  const struct {
    qint64 low, high;
    bool backward;
    qint64 found;
  } cases[] = {{0, 8, false, 1}, {2, 8, false, 4}, {0, 8, true, 7}, {0, 6, true, 4},
               {5, 6, false, -1}, {8, 8, false, -1}, {-5, 0, false, -1}, {-5, 1, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << (c.backward ? " backward" : ""));
    EXPECT_EQ(doc.find(bc, c.low, c.high, c.backward), c.found);
  }
  EXPECT_EQ(doc.find(SearchPattern("BC", true), 2, 8, false), 4);
}

// A document refuses to grow past what it holds, before anything changes.
TEST(HexDocument, GrowthPastTheLimitChangesNothing) {
  EXPECT_THROW(checkGrowth(HexMaxSize - 1, 2), PlatformError);
  EXPECT_NO_THROW(checkGrowth(HexMaxSize - 2, 2));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt Core only: the document needs no widget and no display.
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
