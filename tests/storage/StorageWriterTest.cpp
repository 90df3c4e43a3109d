// Writing the bytes out: to a new file, and in place over the file the
// storage reads, after which the history still reads what the file held.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "StorageKinds.h"
#include "platform/FileNames.h"
#include "storage/PieceTableStorage.h"
#include "storage/StorageWriter.h"

namespace {

int openFile(const QString& path, int flags) {
  return ::open(encodeFileName(path).constData(), flags | O_CLOEXEC, 0600);
}

class StorageWriter : public testing::TestWithParam<StorageKind> {
 protected:
  StorageMaker maker{GetParam()};
};

TEST_P(StorageWriter, WritesEveryByteToANewFileWithProgress) {
  const QByteArray original = patternBytes(300000);
  auto storage = maker.make(original);
  storage->put(0, storage->fragment("front"));
  Fragment moved = storage->take(1000, 50000);
  storage->put(200000, std::move(moved));
  storage->put(storage->size(), storage->fragment("back"));
  const QString out = maker.path("out.bin");
  const int fd = openFile(out, O_CREAT | O_EXCL | O_WRONLY);
  ASSERT_GE(fd, 0);
  std::vector<qint64> seen;
  WriteControl control;
  control.step = 7000;
  control.progress = [&](qint64 done, qint64 total) {
    EXPECT_EQ(total, storage->size());
    seen.push_back(done);
  };
  EXPECT_EQ(writeAll(*storage, fd, control), WriteOutcome::Done);
  ::close(fd);
  EXPECT_EQ(fileBytes(out), readAll(*storage));
  ASSERT_GT(seen.size(), size_t(40));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), storage->size());
}

TEST_P(StorageWriter, StopsWhenCancelled) {
  auto storage = maker.make(patternBytes(100000));
  const int fd = openFile(maker.path("out.bin"), O_CREAT | O_EXCL | O_WRONLY);
  int asked = 0;
  WriteControl control;
  control.step = 1000;
  control.cancelled = [&] { return ++asked == 3; };
  EXPECT_EQ(writeAll(*storage, fd, control), WriteOutcome::Cancelled);
  struct stat st;
  fstat(fd, &st);
  EXPECT_LE(st.st_size, 2000);
  ::close(fd);
}

TEST_P(StorageWriter, RefusesAFileThatIsNotEmpty) {
  auto storage = maker.make("bytes");
  const QString out = maker.path("full.bin");
  writeFile(out, "already here");
  const int fd = openFile(out, O_WRONLY);
  EXPECT_THROW(writeAll(*storage, fd), std::invalid_argument);
  ::close(fd);
  EXPECT_EQ(fileBytes(out), "already here");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StorageWriter, AllStorageKinds, storageKindName);

// ---------------------------------------------------------- in place

// Saves in place as a document does: the changed ranges, preserved first.
void saveInPlace(ByteStorage& storage, const QString& path) {
  const QList<ByteRange> ranges = storage.changedRanges();
  storage.prepareOverwrite(ranges);
  const int fd = openFile(path, O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(writeRanges(storage, ranges, fd), WriteOutcome::Done);
  ASSERT_EQ(fsync(fd), 0);
  ::close(fd);
  storage.overwriteDone();
}

class SaveInPlace : public testing::TestWithParam<StorageKind> {
 protected:
  StorageMaker maker{GetParam()};
};

// The fault this pins: bytes moved within the file and saved in place
// overwrite what the undo history still points at in the file.
TEST_P(SaveInPlace, TheHistoryStillReadsWhatTheFileHeldBefore) {
  const QByteArray original = patternBytes(1 << 20);
  auto storage = maker.make(original);
  const QString path = maker.lastFile();
  // Move the first 100 KiB to the end (same length), overwrite a little.
  Fragment moved = storage->take(0, 100 << 10);
  storage->put(storage->size(), std::move(moved));
  Fragment overwritten = storage->replace(500000, 4, storage->fragment("SAVE"));
  const QByteArray edited = readAll(*storage);

  saveInPlace(*storage, path);
  EXPECT_EQ(fileBytes(path), edited);
  EXPECT_TRUE(storage->changedRanges().isEmpty());
  EXPECT_EQ(readAll(*storage), edited);

  // Undo both edits: the fragments read what the file held before the save.
  storage->replace(500000, 4, std::move(overwritten));
  Fragment back = storage->take(storage->size() - (100 << 10), 100 << 10);
  EXPECT_EQ(readAll(back), original.left(100 << 10));
  storage->put(0, std::move(back));
  EXPECT_EQ(readAll(*storage), original);

  // Saved again in place: the file is the original, and what the first
  // save wrote is what the storage would redo.
  saveInPlace(*storage, path);
  EXPECT_EQ(fileBytes(path), original);
  EXPECT_TRUE(storage->changedRanges().isEmpty());
}

TEST_P(SaveInPlace, AShorterFileKeepsItsTailForTheHistory) {
  const QByteArray original = patternBytes(200000);
  auto storage = maker.make(original);
  const QString path = maker.lastFile();
  Fragment tail = storage->take(150000, 50000);
  storage->replace(10, 3, storage->fragment("abc"));
  const QByteArray edited = readAll(*storage);
  saveInPlace(*storage, path);
  EXPECT_EQ(fileBytes(path), edited);
  EXPECT_EQ(readAll(tail), original.mid(150000));
  storage->put(150000, std::move(tail));
  EXPECT_EQ(readAll(*storage).mid(150000), original.mid(150000));
}

TEST_P(SaveInPlace, AWriteThatNeverHappenedLeavesTheStorageReadingRight) {
  const QByteArray original = patternBytes(100000);
  auto storage = maker.make(original);
  const QString path = maker.lastFile();
  Fragment moved = storage->take(0, 1000);
  storage->put(50000, std::move(moved));
  const QByteArray edited = readAll(*storage);
  const QList<ByteRange> ranges = storage->changedRanges();
  storage->prepareOverwrite(ranges);
  // The save fails part way: half of the ranges written, then nothing.
  const int fd = openFile(path, O_WRONLY);
  ASSERT_EQ(pwrite(fd, edited.constData(), 500, 0), 500);
  ::close(fd);
  EXPECT_EQ(readAll(*storage), edited);
  // And a later save in place completes it.
  saveInPlace(*storage, path);
  EXPECT_EQ(fileBytes(path), edited);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveInPlace,
                         testing::Values(StorageKind::PieceTableMapped, StorageKind::PieceTablePaged),
                         storageKindName);

}  // namespace
