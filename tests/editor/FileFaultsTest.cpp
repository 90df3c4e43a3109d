// File faults met while loading and saving. In each case the user gets a
// clear message, the file on disk stays as it was and the editor keeps its
// content (bytes, selection, history, modified mark).
//
// Faults that only an unprivileged user sees run in a child that drops to
// one; a full and a read-only filesystem are a small tmpfs that only a child
// process sees (skipped where no such mount can be made).

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "document/HexDocument.h"
#include "platform/Errors.h"
#include "support/FileFixtures.h"
#include "support/TestEditor.h"

namespace {

// An empty text when Cond holds, otherwise What.
std::string expect(bool cond, const std::string& what) { return cond ? std::string() : what + "\n"; }

std::string quoted(const QString& s) { return "\"" + s.toStdString() + "\""; }

class FileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    hex.setState("00 [11 22] 33");
    hex.clearSelection();  // a change to undo
    hex.setSelEnd({2, 1});
    ASSERT_TRUE(hex.modified());
    state = hex.state();
  }

  // What differs from the editor as it was before the fault.
  std::string editorIntact() {
    std::string why = expect(hex.state() == state, "editor now " + renderMarkup(hex.state()));
    why += expect(hex.modified(), "no longer modified");
    why += expect(hex.undoList().canPop(), "history lost");
    return why;
  }

  // Runs Load or save, which must raise an error of type E with Message.
  template <typename E, typename F>
  std::string raises(F&& f, const QString& message) {
    try {
      f();
    } catch (const E& e) {
      return expect(e.message() == message, "message " + quoted(e.message()) + ", expected " + quoted(message));
    } catch (const std::exception& e) {
      return std::string("another error: ") + e.what() + "\n";
    }
    return "no error\n";
  }

  TempFolder dir;
  TestHexEditor hex;
  EditorState state;
};

// The message of a save to path that needs more room in folder.
QRegularExpression noRoom(const QString& path, int64_t needed, const QString& folder) {
  return QRegularExpression(
      QStringLiteral("^Cannot write file \"%1\". No space left on device. Saving it needs %2 bytes.* more in "
                     "\"%3\", where \\d+ bytes.* are free.$")
          .arg(QRegularExpression::escape(path))
          .arg(needed)
          .arg(QRegularExpression::escape(folder)));
}

void expectPassed(const ChildResult& r) {
  if (r.outcome == ChildResult::unavailable) GTEST_SKIP() << r.message;
  EXPECT_EQ(r.outcome, ChildResult::Passed) << r.message;
}

TEST_F(FileFaults, NoReadPermission) {
  const QString path = dir.path("secret.bin");
  TempFolder::write(path, "secret");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0000), 0);
  expectPassed(runInChildUnprivileged([&] {
    return raises<FileOpenError>([&] { hex.loadFromFile(path); },
                                 QStringLiteral("Cannot open file \"%1\". Permission denied.").arg(path)) +
           editorIntact();
  }));
  EXPECT_EQ(TempFolder::read(path), "secret");
}

TEST_F(FileFaults, NoWritePermissionOnTheFile) {
  const QString path = dir.path("locked.bin");
  TempFolder::write(path, "keep me");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  expectPassed(runInChildUnprivileged([&] {
    return raises<FileCreateError>([&] { hex.saveToFile(path); },
                                   QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(path)) +
           editorIntact();
  }));
  EXPECT_EQ(TempFolder::read(path), "keep me");
  EXPECT_EQ(dir.entries(), QStringList{"locked.bin"});
}

TEST_F(FileFaults, FullFilesystemDuringSave) {
  // A save larger than the room left, and a tiny save on a filesystem that
  // is full to the last block; each as a new file renamed into place and
  // as a write in place (a file with a second name). The message says how
  // much is needed and where; nothing on disk changes. A write in place
  // needs room only for what the file grows by: the tiny one fits.
  struct Case {
    const char* name;
    bool fillFirst;
    bool HardLink;
  };
  for (const Case& c : {Case{"fills up during the save", false, false}, Case{"full before the save", true, false},
                        Case{"fills up, in place", false, true}, Case{"full, smaller in place", true, true}}) {
    SCOPED_TRACE(c.name);
    expectPassed(runOnSmallFilesystem(256 << 10, [&](const QString& folder) {
      const QString path = folder + "/data.bin";
      const std::string old(1000, 'o');
      TempFolder::write(path, old);
      if (c.HardLink) ::link(QFile::encodeName(path).constData(), QFile::encodeName(folder + "/link.bin").constData());
      if (c.fillFirst) {
        TempFolder::write(folder + "/filler", std::string(512 << 10, 'f'));  // stops where the disk ends
      } else {
        hex.setBytes(std::string(1 << 20, 'n'));
        std::string typed = "x";
        hex.insertBytes(QByteArrayView(typed.data(), qsizetype(typed.size())));  // modified, with a history
        state = hex.state();
      }
      const int64_t needed = c.HardLink ? hex.dataSize() - 4096 : hex.dataSize();  // in place: what the file grows by
      std::string why;
      try {
        hex.saveToFile(path);
        if (needed <= 0) {
          return expect(TempFolder::read(folder + "/link.bin") == hex.bytes(), "not saved in place") + editorIntact();
        }
        why = "no error\n";
      } catch (const StreamError& e) {
        why = expect(noRoom(path, needed, folder).match(e.message()).hasMatch(), "message " + quoted(e.message()));
      }
      why += expect(TempFolder::read(path) == old, "the old file changed");
      QStringList left = TempFolder::entriesOf(folder);
      left.removeAll("filler");
      left.removeAll("link.bin");
      why += expect(left == QStringList{"data.bin"}, "left behind: " + left.join(", ").toStdString());
      return why + editorIntact();
    }));
    if (HasFailure() || IsSkipped()) return;
  }
}

