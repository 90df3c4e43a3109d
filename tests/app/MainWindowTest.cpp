// The main window: its tool bar and status bar, the file buttons, the edit
// mode and New, driven through the real buttons with a scripted user.

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/MainWindow.h"
#include "print/ThemedIcon.h"
#include "support/TestEditor.h"

namespace {

class MainWindowTest : public TAppTest {
 protected:
  std::string Bytes() { return std::string(reinterpret_cast<const char*>(hex().Buffer()), size_t(hex().Size())); }
};

TEST_F(MainWindowTest, ToolBarHoldsSixteenButtonsWithHintsAndPictures) {
  struct Row {
    const char* Name;
    const char* Hint;
    const char* Icon;  // the theme's name, and our picture's
  };
  const Row expected[] = {
      {"NewButton", "New", "document-new"},
      {"OpenButton", "Open File for Editing", "document-open"},
      {"SaveButton", "Save File", "document-save"},
      {"SaveAsButton", "Save File As...", "document-save-as"},
      {"PrintPreviewButton", "Print Preview", "document-print-preview"},
      {"PrintButton", "Print", "document-print"},
      {"DeleteButton", "Delete Selected Text", "edit-delete"},
      {"CutButton", "Cut", "edit-cut"},
      {"CopyButton", "Copy", "edit-copy"},
      {"PasteButton", "Paste", "edit-paste"},
      {"SearchButton", "Search", "edit-find"},
      {"ReplaceButton", "Search and Replace", "edit-find-replace"},
      {"SearchAgainButton", "Search Again", "edit-find-next"},
      {"UndoButton", "Undo", "edit-undo"},
      {"RedoButton", "Redo", "edit-redo"},
      {"EditModeButton", "Toggle between Edit and View Mode", "document-edit"},
  };
  window()->show();
  QList<QToolButton*> buttons = window()->toolBar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  buttons.removeIf([](QToolButton* b) { return !b->isVisible(); });
  std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  ASSERT_EQ(buttons.size(), 16);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(expected[i].Name);
    QToolButton* b = buttons[i];
    EXPECT_EQ(b->objectName().toStdString(), expected[i].Name);
    EXPECT_EQ(b->toolTip().toStdString(), expected[i].Hint);
    EXPECT_TRUE(iconShows(b->icon(), QSize(24, 24)));
    const QString icon = QString::fromLatin1(expected[i].Icon);
    // Our picture where the theme gave none.
    if (b->icon().name().isEmpty()) {
      const QString folder = icon == "document-print" ? QStringLiteral(":/print/") : QStringLiteral(":/icons/");
      EXPECT_EQ(b->icon().pixmap(QSize(24, 24)).toImage(),
                QIcon(folder + icon + ".svg").pixmap(QSize(24, 24)).toImage());
    }
  }
  // Separators after Print, Paste, Search Again and Redo.
  for (int i : {5, 9, 12, 14}) EXPECT_GT(buttons[i + 1]->x() - (buttons[i]->geometry().right() + 1), 1) << i;
  EXPECT_TRUE(window()->toolButton("EditMode")->isCheckable());
}

// Our own pictures stand in where the desktop's theme has none: each one
// must render and be told apart from the others.
TEST(ToolIcons, EveryPictureOfOurOwnShowsAndDiffersFromTheOthers) {
  QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
  for (QString& f : files) f.prepend(QStringLiteral(":/icons/"));
  const QStringList preview = QDir(QStringLiteral(":/print")).entryList({QStringLiteral("*.svg")});
  for (const QString& f : preview) files << QStringLiteral(":/print/") + f;
  // The program's icon, fifteen tools, and the preview's six (one shared).
  ASSERT_EQ(files.size(), 1 + 15 + 6);
  std::vector<QImage> images;
  for (const QString& f : files) {
    EXPECT_TRUE(iconShows(QIcon(f), QSize(24, 24))) << f.toStdString();
    images.push_back(QIcon(f).pixmap(QSize(24, 24)).toImage());
  }
  for (size_t i = 0; i < images.size(); ++i) {
    for (size_t j = i + 1; j < images.size(); ++j) {
      EXPECT_NE(images[i], images[j]) << files[qsizetype(i)].toStdString() << " " << files[qsizetype(j)].toStdString();
    }
  }
  EXPECT_FALSE(iconShows(QIcon(), QSize(24, 24)));
}

