// Files past the old 2 GiB limit, made sparse so that they cost no disk:
// open, edit at both ends, search near the end, write out, save in place.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "StorageKinds.h"
#include "platform/FileNames.h"
#include "storage/PieceTableStorage.h"
#include "storage/StorageSearch.h"
#include "storage/StorageWriter.h"

namespace {

constexpr qint64 GiB = qint64(1) << 30;
const QByteArray Needle = "needle near the end";

struct LargeCase {
  qint64 size;
  bool mapped;
};

std::string largeCaseName(const testing::TestParamInfo<LargeCase>& info) {
  return std::to_string(info.param.size / GiB) + "GiB" + (info.param.mapped ? "Mapped" : "Paged");
}

class LargeFile : public testing::TestWithParam<LargeCase> {
 protected:
  void SetUp() override {
    path = dir.filePath(QStringLiteral("large.bin"));
    const int fd = ::open(encodeFileName(path).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const qint64 size = GetParam().size;
    const bool made = ftruncate(fd, off_t(size)) == 0 && pwrite(fd, "HEAD", 4, 0) == 4 &&
                      pwrite(fd, Needle.constData(), size_t(Needle.size()), off_t(size - 4096)) == Needle.size() &&
                      pwrite(fd, "TAIL", 4, off_t(size - 4)) == 4;
    const int err = errno;
    struct stat st;
    fstat(fd, &st);
    // The file system must keep it sparse, and say where its holes are
    // (or writing it out would write every zero).
    const off_t data = lseek(fd, 1 << 20, SEEK_DATA);
    ::close(fd);
    if (!made) GTEST_SKIP() << "this file system can't hold a sparse file of " << size << " bytes: " << strerror(err);
    if (qint64(st.st_blocks) * 512 > (qint64(16) << 20) || data == (1 << 20)) {
      GTEST_SKIP() << "this file system does not keep files sparse or show their holes";
    }
  }

  QTemporaryDir dir;
  QString path;
};

TEST_P(LargeFile, OpensEditsAtBothEndsSearchesAndWritesOut) {
  const qint64 size = GetParam().size;
  PieceTableStorage::Options options;
  options.allowMapping = GetParam().mapped;
  auto storage = PieceTableStorage::open(path, options);
  ASSERT_EQ(storage->size(), size);
  EXPECT_EQ(storage->isMapped(), GetParam().mapped);
  EXPECT_EQ(storage->bytes(0, 4), "HEAD");
  EXPECT_EQ(storage->bytes(size - 4, 4), "TAIL");

  // The same length: a byte overwritten at each end.
  storage->replace(1, 1, storage->fragment("e"));
  storage->replace(size - 2, 1, storage->fragment("i"));
  EXPECT_EQ(storage->changedRanges(), (QList<ByteRange>{{1, 1}, {size - 2, 1}}));
  // Saved in place: only those two bytes are written.
  const QList<ByteRange> ranges = storage->changedRanges();
  storage->prepareOverwrite(ranges);
  int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(writeRanges(*storage, ranges, fd), WriteOutcome::Done);
  ::close(fd);
  storage->overwriteDone();
  EXPECT_TRUE(storage->changedRanges().isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(4), "HeAD");
  file.seek(size - 4);
  EXPECT_EQ(file.read(4), "TAiL");
  file.close();

  // A byte typed at each end, and one deleted near the end.
  storage->put(0, storage->fragment("<"));
  storage->put(storage->size(), storage->fragment(">"));
  storage->take(storage->size() - 3, 1);
  ASSERT_EQ(storage->size(), size + 1);
  const FindResult found =
      findFirst(*storage, {0, storage->size()}, Needle.size(), true, [](const uint8_t* data, size_t length, bool backward) {
        const std::string_view hay(reinterpret_cast<const char*>(data), length);
        const size_t at = backward ? hay.rfind(Needle.toStdString()) : hay.find(Needle.toStdString());
        return at == std::string_view::npos ? qint64(-1) : qint64(at);
      });
  EXPECT_EQ(found.offset, size - 4096 + 1);

  // Written out to a new file: the ends and the size as edited, the holes
  // kept.
  const QString out = dir.filePath(QStringLiteral("out.bin"));
  fd = ::open(encodeFileName(out).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(writeAll(*storage, fd), WriteOutcome::Done);
  struct stat st;
  fstat(fd, &st);
  ::close(fd);
  EXPECT_EQ(qint64(st.st_size), size + 1);
  EXPECT_LT(qint64(st.st_blocks) * 512, qint64(16) << 20);
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.read(5), "<HeAD");
  written.seek(size / 2);
  EXPECT_EQ(written.read(8), QByteArray(8, '\0'));
  written.seek(size - 4096 + 1);
  EXPECT_EQ(written.read(Needle.size()), Needle);
  written.seek(size - 3);
  EXPECT_EQ(written.read(5), "TAL>");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFile,
                         testing::Values(LargeCase{3 * GiB, true}, LargeCase{64 * GiB, true},
                                         LargeCase{64 * GiB, false}),
                         largeCaseName);

}  // namespace
