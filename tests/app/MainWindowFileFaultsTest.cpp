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

class MainWindowFiles : public TAppTest {
 protected:
  // The one message asked, which must be an error box.
  QString ErrorShown() {
    const auto messages = User.Messages();
    if (messages.size() != 1u || messages[0].Type != QMessageBox::Critical) return QStringLiteral("(no single error box)");
    return messages[0].Text;
  }
};

TEST_F(MainWindowFiles, SaveAsOntoTheFileThatIsOpen) {
  const QString path = File("data.bin", "abc");
  Open(path);
  TypeDigit(4);  // "Abc"
  User.ChooseFile(path);
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(User.Messages().size(), 0u);
  EXPECT_EQ(TTempFolder::Read(path), "Abc");
  EXPECT_EQ(EditorState(hex()).Bytes, "Abc");
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_TRUE(hex().UndoList().CanPop());
  EXPECT_EQ(Dir.Entries(), QStringList{"data.bin"});
}

TEST_F(MainWindowFiles, OpeningAPipeIsRefusedAtOnce) {
  // It used to wait for a writer with the whole program frozen.
  const QString good = File("good.bin", "good");
  Open(good);
  const QString pipe = Dir.Path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
  User.ChooseFile(pipe);
  User.Answer(QMessageBox::Ok);  // the error box
  window()->toolButton("Open")->click();
  EXPECT_EQ(ErrorShown(), QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(pipe));
  EXPECT_EQ(EditorState(hex()).Bytes, "good");
  EXPECT_EQ(window()->fileName(), good);
}

TEST_F(MainWindowFiles, NameNotUtf8FromTheCommandLineOpensAndSaves) {
  // Such a name could be neither opened nor saved: Qt replaced its bytes.
  const QByteArray name = encodeFileName(Dir.Path("")) + "/\xff\xfe.bin";
  TTempFolder::Write(decodeFileName(name), "abc");
  const CommandLine line = parseCommandLine({"byteloom", name});
  ASSERT_EQ(line.action, CommandLine::Action::Run);
  window()->openFile(line.fileName);
  EXPECT_EQ(EditorState(hex()).Bytes, "abc");
  TypeDigit(4);
  window()->toolButton("Save")->click();
  EXPECT_EQ(User.Messages().size(), 0u);
  EXPECT_EQ(TTempFolder::Read(decodeFileName(name)), "Abc");
  EXPECT_EQ(Dir.Entries(), QStringList{decodeFileName("\xff\xfe.bin")});
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
}

struct TInPlaceCase {
  const char* Name;
  TUser Saver;
  gid_t FolderGroup;
  mode_t FolderMode;
  uid_t Owner;
  gid_t Group;
  mode_t Mode;
};

void PrintTo(const TInPlaceCase& c, std::ostream* os) { *os << c.Name; }

class MainWindowSavesInPlace : public TAppTest, public ::testing::WithParamInterface<TInPlaceCase> {};

// A writable file that no new file could replace: it used to fail with
// "Cannot create file ... Permission denied".
TEST_P(MainWindowSavesInPlace, AFileThisUserMayWrite) {
  const TInPlaceCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const QString folder = Dir.Path("shared");
  const QByteArray native = encodeFileName(folder);
  ASSERT_EQ(::mkdir(native.constData(), 0755), 0);
  const QString path = folder + "/data.bin";
  TTempFolder::Write(path, "abc");
  ASSERT_EQ(::chown(encodeFileName(path).constData(), c.Owner, c.Group), 0);
  ASSERT_EQ(::chmod(encodeFileName(path).constData(), c.Mode), 0);
  ASSERT_EQ(::chown(native.constData(), 0, c.FolderGroup), 0);
  ASSERT_EQ(::chmod(native.constData(), c.FolderMode), 0);
  struct stat before;
  ASSERT_EQ(::stat(encodeFileName(path).constData(), &before), 0);
  Open(path);
  TypeDigit(4);
  const TChildResult r = RunInChildAs(c.Saver, [&] {
    window()->toolButton("Save")->click();
    std::string why;
    for (const TAsked& asked : User.Messages()) why += "message: " + asked.Text.toStdString() + "\n";
    if (window()->panelText(StatusPanel::modified) != "") why += "still marked modified\n";
    return why;
  });
  if (r.Outcome == TChildResult::Unavailable) GTEST_SKIP() << r.Message;
  ASSERT_EQ(r.Outcome, TChildResult::Passed) << r.Message;
  struct stat after;
  ASSERT_EQ(::stat(encodeFileName(path).constData(), &after), 0);
  EXPECT_EQ(TTempFolder::Read(path), "Abc");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, c.Owner);
  EXPECT_EQ(after.st_gid, c.Group);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(TTempFolder::EntriesOf(folder), QStringList{"data.bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Save, MainWindowSavesInPlace,
    ::testing::Values(TInPlaceCase{"FolderNotWritable", Nobody, 0, 0755, 0, 0, 0666},
                      TInPlaceCase{"StickyFolderOtherUsersFile", Nobody, 0, 01777, 65533, 65533, 0666},
                      TInPlaceCase{"GroupMemberSavesASharedFile", {65534, 65534, {2000}}, 2000, 02775, 65533, 2000,
                                   0664}),
    [](const ::testing::TestParamInfo<TInPlaceCase>& info) { return std::string(info.param.Name); });

}  // namespace
