// The main window: its tool bar and status bar, the file buttons, the edit
// mode and New, driven through the real buttons with a scripted user.

#include <gtest/gtest.h>

#include <algorithm>

#include <QFileInfo>
#include <QImage>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/ToolImages.h"
#include "app/MainWindow.h"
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
    int Image;
  };
  const Row expected[] = {
      {"NewButton", "New", 0},
      {"OpenButton", "Open File for Editing", 1},
      {"SaveButton", "Save File", 2},
      {"SaveAsButton", "Save File As...", 3},
      {"PrintPreviewButton", "Print Preview", 4},
      {"PrintButton", "Print", 5},
      {"DeleteButton", "Delete Selected Text", 11},
      {"CutButton", "Cut", 7},
      {"CopyButton", "Copy", 6},
      {"PasteButton", "Paste", 8},
      {"SearchButton", "Search", 12},
      {"ReplaceButton", "Search and Replace", 14},
      {"SearchAgainButton", "Search Again", 13},
      {"UndoButton", "Undo", 9},
      {"RedoButton", "Redo", 10},
      {"EditModeButton", "Toggle between Edit and View Mode", 15},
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
    EXPECT_EQ(b->icon().pixmap(QSize(24, 24)).toImage(), ToolImage(expected[i].Image).pixmap(QSize(24, 24)).toImage());
    EXPECT_TRUE(IconShows(b->icon(), QSize(24, 24)));
  }
  // Separators after Print, Paste, Search Again and Redo.
  for (int i : {5, 9, 12, 14}) EXPECT_GT(buttons[i + 1]->x() - (buttons[i]->geometry().right() + 1), 1) << i;
  EXPECT_TRUE(window()->toolButton("EditMode")->isCheckable());
}

TEST(ToolImages, EveryDrawnPictureShowsAndDiffersFromTheOthers) {
  std::vector<QImage> images;
  for (int i = 0; i < ToolImageCount; ++i) {
    const QIcon icon = DrawnToolImage(i);
    EXPECT_TRUE(IconShows(icon, QSize(24, 24))) << i;
    images.push_back(icon.pixmap(QSize(24, 24)).toImage());
  }
  for (int i = 0; i < ToolImageCount; ++i) {
    for (int j = i + 1; j < ToolImageCount; ++j) EXPECT_NE(images[size_t(i)], images[size_t(j)]) << i << " " << j;
  }
  EXPECT_FALSE(IconShows(QIcon(), QSize(24, 24)));
}

TEST_F(MainWindowTest, StartsWithAnEmptyEditableDocument) {
  EXPECT_EQ(window()->windowTitle(), "Untitled[*] - Byteloom");
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_EQ(window()->panelText(StatusPanel::file), "");
  EXPECT_TRUE(window()->fileName().isEmpty());
  EXPECT_TRUE(hex().Empty());
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_TRUE(hex().States().Contains(esOverwrite));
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
    TRect Area;
    int Width, Height;
    TPoint Expected;
  };
  const Case cases[] = {
      {{0, 0, 1024, 768}, 734, 514, {145, 127}},
      {{100, 50, 1125, 820}, 734, 514, {100 + 145, 50 + 128}},  // odd room rounds down
      {{20, 30, 754, 544}, 734, 514, {20, 30}},                 // an exact fit
      {{20, 30, 753, 2000}, 734, 514, {0, 30 + 728}},           // too narrow
      {{20, 30, 2000, 543}, 734, 514, {20 + 623, 0}},           // too low
  };
  for (const Case& c : cases) {
    const TPoint p = centeredPosition(c.Area, c.Width, c.Height);
    EXPECT_EQ(p.X, c.Expected.X) << c.Area.Left << "," << c.Area.Top;
    EXPECT_EQ(p.Y, c.Expected.Y) << c.Area.Left << "," << c.Area.Top;
  }
}

TEST_F(MainWindowTest, EditModeButtonSwitchesReadOnly) {
  window()->toolButton("EditMode")->click();
  EXPECT_TRUE(hex().ReadOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Read-Only");
  EXPECT_FALSE(hex().CommandEnabled(ecInsertChar));
  window()->toolButton("EditMode")->click();
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_TRUE(hex().CommandEnabled(ecInsertChar));
}

TEST_F(MainWindowTest, NewReturnsToTheStartState) {
  Open(File("a.bin", "abc"));
  TypeDigit(4);
  hex().ExecuteCommand(ecInsertMode);
  window()->toolButton("EditMode")->click();
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");

  User.Choose("Discard");
  window()->toolButton("New")->click();
  EXPECT_TRUE(hex().Empty());
  EXPECT_FALSE(hex().Modified());
  EXPECT_FALSE(hex().UndoList().CanPop());
  EXPECT_TRUE(hex().States().Contains(esOverwrite));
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
  hex().ExecuteCommand(ecInsertMode);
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
  EXPECT_FALSE(hex().States().Contains(esOverwrite));
}

TEST_F(MainWindowTest, CancelledOpenChangesNothing) {
  const QString path = File("data.bin", "abc");
  Open(path);
  User.Answer(mrCancel);
  window()->toolButton("Open")->click();
  EXPECT_EQ(Bytes(), "abc");
  EXPECT_EQ(window()->fileName(), path);
}

TEST_F(MainWindowTest, FailedOpenShowsTheErrorAndKeepsTheCurrentFile) {
  const QString good = File("good.bin", "good");
  Open(good);
  const QString missing = Dir.Path("missing.bin");
  User.ChooseFile(missing);
  User.Answer(mrOk);  // the error box
  window()->toolButton("Open")->click();

  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, mtError);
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
  User.Answer(mrCancel);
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
  User.Answer(mrOk);  // the error box
  window()->toolButton("SaveAs")->click();
  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, mtError);
  EXPECT_TRUE(messages[0].Text.startsWith("Cannot create file")) << messages[0].Text.toStdString();
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
}

}  // namespace
