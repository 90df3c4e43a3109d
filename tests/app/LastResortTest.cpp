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
#include "document/HexDocument.h"
#include "platform/Errors.h"

namespace {

// lstat reports a link's own mode rather than its target's. The mask keeps the permission and
// special bits. If lstat fails, the zeroed stat gives 0.
mode_t modeOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

TEST(RescueCopy, IsANewPrivateFileBesideTheFile) {
  TempFolder dir;
  const QString file = dir.path(QStringLiteral("data.bin"));
  // The length is given explicitly, so the leading NUL and the 0xFF byte are kept and the copy
  // must match byte for byte.
  const std::string bytes("\0\x01rescued\xff", 10);
  const QString first = writeRescueFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first.startsWith(dir.path(QStringLiteral("data.bin.rescued-")))) << first.toStdString();
  EXPECT_EQ(TempFolder::read(first), bytes);
  // 0600: only the owner may read or write the copy.
  EXPECT_EQ(modeOf(first), mode_t(0600));
  // The same second: another name, the first copy untouched.
  const QString second = writeRescueFile(reinterpret_cast<const uint8_t*>("x"), 1, file);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(second, first);
  EXPECT_EQ(TempFolder::read(first), bytes);
}

// A document over a file's pieces is written run by run: the copy holds
// the file's bytes with the edits between them.
TEST(RescueCopy, HoldsADocumentInPieces) {
  TempFolder dir;
  const QString file = dir.path(QStringLiteral("pieces.bin"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
  }
  HexDocument doc;
  doc.openFile(file);
  // Trace: "0123456789" becomes "0123--456789" after the insert. Removing 2 bytes at 9 then drops
  // "78", giving "0123--4569".
  doc.insert(4, QByteArray("--"));
  doc.remove(9, 2);
  const QString copy = writeRescueFile(doc, file);
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(TempFolder::read(copy), "0123--4569");
  EXPECT_EQ(modeOf(copy), mode_t(0600));
}

TEST(RescueCopy, NeverWritesThroughALinkInItsPlace) {
  TempFolder dir;
  const QString file = dir.path(QStringLiteral("data.bin"));
  const QString target = dir.path(QStringLiteral("target"));
  TempFolder::write(target, "keep");
  // Links on every name the copy may take this second and the next.
  const QDateTime now = QDateTime::currentDateTime();
  // Links cover this second and the next two, each with no suffix and with -2 to -9, so every
  // candidate name is taken even if the call crosses a second boundary.
  for (int s = 0; s < 3; ++s) {
    const QString stamp = now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 9; ++n) {
      const QString name = QStringLiteral("data.bin.rescued-") + stamp + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
      QFile::link(target, dir.path(name));
    }
  }
  const QString home = qEnvironmentVariable("HOME");
  TempFolder homeDir;
  // HOME points to a fresh folder for the call only, and is restored before the checks.
  qputenv("HOME", QFile::encodeName(homeDir.path(QString())));
  const QString copy = writeRescueFile(reinterpret_cast<const uint8_t*>("new"), 3, file);
  qputenv("HOME", QFile::encodeName(home));
  // "keep" proves nothing was written through a link to target.
  EXPECT_EQ(TempFolder::read(target), "keep");
  // Every name beside the file was taken: the copy went home.
  EXPECT_TRUE(copy.startsWith(homeDir.path(QString()))) << copy.toStdString();
  EXPECT_EQ(TempFolder::read(copy), "new");
}

TEST(RescueCopy, AFolderThatTakesNoFileSendsItHome) {
  TempFolder dir, homeDir;
  const QString file = dir.path(QStringLiteral("data.bin"));
  // The folder is made read-only so no file can be created beside data.bin. The child runs
  // unprivileged because a privileged process could write there anyway.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path(QString())).constData(), 0555), 0);
  const ChildResult r = runInChildUnprivileged([&]() -> std::string {
    qputenv("HOME", "/nonexistent");
    if (!writeRescueFile(reinterpret_cast<const uint8_t*>("x"), 1, file).isEmpty()) return "a copy was written";
    if (!TempFolder::entriesOf(dir.path(QString())).isEmpty()) return "something was left behind";
    return {};
  });
  ::chmod(QFile::encodeName(dir.path(QString())).constData(), 0755);
  EXPECT_EQ(r.outcome, ChildResult::Passed) << r.message;
  ::chmod(QFile::encodeName(homeDir.path(QString())).constData(), 0777);
  const ChildResult r2 = runInChildUnprivileged([&]() -> std::string {
    qputenv("HOME", QFile::encodeName(homeDir.path(QString())));
    // An empty file name gives a copy named "Untitled.rescued-" plus a suffix, in HOME.
    const QString copy = writeRescueFile(reinterpret_cast<const uint8_t*>("x"), 1, QString());
    if (!copy.startsWith(homeDir.path(QStringLiteral("Untitled.rescued-")))) return "copy at " + copy.toStdString();
    return {};
  });
  EXPECT_EQ(r2.outcome, ChildResult::Passed) << r2.message;
}

