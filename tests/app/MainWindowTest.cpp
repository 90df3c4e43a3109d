// The main window: its tool bar and status bar, the file buttons, the edit
// mode and New, driven through the real buttons with a scripted user.

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/MainWindow.h"
#include "print/ThemedIcon.h"
#include "support/TestEditor.h"

namespace {

class MainWindowTest : public AppTest {
 protected:
  // Reads the whole document through byteString rather than through a buffer. It therefore also
  // works on piece-backed files, where buffer() stays null.
  std::string bytes() { return hex().document()->byteString(0, hex().dataSize()); }
};

// The tool bar must show sixteen buttons in on-screen order. Each has its tooltip and a picture
// that renders at 24 by 24, and there is a gap after certain buttons.
TEST_F(MainWindowTest, ToolBarHoldsSixteenButtonsWithHintsAndPictures) {
  struct Row {
    const char* name;
    const char* hint;
    // The same name is the theme icon asked for and the base name of the bundled SVG used when the
    // theme lacks it.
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
  // The window is shown so that visibility and x positions reflect a real layout; the sort and the
  // separator gaps below rely on both.
  window()->show();
  // Only direct tool button children are taken, so widgets nested deeper in the tool bar are not
  // counted.
  QList<QToolButton*> buttons = window()->toolBar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  // Hidden tool buttons are dropped so the count of sixteen covers only what the user sees.
  buttons.removeIf([](QToolButton* b) { return !b->isVisible(); });
  // Sorting by x puts the buttons in left-to-right order, which is the order of the expected
  // table.
  std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  ASSERT_EQ(buttons.size(), 16);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(expected[i].name);
    QToolButton* b = buttons[i];
    EXPECT_EQ(b->objectName().toStdString(), expected[i].name);
    EXPECT_EQ(b->toolTip().toStdString(), expected[i].hint);
    EXPECT_TRUE(iconShows(b->icon(), QSize(24, 24)));
    const QString icon = QString::fromLatin1(expected[i].Icon);
    // Our picture where the theme gave none.
    if (b->icon().name().isEmpty()) {
      // document-print is the one tool picture kept with the print preview's pictures; every other
      // tool picture lives in :/icons/.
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
  // Collects every bundled SVG from both resource folders, each with its full resource path, so
  // they can be rendered and compared.
  QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
  for (QString& f : files) f.prepend(QStringLiteral(":/icons/"));
  const QStringList preview = QDir(QStringLiteral(":/print")).entryList({QStringLiteral("*.svg")});
  for (const QString& f : preview) files << QStringLiteral(":/print/") + f;
  // The program's icon, fifteen tools, and the preview's six (one shared).
  ASSERT_EQ(files.size(), 1 + 15 + 6);
  // Rendered images are kept in the same order as files, so a failing pair can be named by index.
  std::vector<QImage> images;
  for (const QString& f : files) {
    EXPECT_TRUE(iconShows(QIcon(f), QSize(24, 24))) << f.toStdString();
    images.push_back(QIcon(f).pixmap(QSize(24, 24)).toImage());
  }
  // Every pair is compared exactly once: with 22 pictures that makes 22*21/2 = 231 comparisons.
  for (size_t i = 0; i < images.size(); ++i) {
    for (size_t j = i + 1; j < images.size(); ++j) {
      EXPECT_NE(images[i], images[j]) << files[qsizetype(i)].toStdString() << " " << files[qsizetype(j)].toStdString();
    }
  }
  // A null icon must not count as showing; otherwise the iconShows checks above would pass for
  // anything.
  EXPECT_FALSE(iconShows(QIcon(), QSize(24, 24)));
}

TEST_F(MainWindowTest, StartsWithAnEmptyEditableDocument) {
  // The [*] placeholder is where Qt shows the modified mark in the title.
  EXPECT_EQ(window()->windowTitle(), "Untitled[*] - Byteloom");
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_EQ(window()->panelText(StatusPanel::file), "");
  EXPECT_TRUE(window()->fileName().isEmpty());
  EXPECT_TRUE(hex().empty());
  EXPECT_FALSE(hex().readOnly());
  EXPECT_TRUE(hex().states().testFlag(esOverwrite));
  EXPECT_TRUE(window()->toolButton("EditMode")->isChecked());
  EXPECT_FALSE(window()->toolButton("SearchAgain")->isEnabled());
  // The default options are exactly these three flags and no others.
  EXPECT_EQ(hex().options(), (HexOptions{eoGroupUndo, eoUndoAfterSave, eoDropFiles}));
  EXPECT_EQ(hex().viewFont().name(), "Courier");
  EXPECT_EQ(hex().viewFont().height(), -15);
  EXPECT_EQ(hex().viewFont().style(), FontStyles{fsBold});
  EXPECT_EQ(hex().viewFont().pitch(), fpFixed);
  EXPECT_EQ(window()->centralWidget(), &hex());
  // The default size is 734 by 514, the same width and height used in the centeredPosition cases.
  EXPECT_EQ(window()->size(), QSize(734, 514));
  // Nothing was asked of the user during start-up.
  EXPECT_TRUE(user.asked.empty());
}

// centeredPosition centres the window in the area and falls back to 0 on any axis where it does
// not fit.
TEST(centeredPosition, CentresOrFallsBackToZero) {
  struct Case {
    QRect area;  // left, top, width, height
    int width, height;
    QPoint expected;
  };
  // On a 1024 by 768 area, x = (1024-734)/2 = 145 and y = (768-514)/2 = 127. On the second area,
  // (1025-734)/2 = 145.5 rounds down to 145, and (770-514)/2 = 128. Too narrow gives x = 0 and y =
  // 30 + (1970-514)/2. Too low gives x = 20 + (1980-734)/2 and y = 0.
  const Case cases[] = {
      {{0, 0, 1024, 768}, 734, 514, {145, 127}},
      {{100, 50, 1025, 770}, 734, 514, {100 + 145, 50 + 128}},  // odd room rounds down
      {{20, 30, 734, 514}, 734, 514, {20, 30}},                 // an exact fit
      {{20, 30, 733, 1970}, 734, 514, {0, 30 + 728}},           // too narrow
      {{20, 30, 1980, 513}, 734, 514, {20 + 623, 0}},           // too low
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centeredPosition(c.area, c.width, c.height), c.expected) << c.area.left() << "," << c.area.top();
  }
}

// Each click flips read-only mode and updates the status panel. Typing is refused while read-only
// and allowed again afterwards.
TEST_F(MainWindowTest, EditModeButtonSwitchesReadOnly) {
  window()->toolButton("EditMode")->click();
  EXPECT_TRUE(hex().readOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Read-Only");
  EXPECT_FALSE(hex().canRun(HexCommand::InsertChar));
  window()->toolButton("EditMode")->click();
  EXPECT_FALSE(hex().readOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_TRUE(hex().canRun(HexCommand::InsertChar));
}

// Every mode changed before New must return to its start value: insert mode, read-only, the
// modified mark and the file name.
TEST_F(MainWindowTest, NewReturnsToTheStartState) {
  open(file("a.bin", "abc"));
  typeDigit(4);
  hex().setOverwriteMode(false);
  window()->toolButton("EditMode")->click();
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");

  // The answer is queued before the click so that the question about unsaved changes is met by
  // Discard.
  user.choose("Discard");
  window()->toolButton("New")->click();
  EXPECT_TRUE(hex().empty());
  EXPECT_FALSE(hex().modified());
  EXPECT_FALSE(hex().undoList().canPop());
  EXPECT_TRUE(hex().states().testFlag(esOverwrite));
  EXPECT_FALSE(hex().readOnly());
  EXPECT_TRUE(window()->toolButton("EditMode")->isChecked());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Edit Mode");
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_EQ(window()->panelText(StatusPanel::file), "");
  EXPECT_TRUE(window()->fileName().isEmpty());
  // The two questions are the open dialog inside open() and the question about the unsaved
  // changes.
  EXPECT_EQ(user.asked.size(), 2u) << "the open dialog and the question about the changes";
}

// Loading must not change the overwrite mode or read-only mode set beforehand.
TEST_F(MainWindowTest, OpenLoadsTheChosenFileAndKeepsTheModes) {
  const QString path = file("data.bin", "\x01\x02\x03");
  hex().setOverwriteMode(false);
  // Set before loading to show that a read-only editor still accepts a file.
  window()->toolButton("EditMode")->click();  // read-only: loading is not an edit
  open(path);
  ASSERT_EQ(user.asked.size(), 1u);
  EXPECT_EQ(user.asked[0].Kind, dkOpenFile);
  EXPECT_EQ(user.asked[0].caption, "Open File for Editing...");
  // The filter string pairs a description with a pattern, separated by a bar.
  EXPECT_EQ(user.asked[0].filter, "All Files (*.*)|*.*");
  EXPECT_EQ(bytes(), "\x01\x02\x03");
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  EXPECT_TRUE(hex().readOnly());
  EXPECT_EQ(window()->panelText(StatusPanel::editMode), "Read-Only");
  EXPECT_FALSE(hex().states().testFlag(esOverwrite));
}

TEST_F(MainWindowTest, CancelledOpenChangesNothing) {
  const QString path = file("data.bin", "abc");
  open(path);
  // The open dialog is answered with Rejected, so the current document and file name must stay
  // unchanged.
  user.answer(QDialog::Rejected);
  window()->toolButton("Open")->click();
  EXPECT_EQ(bytes(), "abc");
  EXPECT_EQ(window()->fileName(), path);
}

TEST_F(MainWindowTest, FailedOpenShowsTheErrorAndKeepsTheCurrentFile) {
  const QString good = file("good.bin", "good");
  open(good);
  const QString missing = dir.path("missing.bin");
  // The answers are consumed in order: first the file choice, then OK for the error box.
  user.chooseFile(missing);
  user.answer(QMessageBox::Ok);  // the error box
  window()->toolButton("Open")->click();

  const auto messages = user.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, QMessageBox::Critical);
  EXPECT_EQ(messages[0].caption, "Byteloom");
  // Only the prefix of the error text is fixed; whatever follows it is not checked.
  EXPECT_TRUE(messages[0].text.startsWith("Cannot open file \"" + missing + "\". ")) << messages[0].text.toStdString();
  EXPECT_EQ(bytes(), "good");
  EXPECT_EQ(window()->fileName(), good);
  EXPECT_EQ(window()->panelText(StatusPanel::file), good);

  // Save goes to the file that is shown, never to the one that failed.
  window()->toolButton("Save")->click();
  // Save rewrote good.bin with the same bytes, and missing.bin must still not exist.
  EXPECT_EQ(TempFolder::read(good), "good");
  EXPECT_FALSE(QFileInfo::exists(missing));
}

// Opening a zero-byte file after a full one must leave the editor empty. Saving it must write zero
// bytes.
TEST_F(MainWindowTest, OpeningAnEmptyFileShowsItEmpty) {
  open(file("full.bin", "old bytes"));
  const QString empty = file("empty.bin", "");
  open(empty);
  EXPECT_TRUE(hex().empty());
  EXPECT_EQ(window()->fileName(), empty);
  EXPECT_EQ(window()->panelText(StatusPanel::file), empty);
  window()->toolButton("Save")->click();
  EXPECT_EQ(TempFolder::read(empty), "");
}

// With no current file, Save opens the Save As dialog, proposing an empty name, and then adopts
// the chosen path.
TEST_F(MainWindowTest, SaveWithoutAFileAsksLikeSaveAs) {
  const QString path = dir.path("new.bin");
  hex().setData({reinterpret_cast<const uint8_t*>("xyz"), 3});
  user.chooseFile(path);
  window()->toolButton("Save")->click();
  ASSERT_EQ(user.asked.size(), 1u);
  EXPECT_EQ(user.asked[0].Kind, dkSaveFile);
  EXPECT_EQ(user.asked[0].caption, "Save File As...");
  EXPECT_EQ(user.asked[0].filter, "All Files (*.*)|*.*");
  EXPECT_EQ(user.asked[0].fileName, "");
  EXPECT_EQ(TempFolder::read(path), "xyz");
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
}

// Save As proposes just the file name, with its folder as the starting directory. A rejected
// dialog leaves the current name unchanged.
TEST_F(MainWindowTest, SaveAsProposesTheNameWithoutItsFolder) {
  const QString path = file("source.bin", "abc");
  open(path);
  user.answer(QDialog::Rejected);
  window()->toolButton("SaveAs")->click();
  ASSERT_EQ(user.asked.size(), 2u);
  EXPECT_EQ(user.asked[1].fileName, "source.bin");
  EXPECT_EQ(user.asked[1].initialDir, QFileInfo(path).absolutePath());
  EXPECT_EQ(window()->fileName(), path);
}

// A large file opens as pieces over itself (nothing read up front), past
// 2 GiB and 4 GiB as well; a digit typed at each end and saved gives the
// file with exactly those changes, and the holes of a sparse file stay holes.
TEST_F(MainWindowTest, LargeFileOpensAsPiecesAndSavesItsEdits) {
  // Three sizes are tried: just past piecesFromSize, just past 3 GiB and just past 64 GiB, each 17
  // bytes over, so that no size lands on a round boundary.
  for (const qint64 size : {qint64(MainWindow::piecesFromSize) + 17, (qint64(3) << 30) + 17, (qint64(64) << 30) + 17}) {
    SCOPED_TRACE(size);
    // The file is sparse: only "head" at the start and "tail" in the last four bytes are written,
    // and the rest are holes.
    const QString path = sparseFile("large.bin", size, {{0, "head"}, {size - 4, "tail"}});
    open(path);
    ASSERT_EQ(hex().dataSize(), size);
    // A null buffer shows the data is held as pieces of the file and was not read into memory.
    EXPECT_EQ(hex().buffer(), nullptr) << "read whole instead of as pieces";
    // With the caret on the high digit of 'h' (0x68), typing 4 gives 0x48, which is 'H'.
    typeDigit(4);  // overwrites the high digit of 'h': 0x48
    ASSERT_TRUE(hex().moveToEnd());
    EXPECT_EQ(hex().selEnd(), (HexPosition{size, 0}));
    // Typing at the end appends a byte whose high digit is 7, so the file grows by exactly one
    // byte.
    typeDigit(7);  // at the end: a new byte 0x70
    window()->toolButton("Save")->click();
    EXPECT_FALSE(hex().modified());
    EXPECT_EQ(hex().buffer(), nullptr);

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.size(), size + 1);
    EXPECT_EQ(saved.read(4), QByteArray("Head"));
    ASSERT_TRUE(saved.seek(size / 2));
    EXPECT_EQ(saved.read(8), QByteArray(8, '\0'));
    ASSERT_TRUE(saved.seek(size - 4));
    // Only five bytes remain from size-4 onward, so asking for 8 returns "tail" followed by 0x70.
    EXPECT_EQ(saved.read(8), QByteArray("tail\x70"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // st_blocks counts 512-byte units. Under 1 MiB allocated means the zero runs were not written
    // out as data.
    EXPECT_LT(qint64(st.st_blocks) * 512, qint64(1) << 20) << "the holes were written out";
  }
}

// Deleting all but the ends of a 64 GiB file, undoing and redoing it, then
// saving: the deleted bytes go to the history as pieces of the file, so none
// of this needs memory in proportion to them.
TEST_F(MainWindowTest, DeletingMostOfALargeFileUndoesRedoesAndSaves) {
  // The file is 64 GiB: 64 shifted left by 30.
  const qint64 size = qint64(64) << 30;
  const QString path = sparseFile("image.bin", size, {{0, "head"}, {size - 4, "tail"}});
  open(path);
  // Selects everything from offset 4 up to size-4, so only "head" and "tail" (eight bytes) survive
  // the delete.
  hex().setSelStart({4, 0});
  hex().setSelEnd({size - 4, 0});
  window()->toolButton("Delete")->click();
  ASSERT_EQ(hex().dataSize(), 8);
  window()->toolButton("Undo")->click();
  ASSERT_EQ(hex().dataSize(), size);
  // After undo, the last six bytes must be the two zeros before "tail" and then "tail" itself,
  // read back through the restored pieces.
  EXPECT_EQ(hex().document()->byteString(size - 6, 6), std::string("\0\0tail", 6));
  // The restored selection spans size-8 bytes, the same range that was deleted.
  EXPECT_EQ(hex().selLength().index, size - 8) << "the selection comes back";
  window()->toolButton("Redo")->click();
  ASSERT_EQ(hex().dataSize(), 8);
  window()->toolButton("Save")->click();
  EXPECT_FALSE(hex().modified());
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("headtail"));
}

// A long save shows its progress; its Cancel leaves the file as it was and
// the document modified, with no message and no new file left behind.
TEST_F(MainWindowTest, LongSaveShowsProgressAndCanBeCancelled) {
  // A zero delay makes progress appear at once. The rollback restores the old delay when the test
  // ends.
  const QScopedValueRollback<int> delay(MainWindow::s_progressDelay, 0);
  const qint64 size = qint64(3) << 30;
  const QString path = sparseFile("long.bin", size, {{0, "head"}});
  open(path);
  typeDigit(4);  // 'h' becomes 'H'
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "to the end");
    // The first pass cancels the save and the second lets it finish. Each must report a positive
    // result from watchProgress.
    EXPECT_GT(watchProgress("saveProgress", "Saving \"long.bin\"...", cancel,
                            [&] { window()->toolButton("Save")->click(); }),
              0);
    EXPECT_TRUE(user.messages().empty());
    EXPECT_EQ(hex().modified(), cancel);
    // Only long.bin may be in the folder, so a cancelled or finished save leaves no other file
    // behind.
    EXPECT_EQ(QDir(dir.path("")).entryList(QDir::Files), QStringList{"long.bin"});
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.size(), size);
    // A cancelled save keeps the original 'h'; a finished one writes 'H'.
    EXPECT_EQ(saved.read(4), cancel ? QByteArray("head") : QByteArray("Head"));
  }
}

