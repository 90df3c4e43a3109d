// File streams: faults that only an unprivileged user or a full disk shows.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "platform/Streams.h"
#include "support/FileFixtures.h"

namespace {

// Mode 0000 is set while still privileged. The body, run through runUnprivileged, must fail in the
// constructor with FileOpenError and exactly this message. A stream that opens anyway returns
// false and fails the check.
TEST(Streams, NoReadPermission) {
  TempFolder dir;
  const QString path = dir.path("secret.bin");
  TempFolder::write(path, "secret");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0000), 0);
  EXPECT_TRUE(runUnprivileged([&] {
    try {
      FileStream stream(path);
      return false;
    } catch (const FileOpenError& e) {
      return e.message() == QStringLiteral("Cannot open file \"%1\". Permission denied.").arg(path);
    }
  }));
}

// The save of a read-only file must fail in the constructor with FileCreateError. Afterwards the
// old bytes are still there, and the folder holds only locked.bin, so no temporary is left behind.
TEST(Streams, NoWritePermissionOnTheFile) {
  TempFolder dir;
  const QString path = dir.path("locked.bin");
  TempFolder::write(path, "keep me");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  EXPECT_TRUE(runUnprivileged([&] {
    try {
      SaveFileStream stream(path, 4);
      return false;
    } catch (const FileCreateError& e) {
      return e.message() == QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(path);
    }
  }));
  EXPECT_EQ(TempFolder::read(path), "keep me");
  EXPECT_EQ(dir.entries(), QStringList{"locked.bin"});
}

// One readBuffer of 1 MiB must return every byte even if the OS hands them over in parts. A
// further one-byte read past the end must throw StreamError, not return short.
TEST(Streams, ReadLoopsOverShortReads) {
  TempFolder dir;
  const QString path = dir.path("data.bin");
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  TempFolder::write(path, bytes);
  FileStream stream(path);
  std::string got(bytes.size(), '\0');
  stream.readBuffer(got.data(), got.size());
  EXPECT_EQ(got, bytes);
  char extra;
  EXPECT_THROW(stream.readBuffer(&extra, 1), StreamError);
}

}  // namespace