// A document in pieces (a file read where it is shown) saved to a disk that
// another program fills while the save runs: the kernel's copy fails part
// way. The message says what the save needs; the part written goes, the old
// file stays, and the document keeps every byte: a save once there is room
// again writes all of them.
TEST_F(FileFaults, DiskFillsUpWhileAFileInPiecesIsSaved) {
  std::string source(300 << 10, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = char(i * 7 + i / 4096);
  const QString sourcePath = dir.path("source.bin");
  TempFolder::write(sourcePath, source);
  expectPassed(runOnSmallFilesystem(512 << 10, [&](const QString& folder) {
    const QString path = folder + "/data.bin";
    TempFolder::write(path, "old");
    HexDocument doc;
    doc.openFile(sourcePath);
    doc.insertRecorded(0, "+");
    const std::string bytes = "+" + source;
    WriteControl control;
    control.step = 64 << 10;
    int reports = 0;
    control.progress = [&](qint64, qint64) {
      if (reports++ == 0) TempFolder::write(folder + "/filler", std::string(512 << 10, 'f'));  // to the last block
    };
    std::string why;
    try {
      doc.saveToFile(path, control);
      why = "no error\n";
    } catch (const StreamError& e) {
      why = expect(noRoom(path, int64_t(bytes.size()), folder).match(e.message()).hasMatch(),
                   "message " + quoted(e.message()));
    }
    why += expect(reports > 0, "the save never reported");
    why += expect(TempFolder::read(path) == "old", "the old file changed");
    why += expect(TempFolder::entriesOf(folder) == QStringList({"data.bin", "filler"}),
                  "left behind: " + TempFolder::entriesOf(folder).join(", ").toStdString());
    why += expect(doc.isModified() && doc.undoList().canPop(), "the document lost its edit");
    why += expect(doc.byteString(0, doc.size()) == bytes, "the document's bytes changed");
    QFile::remove(folder + "/filler");
    control.progress = nullptr;
    doc.saveToFile(path, control);
    return why + expect(TempFolder::read(path) == bytes, "the next save wrote other bytes");
  }));
}

TEST_F(FileFaults, ReadOnlyFilesystem) {
  expectPassed(runOnSmallFilesystem(64 << 10, [&](const QString& folder) {
    const QString path = folder + "/data.bin";
    TempFolder::write(path, "on a read-only disk");
    const QByteArray name = QFile::encodeName(folder);
    if (mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string("remount failed");
    }
    std::string why = raises<FileCreateError>(
        [&] { hex.saveToFile(path); }, QStringLiteral("Cannot create file \"%1\". Read-only file system.").arg(path));
    why += raises<FileCreateError>(
        [&] { hex.saveToFile(folder + "/new.bin"); },
        QStringLiteral("Cannot create file \"%1\". Read-only file system.").arg(folder + "/new.bin"));
    why += expect(TempFolder::read(path) == "on a read-only disk", "the old file changed");
    why += editorIntact();
    // Loading still works.
    hex.loadFromFile(path);
    return why + expect(hex.bytes() == "on a read-only disk", "not loaded");
  }));
}

TEST_F(FileFaults, NamedPipeOrDevice) {
  // Opening a pipe used to wait for a writer, freezing the program; a
  // device loaded nothing and said nothing.
  const QString fifo = dir.path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
  for (const QString& path : {fifo, QStringLiteral("/dev/null")}) {
    EXPECT_EQ(raises<FileOpenError>([&] { hex.loadFromFile(path); },
                                    QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path)),
              "");
  }
  EXPECT_EQ(editorIntact(), "");
}

TEST_F(FileFaults, SaveAsOntoTheFileThatIsOpen) {
  const QString path = dir.path("open.bin");
  TempFolder::write(path, hexBytes("00 11 22 33"));
  hex.loadFromFile(path);
  hex.setSelEnd({1, 0});
  int32_t v = 0xA;
  hex.insertChar(v);
  const EditorState edited = hex.state();
  hex.saveToFile(path);
  EXPECT_EQ(TempFolder::read(path), hex.bytes());
  EXPECT_EQ(hex.state(), edited);
  EXPECT_TRUE(hex.undoList().canPop());
  EXPECT_EQ(dir.entries(), QStringList{"open.bin"});
  // The file saved is the one open now: saving again, and loading it, agree.
  hex.saveToFile(path);
  TestHexEditor other;
  other.loadFromFile(path);
  EXPECT_EQ(other.bytes(), hex.bytes());
}

TEST_F(FileFaults, SymbolicLinkLoop) {
  // Saving used to replace one of the links with a plain file.
  const QString a = dir.path("a.bin"), b = dir.path("b.bin");
  ASSERT_EQ(::symlink("b.bin", QFile::encodeName(a).constData()), 0);
  ASSERT_EQ(::symlink("a.bin", QFile::encodeName(b).constData()), 0);
  const QString loop = QStringLiteral("Too many levels of symbolic links.");
  EXPECT_EQ(
      raises<FileCreateError>([&] { hex.saveToFile(a); }, QStringLiteral("Cannot create file \"%1\". %2").arg(a, loop)),
      "");
  EXPECT_EQ(
      raises<FileOpenError>([&] { hex.loadFromFile(a); }, QStringLiteral("Cannot open file \"%1\". %2").arg(a, loop)),
      "");
  EXPECT_TRUE(QFileInfo(a).isSymLink());
  EXPECT_TRUE(QFileInfo(b).isSymLink());
  EXPECT_EQ(dir.entries(), (QStringList{"a.bin", "b.bin"}));
  EXPECT_EQ(editorIntact(), "");
}

}  // namespace
