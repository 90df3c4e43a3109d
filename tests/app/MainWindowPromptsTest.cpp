// Nothing the user has is dropped without a question: unsaved changes
// before Close, New, Open, a dropped file and the command line's file; an
// existing file under Save As; a file another program changed on disk.
// Each question's answers do what they say.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/AppFixture.h"
#include "app/MainWindow.h"

namespace {

// Base fixture for the prompt tests: a and b hold the paths of a.bin and b.bin, which openEdited
// creates.
class Prompts : public AppTest {
 protected:
  // a.bin opened and edited: "abc" on disk, "Abc" in the window.
  void openEdited() {
    a = file("a.bin", "abc");
    b = file("b.bin", "bbb");
    open(a);
    edit();
  }
  std::string shown() { return editorState(hex()).bytes; }
  // Rewrites a file as another program would, in place.
  static void rewrite(const QString& path, const std::string& bytes) { TempFolder::write(path, bytes); }

  QString a, b;
};

// ------------------------------------------------------------ unsaved changes

enum class Trigger { close, newDocument, open, openFile, drop };

struct UnsavedCase {
  const char* name;
  Trigger trigger;
  const char* answer;  // "Save", "Discard" or "Cancel"
};

class UnsavedChanges : public Prompts, public ::testing::WithParamInterface<UnsavedCase> {
 protected:
  // Runs the trigger; for Open the file dialog chooses b.bin.
  void run(Trigger t) {
    switch (t) {
      case Trigger::close:
        // The window is shown so that close() goes through the close event; closed keeps close()'s
        // result, which is false when the close is refused.
        window()->show();
        closed = window()->close();
        break;
      case Trigger::newDocument:
        window()->toolButton("New")->click();
        break;
      case Trigger::open:
        window()->toolButton("Open")->click();
        break;
      case Trigger::openFile:
        window()->openFile(b);
        break;
      case Trigger::drop: {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(b)});
        // Drag and drop events go to the hex editor's viewport, where files are dropped.
        QWidget* target = hex().viewport();
        // A drag enter comes first, as in a real drag, and the drop follows it.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The file opens once the drop has ended.
        QApplication::processEvents();
        break;
      }
    }
  }
  bool closed = false;
};

TEST_P(UnsavedChanges, AskFirstAndDoWhatTheAnswerSays) {
  const UnsavedCase& c = GetParam();
  openEdited();
  // Save and Discard both go on to the trigger's action; only Cancel stops it.
  const bool goesOn = std::string(c.answer) != "Cancel";
  user.choose(c.answer);
  // The file dialog's answer is queued only when Open gets past the question, since Cancel must
  // not reach the file dialog.
  if (c.trigger == Trigger::open && goesOn) user.chooseFile(b);
  run(c.trigger);

  const auto asked = user.choices();
  ASSERT_EQ(asked.size(), 1u);
  // The question names the file without its folders and offers exactly three buttons.
  EXPECT_TRUE(asked[0].text.startsWith("Save changes to \"a.bin\"?")) << asked[0].text.toStdString();
  EXPECT_EQ(asked[0].choices, (QStringList{"&Save", "&Discard", "Cancel"}));
  // a.bin on disk becomes "Abc" only for Save; Discard and Cancel leave "abc".
  EXPECT_EQ(TempFolder::read(a), std::string(c.answer) == "Save" ? "Abc" : "abc");
  if (!goesOn) {
    // Everything as it was.
    EXPECT_EQ(shown(), "Abc");
    EXPECT_TRUE(hex().modified());
    EXPECT_EQ(window()->fileName(), a);
    EXPECT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
    if (c.trigger == Trigger::close) {
      EXPECT_FALSE(closed);
      EXPECT_TRUE(window()->isVisible());
    }
    return;
  }
  switch (c.trigger) {
    case Trigger::close:
      EXPECT_TRUE(closed);
      break;
    case Trigger::newDocument:
      EXPECT_TRUE(hex().empty());
      EXPECT_TRUE(window()->fileName().isEmpty());
      break;
    // Open, the command line and a drop all end with b.bin loaded.
    default:
      EXPECT_EQ(shown(), "bbb");
      EXPECT_EQ(window()->fileName(), b);
      break;
  }
}

