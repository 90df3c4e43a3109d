// Another program cuts the file short while the storage reads it: every way
// of reading says so by name, none crashes, and what is still there reads.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "StorageKinds.h"
#include "platform/FileNames.h"
#include "storage/MappedFile.h"
#include "storage/PieceTableStorage.h"
#include "storage/StorageSearch.h"
#include "storage/StorageWriter.h"

namespace {

qint64 naiveFind(const uint8_t* data, size_t length, bool backward, const QByteArray& pattern) {
  const QByteArrayView hay(data, qsizetype(length));
  return backward ? hay.lastIndexOf(pattern) : hay.indexOf(pattern);
}

void truncateFile(const QString& path, qint64 size) {
  ASSERT_EQ(::truncate(encodeFileName(path).constData(), off_t(size)), 0) << strerror(errno);
}

template <typename Body>
void expectShorter(const char* what, const QString& path, Body&& body) {
  try {
    body();
    ADD_FAILURE() << what << ": no error";
  } catch (const FileChangedError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("The file \"%1\" changed on disk: it is now shorter.").arg(path)))
        << what;
  }
}

class TruncatedFile : public testing::TestWithParam<StorageKind> {};

TEST_P(TruncatedFile, EveryReadSaysSoAndTheRestStillReads) {
  StorageMaker maker(GetParam());
  const QByteArray original = patternBytes(4 << 20);
  auto storage = maker.make(original);
  const QString path = maker.lastFile();
  storage->put(0, storage->fragment("new"));
  Fragment taken = storage->take(3 << 20, 1000);
  truncateFile(path, 4096);

  expectShorter("read", path, [&] { storage->bytes(2 << 20, 16); });
  expectShorter("fragment", path, [&] { taken.bytes(0, 10); });
  expectShorter("scan of the chunks", path, [&] {
    findFirst(*storage, {0, storage->size()}, 4, false, [](const uint8_t* data, size_t length, bool backward) {
      return naiveFind(data, length, backward, "none");
    });
  });
  expectShorter("scan of a fragment", path, [&] {
    findFirst(taken, {0, taken.size()}, 4, true, [](const uint8_t* data, size_t length, bool backward) {
      return naiveFind(data, length, backward, "none");
    });
  });
  expectShorter("save", path, [&] {
    const QString out = maker.path("out.bin");
    const int fd = ::open(encodeFileName(out).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    try {
      writeAll(*storage, fd);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  });
  // What the file still has, and the new bytes, read as before.
  EXPECT_EQ(storage->bytes(0, 3000), "new" + original.left(2997));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TruncatedFile,
                         testing::Values(StorageKind::PieceTableMapped, StorageKind::PieceTablePaged), storageKindName);

// A fault outside the storage's guarded reads is not the storage's: it goes
// to the handler that was there before, or ends the program as it would
// have without the storage.
void touchTruncatedMapping(const std::function<void()>& before) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.bin"));
  writeFile(path, patternBytes(1 << 20));
  before();
  auto storage = PieceTableStorage::open(path);
  storage->bytes(0, 16);  // a guarded read: the storage's handler is in place
  const ChunkView c = storage->chunk(0);
  truncateFile(path, 0);
  // Outside access(): not guarded.
  volatile uint8_t b = c.data[64 << 10];
  (void)b;
  _exit(0);
}

TEST(TruncatedFileDeathTest, AFaultOutsideAGuardGoesToTheHandlerBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(touchTruncatedMapping([] {
                struct sigaction action {};
                action.sa_handler = [](int) { _exit(42); };
                sigemptyset(&action.sa_mask);
                sigaction(SIGBUS, &action, nullptr);
              }),
              testing::ExitedWithCode(42), "");
}

TEST(TruncatedFileDeathTest, AFaultOutsideAGuardEndsTheProgramWhenNothingHandlesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(touchTruncatedMapping([] { signal(SIGBUS, SIG_DFL); }), testing::KilledBySignal(SIGBUS), "");
}

TEST(TruncatedFile, GuardsNestAndLetOtherErrorsThrough) {
  int depth = 0;
  EXPECT_THROW(runGuarded([&] {
                 ++depth;
                 runGuarded([&] { ++depth; });
                 throw std::runtime_error("not a fault");
               }),
               std::runtime_error);
  EXPECT_EQ(depth, 2);
}

}  // namespace
