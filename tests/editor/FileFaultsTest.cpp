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

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Errors.h"
#include "support/FileFixtures.h"
#include "support/TestEditor.h"

namespace {

// An empty text when Cond holds, otherwise What.
std::string Expect(bool cond, const std::string& what) { return cond ? std::string() : what + "\n"; }

std::string Quoted(const QString& s) { return "\"" + s.toStdString() + "\""; }

class FileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    hex.SetState("00 [11 22] 33");
    hex.clearSelection();  // a change to undo
    hex.SetSelEnd({2, 1});
    ASSERT_TRUE(hex.Modified());
    state = hex.State();
  }

  // What differs from the editor as it was before the fault.
  std::string EditorIntact() {
    std::string why = Expect(hex.State() == state, "editor now " + RenderMarkup(hex.State()));
    why += Expect(hex.Modified(), "no longer modified");
    why += Expect(hex.UndoList().CanPop(), "history lost");
    return why;
  }

  // Runs Load or save, which must raise an error of type E with Message.
  template <typename E, typename F>
  std::string Raises(F&& f, const QString& message) {
    try {
      f();
    } catch (const E& e) {
      return Expect(e.Message() == message, "message " + Quoted(e.Message()) + ", expected " + Quoted(message));
    } catch (const std::exception& e) {
      return std::string("another error: ") + e.what() + "\n";
    }
    return "no error\n";
  }

  TTempFolder dir;
  TTestHexEditor hex;
  TEditorState state;
};

void ExpectPassed(const TChildResult& r) {
  if (r.Outcome == TChildResult::Unavailable) GTEST_SKIP() << r.Message;
  EXPECT_EQ(r.Outcome, TChildResult::Passed) << r.Message;
}

TEST_F(FileFaults, NoReadPermission) {
  const QString path = dir.Path("secret.bin");
  TTempFolder::Write(path, "secret");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0000), 0);
  ExpectPassed(RunInChildUnprivileged([&] {
    return Raises<EFOpenError>([&] { hex.LoadFromFile(path); },
                               QStringLiteral("Cannot open file \"%1\". Permission denied.").arg(path)) +
           EditorIntact();
  }));
  EXPECT_EQ(TTempFolder::Read(path), "secret");
}

TEST_F(FileFaults, NoWritePermissionOnTheFile) {
  const QString path = dir.Path("locked.bin");
  TTempFolder::Write(path, "keep me");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  ExpectPassed(RunInChildUnprivileged([&] {
    return Raises<EFCreateError>([&] { hex.SaveToFile(path); },
                                 QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(path)) +
           EditorIntact();
  }));
  EXPECT_EQ(TTempFolder::Read(path), "keep me");
  EXPECT_EQ(dir.Entries(), QStringList{"locked.bin"});
}

TEST_F(FileFaults, FullFilesystemDuringSave) {
  // A save larger than the room left, and a tiny save on a filesystem that
  // is full to the last block; each as a new file renamed into place and
  // as a write in place (a file with a second name). The message says how
  // much is needed and where; nothing on disk changes. A write in place
  // needs room only for what the file grows by: the tiny one fits.
  struct TCase {
    const char* Name;
    bool FillFirst;
    bool HardLink;
  };
  for (const TCase& c : {TCase{"fills up during the save", false, false}, TCase{"full before the save", true, false},
                         TCase{"fills up, in place", false, true}, TCase{"full, smaller in place", true, true}}) {
    SCOPED_TRACE(c.Name);
    ExpectPassed(RunOnSmallFilesystem(256 << 10, [&](const QString& folder) {
      const QString path = folder + "/data.bin";
      const std::string old(1000, 'o');
      TTempFolder::Write(path, old);
      if (c.HardLink) ::link(QFile::encodeName(path).constData(), QFile::encodeName(folder + "/link.bin").constData());
      if (c.FillFirst) {
        TTempFolder::Write(folder + "/filler", std::string(512 << 10, 'f'));  // stops where the disk ends
      } else {
        hex.SetBytes(std::string(1 << 20, 'n'));
        std::string typed = "x";
        hex.insertBytes(QByteArrayView(typed.data(), qsizetype(typed.size())));  // modified, with a history
        state = hex.State();
      }
      const int64_t needed = c.HardLink ? hex.Size() - 4096 : hex.Size();  // in place: what the file grows by
      std::string why;
      try {
        hex.SaveToFile(path);
        if (needed <= 0) {
          return Expect(TTempFolder::Read(folder + "/link.bin") == hex.Bytes(), "not saved in place") +
                 EditorIntact();
        }
        why = "no error\n";
      } catch (const EStreamError& e) {
        const QRegularExpression expected(
            QStringLiteral("^Cannot write file \"%1\". No space left on device. Saving it needs %2 bytes.* more in "
                           "\"%3\", where \\d+ bytes.* are free.$")
                .arg(QRegularExpression::escape(path))
                .arg(needed)
                .arg(QRegularExpression::escape(folder)));
        why = Expect(expected.match(e.Message()).hasMatch(), "message " + Quoted(e.Message()));
      }
      why += Expect(TTempFolder::Read(path) == old, "the old file changed");
      QStringList left = TTempFolder::EntriesOf(folder);
      left.removeAll("filler");
      left.removeAll("link.bin");
      why += Expect(left == QStringList{"data.bin"}, "left behind: " + left.join(", ").toStdString());
      return why + EditorIntact();
    }));
    if (HasFailure() || IsSkipped()) return;
  }
}