// Close, New and Open are each run with all three answers; the command line and drop cases cover
// the rest.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, UnsavedChanges,
    ::testing::Values(UnsavedCase{"CloseSave", Trigger::close, "Save"},
                      UnsavedCase{"CloseDiscard", Trigger::close, "Discard"},
                      UnsavedCase{"CloseCancel", Trigger::close, "Cancel"},
                      UnsavedCase{"NewSave", Trigger::newDocument, "Save"},
                      UnsavedCase{"NewDiscard", Trigger::newDocument, "Discard"},
                      UnsavedCase{"NewCancel", Trigger::newDocument, "Cancel"},
                      UnsavedCase{"OpenSave", Trigger::open, "Save"},
                      UnsavedCase{"OpenDiscard", Trigger::open, "Discard"},
                      UnsavedCase{"OpenCancel", Trigger::open, "Cancel"},
                      UnsavedCase{"CommandLineSave", Trigger::openFile, "Save"},
                      UnsavedCase{"CommandLineCancel", Trigger::openFile, "Cancel"},
                      UnsavedCase{"DropDiscard", Trigger::drop, "Discard"},
                      UnsavedCase{"DropCancel", Trigger::drop, "Cancel"}),
    [](const ::testing::TestParamInfo<UnsavedCase>& info) { return std::string(info.param.name); });

TEST_F(Prompts, NothingToSaveAsksNothing) {
  a = file("a.bin", "abc");
  open(a);
  // Opening another file, New and Close with nothing modified must ask no question.
  window()->openFile(file("b.bin", "bbb"));
  window()->toolButton("New")->click();
  window()->show();
  EXPECT_TRUE(window()->close());
  EXPECT_TRUE(user.choices().empty());
}

TEST_F(Prompts, ASaveThatDoesNotHappenKeepsEverything) {
  // An untitled content: Save asks for a name; cancelling that dialog, or a
  // name that can't be written, stays.
  hex().setData({reinterpret_cast<const uint8_t*>("xyz"), 3});
  edit();
  user.choose("Save");
  // Rejecting the Save As dialog gives no name, so the save fails and close() must return false.
  user.answer(QDialog::Rejected);  // the Save As dialog
  window()->show();
  EXPECT_FALSE(window()->close());
  EXPECT_TRUE(window()->isVisible());

  user.choose("Save");
  // The folder does not exist, so the write fails with an error box and New is abandoned.
  user.chooseFile(dir.path("no-such-folder/x.bin"));
  user.answer(QMessageBox::Ok);  // the error box
  window()->toolButton("New")->click();
  EXPECT_EQ(shown(), "Hyz");
  EXPECT_TRUE(hex().modified());
  ASSERT_EQ(user.messages().size(), 1u);
  EXPECT_EQ(user.messages()[0].type, QMessageBox::Critical);
}

// ---------------------------------------------------------------- Save As

TEST_F(Prompts, SaveAsAsksBeforeReplacingAnotherFile) {
  openEdited();
  user.chooseFile(b);
  user.choose("Cancel");
  window()->toolButton("SaveAs")->click();
  ASSERT_EQ(user.choices().size(), 1u);
  // The replace question names the file without its folders.
  EXPECT_TRUE(user.choices()[0].text.startsWith("\"b.bin\" already exists")) << user.choices()[0].text.toStdString();
  EXPECT_EQ(TempFolder::read(b), "bbb");
  EXPECT_EQ(window()->fileName(), a);
  EXPECT_TRUE(hex().modified());

  user.chooseFile(b);
  user.choose("Replace");
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(TempFolder::read(b), "Abc");
  // Save As writes only the new name; a.bin keeps its old bytes.
  EXPECT_EQ(TempFolder::read(a), "abc");
  EXPECT_EQ(window()->fileName(), b);
  EXPECT_FALSE(hex().modified());

  // A new name asks nothing.
  user.chooseFile(dir.path("c.bin"));
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(TempFolder::read(dir.path("c.bin")), "Abc");
  // The count is still 2: the new name added no question.
  EXPECT_EQ(user.choices().size(), 2u);
}

