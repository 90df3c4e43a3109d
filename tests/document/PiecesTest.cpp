// A document over a file's pieces (openFile): every reading and editing
// path against a plain byte array, search across the seams between pieces,
// and saves into the very file the pieces are read from.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <random>
#include <utility>
#include <unistd.h>

#include "document/HexDocument.h"
#include "document/SearchScan.h"
#include "storage/StorageErrors.h"

namespace {

QByteArray contents(const HexDocument& doc) { return QByteArray::fromStdString(doc.byteString(0, doc.size())); }

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray randomBytes(int n, unsigned seed) {
  std::mt19937 rng(seed);
  QByteArray b(n, '\0');
  for (char& c : b) c = char(rng() & 0xFF);
  return b;
}

// Every way of reading the bytes agrees with the model, and visit hands
// them over in runs that together cover the range exactly once.
void expectReadsAgree(const HexDocument& doc, const QByteArray& model, std::mt19937& rng) {
  ASSERT_EQ(doc.size(), model.size());
  EXPECT_EQ(contents(doc), model);
  if (model.isEmpty()) return;
  for (int k = 0; k < 8; ++k) {
    const qint64 at = qint64(rng() % model.size());
    const qint64 n = qint64(rng() % (model.size() - at)) + 1;
    EXPECT_EQ(doc.byteAt(at), uint8_t(model[at]));
    QByteArray read(n, '\0');
    doc.read(at, {reinterpret_cast<uint8_t*>(read.data()), size_t(n)});
    EXPECT_EQ(read, model.mid(at, n));
    QByteArray visited;
    qint64 next = at;
    doc.visit(at, n, [&](qint64 offset, const uint8_t* bytes, qint64 count) {
      EXPECT_EQ(offset, next);
      EXPECT_GT(count, 0);
      visited.append(reinterpret_cast<const char*>(bytes), count);
      next += count;
    });
    EXPECT_EQ(visited, model.mid(at, n));
  }
}

// Recorded edits, undo and redo over a file's pieces follow a byte array
// step by step; the file itself is never written.
TEST(PiecesDocument, EditsUndoAndRedoFollowAByteArray) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pieces.bin");
  const QByteArray original = randomBytes(5000, 1);
  writeFile(path, original);
  HexDocument doc;
  // One undo step a record, and none dropped.
  doc.setGroupUndo(false);
  doc.setUndoLimit(10000);
  doc.openFile(path);
  EXPECT_EQ(doc.data(), nullptr);  // pieces, not one block
  std::mt19937 rng(7);
  QByteArray model = original;
  std::vector<QByteArray> undone;  // the models undo goes back to
  std::vector<QByteArray> redone;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const int op = int(rng() % 5);
    if (op == 3 && !undone.empty()) {
      ASSERT_TRUE(doc.undo());
      redone.push_back(model);
      model = undone.back();
      undone.pop_back();
    } else if (op == 4 && !redone.empty()) {
      ASSERT_TRUE(doc.redo());
      undone.push_back(model);
      model = redone.back();
      redone.pop_back();
    } else if (op == 0 || model.isEmpty()) {
      const qint64 at = qint64(rng() % (model.size() + 1));
      const QByteArray bytes = randomBytes(int(rng() % 40) + 1, rng());
      undone.push_back(model);
      redone.clear();
      doc.insertRecorded(at, bytes);
      model.insert(at, bytes);
    } else if (op == 1) {
      const qint64 at = qint64(rng() % model.size());
      const qint64 n = qint64(rng() % std::min<qint64>(300, model.size() - at)) + 1;
      undone.push_back(model);
      redone.clear();
      doc.removeRecorded(at, n);
      model.remove(at, n);
    } else {
      // Unrecorded writes start a new history: the model's ends with them.
      const qint64 at = qint64(rng() % model.size());
      const QByteArray bytes = randomBytes(int(rng() % 16) + 1, rng());
      doc.overwrite(at, bytes);
      model.replace(at, std::min<qint64>(bytes.size(), model.size() - at), bytes.left(model.size() - at));
      doc.undoList().clear();
      doc.redoList().clear();
      undone.clear();
      redone.clear();
    }
    expectReadsAgree(doc, model, rng);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(fileBytes(path), original);
}

