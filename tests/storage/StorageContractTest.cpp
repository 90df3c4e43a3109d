// One suite run against every storage: a table of edits, fragments and the
// builder, and a seeded random run of edits, undos and redos checked against
// a plain byte array.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <QStringList>

#include "StorageKinds.h"
#include "storage/ContiguousStorage.h"
#include "storage/PieceTableStorage.h"

namespace {

class StorageContract : public testing::TestWithParam<StorageKind> {
 protected:
  StorageMaker maker{GetParam()};
  // Contiguous storage is only checked for ranges that cover every change, not for the exact
  // ranges a piece table reports.
  bool exactRanges() const { return GetParam() != StorageKind::Contiguous; }
};

// Formats ranges as "offset+length" joined by spaces, the form of EditCase::changed; an empty list
// gives an empty string.
QString rangesText(const QList<ByteRange>& ranges) {
  QStringList parts;
  for (const ByteRange& r : ranges) parts << QStringLiteral("%1+%2").arg(r.offset).arg(r.length);
  return parts.join(QLatin1Char(' '));
}

// Outside the changed ranges the bytes are the file's at the same offsets;
// the ranges are in order, apart and within the bytes.
void expectRangesCover(const QList<ByteRange>& ranges, const QByteArray& bytes, const QByteArray& original) {
  qint64 pos = 0;
  for (const ByteRange& r : ranges) {
    ASSERT_GT(r.length, 0);
    // The first range may start at 0, which is why the bound is -1 when pos is 0. Each later range
    // must start after the previous end, so 0+2 followed by 2+1 fails as touching.
    ASSERT_GT(r.offset, pos == 0 ? -1 : pos) << "ranges overlap or touch: " << rangesText(ranges).toStdString();
    for (; pos < r.offset; ++pos) {
      // A byte outside every range that lies past the original's end fails here. Bytes appended at
      // the end must therefore be inside a range.
      ASSERT_LT(pos, original.size());
      ASSERT_EQ(bytes[pos], original[pos]) << "changed outside the ranges at " << pos;
    }
    pos = r.end();
  }
  // The last range may not run past the current bytes.
  ASSERT_LE(pos, bytes.size());
  for (; pos < bytes.size(); ++pos) {
    ASSERT_LT(pos, original.size());
    ASSERT_EQ(bytes[pos], original[pos]) << "changed outside the ranges at " << pos;
  }
}

void expectReadsAs(const ByteSource& bytes, const QByteArray& expected) {
  ASSERT_EQ(bytes.size(), expected.size());
  // Three read paths must agree: bytes() in one call, and chunks from the front and from the back.
  // Hex text with spaces makes a mismatch readable.
  EXPECT_EQ(readAll(bytes).toHex(' '), expected.toHex(' '));
  EXPECT_EQ(joinChunks(bytes), expected);
  EXPECT_EQ(joinChunksBackward(bytes), expected);
}

// ------------------------------------------------------------ edit table

struct EditCase {
  const char* name;
  const char* initial;
  // ins O HEX..: put new bytes; take O L: take onto the stack; put O: put
  // the top of the stack; rep O L HEX..: replace with new bytes, the
  // removed bytes onto the stack; swap O L: replace with the top of the
  // stack, the removed bytes onto the stack.
  const char* ops;
  const char* expected;
  // Empty when a piece table reports no change, as when every byte is back at its original offset.
  const char* changed;  // a piece table's changed ranges, "offset+length ..."
};

// Ranges cover offsets whose bytes differ from the original at the same offset. DeleteAtStart
// turns 00 11 22 into 11 22, and both offsets now differ, giving 0+2; DeleteAtEnd leaves 00 11 in
// place, giving none. In PutIntoWhatItLeft, take 1 3 gives 00 44, put 1 restores, take 2 1 gives
// 00 11 33 44, put 0 gives 22 00 11 33 44, and only offsets 0 to 2 differ, giving 0+3.
const EditCase EditCases[] = {
    {"InsertAtStart", "00 11 22", "ins 0 aa", "aa 00 11 22", "0+4"},
    {"InsertInTheMiddle", "00 11 22", "ins 2 aa bb", "00 11 aa bb 22", "2+3"},
    {"InsertAtEnd", "00 11 22", "ins 3 aa", "00 11 22 aa", "3+1"},
    {"InsertIntoNothing", "", "ins 0 aa bb", "aa bb", "0+2"},
    {"DeleteAtStart", "00 11 22", "take 0 1", "11 22", "0+2"},
    {"DeleteAtEnd", "00 11 22", "take 2 1", "00 11", ""},
    {"DeleteAll", "00 11 22", "take 0 3", "", ""},
    {"TakeAndPutBack", "00 11 22 33", "take 1 2; put 1", "00 11 22 33", ""},
    {"MoveToTheEnd", "00 11 22", "take 0 1; put 2", "11 22 00", "0+3"},
    {"Overwrite", "00 11 22", "rep 1 1 ff", "00 ff 22", "1+1"},
    {"OverwriteUndone", "00 11 22", "rep 1 1 ff; swap 1 1", "00 11 22", ""},
    {"OverwriteUndoneAndRedone", "00 11 22", "rep 1 1 ff; swap 1 1; swap 1 1", "00 ff 22", "1+1"},
    {"TypingInARow", "00 11 22", "ins 1 aa; ins 2 bb; ins 3 cc", "00 aa bb cc 11 22", "1+5"},
    {"OverwritingInARow", "00 11 22 33", "rep 1 1 aa; rep 2 1 bb", "00 aa bb 33", "1+2"},
    {"DeleteAcrossNewBytes", "00 11 22", "ins 1 aa bb; take 0 2", "bb 11 22", "0+1"},
    {"DeleteAcrossNewBytesUndone", "00 11 22", "ins 1 aa bb; take 0 2; put 0", "00 aa bb 11 22", "1+4"},
    {"ReplaceEverything", "00 11 22", "rep 0 3 aa", "aa", "0+1"},
    {"ReplaceEverythingUndone", "00 11 22", "rep 0 3 aa; swap 0 1", "00 11 22", ""},
    {"PutIntoWhatItLeft", "00 11 22 33 44", "take 1 3; put 1; take 2 1; put 0", "22 00 11 33 44", "0+3"},
};

class StorageEdits : public testing::TestWithParam<std::tuple<StorageKind, EditCase>> {};

TEST_P(StorageEdits, GivesTheBytesAndChangedRanges) {
  const auto& [kind, c] = GetParam();
  StorageMaker maker(kind);
  const QByteArray original = hexBytes(c.initial);
  auto storage = maker.make(original);
  std::vector<Fragment> stack;
  for (const QString& op : QString::fromLatin1(c.ops).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList w = op.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // QStringList::value gives an empty string for a missing word, which reads as 0, so "put 1"
    // has length 0.
    const qint64 at = w.value(1).toLongLong();
    const qint64 length = w.value(2).toLongLong();
    if (w[0] == QLatin1String("ins")) {
      // The hex for ins starts at the third word: "ins 2 aa bb" joins to "aabb".
      storage->put(at, storage->fragment(hexBytes(w.mid(2).join(QString()).toLatin1())));
    } else if (w[0] == QLatin1String("take")) {
      stack.push_back(storage->take(at, length));
    } else if (w[0] == QLatin1String("put")) {
      storage->put(at, std::move(stack.back()));
      stack.pop_back();
    } else if (w[0] == QLatin1String("rep")) {
      // For rep the hex starts after the length, at the fourth word.
      stack.push_back(storage->replace(at, length, storage->fragment(hexBytes(w.mid(3).join(QString()).toLatin1()))));
    } else if (w[0] == QLatin1String("swap")) {
      // Replacing with the top of the stack and pushing what was removed makes "rep; swap" an
      // undo, and a further swap a redo.
      Fragment top = std::move(stack.back());
      stack.pop_back();
      stack.push_back(storage->replace(at, length, std::move(top)));
    } else {
      FAIL() << "unknown op " << op.toStdString();
    }
  }
  const QByteArray expected = hexBytes(c.expected);
  expectReadsAs(*storage, expected);
  if (kind == StorageKind::Contiguous) {
    expectRangesCover(storage->changedRanges(), expected, original);
  } else {
    EXPECT_EQ(rangesText(storage->changedRanges()).toStdString(), c.changed);
  }
}

// Names such as "PieceTableMapped_InsertAtStart"; the kind name is taken through a TestParamInfo
// with index 0.
INSTANTIATE_TEST_SUITE_P(Table, StorageEdits, testing::Combine(AllStorageKinds, testing::ValuesIn(EditCases)),
                         [](const testing::TestParamInfo<std::tuple<StorageKind, EditCase>>& info) {
                           return storageKindName({std::get<0>(info.param), 0}) + "_" +
                                  std::get<1>(info.param).name;
                         });

// ------------------------------------------------------------- fragments

TEST_P(StorageContract, AFragmentReadsTheSameAfterTheStorageChanges) {
  const QByteArray original = patternBytes(5000);
  auto storage = maker.make(original);
  storage->put(100, storage->fragment("new bytes"));
  Fragment taken = storage->take(50, 3000);
  // put at 100 shifts the original bytes from 100 up by 9. take(50, 3000) then holds 50 original
  // bytes (50 to 99), the 9 new bytes, and 3000 - 59 = 2941 original bytes from 100.
  const QByteArray expected = original.mid(50, 50) + "new bytes" + original.mid(100, 2941);
  // The storage changes around it and over where it was.
  storage->put(0, storage->fragment(QByteArray(4000, 'x')));
  Fragment other = storage->take(10, 1000);
  expectReadsAs(taken, expected);
  // Bytes 45 to 64 of the fragment cross from the original bytes into "new bytes" at 50.
  EXPECT_EQ(taken.bytes(45, 20), expected.mid(45, 20));
}

TEST_P(StorageContract, FragmentsMoveBetweenStorages) {
  auto first = maker.make("first file");
  auto second = maker.make("second");
  // Offset 5 of "first file" is the space, so " file" moves and is put at the end of "second".
  second->put(6, first->take(5, 5));
  expectReadsAs(*second, "second file");
  expectReadsAs(*first, "first");
  // "second " (7 bytes) goes to the front of "first".
  first->put(0, second->take(0, 7));
  expectReadsAs(*first, "second first");
}

TEST_P(StorageContract, ABuilderJoinsNewBytesStoredBytesAndFragments) {
  const QByteArray original = patternBytes(3000);
  auto storage = maker.make(original);
  Fragment kept = storage->fragment("0123456789");
  FragmentBuilder builder = storage->builder();
  builder.appendStored(0, 100);
  builder.append("<new>");
  builder.append(kept, 2, 5);
  builder.appendStored(2900, 100);
  builder.appendStored(100, 1);
  builder.append(kept);
  // 221 bytes; append(kept, 2, 5) adds "23456".
  EXPECT_EQ(builder.size(), 100 + 5 + 5 + 100 + 1 + 10);
  Fragment built = builder.finish();
  // finish hands the bytes over and leaves the builder empty.
  EXPECT_EQ(builder.size(), 0);
  const QByteArray expected = original.left(100) + "<new>23456" + original.mid(2900) + original.mid(100, 1) + "0123456789";
  expectReadsAs(built, expected);
  // Put in place of everything, as Replace All does, and taken back.
  Fragment before = storage->replace(0, storage->size(), std::move(built));
  // The moved-from fragment is empty once replace has taken it.
  EXPECT_TRUE(built.isEmpty());
  expectReadsAs(*storage, expected);
  expectReadsAs(before, original);
  storage->replace(0, storage->size(), std::move(before));
  expectReadsAs(*storage, original);
  // Putting back the fragment that replace returned leaves a piece table with no changed ranges.
  if (exactRanges()) {
    EXPECT_TRUE(storage->changedRanges().isEmpty());
  }
}

// ---------------------------------------------------- random differential

// Edits, undos and redos in a seeded random order, each checked against a
// byte array edited the same way. Undo and redo move fragments as a
// document's history does: replace() hands back what it removed.
TEST_P(StorageContract, RandomEditsUndosAndRedosMatchAByteArray) {
  // A few pages, so that a file read in pages is read across them.
  const QByteArray original = patternBytes(qint64(2.5 * (1 << 20)), 7);
  auto storage = maker.make(original);
  QByteArray model = original;
  // A fixed seed, so a failing step repeats on every run.
  std::mt19937 rng(20261213);
  const auto random = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(rng); };
  const auto newBytes = [&](qint64 n) {
    QByteArray b(qsizetype(n), Qt::Uninitialized);
    for (auto& ch : b) ch = char(random(0, 255));
    return b;
  };
  struct Step {
    qint64 offset;
    // length is how many bytes now stand at offset, which the next undo or redo removes.
    qint64 length;    // now at offset
    Fragment other;   // what undoing (or redoing) puts there
  };
  std::vector<Step> undo, redo;
  // The inserted bytes are read before the move empties with. The removed fragment is checked
  // against the model before the model changes.
  const auto apply = [&](qint64 offset, qint64 length, Fragment&& with) {
    const QByteArray inserted = readAll(with);
    const qint64 n = with.size();
    Fragment removed = storage->replace(offset, length, std::move(with));
    ASSERT_EQ(readAll(removed), model.mid(offset, length));
    model.replace(offset, length, inserted);
    undo.push_back({offset, n, std::move(removed)});
  };
  // Pops a step, applies it and pushes its inverse onto the other stack; shift(undo, redo) undoes
  // and shift(redo, undo) redoes.
  const auto shift = [&](std::vector<Step>& from, std::vector<Step>& to) {
    Step s = std::move(from.back());
    from.pop_back();
    const QByteArray inserted = readAll(s.other);
    const qint64 n = s.other.size();
    Fragment removed = storage->replace(s.offset, s.length, std::move(s.other));
    ASSERT_EQ(readAll(removed), model.mid(s.offset, s.length));
    model.replace(s.offset, s.length, inserted);
    to.push_back({s.offset, n, std::move(removed)});
  };

