// File streams: faults that only an unprivileged user or a full disk shows.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "platform/Streams.h"
#include "support/FileFixtures.h"

namespace {

TEST(Streams, NoReadPermission) {
  TTempFolder dir;
  const QString path = dir.Path("secret.bin");
  TTempFolder::Write(path, "secret");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0000), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      TFileStream stream(path);
      return false;
    } catch (const EFOpenError& e) {
      return e.Message() == QStringLiteral("Cannot open file \"%1\". Permission denied.").arg(path);
    }
  }));
}

TEST(Streams, NoWritePermissionOnTheFileOrItsFolder) {
  TTempFolder dir;
  const QString path = dir.Path("locked.bin");
  TTempFolder::Write(path, "keep me");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      TAtomicFileStream stream(path);
      return false;
    } catch (const EFCreateError& e) {
      return e.Message().contains("Permission denied");
    }
  }));
  EXPECT_EQ(TTempFolder::Read(path), "keep me");

  // A writable file in a folder we may not write: the new file can't be
  // made beside it, and the old one stays.
  const QString folder = dir.Path("ro");
  ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
  const QString inside = folder + "/file.bin";
  TTempFolder::Write(inside, "keep me too");
  ASSERT_EQ(::chmod(QFile::encodeName(inside).constData(), 0666), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      TAtomicFileStream stream(inside);
      return false;
    } catch (const EFCreateError& e) {
      return e.Message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(inside));
    }
  }));
  EXPECT_EQ(TTempFolder::Read(inside), "keep me too");
}

TEST(Streams, WriteFailingPartWayLeavesTheOldFile) {
  TTempFolder dir;
  const QString path = dir.Path("target.bin");
  TTempFolder::Write(path, "the old content");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
  // A file-size limit makes the write fail part way, as a full disk would.
  EXPECT_TRUE(RunUnprivileged([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    const std::string big(100000, 'x');
    try {
      TAtomicFileStream stream(path);
      stream.WriteBuffer(big.data(), big.size());
      stream.Commit();
      return false;
    } catch (const EStreamError& e) {
      return e.Message().startsWith(QStringLiteral("Cannot write file \"%1\".").arg(path));
    }
  }));
  EXPECT_EQ(TTempFolder::Read(path), "the old content");
  EXPECT_EQ(dir.Entries(), QStringList{"target.bin"});
}

TEST(Streams, ReadLoopsOverShortReads) {
  TTempFolder dir;
  const QString path = dir.Path("data.bin");
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  TTempFolder::Write(path, bytes);
  TFileStream stream(path);
  std::string got(bytes.size(), '\0');
  stream.ReadBuffer(got.data(), got.size());
  EXPECT_EQ(got, bytes);
  char extra;
  EXPECT_THROW(stream.ReadBuffer(&extra, 1), EStreamError);
}

}  // namespace
