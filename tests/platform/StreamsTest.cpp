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

TEST(Streams, NoWritePermissionOnTheFile) {
  TTempFolder dir;
  const QString path = dir.Path("locked.bin");
  TTempFolder::Write(path, "keep me");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      TSaveFileStream stream(path, 4);
      return false;
    } catch (const EFCreateError& e) {
      return e.Message() == QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(path);
    }
  }));
  EXPECT_EQ(TTempFolder::Read(path), "keep me");
  EXPECT_EQ(dir.Entries(), QStringList{"locked.bin"});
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