// ---------------------------------------------------------- changed on disk

struct DiskChangeCase {
  const char* name;
  // What another program does to a.bin ("abc", opened and edited).
  std::function<void(const QString& path)> change;
};

class ChangedOnDisk : public Prompts, public ::testing::WithParamInterface<DiskChangeCase> {};

// Each way of changing the file is noticed before Save writes over it.
TEST_P(ChangedOnDisk, IsNoticedBeforeSave) {
  openEdited();
  GetParam().change(a);
  // The other program's bytes are read back so the check compares with whatever the change left.
  const std::string theirs = TempFolder::read(a);
  user.choose("Cancel");
  window()->toolButton("Save")->click();
  ASSERT_EQ(user.choices().size(), 1u);
  EXPECT_TRUE(user.choices()[0].text.contains("changed on disk")) << user.choices()[0].text.toStdString();
  EXPECT_EQ(TempFolder::read(a), theirs) << "nothing written";
  EXPECT_TRUE(hex().modified());
}

// A large file is read where it is shown, so its unchanged bytes follow the
// file: the question says so.
TEST_F(Prompts, ChangeToALargeFileSaysItsBytesFollowTheFile) {
  // A sparse file of piecesFromSize bytes is large enough to be read where it is shown.
  const QString large = sparseFile("large.bin", MainWindow::piecesFromSize);
  open(large);
  edit();
  {
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(100));
    // Six bytes at offset 100 are overwritten in place while the window holds the file.
    f.write("theirs");
  }
  user.choose("Cancel");
  window()->toolButton("Save")->click();
  ASSERT_EQ(user.choices().size(), 1u);
  EXPECT_TRUE(user.choices()[0].text.contains("reads this file where it is shown"))
      << user.choices()[0].text.toStdString();
  // Bytes 100 to 105 in the window now read "theirs" because they come from the file on disk.
  EXPECT_EQ(editorState(hex()).bytes.substr(100, 6), "theirs");
}

// A large file made shorter by another program: the bytes past its new end
// are gone from the window, so the question says so and offers no Save As
// (it could only fail); Reload shows the file as it is now.
TEST_F(Prompts, ALargeFileMadeShorterOffersReloadNotSaveAs) {
  const QString large = sparseFile("large.bin", MainWindow::piecesFromSize);
  open(large);
  edit();
  // The file is cut to 100 bytes while the window still shows the old length.
  ASSERT_EQ(::truncate(QFile::encodeName(large).constData(), 100), 0);
  user.choose("Cancel");
  window()->toolButton("Save")->click();
  ASSERT_EQ(user.choices().size(), 1u);
  EXPECT_TRUE(user.choices()[0].text.contains("was made shorter on disk")) << user.choices()[0].text.toStdString();
  EXPECT_EQ(user.choices()[0].choices, (QStringList{"&Reload", "&Keep Mine", "Cancel"}));
  EXPECT_TRUE(hex().modified());
  user.choose("Reload");
  // The second Save gets Reload, which loads the 100-byte file and clears the modified mark.
  window()->toolButton("Save")->click();
  EXPECT_EQ(hex().dataSize(), 100);
  EXPECT_FALSE(hex().modified());
}