  for (int i = 0; i < 1500; ++i) {
    const qint64 size = model.size();
    // Of kinds 0 to 9: 0 and 1 undo, 2 redoes, 3 and 4 delete, 5 moves, 6 builds, and the rest
    // insert new bytes. An undo or redo with an empty stack falls through to new bytes.
    const int kind = int(random(0, 9));
    if (kind <= 1 && !undo.empty()) {
      shift(undo, redo);
    } else if (kind == 2 && !redo.empty()) {
      shift(redo, undo);
    } else {
      // A new edit drops the redo history, as a document's history does.
      redo.clear();
      const qint64 offset = random(0, size);
      // One time in three the length is 0, a plain insert. Otherwise it is up to 64 three times in
      // four, or up to 100000, clipped to the bytes after offset.
      const qint64 length = random(0, 2) == 0 ? 0 : std::min(size - offset, random(0, random(0, 3) ? 64 : 100000));
      if (kind == 3 || kind == 4) {
        apply(offset, length, Fragment());
      } else if (kind == 5 && size > 0) {
        // A stretch moved elsewhere: taken, then put back at another place.
        const qint64 from = random(0, size - 1);
        Fragment moved = storage->take(from, random(1, std::min<qint64>(size - from, 5000)));
        const QByteArray movedBytes = model.mid(from, moved.size());
        model.remove(from, moved.size());
        const qint64 to = random(0, model.size());
        storage->put(to, std::move(moved));
        model.insert(to, movedBytes);
        // The move bypasses the undo stack, so older steps' offsets no longer fit and the stack is
        // dropped.
        undo.clear();
      } else if (kind == 6 && !undo.empty()) {
        // A builder's fragment of stored bytes, new bytes and part of an
        // earlier fragment.
        const Fragment& earlier = undo[size_t(random(0, qint64(undo.size()) - 1))].other;
        FragmentBuilder builder = storage->builder();
        QByteArray expected;
        const qint64 from = random(0, size);
        const qint64 n = random(0, std::min<qint64>(size - from, 20000));
        builder.appendStored(from, n);
        expected += model.mid(from, n);
        const QByteArray fresh = newBytes(random(0, 40));
        builder.append(fresh);
        expected += fresh;
        if (earlier.size() > 0) {
          const qint64 at = random(0, earlier.size() - 1);
          const qint64 m = random(0, earlier.size() - at);
          builder.append(earlier, at, m);
          expected += readAll(earlier).mid(at, m);
        }
        Fragment built = builder.finish();
        ASSERT_EQ(readAll(built), expected);
        apply(offset, length, std::move(built));
      } else {
        apply(offset, length, storage->fragment(newBytes(random(1, random(0, 5) ? 16 : 3000))));
      }
    }
    ASSERT_EQ(storage->size(), model.size()) << "after step " << i;
    if (model.size() > 0) {
      const qint64 at = random(0, model.size() - 1);
      // Reads are mostly up to 4096 bytes; one time in twenty they are up to 3 MiB, so they cross
      // pages. Both are clipped to the bytes left.
      const qint64 n = std::min<qint64>(model.size() - at, random(1, random(0, 19) ? 4096 : 3 << 20));
      ASSERT_EQ(storage->bytes(at, n), model.mid(at, n)) << "after step " << i;
    }
    // The full three-way read and the range check run every 100 steps only.
    if (i % 100 == 99) {
      expectReadsAs(*storage, model);
      expectRangesCover(storage->changedRanges(), model, original);
    }
  }
  while (!undo.empty()) shift(undo, redo);
  // The model follows every undo, so this compares against it and not against the original, since
  // moves cleared earlier history.
  expectReadsAs(*storage, model);
}