// A pattern is found where it straddles the seam between the file's bytes
// and inserted ones, forward and backward, and not where a removal split it.
TEST(PiecesDocument, FindsOccurrencesAcrossPieces) {
  QTemporaryDir dir;
  const QString path = dir.filePath("seams.bin");
  writeFile(path, QByteArray(4096, 'x') + "AB" + QByteArray(4096, 'y') + "CD" + QByteArray(100, 'z'));
  HexDocument doc;
  doc.openFile(path);
  // "AB" + "12" + "CD" around the first seam; "CD" cut off from its "C".
  doc.insert(4098, QByteArray("12CD"));
  const qint64 cd = doc.size() - 100 - 2;
  doc.remove(cd, 1);
  ASSERT_EQ(contents(doc).indexOf("AB12CD"), 4096);
  const SearchPattern across("B12C", false);
  EXPECT_EQ(doc.find(across, 0, doc.size(), false), 4097);
  EXPECT_EQ(doc.find(across, 0, doc.size(), true), 4097);
  EXPECT_EQ(doc.find(across, 4098, doc.size(), false), -1);
  const SearchPattern cdPattern("CD", false);
  EXPECT_EQ(doc.find(cdPattern, 0, doc.size(), true), 4100);
  EXPECT_EQ(doc.find(SearchPattern("yD", false), 0, doc.size(), false), cd - 1);
}

// Resident memory of this process, in bytes.
qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// A sparse file of size bytes, zeros (holes) but for marks written at
// their offsets.
void writeSparse(const QString& path, qint64 size, std::initializer_list<std::pair<qint64, QByteArray>> marks) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(size));
  for (const auto& [offset, bytes] : marks) {
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
}

// The holes of a sparse file read as zeros without mapping a page each:
// searching gigabytes of them both ways finds what lies beyond and leaves
// the memory as it was.
TEST(PiecesDocument, HolesOfASparseFileTakeNoMemoryToRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sparse.bin");
  const qint64 size = qint64(4) << 30;
  ASSERT_NO_FATAL_FAILURE(writeSparse(path, size, {{0, "first"}, {size - 1000, "last"}}));
  HexDocument doc;
  doc.openFile(path);
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  EXPECT_EQ(doc.find(SearchPattern("last", false), 100, size, false), size - 1000);
  EXPECT_EQ(doc.find(SearchPattern("first", false), 0, size - 2000, true), 0);
  EXPECT_EQ(doc.find(SearchPattern("none", false), 0, size, false), -1);
  EXPECT_EQ(doc.byteString(size / 2, 4), std::string(4, '\0'));
  EXPECT_LT(residentBytes() - before, qint64(64) << 20);
}

// Deleting 10 GiB of a 64 GiB file, undoing and redoing it, moves pieces:
// the undo record holds the deleted bytes as pieces of the file, not a copy,
// and every step leaves the bytes on both sides of the seam where they belong.
TEST(PiecesDocument, UndoOfDeletingGigabytesMovesPieces) {
  QTemporaryDir dir;
  const QString path = dir.filePath("image.bin");
  const qint64 size = qint64(64) << 30, cut = qint64(10) << 30, at = qint64(1) << 30;
  // The byte before the cut and its first; its last and the byte after it.
  ASSERT_NO_FATAL_FAILURE(writeSparse(path, size, {{at - 1, "<["}, {at + cut - 1, "]>"}}));
  HexDocument doc;
  doc.openFile(path);
  doc.insert(0, QByteArray("new"));  // a piece of memory in front
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  const qint64 from = at + 3;
  const auto pair = [&](qint64 offset) { return QByteArray::fromStdString(doc.byteString(offset, 2)); };
  ASSERT_EQ(pair(from - 1), "<[");
  doc.removeRecorded(from, cut);
  ASSERT_EQ(doc.size(), size + 3 - cut);
  EXPECT_EQ(pair(from - 1), "<>");
  const UndoRecord& record = doc.undoList().item(doc.undoList().index());
  EXPECT_EQ(record.data.size(), cut);
  EXPECT_LE(record.data.pieceCount(), 4);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.size(), size + 3);
    EXPECT_EQ(pair(from - 1), "<[");
    EXPECT_EQ(pair(from + cut - 1), "]>");
    EXPECT_EQ(doc.byteString(0, 3), "new");
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.size(), size + 3 - cut);
    EXPECT_EQ(pair(from - 1), "<>");
  }
  EXPECT_LT(residentBytes() - before, qint64(64) << 20);
}

// Undo records hold pieces of the file: after a save into that file (in
// place, or through a new file renamed over it) undo still brings back the
// bytes it held before, and saving again writes them.
TEST(PiecesDocument, UndoAfterASaveOverTheFileBringsBackItsOldBytes) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "through a new file");
    QTemporaryDir dir;
    const QString path = dir.filePath("self.bin");
    const QByteArray original = randomBytes(300000, 5);
    writeFile(path, original);
    if (inPlace) {
      ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("second")).constData()), 0);
    }
    HexDocument doc;
    doc.setUndoAfterSave(true);
    doc.openFile(path);
    doc.removeRecorded(150000, 70000);
    doc.insertRecorded(0, "Z");
    QByteArray edited = original;
    edited.remove(150000, 70000).prepend('Z');
    doc.saveToFile(path);
    doc.setModified(false);
    ASSERT_EQ(fileBytes(path), edited);
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(contents(doc), original);
    doc.saveToFile(path);
    EXPECT_EQ(fileBytes(path), original);
    if (inPlace) EXPECT_EQ(fileBytes(dir.filePath("second")), original) << "not saved in place";
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(contents(doc), edited);
  }
}

