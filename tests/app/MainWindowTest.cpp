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
#include "app/Unit1.h"
#include "support/TestEditor.h"

namespace {

class MainWindow : public TAppTest {
 protected:
  std::string Bytes() { return std::string(reinterpret_cast<const char*>(hex().Buffer()), size_t(hex().Size())); }
};

TEST_F(MainWindow, ToolBarHoldsSixteenButtonsWithHintsAndPictures) {
  struct Row {
    const char* Name;
    const char* Hint;
    int Image;
  };
  const Row expected[] = {
      {"btnnew", "New", 0},
      {"btnopen", "Open File for Editing", 1},
      {"btnsave", "Save File", 2},
      {"btnsaveas", "Save File As...", 3},
      {"btnprintpreview", "Print Preview", 4},
      {"btnprint", "Print", 5},
      {"btndelete", "Delete Selected Text", 11},
      {"btncut", "Cut", 7},
      {"btncopy", "Copy", 6},
      {"btnpaste", "Paste", 8},
      {"btnsearch", "Search", 12},
      {"btnreplace", "Search and Replace", 14},
      {"btnsearchagain", "Search Again", 13},
      {"btnundo", "Undo", 9},
      {"btnredo", "Redo", 10},
      {"btneditmode", "Toggle between Edit and View Mode", 15},
  };
  Form1->show();
  QList<QToolButton*> buttons = Form1->ToolBar1->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  buttons.removeIf([](QToolButton* b) { return !b->isVisible(); });
  std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  ASSERT_EQ(buttons.size(), 16);
  ASSERT_EQ(Form1->ImageList1.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(expected[i].Name);
    QToolButton* b = buttons[i];
    EXPECT_EQ(b->objectName().toStdString(), expected[i].Name);
    EXPECT_EQ(b->toolTip().toStdString(), expected[i].Hint);
    EXPECT_EQ(b->size(), QSize(31, 30));
    EXPECT_EQ(b->icon().cacheKey(), Form1->ImageList1[size_t(expected[i].Image)].cacheKey());
    EXPECT_TRUE(IconShows(b->icon(), QSize(24, 24)));
  }
  // Separators after Print, Paste, Search Again and Redo.
  for (int i : {5, 9, 12, 14}) EXPECT_GE(buttons[i + 1]->x() - (buttons[i]->x() + 31), 8) << i;
  EXPECT_TRUE(Form1->btneditmode->isCheckable());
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

TEST_F(MainWindow, StartsWithAnEmptyEditableDocument) {
  EXPECT_EQ(Form1->windowTitle(), "Untitled[*] - Byteloom");
  EXPECT_EQ(Form1->PanelText(0), "Edit Mode");
  EXPECT_EQ(Form1->PanelText(1), "");
  EXPECT_EQ(Form1->PanelText(2), "");
  EXPECT_TRUE(Form1->CurrentFileName.isEmpty());
  EXPECT_TRUE(hex().Empty());
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_TRUE(hex().States().Contains(esOverwrite));
  EXPECT_TRUE(Form1->btneditmode->isChecked());
  EXPECT_FALSE(Form1->btnsearchagain->isEnabled());
  EXPECT_EQ(hex().Options(), (TKHexEditorOptions{eoGroupUndo, eoUndoAfterSave, eoDropFiles}));
  EXPECT_EQ(hex().Font().Name(), "Courier");
  EXPECT_EQ(hex().Font().Height(), -15);
  EXPECT_EQ(hex().Font().Style(), TFontStyles{fsBold});
  EXPECT_EQ(hex().Font().Pitch(), fpFixed);
  EXPECT_EQ(Form1->centralWidget(), &hex());
  EXPECT_EQ(Form1->size(), QSize(734, 514));
  EXPECT_TRUE(User.Asked.empty());
}

TEST(CenteredPosition, CentresOrFallsBackToZero) {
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
    const TPoint p = CenteredPosition(c.Area, c.Width, c.Height);
    EXPECT_EQ(p.X, c.Expected.X) << c.Area.Left << "," << c.Area.Top;
    EXPECT_EQ(p.Y, c.Expected.Y) << c.Area.Left << "," << c.Area.Top;
  }
}

TEST_F(MainWindow, EditModeButtonSwitchesReadOnly) {
  Form1->btneditmode->click();
  EXPECT_TRUE(hex().ReadOnly());
  EXPECT_EQ(Form1->PanelText(0), "Read-Only");
  EXPECT_FALSE(hex().canRun(HexCommand::InsertChar));
  Form1->btneditmode->click();
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_EQ(Form1->PanelText(0), "Edit Mode");
  EXPECT_TRUE(hex().canRun(HexCommand::InsertChar));
}

TEST_F(MainWindow, NewReturnsToTheStartState) {
  Open(File("a.bin", "abc"));
  TypeDigit(4);
  hex().setOverwriteMode(false);
  Form1->btneditmode->click();
  ASSERT_EQ(Form1->PanelText(1), "MODIFIED");

  User.Choose("Discard");
  Form1->btnnew->click();
  EXPECT_TRUE(hex().Empty());
  EXPECT_FALSE(hex().Modified());
  EXPECT_FALSE(hex().UndoList().CanPop());
  EXPECT_TRUE(hex().States().Contains(esOverwrite));
  EXPECT_FALSE(hex().ReadOnly());
  EXPECT_TRUE(Form1->btneditmode->isChecked());
  EXPECT_EQ(Form1->PanelText(0), "Edit Mode");
  EXPECT_EQ(Form1->PanelText(1), "");
  EXPECT_EQ(Form1->PanelText(2), "");
  EXPECT_TRUE(Form1->CurrentFileName.isEmpty());
  EXPECT_EQ(User.Asked.size(), 2u) << "the open dialog and the question about the changes";
}

TEST_F(MainWindow, OpenLoadsTheChosenFileAndKeepsTheModes) {
  const QString path = File("data.bin", "\x01\x02\x03");
  hex().setOverwriteMode(false);
  Form1->btneditmode->click();  // read-only: loading is not an edit
  Open(path);
  ASSERT_EQ(User.Asked.size(), 1u);
  EXPECT_EQ(User.Asked[0].Kind, dkOpenFile);
  EXPECT_EQ(User.Asked[0].Caption, "Open File for Editing...");
  EXPECT_EQ(User.Asked[0].Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(Bytes(), "\x01\x02\x03");
  EXPECT_EQ(Form1->CurrentFileName, path);
  EXPECT_EQ(Form1->PanelText(2), path);
  EXPECT_EQ(Form1->PanelText(1), "");
  EXPECT_TRUE(hex().ReadOnly());
  EXPECT_EQ(Form1->PanelText(0), "Read-Only");
  EXPECT_FALSE(hex().States().Contains(esOverwrite));
}

TEST_F(MainWindow, CancelledOpenChangesNothing) {
  const QString path = File("data.bin", "abc");
  Open(path);
  User.Answer(mrCancel);
  Form1->btnopen->click();
  EXPECT_EQ(Bytes(), "abc");
  EXPECT_EQ(Form1->CurrentFileName, path);
}

TEST_F(MainWindow, FailedOpenShowsTheErrorAndKeepsTheCurrentFile) {
  const QString good = File("good.bin", "good");
  Open(good);
  const QString missing = Dir.Path("missing.bin");
  User.ChooseFile(missing);
  User.Answer(mrOk);  // the error box
  Form1->btnopen->click();

  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, mtError);
  EXPECT_EQ(messages[0].Caption, "Byteloom");
  EXPECT_TRUE(messages[0].Text.startsWith("Cannot open file \"" + missing + "\". ")) << messages[0].Text.toStdString();
  EXPECT_EQ(Bytes(), "good");
  EXPECT_EQ(Form1->CurrentFileName, good);
  EXPECT_EQ(Form1->PanelText(2), good);

  // Save goes to the file that is shown, never to the one that failed.
  Form1->btnsave->click();
  EXPECT_EQ(TTempFolder::Read(good), "good");
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(MainWindow, OpeningAnEmptyFileShowsItEmpty) {
  Open(File("full.bin", "old bytes"));
  const QString empty = File("empty.bin", "");
  Open(empty);
  EXPECT_TRUE(hex().Empty());
  EXPECT_EQ(Form1->CurrentFileName, empty);
  EXPECT_EQ(Form1->PanelText(2), empty);
  Form1->btnsave->click();
  EXPECT_EQ(TTempFolder::Read(empty), "");
}

TEST_F(MainWindow, SaveWithoutAFileAsksLikeSaveAs) {
  const QString path = Dir.Path("new.bin");
  hex().SetData({reinterpret_cast<const uint8_t*>("xyz"), 3});
  User.ChooseFile(path);
  Form1->btnsave->click();
  ASSERT_EQ(User.Asked.size(), 1u);
  EXPECT_EQ(User.Asked[0].Kind, dkSaveFile);
  EXPECT_EQ(User.Asked[0].Caption, "Save File As...");
  EXPECT_EQ(User.Asked[0].Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(User.Asked[0].FileName, "");
  EXPECT_EQ(TTempFolder::Read(path), "xyz");
  EXPECT_EQ(Form1->CurrentFileName, path);
  EXPECT_EQ(Form1->PanelText(2), path);
}

TEST_F(MainWindow, SaveAsProposesTheNameWithoutItsFolder) {
  const QString path = File("source.bin", "abc");
  Open(path);
  User.Answer(mrCancel);
  Form1->btnsaveas->click();
  ASSERT_EQ(User.Asked.size(), 2u);
  EXPECT_EQ(User.Asked[1].FileName, "source.bin");
  EXPECT_EQ(User.Asked[1].InitialDir, QFileInfo(path).absolutePath());
  EXPECT_EQ(Form1->CurrentFileName, path);
}

TEST_F(MainWindow, SavingClearsTheModifiedMarkAndKeepsUndo) {
  const QString path = File("data.bin", "abc");
  Open(path);
  TypeDigit(4);  // overwrites the high digit of 'a'
  ASSERT_EQ(Form1->PanelText(1), "MODIFIED");
  Form1->btnsave->click();
  EXPECT_TRUE(User.Asked.size() == 1u) << "Save with a current file asks nothing";
  EXPECT_EQ(TTempFolder::Read(path), "Abc");
  EXPECT_FALSE(hex().Modified());
  EXPECT_EQ(Form1->PanelText(1), "");
  EXPECT_TRUE(hex().UndoList().CanPop());

  const QString other = Dir.Path("other.bin");
  TypeDigit(2);  // the low digit: "Bbc"
  ASSERT_EQ(Form1->PanelText(1), "MODIFIED");
  User.ChooseFile(other);
  Form1->btnsaveas->click();
  EXPECT_EQ(TTempFolder::Read(other), "Bbc");
  EXPECT_FALSE(hex().Modified());
  EXPECT_EQ(Form1->PanelText(1), "");
}

TEST_F(MainWindow, EditingButtonsRunTheirCommands) {
  SetEditorState(hex(), "00 [11 22] 33");
  Form1->btndelete->click();
  EXPECT_EQ(EditorState(hex()), ParseMarkup("00 |33"));
  EXPECT_EQ(Form1->PanelText(1), "MODIFIED");
  Form1->btnundo->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 11 22 33"));
  Form1->btnredo->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 33"));

  SetEditorState(hex(), "[00 11] 22 33");
  Form1->btncopy->click();
  hex().SetSelStart({4, 0});
  hex().SetSelEnd({4, 0});
  Form1->btnpaste->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 11 22 33 00 11"));
  hex().SetSelStart({1, 0});
  hex().SetSelEnd({3, 0});
  Form1->btncut->click();
  EXPECT_EQ(EditorState(hex()).Bytes, HexBytes("00 33 00 11"));

  // Buttons that can't act do nothing and say nothing.
  Form1->btneditmode->click();
  SetEditorState(hex(), "[00 33]");
  for (QToolButton* b : {Form1->btndelete, Form1->btnundo, Form1->btnredo}) b->click();
  EXPECT_EQ(EditorState(hex()), ParseMarkup("[00 33]"));
  EXPECT_TRUE(User.Asked.empty());
}

TEST_F(MainWindow, FailedSaveAsKeepsTheOldName) {
  const QString path = File("data.bin", "abc");
  Open(path);
  TypeDigit(4);
  const QString bad = Dir.Path("no-such-folder/out.bin");
  User.ChooseFile(bad);
  User.Answer(mrOk);  // the error box
  Form1->btnsaveas->click();
  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, mtError);
  EXPECT_TRUE(messages[0].Text.startsWith("Cannot create file")) << messages[0].Text.toStdString();
  EXPECT_EQ(Form1->CurrentFileName, path);
  EXPECT_EQ(Form1->PanelText(2), path);
  EXPECT_EQ(Form1->PanelText(1), "MODIFIED");
}

}  // namespace