TEST_P(StorageContract, UndoingEveryEditGivesTheFileBackUnchanged) {
  const QByteArray original = patternBytes(100000, 3);
  auto storage = maker.make(original);
  std::mt19937 rng(99);
  struct Step {
    qint64 offset;
    qint64 length;
    Fragment removed;
  };
  std::vector<Step> history;
  for (int i = 0; i < 300; ++i) {
    const qint64 size = storage->size();
    const qint64 offset = std::uniform_int_distribution<qint64>(0, size)(rng);
    // Up to 700 bytes are replaced, with 0 to 49 copies of one letter.
    const qint64 length = std::uniform_int_distribution<qint64>(0, std::min<qint64>(size - offset, 700))(rng);
    Fragment with = storage->fragment(QByteArray(int(rng() % 50), char('a' + i % 26)));
    const qint64 n = with.size();
    // The length recorded is that of the inserted bytes, the span the undo will replace.
    history.push_back({offset, n, storage->replace(offset, length, std::move(with))});
  }
  while (!history.empty()) {
    Step& step = history.back();
    storage->replace(step.offset, step.length, std::move(step.removed));
    history.pop_back();
  }
  expectReadsAs(*storage, original);
  if (exactRanges()) {
    EXPECT_TRUE(storage->changedRanges().isEmpty());
    // Every piece joined its neighbours again.
    EXPECT_EQ(static_cast<PieceTableStorage&>(*storage).pieceCount(), 1);
  }
}

