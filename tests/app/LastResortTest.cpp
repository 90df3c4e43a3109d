// The last resort for an error that got past every handler: a rescue copy
// of unsaved bytes, a message, the end of the program.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "AppFixture.h"
#include "app/Application.h"
#include "app/Rescue.h"
#include "app/MainWindow.h"
#include "platform/Errors.h"

namespace {

mode_t ModeOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

TEST(RescueCopy, IsANewPrivateFileBesideTheFile) {
  TTempFolder dir;
  const QString file = dir.Path(QStringLiteral("data.bin"));
  const std::string bytes("\0\x01rescued\xff", 10);
  const QString first = WriteRescueCopy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first.startsWith(dir.Path(QStringLiteral("data.bin.rescued-")))) << first.toStdString();
  EXPECT_EQ(TTempFolder::Read(first), bytes);
  EXPECT_EQ(ModeOf(first), mode_t(0600));
  // The same second: another name, the first copy untouched.
  const QString second = WriteRescueCopy(reinterpret_cast<const uint8_t*>("x"), 1, file);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(second, first);
  EXPECT_EQ(TTempFolder::Read(first), bytes);
}

TEST(RescueCopy, NeverWritesThroughALinkInItsPlace) {
  TTempFolder dir;
  const QString file = dir.Path(QStringLiteral("data.bin"));
  const QString target = dir.Path(QStringLiteral("target"));
  TTempFolder::Write(target, "keep");
  // Links on every name the copy may take this second and the next.
  const QDateTime now = QDateTime::currentDateTime();
  for (int s = 0; s < 3; ++s) {
    const QString stamp = now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 9; ++n) {
      const QString name = QStringLiteral("data.bin.rescued-") + stamp + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
      QFile::link(target, dir.Path(name));
    }
  }
  const QString home = qEnvironmentVariable("HOME");
  TTempFolder homeDir;
  qputenv("HOME", QFile::encodeName(homeDir.Path(QString())));
  const QString copy = WriteRescueCopy(reinterpret_cast<const uint8_t*>("new"), 3, file);
  qputenv("HOME", QFile::encodeName(home));
  EXPECT_EQ(TTempFolder::Read(target), "keep");
  // Every name beside the file was taken: the copy went home.
  EXPECT_TRUE(copy.startsWith(homeDir.Path(QString()))) << copy.toStdString();
  EXPECT_EQ(TTempFolder::Read(copy), "new");
}

TEST(RescueCopy, AFolderThatTakesNoFileSendsItHome) {
  TTempFolder dir, homeDir;
  const QString file = dir.Path(QStringLiteral("data.bin"));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.Path(QString())).constData(), 0555), 0);
  const TChildResult r = RunInChildUnprivileged([&]() -> std::string {
    qputenv("HOME", "/nonexistent");
    if (!WriteRescueCopy(reinterpret_cast<const uint8_t*>("x"), 1, file).isEmpty()) return "a copy was written";
    if (!TTempFolder::EntriesOf(dir.Path(QString())).isEmpty()) return "something was left behind";
    return {};
  });
  ::chmod(QFile::encodeName(dir.Path(QString())).constData(), 0755);
  EXPECT_EQ(r.Outcome, TChildResult::Passed) << r.Message;
  ::chmod(QFile::encodeName(homeDir.Path(QString())).constData(), 0777);
  const TChildResult r2 = RunInChildUnprivileged([&]() -> std::string {
    qputenv("HOME", QFile::encodeName(homeDir.Path(QString())));
    const QString copy = WriteRescueCopy(reinterpret_cast<const uint8_t*>("x"), 1, QString());
    if (!copy.startsWith(homeDir.Path(QStringLiteral("Untitled.rescued-")))) return "copy at " + copy.toStdString();
    return {};
  });
  EXPECT_EQ(r2.Outcome, TChildResult::Passed) << r2.Message;
}

class LastResort : public TAppTest {};

TEST_F(LastResort, SavesUnsavedBytesSaysSoAndEnds) {
  const QString path = File(QStringLiteral("work.bin"), "abc");
  Open(path);
  TypeDigit(0xE);
  ASSERT_TRUE(hex().Modified());
  const std::string expected(reinterpret_cast<const char*>(hex().Buffer()), size_t(hex().Size()));
  const QString said = Dir.Path(QStringLiteral("said.txt"));
  const TChildResult r = RunInChild([&]() -> std::string {
    ErrorReporter = [&](const QString& m) { TTempFolder::Write(said, m.toStdString()); };
    Application::endAfterError(QStringLiteral("Out of memory"));
  });
  // EXIT_FAILURE, as a failed check would end.
  EXPECT_EQ(r.Outcome, TChildResult::Failed);
  const QString text = QString::fromStdString(TTempFolder::Read(said));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Byteloom met an error it can't recover from and must close:\nOut of memory")))
      << text.toStdString();
  const QStringList copies = QDir(Dir.Path(QString())).entryList({QStringLiteral("work.bin.rescued-*")});
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(text.contains(Dir.Path(copies[0]))) << text.toStdString();
  EXPECT_EQ(TTempFolder::Read(Dir.Path(copies[0])), expected);
}

// An error Qt lets through to std::terminate ends the same way.
TEST_F(LastResort, AnErrorThatReachesTerminateEndsTheSameWay) {
  const QString path = File(QStringLiteral("work.bin"), "abc");
  Open(path);
  TypeDigit(0x7);
  const QString said = Dir.Path(QStringLiteral("said.txt"));
  const TChildResult r = RunInChild([&]() -> std::string {
    ErrorReporter = [&](const QString& m) { TTempFolder::Write(said, m.toStdString()); };
    Application::endOnTerminate();
    try {
      throw std::bad_alloc();
    } catch (...) {
      std::terminate();
    }
  });
  EXPECT_EQ(r.Outcome, TChildResult::Failed);
  const QString text = QString::fromStdString(TTempFolder::Read(said));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Byteloom met an error it can't recover from and must close:\nOut of memory")))
      << text.toStdString();
  EXPECT_EQ(QDir(Dir.Path(QString())).entryList({QStringLiteral("work.bin.rescued-*")}).size(), 1);
}

TEST_F(LastResort, WithNothingUnsavedWritesNothing) {
  const QString path = File(QStringLiteral("work.bin"), "abc");
  Open(path);
  const QString said = Dir.Path(QStringLiteral("said.txt"));
  RunInChild([&]() -> std::string {
    ErrorReporter = [&](const QString& m) { TTempFolder::Write(said, m.toStdString()); };
    Application::endAfterError(QStringLiteral("boom"));
  });
  EXPECT_EQ(TTempFolder::Read(said), "Byteloom met an error it can't recover from and must close:\nboom");
  EXPECT_TRUE(QDir(Dir.Path(QString())).entryList({QStringLiteral("*.rescued-*")}).isEmpty());
}

}  // namespace