// Replacements are made in the pieces (the bytes between them are not
// copied) and taken back the same way.
TEST(PiecesDocument, ReplacementsStayInPieces) {
  QTemporaryDir dir;
  const QString path = dir.filePath("replace.bin");
  writeFile(path, "abcdefghij");
  struct {
    std::vector<int64_t> offsets;
    int64_t removed;
    std::string bytes;
    int64_t inserted;
    QByteArray result;
  } const cases[] = {
      {{2, 8}, 2, "XYZ", 3, "abXYZe--fXYZij"},  // alike, growing
      {{0, 6}, 3, "PQ", 1, "Pde-Qhij"},         // each its own, shrinking
      {{4}, 0, "!", 1, "abcd!e--fghij"},        // an insertion
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result.toStdString());
    HexDocument doc;
    doc.openFile(path);
    doc.insert(5, QByteArray("--"));
    ReplaceChange change = ReplaceChange::pieces(c.offsets, c.removed, c.bytes, c.inserted);
    ReplaceChange back = doc.apply(change);
    EXPECT_EQ(doc.data(), nullptr);
    EXPECT_EQ(contents(doc), c.result);
    ReplaceChange again = doc.apply(back);
    EXPECT_EQ(contents(doc), QByteArray("abcde--fghij"));
    doc.apply(again);
    EXPECT_EQ(contents(doc), c.result);
  }
}

// Saving into the file the pieces are read from: through a new file renamed
// over it, and in place (a file with a second name is written in place).
// Either way the file ends up with exactly the document's bytes, though
// the insertion at 0 moves every byte that follows, and the document goes
// on reading the right bytes for the next edit and save.
TEST(PiecesDocument, SavesOverTheFileItReads) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "through a new file");
    QTemporaryDir dir;
    const QString path = dir.filePath("self.bin");
    const QByteArray original = randomBytes(300000, 3);
    writeFile(path, original);
    const QByteArray second = QFile::encodeName(dir.filePath("second"));
    if (inPlace) {
      ASSERT_EQ(::link(QFile::encodeName(path).constData(), second.constData()), 0);
    }
    HexDocument doc;
    doc.openFile(path);
    QByteArray model = original;
    doc.insert(0, QByteArray("Z"));
    model.insert(0, 'Z');
    doc.remove(150000, 70000);
    model.remove(150000, 70000);
    doc.overwrite(1000, QByteArray("written"));
    model.replace(1000, 7, "written");
    doc.insert(doc.size(), QByteArray("end"));
    model.append("end");
    doc.saveToFile(path);
    EXPECT_EQ(fileBytes(path), model);
    if (inPlace) {
      EXPECT_EQ(fileBytes(dir.filePath("second")), model);
    }
    EXPECT_EQ(contents(doc), model);

    doc.remove(0, 2);
    model.remove(0, 2);
    doc.insert(5000, QByteArray("again"));
    model.insert(5000, "again");
    doc.saveToFile(path);
    EXPECT_EQ(fileBytes(path), model);
    EXPECT_EQ(contents(doc), model);
  }
}

// A file another program made shorter can't give the bytes it lost: a
// save, over it or elsewhere, fails with the storage's message and writes
// nothing, and the document keeps its edits.
TEST(PiecesDocument, SaveAfterTheFileWasMadeShorterFailsAndWritesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shrinks.bin");
  writeFile(path, randomBytes(200000, 5));
  HexDocument doc;
  doc.openFile(path);
  doc.insertRecorded(0, QByteArray("mine"));
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 1000), 0);
  const QByteArray shortened = fileBytes(path);
  const QString elsewhere = dir.filePath("copy.bin");
  for (const QString& target : {path, elsewhere}) {
    SCOPED_TRACE(target.toStdString());
    try {
      doc.saveToFile(target);
      ADD_FAILURE() << "saved";
    } catch (const FileChangedError& e) {
      EXPECT_TRUE(e.message().contains("is now shorter")) << e.message().toStdString();
    }
  }
  EXPECT_EQ(fileBytes(path), shortened);
  EXPECT_FALSE(QFile::exists(elsewhere));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary was left";
  EXPECT_EQ(doc.size(), 200004);
  EXPECT_TRUE(doc.isModified());
  EXPECT_EQ(doc.byteString(0, 4), "mine");
}

}  // namespace
