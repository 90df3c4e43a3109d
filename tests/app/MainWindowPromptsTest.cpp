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

class Prompts : public TAppTest {
 protected:
  // a.bin opened and edited: "abc" on disk, "Abc" in the window.
  void OpenEdited() {
    a = File("a.bin", "abc");
    b = File("b.bin", "bbb");
    Open(a);
    Edit();
  }
  std::string Shown() { return EditorState(hex()).Bytes; }
  // Rewrites a file as another program would, in place.
  static void Rewrite(const QString& path, const std::string& bytes) { TTempFolder::Write(path, bytes); }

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
  void Run(Trigger t) {
    switch (t) {
      case Trigger::close:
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
        QWidget* target = hex().viewport();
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
  OpenEdited();
  const bool goesOn = std::string(c.answer) != "Cancel";
  User.Choose(c.answer);
  if (c.trigger == Trigger::open && goesOn) User.ChooseFile(b);
  Run(c.trigger);

  const auto asked = User.Choices();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].Text.startsWith("Save changes to \"a.bin\"?")) << asked[0].Text.toStdString();
  EXPECT_EQ(asked[0].Choices, (QStringList{"&Save", "&Discard", "Cancel"}));
  EXPECT_EQ(TTempFolder::Read(a), std::string(c.answer) == "Save" ? "Abc" : "abc");
  if (!goesOn) {
    // Everything as it was.
    EXPECT_EQ(Shown(), "Abc");
    EXPECT_TRUE(hex().Modified());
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
      EXPECT_TRUE(hex().Empty());
      EXPECT_TRUE(window()->fileName().isEmpty());
      break;
    default:
      EXPECT_EQ(Shown(), "bbb");
      EXPECT_EQ(window()->fileName(), b);
      break;
  }
}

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
  a = File("a.bin", "abc");
  Open(a);
  window()->openFile(File("b.bin", "bbb"));
  window()->toolButton("New")->click();
  window()->show();
  EXPECT_TRUE(window()->close());
  EXPECT_TRUE(User.Choices().empty());
}

TEST_F(Prompts, ASaveThatDoesNotHappenKeepsEverything) {
  // An untitled content: Save asks for a name; cancelling that dialog, or a
  // name that can't be written, stays.
  hex().SetData({reinterpret_cast<const uint8_t*>("xyz"), 3});
  Edit();
  User.Choose("Save");
  User.Answer(QDialog::Rejected);  // the Save As dialog
  window()->show();
  EXPECT_FALSE(window()->close());
  EXPECT_TRUE(window()->isVisible());

  User.Choose("Save");
  User.ChooseFile(Dir.Path("no-such-folder/x.bin"));
  User.Answer(QMessageBox::Ok);  // the error box
  window()->toolButton("New")->click();
  EXPECT_EQ(Shown(), "Hyz");
  EXPECT_TRUE(hex().Modified());
  ASSERT_EQ(User.Messages().size(), 1u);
  EXPECT_EQ(User.Messages()[0].Type, QMessageBox::Critical);
}

// ---------------------------------------------------------------- Save As