// There are three changes: content and size; the same size ("abc" to "xyz") with an mtime 10 s
// ahead; and a rename over the file that restores the old size and both times, so only the inode
// differs.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ChangedOnDisk,
    ::testing::Values(DiskChangeCase{"RewrittenInPlace", [](const QString& p) { TempFolder::write(p, "their bytes"); }},
                      DiskChangeCase{"SameSizeSameInodeLaterTime",
                                     [](const QString& p) {
                                       TempFolder::write(p, "xyz");
                                       // UTIME_OMIT leaves the access time alone; the modification
                                       // time is then set to now plus 10 s.
                                       struct timespec later[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
                                       later[1].tv_sec = time(nullptr) + 10;
                                       later[1].tv_nsec = 0;
                                       ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), later, 0);
                                     }},
                      DiskChangeCase{"ReplacedByRenameKeepingSizeAndTime",
                                     [](const QString& p) {
                                       struct stat before {};
                                       ::stat(QFile::encodeName(p).constData(), &before);
                                       const QString other = p + ".new";
                                       TempFolder::write(other, "xyz");
                                       // The original's access and modification times are copied
                                       // onto the new file before the rename, so only its inode
                                       // gives it away.
                                       const struct timespec times[2] = {before.st_atim, before.st_mtim};
                                       ::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0);
                                       ::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData());
                                     }}),
    [](const ::testing::TestParamInfo<DiskChangeCase>& info) { return std::string(info.param.name); });

TEST_F(Prompts, ChangedOnDiskAnswers) {
  struct Case {
    const char* answer;
    const char* onDisk;      // a.bin afterwards
    const char* shown;       // the window's content afterwards
    bool modified;
  };
  // Each row gives one answer and the expected disk content, window content and modified mark
  // afterwards.
  const Case cases[] = {
      {"Reload", "their bytes", "their bytes", false},
      {"Keep Mine", "Abc", "Abc", false},
      {"Save As...", "their bytes", "Abc", false},
      {"Cancel", "their bytes", "Abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    openEdited();
    rewrite(a, "their bytes");
    user.choose(c.answer);
    // The name comes from the answer with spaces and dots removed, for example "Save As..." gives
    // saved-as-SaveAs.bin.
    const QString other =
        dir.path(QStringLiteral("saved-as-%1.bin").arg(QString::fromLatin1(c.answer).remove(' ').remove('.')));
    if (std::string(c.answer) == "Save As...") user.chooseFile(other);
    window()->toolButton("Save")->click();
    const auto asked = user.choices();
    ASSERT_FALSE(asked.empty());
    // The file still exists, so all four answers are offered, including Reload.
    EXPECT_EQ(asked.back().choices, (QStringList{"&Reload", "&Keep Mine", "Save &As...", "Cancel"}));
    EXPECT_TRUE(asked.back().text.contains("Reload drops your unsaved changes"));
    EXPECT_EQ(TempFolder::read(a), c.onDisk);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(hex().modified(), c.modified);
    if (std::string(c.answer) == "Save As...") {
      EXPECT_EQ(TempFolder::read(other), "Abc");
      EXPECT_EQ(window()->fileName(), other);
    } else {
      EXPECT_EQ(window()->fileName(), a);
    }
    // Start the next case from an unmodified window.
    if (hex().modified()) user.choose("Discard");
    window()->toolButton("New")->click();
  }
}

TEST_F(Prompts, KeepMineHoldsUntilTheFileChangesAgain) {
  openEdited();
  rewrite(a, "theirs 1");
  user.choose("Keep Mine");
  window()->toolButton("Save")->click();
  EXPECT_EQ(TempFolder::read(a), "Abc");

  // Our own save is no change of theirs: no question, also from the watcher.
  typeDigit(5);  // the low digit of the first byte
  window()->toolButton("Save")->click();
  EXPECT_EQ(TempFolder::read(a), "Ebc");
  // The wait lets the watcher see our own write; checkFileOnDisk then checks once more directly.
  QTest::qWait(400);
  window()->checkFileOnDisk();
  // Still only the one question from the first Save.
  EXPECT_EQ(user.choices().size(), 1u);

  rewrite(a, "theirs 2");
  typeDigit(7);
  user.choose("Cancel");
  window()->toolButton("Save")->click();
  EXPECT_EQ(user.choices().size(), 2u);
  // The cancelled save left the other program's bytes on disk.
  EXPECT_EQ(TempFolder::read(a), "theirs 2");
}

TEST_F(Prompts, ADeletedFileCanBeWrittenAgainOrSavedElsewhere) {
  openEdited();
  ASSERT_EQ(::unlink(QFile::encodeName(a).constData()), 0);
  user.choose("Keep Mine");
  window()->toolButton("Save")->click();
  ASSERT_EQ(user.choices().size(), 1u);
  EXPECT_TRUE(user.choices()[0].text.contains("deleted or moved away")) << user.choices()[0].text.toStdString();
  // A deleted file offers no Reload; Keep Mine writes a.bin again at its old path.
  EXPECT_EQ(user.choices()[0].choices, (QStringList{"&Keep Mine", "Save &As...", "Cancel"})) << "nothing to reload";
  EXPECT_EQ(TempFolder::read(a), "Abc");
}

// The file is unmodified and no Save is pressed, so only the watcher can raise the question.
TEST_F(Prompts, TheWatcherNoticesAChangeWithoutASave) {
  a = file("a.bin", "abc");
  open(a);
  rewrite(a, "their bytes");
  user.choose("Reload");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user.choices().empty(); }, 5000)) << "no question after the change";
  const auto asked = user.choices();
  EXPECT_TRUE(asked[0].text.contains("was changed on disk by another program"));
  // The watcher's question has no Cancel answer.
  EXPECT_EQ(asked[0].choices, (QStringList{"&Reload", "&Keep Mine", "Save &As..."}));
  EXPECT_EQ(shown(), "their bytes");
  EXPECT_FALSE(hex().modified());

  // Closing the question decides nothing: Save asks again.
  rewrite(a, "theirs again");
  // -1 closes the question without choosing any answer.
  user.answer(-1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return user.choices().size() == 2; }, 5000));
  edit();
  user.choose("Cancel");
  window()->toolButton("Save")->click();
  EXPECT_EQ(user.choices().size(), 3u);
  EXPECT_EQ(TempFolder::read(a), "theirs again");
}