TEST_F(MainWindowTest, StartsWithAnEmptyEditableDocument) {
  EXPECT_EQ(window()->windowTitle(), "Untitled[*] - Byteloom");
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_EQ(window()->panelText(StatusPanel::file), "");
  EXPECT_TRUE(window()->fileName().isEmpty());
  EXPECT_TRUE(hex().Empty());
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_TRUE(hex().States().testFlag(esOverwrite));
  EXPECT_TRUE(window()->toolButton("EditMode")->isChecked());
  EXPECT_FALSE(window()->toolButton("SearchAgain")->isEnabled());
  EXPECT_EQ(hex().Options(), (TKHexEditorOptions{eoGroupUndo, eoUndoAfterSave, eoDropFiles}));
  EXPECT_EQ(hex().Font().Name(), "Courier");
  EXPECT_EQ(hex().Font().Height(), -15);
  EXPECT_EQ(hex().Font().Style(), TFontStyles{fsBold});
  EXPECT_EQ(hex().Font().Pitch(), fpFixed);
  EXPECT_EQ(window()->centralWidget(), &hex());
  EXPECT_EQ(window()->size(), QSize(734, 514));
  EXPECT_TRUE(User.Asked.empty());
}

TEST(centeredPosition, CentresOrFallsBackToZero) {
  struct Case {
    QRect Area;  // left, top, width, height
    int Width, Height;
    QPoint Expected;
  };
  const Case cases[] = {
      {{0, 0, 1024, 768}, 734, 514, {145, 127}},
      {{100, 50, 1025, 770}, 734, 514, {100 + 145, 50 + 128}},  // odd room rounds down
      {{20, 30, 734, 514}, 734, 514, {20, 30}},                 // an exact fit
      {{20, 30, 733, 1970}, 734, 514, {0, 30 + 728}},           // too narrow
      {{20, 30, 1980, 513}, 734, 514, {20 + 623, 0}},           // too low
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centeredPosition(c.Area, c.Width, c.Height), c.Expected) << c.Area.left() << "," << c.Area.top();
  }
}