class LastResort : public AppTest {};

TEST_F(LastResort, SavesUnsavedBytesSaysSoAndEnds) {
  const QString path = file(QStringLiteral("work.bin"), "abc");
  open(path);
  typeDigit(0xE);
  ASSERT_TRUE(hex().modified());
  // The expected bytes are read before the child runs, from the edited buffer the copy must hold.
  const std::string expected(reinterpret_cast<const char*>(hex().buffer()), size_t(hex().dataSize()));
  const QString said = dir.path(QStringLiteral("said.txt"));
  // The child ends its process, so the test run survives. errorReporter writes the message to a
  // file the parent can read.
  const ChildResult r = runInChild([&]() -> std::string {
    errorReporter = [&](const QString& m) { TempFolder::write(said, m.toStdString()); };
    Application::endAfterError(QStringLiteral("Out of memory"));
  });
  // EXIT_FAILURE, as a failed check would end.
  EXPECT_EQ(r.outcome, ChildResult::failed);
  const QString text = QString::fromStdString(TempFolder::read(said));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Byteloom met an error it can't recover from and must close:\nOut of memory")))
      << text.toStdString();
  const QStringList copies = QDir(dir.path(QString())).entryList({QStringLiteral("work.bin.rescued-*")});
  ASSERT_EQ(copies.size(), 1);
  // The message names the copy's full path.
  EXPECT_TRUE(text.contains(dir.path(copies[0]))) << text.toStdString();
  EXPECT_EQ(TempFolder::read(dir.path(copies[0])), expected);
}

// An error Qt lets through to std::terminate ends the same way.
TEST_F(LastResort, AnErrorThatReachesTerminateEndsTheSameWay) {
  const QString path = file(QStringLiteral("work.bin"), "abc");
  open(path);
  typeDigit(0x7);
  const QString said = dir.path(QStringLiteral("said.txt"));
  const ChildResult r = runInChild([&]() -> std::string {
    errorReporter = [&](const QString& m) { TempFolder::write(said, m.toStdString()); };
    Application::endOnTerminate();
    // terminate is called inside the catch, so the exception in flight is a bad_alloc. The message
    // must then read "Out of memory", as it does for endAfterError's own text.
    try {
      throw std::bad_alloc();
    } catch (...) {
      std::terminate();
    }
  });
  EXPECT_EQ(r.outcome, ChildResult::failed);
  const QString text = QString::fromStdString(TempFolder::read(said));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Byteloom met an error it can't recover from and must close:\nOut of memory")))
      << text.toStdString();
  EXPECT_EQ(QDir(dir.path(QString())).entryList({QStringLiteral("work.bin.rescued-*")}).size(), 1);
}

TEST_F(LastResort, WithNothingUnsavedWritesNothing) {
  const QString path = file(QStringLiteral("work.bin"), "abc");
  open(path);
  const QString said = dir.path(QStringLiteral("said.txt"));
  runInChild([&]() -> std::string {
    errorReporter = [&](const QString& m) { TempFolder::write(said, m.toStdString()); };
    Application::endAfterError(QStringLiteral("boom"));
  });
  // With the document unmodified, the message is only the heading plus the error text, and no
  // rescue copy appears.
  EXPECT_EQ(TempFolder::read(said), "Byteloom met an error it can't recover from and must close:\nboom");
  EXPECT_TRUE(QDir(dir.path(QString())).entryList({QStringLiteral("*.rescued-*")}).isEmpty());
}

}  // namespace