TEST_F(FileFaults, ReadOnlyFilesystem) {
  ExpectPassed(RunOnSmallFilesystem(64 << 10, [&](const QString& folder) {
    const QString path = folder + "/data.bin";
    TTempFolder::Write(path, "on a read-only disk");
    const QByteArray name = QFile::encodeName(folder);
    if (mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string("remount failed");
    }
    std::string why = Raises<EFCreateError>(
        [&] { hex.SaveToFile(path); }, QStringLiteral("Cannot create file \"%1\". Read-only file system.").arg(path));
    why += Raises<EFCreateError>(
        [&] { hex.SaveToFile(folder + "/new.bin"); },
        QStringLiteral("Cannot create file \"%1\". Read-only file system.").arg(folder + "/new.bin"));
    why += Expect(TTempFolder::Read(path) == "on a read-only disk", "the old file changed");
    why += EditorIntact();
    // Loading still works.
    hex.LoadFromFile(path);
    return why + Expect(hex.Bytes() == "on a read-only disk", "not loaded");
  }));
}

TEST_F(FileFaults, NamedPipeOrDevice) {
  // Opening a pipe used to wait for a writer, freezing the program; a
  // device loaded nothing and said nothing.
  const QString fifo = dir.Path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
  for (const QString& path : {fifo, QStringLiteral("/dev/null")}) {
    EXPECT_EQ(Raises<EFOpenError>([&] { hex.LoadFromFile(path); },
                                  QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path)),
              "");
  }
  EXPECT_EQ(EditorIntact(), "");
}

TEST_F(FileFaults, SaveAsOntoTheFileThatIsOpen) {
  const QString path = dir.Path("open.bin");
  TTempFolder::Write(path, HexBytes("00 11 22 33"));
  hex.LoadFromFile(path);
  hex.SetSelEnd({1, 0});
  int32_t v = 0xA;
  hex.insertChar(v);
  const TEditorState edited = hex.State();
  hex.SaveToFile(path);
  EXPECT_EQ(TTempFolder::Read(path), hex.Bytes());
  EXPECT_EQ(hex.State(), edited);
  EXPECT_TRUE(hex.UndoList().CanPop());
  EXPECT_EQ(dir.Entries(), QStringList{"open.bin"});
  // The file saved is the one open now: saving again, and loading it, agree.
  hex.SaveToFile(path);
  TTestHexEditor other;
  other.LoadFromFile(path);
  EXPECT_EQ(other.Bytes(), hex.Bytes());
}

TEST_F(FileFaults, SymbolicLinkLoop) {
  // Saving used to replace one of the links with a plain file.
  const QString a = dir.Path("a.bin"), b = dir.Path("b.bin");
  ASSERT_EQ(::symlink("b.bin", QFile::encodeName(a).constData()), 0);
  ASSERT_EQ(::symlink("a.bin", QFile::encodeName(b).constData()), 0);
  const QString loop = QStringLiteral("Too many levels of symbolic links.");
  EXPECT_EQ(Raises<EFCreateError>([&] { hex.SaveToFile(a); },
                                  QStringLiteral("Cannot create file \"%1\". %2").arg(a, loop)),
            "");
  EXPECT_EQ(Raises<EFOpenError>([&] { hex.LoadFromFile(a); },
                                QStringLiteral("Cannot open file \"%1\". %2").arg(a, loop)),
            "");
  EXPECT_TRUE(QFileInfo(a).isSymLink());
  EXPECT_TRUE(QFileInfo(b).isSymLink());
  EXPECT_EQ(dir.Entries(), (QStringList{"a.bin", "b.bin"}));
  EXPECT_EQ(EditorIntact(), "");
}

}  // namespace