TEST_F(MainWindowTest, EditModeButtonSwitchesReadOnly) {
  window()->toolButton("EditMode")->click();
  EXPECT_TRUE(hex().ReadOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Read-Only");
  EXPECT_FALSE(hex().canRun(HexCommand::InsertChar));
  window()->toolButton("EditMode")->click();
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_TRUE(hex().canRun(HexCommand::InsertChar));
}

TEST_F(MainWindowTest, NewReturnsToTheStartState) {
  Open(File("a.bin", "abc"));
  TypeDigit(4);
  hex().setOverwriteMode(false);
  window()->toolButton("EditMode")->click();
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");

  User.Choose("Discard");
  window()->toolButton("New")->click();
  EXPECT_TRUE(hex().Empty());
  EXPECT_FALSE(hex().Modified());
  EXPECT_FALSE(hex().UndoList().CanPop());
  EXPECT_TRUE(hex().States().testFlag(esOverwrite));
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_TRUE(window()->toolButton("EditMode")->isChecked());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_EQ(window()->panelText(StatusPanel::file), "");
  EXPECT_TRUE(window()->fileName().isEmpty());
  EXPECT_EQ(User.Asked.size(), 2u) << "the open dialog and the question about the changes";
}

TEST_F(MainWindowTest, OpenLoadsTheChosenFileAndKeepsTheModes) {
  const QString path = File("data.bin", "\x01\x02\x03");
  hex().setOverwriteMode(false);
  window()->toolButton("EditMode")->click();  // read-only: loading is not an edit
  Open(path);
  ASSERT_EQ(User.Asked.size(), 1u);
  EXPECT_EQ(User.Asked[0].Kind, dkOpenFile);
  EXPECT_EQ(User.Asked[0].Caption, "Open File for Editing...");
  EXPECT_EQ(User.Asked[0].Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(Bytes(), "\x01\x02\x03");
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_TRUE(hex().ReadOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Read-Only");
  EXPECT_FALSE(hex().States().testFlag(esOverwrite));
}

TEST_F(MainWindowTest, CancelledOpenChangesNothing) {
  const QString path = File("data.bin", "abc");
  Open(path);
  User.Answer(QDialog::Rejected);
  window()->toolButton("Open")->click();
  EXPECT_EQ(Bytes(), "abc");
  EXPECT_EQ(window()->fileName(), path);
}

TEST_F(MainWindowTest, FailedOpenShowsTheErrorAndKeepsTheCurrentFile) {
  const QString good = File("good.bin", "good");
  Open(good);
  const QString missing = Dir.Path("missing.bin");
  User.ChooseFile(missing);
  User.Answer(QMessageBox::Ok);  // the error box
  window()->toolButton("Open")->click();

  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, QMessageBox::Critical);
  EXPECT_EQ(messages[0].Caption, "Byteloom");
  EXPECT_TRUE(messages[0].Text.startsWith("Cannot open file \"" + missing + "\". ")) << messages[0].Text.toStdString();
  EXPECT_EQ(Bytes(), "good");
  EXPECT_EQ(window()->fileName(), good);
  EXPECT_EQ(window()->panelText(StatusPanel::file), good);

  // Save goes to the file that is shown, never to the one that failed.
  window()->toolButton("Save")->click();
  EXPECT_EQ(TTempFolder::Read(good), "good");
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(MainWindowTest, OpeningAnEmptyFileShowsItEmpty) {
  Open(File("full.bin", "old bytes"));
  const QString empty = File("empty.bin", "");
  Open(empty);
  EXPECT_TRUE(hex().Empty());
  EXPECT_EQ(window()->fileName(), empty);
  EXPECT_EQ(window()->panelText(StatusPanel::file), empty);
  window()->toolButton("Save")->click();
  EXPECT_EQ(TTempFolder::Read(empty), "");
}

TEST_F(MainWindowTest, SaveWithoutAFileAsksLikeSaveAs) {
  const QString path = Dir.Path("new.bin");
  hex().SetData({reinterpret_cast<const uint8_t*>("xyz"), 3});
  User.ChooseFile(path);
  window()->toolButton("Save")->click();
  ASSERT_EQ(User.Asked.size(), 1u);
  EXPECT_EQ(User.Asked[0].Kind, dkSaveFile);
  EXPECT_EQ(User.Asked[0].Caption, "Save File As...");
  EXPECT_EQ(User.Asked[0].Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(User.Asked[0].FileName, "");
  EXPECT_EQ(TTempFolder::Read(path), "xyz");
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
}

TEST_F(MainWindowTest, SaveAsProposesTheNameWithoutItsFolder) {
  const QString path = File("source.bin", "abc");
  Open(path);
  User.Answer(QDialog::Rejected);
  window()->toolButton("SaveAs")->click();
  ASSERT_EQ(User.Asked.size(), 2u);
  EXPECT_EQ(User.Asked[1].FileName, "source.bin");
  EXPECT_EQ(User.Asked[1].InitialDir, QFileInfo(path).absolutePath());
  EXPECT_EQ(window()->fileName(), path);
}

TEST_F(MainWindowTest, SavingClearsTheModifiedMarkAndKeepsUndo) {
  const QString path = File("data.bin", "abc");
  Open(path);
  TypeDigit(4);  // overwrites the high digit of 'a'
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
  window()->toolButton("Save")->click();
  EXPECT_TRUE(User.Asked.size() == 1u) << "Save with a current file asks nothing";
  EXPECT_EQ(TTempFolder::Read(path), "Abc");
  EXPECT_FALSE(hex().Modified());
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_TRUE(hex().UndoList().CanPop());

  const QString other = Dir.Path("other.bin");
  TypeDigit(2);  // the low digit: "Bbc"
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
  User.ChooseFile(other);
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(TTempFolder::Read(other), "Bbc");
  EXPECT_FALSE(hex().Modified());
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
}

TEST_F(MainWindowTest, EditingButtonsRunTheirCommands) {
  SetEditorState(hex(), "00 [11 22] 33");
  window()->toolButton("Delete")->click();
  EXPECT_EQ(EditorState(hex()), ParseMarkup("00 |33"));
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
  window()->toolButton("Undo")->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 11 22 33"));
  window()->toolButton("Redo")->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 33"));

  SetEditorState(hex(), "[00 11] 22 33");
  window()->toolButton("Copy")->click();
  hex().SetSelStart({4, 0});
  hex().SetSelEnd({4, 0});
  window()->toolButton("Paste")->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 11 22 33 00 11"));
  hex().SetSelStart({1, 0});
  hex().SetSelEnd({3, 0});
  window()->toolButton("Cut")->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 33 00 11"));

  // Buttons that can't act do nothing and say nothing.
  window()->toolButton("EditMode")->click();
  SetEditorState(hex(), "[00 33]");
  for (QToolButton* b : {window()->toolButton("Delete"), window()->toolButton("Undo"), window()->toolButton("Redo")}) b->click();
  EXPECT_EQ(EditorState(hex()), ParseMarkup("[00 33]"));
  EXPECT_TRUE(User.Asked.empty());
}

TEST_F(MainWindowTest, FailedSaveAsKeepsTheOldName) {
  const QString path = File("data.bin", "abc");
  Open(path);
  TypeDigit(4);
  const QString bad = Dir.Path("no-such-folder/out.bin");
  User.ChooseFile(bad);
  User.Answer(QMessageBox::Ok);  // the error box
  window()->toolButton("SaveAs")->click();
  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, QMessageBox::Critical);
  EXPECT_TRUE(messages[0].Text.startsWith("Cannot create file")) << messages[0].Text.toStdString();
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
}

}  // namespace