TEST_F(Prompts, AClosedQuestionComesBackOnlyForTheFilesNextChange) {
  openEdited();
  rewrite(a, "theirs 1");
  user.answer(-1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return user.choices().size() == 1; }, 5000)) << "no question after the change";

  // Other files in the folder (watched for a file replaced by renaming)
  // change; the file does not.
  for (int i = 0; i < 3; ++i) {
    file(QStringLiteral("beside-%1.bin").arg(i), "x");
    QTest::qWait(400);
  }
  window()->checkFileOnDisk();
  EXPECT_EQ(user.choices().size(), 1u);

  // The new content is longer, so the size changes as well as the bytes.
  rewrite(a, "theirs, longer 2");
  user.answer(-1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return user.choices().size() == 2; }, 5000)) << "the next change went unnoticed";
  EXPECT_EQ(shown(), "Abc");
  EXPECT_TRUE(hex().modified());
}

TEST_F(Prompts, AFileThatBecameAFolderIsGoneFromTheEditorsView) {
  openEdited();
  ASSERT_EQ(::unlink(QFile::encodeName(a).constData()), 0);
  // A folder now takes the file's path, so Keep Mine's write fails and shows the error.
  ASSERT_EQ(::mkdir(QFile::encodeName(a).constData(), 0755), 0);
  user.choose("Keep Mine");
  user.answer(QMessageBox::Ok);  // the error box
  window()->toolButton("Save")->click();
  ASSERT_EQ(user.messages().size(), 1u);
  EXPECT_EQ(user.messages()[0].text, QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(a));
  EXPECT_TRUE(QFileInfo(a).isDir());
  EXPECT_TRUE(hex().modified());
}

}  // namespace