TEST_F(Prompts, SaveAsAsksBeforeReplacingAnotherFile) {
  OpenEdited();
  User.ChooseFile(b);
  User.Choose("Cancel");
  window()->toolButton("SaveAs")->click();
  ASSERT_EQ(User.Choices().size(), 1u);
  EXPECT_TRUE(User.Choices()[0].Text.startsWith("\"b.bin\" already exists")) << User.Choices()[0].Text.toStdString();
  EXPECT_EQ(TTempFolder::Read(b), "bbb");
  EXPECT_EQ(window()->fileName(), a);
  EXPECT_TRUE(hex().Modified());

  User.ChooseFile(b);
  User.Choose("Replace");
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(TTempFolder::Read(b), "Abc");
  EXPECT_EQ(TTempFolder::Read(a), "abc");
  EXPECT_EQ(window()->fileName(), b);
  EXPECT_FALSE(hex().Modified());

  // A new name asks nothing.
  User.ChooseFile(Dir.Path("c.bin"));
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(TTempFolder::Read(Dir.Path("c.bin")), "Abc");
  EXPECT_EQ(User.Choices().size(), 2u);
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
  OpenEdited();
  GetParam().change(a);
  const std::string theirs = TTempFolder::Read(a);
  User.Choose("Cancel");
  window()->toolButton("Save")->click();
  ASSERT_EQ(User.Choices().size(), 1u);
  EXPECT_TRUE(User.Choices()[0].Text.contains("changed on disk")) << User.Choices()[0].Text.toStdString();
  EXPECT_EQ(TTempFolder::Read(a), theirs) << "nothing written";
  EXPECT_TRUE(hex().Modified());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ChangedOnDisk,
    ::testing::Values(
        DiskChangeCase{"RewrittenInPlace", [](const QString& p) { TTempFolder::Write(p, "their bytes"); }},
        DiskChangeCase{"SameSizeSameInodeLaterTime",
                       [](const QString& p) {
                         TTempFolder::Write(p, "xyz");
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
                         TTempFolder::Write(other, "xyz");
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
  const Case cases[] = {
      {"Reload", "their bytes", "their bytes", false},
      {"Keep Mine", "Abc", "Abc", false},
      {"Save As...", "their bytes", "Abc", false},
      {"Cancel", "their bytes", "Abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    OpenEdited();
    Rewrite(a, "their bytes");
    User.Choose(c.answer);
    const QString other = Dir.Path(QStringLiteral("saved-as-%1.bin").arg(QString::fromLatin1(c.answer).remove(' ').remove('.')));
    if (std::string(c.answer) == "Save As...") User.ChooseFile(other);
    window()->toolButton("Save")->click();
    const auto asked = User.Choices();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Choices, (QStringList{"&Reload", "&Keep Mine", "Save &As...", "Cancel"}));
    EXPECT_TRUE(asked.back().Text.contains("Reload drops your unsaved changes"));
    EXPECT_EQ(TTempFolder::Read(a), c.onDisk);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(hex().Modified(), c.modified);
    if (std::string(c.answer) == "Save As...") {
      EXPECT_EQ(TTempFolder::Read(other), "Abc");
      EXPECT_EQ(window()->fileName(), other);
    } else {
      EXPECT_EQ(window()->fileName(), a);
    }
    // Start the next case from an unmodified window.
    if (hex().Modified()) User.Choose("Discard");
    window()->toolButton("New")->click();
  }
}

TEST_F(Prompts, KeepMineHoldsUntilTheFileChangesAgain) {
  OpenEdited();
  Rewrite(a, "theirs 1");
  User.Choose("Keep Mine");
  window()->toolButton("Save")->click();
  EXPECT_EQ(TTempFolder::Read(a), "Abc");

  // Our own save is no change of theirs: no question, also from the watcher.
  TypeDigit(5);  // the low digit of the first byte
  window()->toolButton("Save")->click();
  EXPECT_EQ(TTempFolder::Read(a), "Ebc");
  QTest::qWait(400);
  window()->checkFileOnDisk();
  EXPECT_EQ(User.Choices().size(), 1u);

  Rewrite(a, "theirs 2");
  TypeDigit(7);
  User.Choose("Cancel");
  window()->toolButton("Save")->click();
  EXPECT_EQ(User.Choices().size(), 2u);
  EXPECT_EQ(TTempFolder::Read(a), "theirs 2");
}

TEST_F(Prompts, ADeletedFileCanBeWrittenAgainOrSavedElsewhere) {
  OpenEdited();
  ASSERT_EQ(::unlink(QFile::encodeName(a).constData()), 0);
  User.Choose("Keep Mine");
  window()->toolButton("Save")->click();
  ASSERT_EQ(User.Choices().size(), 1u);
  EXPECT_TRUE(User.Choices()[0].Text.contains("deleted or moved away")) << User.Choices()[0].Text.toStdString();
  EXPECT_EQ(User.Choices()[0].Choices, (QStringList{"&Keep Mine", "Save &As...", "Cancel"})) << "nothing to reload";
  EXPECT_EQ(TTempFolder::Read(a), "Abc");
}

TEST_F(Prompts, TheWatcherNoticesAChangeWithoutASave) {
  a = File("a.bin", "abc");
  Open(a);
  Rewrite(a, "their bytes");
  User.Choose("Reload");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !User.Choices().empty(); }, 5000)) << "no question after the change";
  const auto asked = User.Choices();
  EXPECT_TRUE(asked[0].Text.contains("was changed on disk by another program"));
  EXPECT_EQ(asked[0].Choices, (QStringList{"&Reload", "&Keep Mine", "Save &As..."}));
  EXPECT_EQ(Shown(), "their bytes");
  EXPECT_FALSE(hex().Modified());

  // Closing the question decides nothing: Save asks again.
  Rewrite(a, "theirs again");
  User.Answer(-1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return User.Choices().size() == 2; }, 5000));
  Edit();
  User.Choose("Cancel");
  window()->toolButton("Save")->click();
  EXPECT_EQ(User.Choices().size(), 3u);
  EXPECT_EQ(TTempFolder::Read(a), "theirs again");
}

TEST_F(Prompts, AClosedQuestionComesBackOnlyForTheFilesNextChange) {
  OpenEdited();
  Rewrite(a, "theirs 1");
  User.Answer(-1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return User.Choices().size() == 1; }, 5000)) << "no question after the change";

  // Other files in the folder (watched for a file replaced by renaming)
  // change; the file does not.
  for (int i = 0; i < 3; ++i) {
    File(QStringLiteral("beside-%1.bin").arg(i), "x");
    QTest::qWait(400);
  }
  window()->checkFileOnDisk();
  EXPECT_EQ(User.Choices().size(), 1u);

  Rewrite(a, "theirs, longer 2");
  User.Answer(-1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return User.Choices().size() == 2; }, 5000)) << "the next change went unnoticed";
  EXPECT_EQ(Shown(), "Abc");
  EXPECT_TRUE(hex().Modified());
}

TEST_F(Prompts, AFileThatBecameAFolderIsGoneFromTheEditorsView) {
  OpenEdited();
  ASSERT_EQ(::unlink(QFile::encodeName(a).constData()), 0);
  ASSERT_EQ(::mkdir(QFile::encodeName(a).constData(), 0755), 0);
  User.Choose("Keep Mine");
  User.Answer(QMessageBox::Ok);  // the error box
  window()->toolButton("Save")->click();
  ASSERT_EQ(User.Messages().size(), 1u);
  EXPECT_EQ(User.Messages()[0].Text, QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(a));
  EXPECT_TRUE(QFileInfo(a).isDir());
  EXPECT_TRUE(hex().Modified());
}

}  // namespace