TEST_P(StorageContract, RangesOutsideTheBytesAreRefused) {
  auto storage = maker.make("0123456789");
  // 8 + 3 runs past the 10 bytes. put at 11 is refused, but put at 10 would append. chunk(10)
  // starts at the end, and chunkBefore(0) has nothing before it.
  EXPECT_THROW(storage->take(8, 3), std::out_of_range);
  EXPECT_THROW(storage->take(-1, 1), std::out_of_range);
  EXPECT_THROW(storage->put(11, storage->fragment("x")), std::out_of_range);
  EXPECT_THROW(storage->chunk(10), std::out_of_range);
  EXPECT_THROW(storage->chunkBefore(0), std::out_of_range);
  EXPECT_THROW(storage->bytes(5, 6), std::out_of_range);
  // The refused calls leave the bytes unchanged.
  expectReadsAs(*storage, "0123456789");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StorageContract, AllStorageKinds, storageKindName);

// ------------------------------------------------------ piece table only

TEST(PieceTableStorage, TypedBytesJoinOnePiece) {
  StorageMaker maker(StorageKind::PieceTableMapped);
  auto storage = maker.make(patternBytes(1000));
  auto& table = static_cast<PieceTableStorage&>(*storage);
  for (int i = 0; i < 200; ++i) table.put(500 + i, table.fragment(QByteArray(1, char('a' + i % 26))));
  // 200 adjacent typed bytes form one piece inside the split original: head, typed, tail.
  EXPECT_EQ(table.pieceCount(), 3);
  for (int i = 0; i < 200; ++i) table.replace(100 + i, 1, table.fragment(QByteArray(1, 'z')));
  // The 200 'z' bytes over 100 to 299 form one more piece and split the head again: 0 to 99, z's,
  // 300 to 499, typed, tail.
  EXPECT_EQ(table.pieceCount(), 5);
}

