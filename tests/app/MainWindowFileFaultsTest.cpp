// File faults through the main window's buttons: the error box says what
// went wrong, and the file on disk, the editor's content, the current name
// and the modified mark stay as they were.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "platform/FileNames.h"

namespace {

// Fixture for file faults reached through the window's buttons; errorShown turns the messages the
// user stub recorded into one string that a test can compare.
class MainWindowFiles : public AppTest {
 protected:
  // The one message asked, which must be an error box.
  QString errorShown() {
    // If nothing was shown, more than one message was shown, or the one message is not Critical, a
    // placeholder is returned that no real message equals, so EXPECT_EQ fails and prints what came
    // instead.
    const auto messages = user.messages();
    if (messages.size() != 1u || messages[0].type != QMessageBox::Critical)
      return QStringLiteral("(no single error box)");
    return messages[0].text;
  }
};

// Save As onto the path already open must ask nothing and write straight over it, leaving no
// second entry in the folder, while the edit stays undoable after the save.
TEST_F(MainWindowFiles, SaveAsOntoTheFileThatIsOpen) {
  const QString path = file("data.bin", "abc");
  open(path);
  // 'a' is 0x61; typing 4 into the first byte's high digit gives 0x41, which is 'A'.
  typeDigit(4);  // "Abc"
  user.chooseFile(path);
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(user.messages().size(), 0u);
  EXPECT_EQ(TempFolder::read(path), "Abc");
  EXPECT_EQ(editorState(hex()).bytes, "Abc");
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  // The save clears the modified mark but keeps the undo list, so the edit can still be undone.
  EXPECT_TRUE(hex().undoList().canPop());
  // Only data.bin is left, so no temporary or side file remains after the write.
  EXPECT_EQ(dir.entries(), QStringList{"data.bin"});
}

TEST_F(MainWindowFiles, OpeningAPipeIsRefusedAtOnce) {
  // It used to wait for a writer with the whole program frozen.
  const QString good = file("good.bin", "good");
  open(good);
  const QString pipe = dir.path("pipe");
  // A FIFO is created at the chosen path; opening a FIFO for reading blocks until a writer
  // appears, so the refusal must come before any open.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
  user.chooseFile(pipe);
  // Answers are queued before the click that shows the box.
  user.answer(QMessageBox::Ok);  // the error box
  window()->toolButton("Open")->click();
  EXPECT_EQ(errorShown(), QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(pipe));
  // The earlier file stays loaded under its own name.
  EXPECT_EQ(editorState(hex()).bytes, "good");
  EXPECT_EQ(window()->fileName(), good);
}

TEST_F(MainWindowFiles, NameNotUtf8FromTheCommandLineOpensAndSaves) {
  // Such a name could be neither opened nor saved: Qt replaced its bytes.
  const QByteArray name = encodeFileName(dir.path("")) + "/\xff\xfe.bin";
  TempFolder::write(decodeFileName(name), "abc");
  // The raw bytes go to parseCommandLine as on a real command line; the test continues only if
  // they yield Action::Run.
  const CommandLine line = parseCommandLine({"byteloom", name});
  ASSERT_EQ(line.action, CommandLine::Action::Run);
  window()->openFile(line.fileName);
  EXPECT_EQ(editorState(hex()).bytes, "abc");
  typeDigit(4);
  window()->toolButton("Save")->click();
  EXPECT_EQ(user.messages().size(), 0u);
  EXPECT_EQ(TempFolder::read(decodeFileName(name)), "Abc");
  // Both sides pass through decodeFileName, so the single entry is compared under the same byte
  // mapping.
  EXPECT_EQ(dir.entries(), QStringList{decodeFileName("\xff\xfe.bin")});
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
}

// saver is the user the Save runs as; folderGroup and folderMode apply to the folder, and owner,
// group and mode apply to data.bin.
struct InPlaceCase {
  const char* name;
  User saver;
  gid_t folderGroup;
  mode_t folderMode;
  uid_t owner;
  gid_t group;
  mode_t mode;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class MainWindowSavesInPlace : public AppTest, public ::testing::WithParamInterface<InPlaceCase> {};

// A writable file that no new file could replace: it used to fail with
// "Cannot create file ... Permission denied".
TEST_P(MainWindowSavesInPlace, AFileThisUserMayWrite) {
  const InPlaceCase& c = GetParam();
  // chown to other owners needs root, so the test is skipped without it.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const QString folder = dir.path("shared");
  const QByteArray native = encodeFileName(folder);
  // The folder starts as 0755 so root can write data.bin into it; the file's and folder's real
  // owners and modes are set only after that.
  ASSERT_EQ(::mkdir(native.constData(), 0755), 0);
  const QString path = folder + "/data.bin";
  TempFolder::write(path, "abc");
  ASSERT_EQ(::chown(encodeFileName(path).constData(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod(encodeFileName(path).constData(), c.mode), 0);
  ASSERT_EQ(::chown(native.constData(), 0, c.folderGroup), 0);
  ASSERT_EQ(::chmod(native.constData(), c.folderMode), 0);
  // The inode and mode are recorded before the save so the checks below can prove that the same
  // file was rewritten.
  struct stat before;
  ASSERT_EQ(::stat(encodeFileName(path).constData(), &before), 0);
  open(path);
  typeDigit(4);
  // The Save runs in a child process as c.saver; the lambda's returned string collects each
  // message shown and a leftover modified mark.
  const ChildResult r = runInChildAs(c.saver, [&] {
    window()->toolButton("Save")->click();
    std::string why;
    for (const Asked& asked : user.messages()) why += "message: " + asked.text.toStdString() + "\n";
    if (window()->panelText(StatusPanel::modified) != "") why += "still marked modified\n";
    return why;
  });
  if (r.outcome == ChildResult::unavailable) GTEST_SKIP() << r.message;
  ASSERT_EQ(r.outcome, ChildResult::Passed) << r.message;
  struct stat after;
  ASSERT_EQ(::stat(encodeFileName(path).constData(), &after), 0);
  EXPECT_EQ(TempFolder::read(path), "Abc");
  // The same inode means the bytes were written into the existing file, not into a new file
  // renamed over it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, c.owner);
  EXPECT_EQ(after.st_gid, c.group);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(TempFolder::entriesOf(folder), QStringList{"data.bin"});
}

// Folder 0755 owned by root: nobody may write the 0666 file but may not create a file beside it.
// Sticky 01777: anyone may create files, but only the owner of the folder or of the file may
// rename or delete that file. 02775 is setgid, and the file's group 2000 is the saver's extra
// group.
INSTANTIATE_TEST_SUITE_P(
    Save, MainWindowSavesInPlace,
    ::testing::Values(InPlaceCase{"FolderNotWritable", nobody, 0, 0755, 0, 0, 0666},
                      InPlaceCase{"StickyFolderOtherUsersFile", nobody, 0, 01777, 65533, 65533, 0666},
                      InPlaceCase{
                          "GroupMemberSavesASharedFile", {65534, 65534, {2000}}, 2000, 02775, 65533, 2000, 0664}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