TEST_F(MainWindowTest, SavingClearsTheModifiedMarkAndKeepsUndo) {
  const QString path = file("data.bin", "abc");
  open(path);
  // 'a' is 0x61; typing 4 over its high digit gives 0x41, which is 'A'.
  typeDigit(4);  // overwrites the high digit of 'a'
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
  window()->toolButton("Save")->click();
  // The one question asked is the open dialog; Save itself asks nothing.
  EXPECT_TRUE(user.asked.size() == 1u) << "Save with a current file asks nothing";
  EXPECT_EQ(TempFolder::read(path), "Abc");
  EXPECT_FALSE(hex().modified());
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
  // After saving, the history is kept and can still be undone.
  EXPECT_TRUE(hex().undoList().canPop());

  const QString other = dir.path("other.bin");
  // The caret is now on the low digit of 0x41; typing 2 gives 0x42, which is 'B', so the data
  // reads "Bbc".
  typeDigit(2);  // the low digit: "Bbc"
  ASSERT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
  user.chooseFile(other);
  window()->toolButton("SaveAs")->click();
  EXPECT_EQ(TempFolder::read(other), "Bbc");
  EXPECT_FALSE(hex().modified());
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "");
}

TEST_F(MainWindowTest, EditingButtonsRunTheirCommands) {
  setEditorState(hex(), "00 [11 22] 33");
  window()->toolButton("Delete")->click();
  // The two selected bytes are removed, and the caret lands at index 1, before 33.
  EXPECT_EQ(editorState(hex()), parseMarkup("00 |33"));
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
  window()->toolButton("Undo")->click();
  EXPECT_EQ(editorState(hex()).bytes, hexBytes("00 11 22 33"));
  window()->toolButton("Redo")->click();
  EXPECT_EQ(editorState(hex()).bytes, hexBytes("00 33"));

  setEditorState(hex(), "[00 11] 22 33");
  window()->toolButton("Copy")->click();
  // An empty selection at index 4, the end of the data, so Paste appends the copied 00 11.
  hex().setSelStart({4, 0});
  hex().setSelEnd({4, 0});
  window()->toolButton("Paste")->click();
  EXPECT_EQ(editorState(hex()).bytes, hexBytes("00 11 22 33 00 11"));
  // Selects bytes 1 to 3 (11 and 22), so Cut leaves 00 33 00 11.
  hex().setSelStart({1, 0});
  hex().setSelEnd({3, 0});
  window()->toolButton("Cut")->click();
  EXPECT_EQ(editorState(hex()).bytes, hexBytes("00 33 00 11"));

  // Buttons that can't act do nothing and say nothing.
  window()->toolButton("EditMode")->click();
  // The editor is now read-only, so Delete, Undo and Redo cannot act. The state must stay as it
  // is, and nothing may be asked.
  setEditorState(hex(), "[00 33]");
  for (QToolButton* b : {window()->toolButton("Delete"), window()->toolButton("Undo"), window()->toolButton("Redo")})
    b->click();
  EXPECT_EQ(editorState(hex()), parseMarkup("[00 33]"));
  EXPECT_TRUE(user.asked.empty());
}

TEST_F(MainWindowTest, FailedSaveAsKeepsTheOldName) {
  const QString path = file("data.bin", "abc");
  open(path);
  typeDigit(4);
  // The folder does not exist, so creating the file fails.
  const QString bad = dir.path("no-such-folder/out.bin");
  user.chooseFile(bad);
  user.answer(QMessageBox::Ok);  // the error box
  window()->toolButton("SaveAs")->click();
  const auto messages = user.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, QMessageBox::Critical);
  EXPECT_TRUE(messages[0].text.startsWith("Cannot create file")) << messages[0].text.toStdString();
  // After the failure, the window keeps the old file name and the document stays marked modified.
  EXPECT_EQ(window()->fileName(), path);
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
  EXPECT_EQ(window()->panelText(StatusPanel::modified), "MODIFIED");
}

}  // namespace