TEST(PieceTableStorage, ManyPiecesSpreadOverLeavesAndGatherAgain) {
  PieceTableStorage::Options options;
  options.leafCapacity = 8;
  StorageMaker maker(StorageKind::PieceTableMapped);
  maker.make(patternBytes(10000));
  auto storage = PieceTableStorage::open(maker.lastFile(), options);
  std::vector<Fragment> taken;
  // Every tenth byte out: a thousand pieces.
  for (qint64 at = 9990; at >= 0; at -= 10) taken.push_back(storage->take(at, 1));
  EXPECT_EQ(storage->pieceCount(), 1000);
  EXPECT_GE(storage->leafCount(), 1000 / 8);
  // With 8 pieces a leaf, 1000 pieces need at least 125 leaves; the upper bound allows 500.
  EXPECT_LE(storage->leafCount(), 1000 / 2);
  // taken's last entry came from 0; putting them back in reverse at 0, 10, 20, ... returns each
  // byte to its place.
  for (qint64 i = qint64(taken.size()) - 1, at = 0; i >= 0; --i, at += 10) storage->put(at, std::move(taken[size_t(i)]));
  expectReadsAs(*storage, patternBytes(10000));
  EXPECT_EQ(storage->pieceCount(), 1);
  EXPECT_EQ(storage->leafCount(), 1);
}

}  // namespace
