// The main window speaks the desktop's language: menus whose actions are
// the tool bar's buttons, the standard shortcuts (which win over typing
// control codes), actions enabled exactly when they can run, the title with
// the modified mark, a status bar that follows the caret, Go to Offset,
// Find Next and Previous, recent files and remembered settings, the About
// box.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/GoToOffsetDialog.h"
#include "app/FindDialog.h"
#include "app/Startup.h"
#include "print/ThemedIcon.h"
#include "app/MainWindow.h"
#include "platform/Clipboard.h"

namespace {

class Desktop : public AppTest {
 protected:
  // Records a failure naming the missing action, and returns whatever window()->action gave.
  QAction* Action(const char* name) {
    QAction* a = window()->action(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  // The window shown with the editor focused, for keys.
  void focus() {
    window()->show();
    // Keys sent to the editor take effect only once the window is shown and the editor has focus.
    ASSERT_TRUE(giveFocus(&hex()));
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&hex(), key, modifiers); }
  std::string bytes() { return editorState(hex()).bytes; }
};

// ---------------------------------------------------------- menus and keys

TEST_F(Desktop, MenusHoldTheActionsTheToolBarShows) {
  QStringList titles;
  for (QAction* menu : window()->menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Search", "&View", "&Help"}));

  // Every action of every top-level menu.
  std::set<QAction*> inMenus;
  for (QAction* menu : window()->menuBar()->actions()) {
    for (QAction* a : menu->menu()->actions()) inMenus.insert(a);
  }
  // Only the tool bar's direct, visible buttons are checked. Each must carry a default action that
  // some menu also holds.
  for (QToolButton* b : window()->toolBar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!b->isVisibleTo(window())) continue;
    ASSERT_NE(b->defaultAction(), nullptr) << b->objectName().toStdString();
    EXPECT_TRUE(inMenus.count(b->defaultAction())) << b->objectName().toStdString() << " is in no menu";
  }
  // Actions that have no tool button must still be in a menu.
  for (const char* name : {"Quit", "SelectAll", "FindPrevious", "GoToOffset", "About", "Overwrite"}) {
    EXPECT_TRUE(inMenus.count(Action(name))) << name;
  }
}

TEST_F(Desktop, StandardShortcutsAndNoKeyTwice) {
  const std::pair<const char*, const char*> expected[] = {
      {"New", "Ctrl+N"},           {"Open", "Ctrl+O"},          {"Save", "Ctrl+S"},
      {"SaveAs", "Ctrl+Shift+S"},  {"Print", "Ctrl+P"},         {"Quit", "Ctrl+Q"},
      {"Search", "Ctrl+F"},        {"Replace", "Ctrl+R"},       {"SearchAgain", "F3"},
      {"FindPrevious", "Shift+F3"}, {"GoToOffset", "Ctrl+G"},   {"SelectAll", "Ctrl+A"},
      {"Undo", "Ctrl+Z"},          {"Redo", "Ctrl+Shift+Z"},    {"Copy", "Ctrl+C"},
      {"Cut", "Ctrl+X"},           {"Paste", "Ctrl+V"},
  };
  for (const auto& [name, key] : expected) {
    // toString gives the portable text form, so "Ctrl+Shift+S" compares as written.
    EXPECT_EQ(Action(name)->shortcut().toString(), key) << name;
  }
  // Replace keeps Ctrl+H as a second shortcut beside Ctrl+R.
  EXPECT_TRUE(Action("Replace")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+H"))));
  // Two actions on one key would both stay silent.
  std::set<QString> seen;
  // Every shortcut of every window action goes into one set, so a key used twice fails insert.
  for (QAction* a : window()->actions()) {
    for (const QKeySequence& k : a->shortcuts()) {
      EXPECT_TRUE(seen.insert(k.toString()).second) << k.toString().toStdString() << " twice";
    }
  }
}

TEST_F(Desktop, CtrlSInTheTextColumnSavesAndTypesNothing) {
  const QString path = file("data.bin", "abc");
  open(path);
  focus();
  hex().setEditArea(eaText);
  QTest::keyClicks(&hex(), QStringLiteral("Z"));  // "Zbc"
  key(Qt::Key_S, Qt::ControlModifier);
  // The save wrote "Zbc" and no S was typed, so the shortcut won over the text column.
  EXPECT_EQ(TempFolder::read(path), "Zbc");
  EXPECT_EQ(bytes(), "Zbc");
  EXPECT_FALSE(hex().modified());

  // A Ctrl+letter the window does not use still types its control code.
  key(Qt::Key_B, Qt::ControlModifier);
  // Split into two literals because a hex escape takes every hex digit that follows, so "\x02c"
  // would be one character. Ctrl+B typed byte 0x02 over the 'b'.
  EXPECT_EQ(bytes(),
            "Z\x02"
            "c");
  // One whose action is disabled types nothing either: Find Next before
  // any search is F3, Go to Offset's Ctrl+G is enabled; Find with no data.
  user.choose("Discard");
  window()->toolButton("New")->click();
  ASSERT_FALSE(Action("Search")->isEnabled());
  hex().setEditArea(eaText);
  key(Qt::Key_F, Qt::ControlModifier);
  // Ctrl+F on the disabled Search must not type byte 0x06 either.
  EXPECT_EQ(bytes(), "");
  EXPECT_EQ(user.pending(), 0u);
}

TEST_F(Desktop, ActionsAreEnabledExactlyWhenTheirCommandCanRun) {
  const auto enabled = [&](std::initializer_list<const char*> names) {
    std::string on;
    // One character per name, in order: '1' enabled, '0' disabled.
    for (const char* n : names) on += Action(n)->isEnabled() ? '1' : '0';
    return on;
  };
  const auto names = {"Undo", "Redo", "Cut", "Copy", "Delete", "Paste", "SelectAll", "Search", "Replace",
                      "SearchAgain"};
  // An empty QMimeData leaves nothing to paste, so Paste starts disabled; setText then enables it.
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  EXPECT_EQ(enabled(names), "0000000000") << "an empty document, nothing to paste";
  QGuiApplication::clipboard()->setText(QStringLiteral("41"));
  EXPECT_EQ(enabled(names), "0000010000") << "something to paste";

  open(file("data.bin", "abcdef"));
  EXPECT_EQ(enabled(names), "0000011110");
  // The caret stays at 0, so 3 bytes are selected and Cut, Copy and Delete turn on.
  hex().setSelEnd({3, 0});
  EXPECT_EQ(enabled(names), "0011111110") << "a selection";
  window()->toolButton("Delete")->click();
  EXPECT_EQ(enabled(names), "1000011110") << "something to undo";
  window()->toolButton("Undo")->click();
  EXPECT_EQ(enabled(names), "0111111110") << "something to redo, the selection back";

  // Read-only: nothing that edits; Copy and Select All still.
  window()->toolButton("EditMode")->click();
  EXPECT_EQ(enabled(names), "0001001100");
  Action("SelectAll")->trigger();
  EXPECT_EQ(hex().selLength().index, 6);
  window()->toolButton("Copy")->click();
  // The digits column is active, so the copy is the hex text of "abcdef".
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "616263646566");
}

// A copy or cut of more than 256 MiB asks first: Cancel changes neither
// the clipboard nor the bytes; Copy goes on.
TEST_F(Desktop, ALargeCopyAsksFirst) {
  // One byte over largeCopySize, so the selection is just past the threshold.
  const qint64 size = HexView::largeCopySize + 1;
  hex().document()->setZeroes(size);
  hex().setEditArea(eaText);
  Action("SelectAll")->trigger();
  ASSERT_EQ(hex().selLength().index, size);
  for (const char* command : {"Copy", "Cut"}) {
    SCOPED_TRACE(command);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Queued before each click, because the question comes during the command.
    user.choose("Cancel");
    window()->toolButton(command)->click();
    ASSERT_FALSE(user.choices().empty());
    EXPECT_TRUE(user.choices().back().text.startsWith("The selection holds 256 MiB."))
        << user.choices().back().text.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(hex().dataSize(), size);
    EXPECT_FALSE(hex().modified());
  }
  user.choose("Copy");
  window()->toolButton("Copy")->click();
  // After Copy is confirmed, the clipboard's binary format holds every selected byte.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(clipboardBinaryFormat)).size(), size);
  EXPECT_EQ(user.pending(), 0u);
}

// ------------------------------------------------------ title and status bar

TEST_F(Desktop, TitleNamesTheFileAndMarksChanges) {
  // [*] is Qt's placeholder for the modified mark, shown only while windowModified is set.
  EXPECT_EQ(window()->windowTitle(), "Untitled[*] - Byteloom");
  const QString path = file("data.bin", "abc");
  open(path);
  EXPECT_EQ(window()->windowTitle(), "data.bin[*] - Byteloom");
  EXPECT_FALSE(window()->isWindowModified());
  edit();
  EXPECT_TRUE(window()->isWindowModified());
  window()->toolButton("Save")->click();
  EXPECT_FALSE(window()->isWindowModified());
  // The whole path stays in the status bar.
  EXPECT_EQ(window()->panelText(StatusPanel::file), path);
}

TEST_F(Desktop, StatusBarFollowsTheCaretAndFitsItsTexts) {
  open(file("data.bin", std::string(300, 'x')));
  focus();
  EXPECT_EQ(window()->panelText(StatusPanel::caret), "Offset: 0x00000000 (0)");
  EXPECT_EQ(window()->panelText(StatusPanel::selection), "No selection");
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  // Two Downs from offset 0 land on 32, so a row holds 16 bytes here; Shift+Down then selects the
  // 16 bytes from 32.
  EXPECT_EQ(window()->panelText(StatusPanel::caret), "Offset: 0x00000020 (32)");
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(window()->panelText(StatusPanel::caret), "Offset: 0x00000030 (48)");
  EXPECT_EQ(window()->panelText(StatusPanel::selection), "Selection: 0x00000020 (32), 16 bytes");
  // A click moves it too.
  const QPoint p = hex().selToPoint({0x41, 0}, eaDigits);
  // Two pixels into the cell, so the click lands inside byte 0x41's digits.
  QTest::mouseClick(hex().viewport(), Qt::LeftButton, Qt::NoModifier, p + QPoint(2, 2));
  EXPECT_EQ(window()->panelText(StatusPanel::caret), "Offset: 0x00000041 (65)");

  EXPECT_EQ(window()->panelText(StatusPanel::typingMode), "Overwrite");
  key(Qt::Key_Insert);
  EXPECT_EQ(window()->panelText(StatusPanel::typingMode), "Insert");
  EXPECT_FALSE(Action("Overwrite")->isChecked());
  Action("Overwrite")->trigger();
  // Triggering the action switches the editor back to Overwrite after Insert turned it off.
  EXPECT_TRUE(hex().states().testFlag(esOverwrite));
  EXPECT_EQ(window()->panelText(StatusPanel::typingMode), "Overwrite");

  edit();
  // edit and read-only mode put the longest texts into the panels before their widths are
  // measured.
  window()->toolButton("EditMode")->click();  // "Read-Only"
  QApplication::processEvents();
  for (QLabel* panel : window()->statusBar()->findChildren<QLabel*>()) {
    // FilePanel and empty panels are skipped; each other panel must be at least as wide as its
    // text.
    if (panel->objectName() == "FilePanel" || panel->text().isEmpty()) continue;
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
        << panel->objectName().toStdString() << " clips \"" << panel->text().toStdString() << "\"";
  }
}

// ------------------------------------------------------------ Go to Offset

TEST(ResolveOffset, HexOrDecimalAbsoluteOrFromTheCaret) {
  // expected -1 means an error, whose message must contain error.
  struct Case {
    const char* text;
    qint64 expected;  // -1: an error
    const char* error = "";
  };
  // The caret at 0x10 in 0x100 bytes.
  const Case cases[] = {
      {"0x20", 0x20},
      {" 0X1f ", 0x1F},
      {"32", 32},
      {"+16", 0x20},
      {"-0x10", 0},
      {"+ 0x8", 0x18},
      {"256", 256},  // the end position
      {"0", 0},
      {"257", -1, "The offset 0x101 (257) is past the end of the data, which ends at 0x100 (256)."},
      {"+0xF0", 0x100},
      {"+0xF1", -1, "The offset 0x101 (257) is past the end"},
      {"-17", -1, "The offset -0x1 (-1) lies before the start of the data."},
      {"99999999999999999999999", -1, "The offset 99999999999999999999999 is past the end"},
      {"-99999999999999999999999", -1, "lies before the start"},
      {"", -1, "\"\" is not an offset."},
      {"0x", -1, "is not an offset"},
      {"12g", -1, "\"12g\" is not an offset."},
      {"0x1 2", -1, "is not an offset"},
      {"+-3", -1, "is not an offset"},
      {"\u0661\u0662", -1, "is not an offset"},  // digits, but not ASCII ones
  };
  for (const Case& c : cases) {
    const OffsetTarget t = resolveOffset(QString::fromUtf8(c.text), 0x10, 0x100);
    EXPECT_EQ(t.ok, c.expected >= 0) << c.text;
    if (c.expected >= 0) {
      EXPECT_EQ(t.offset, c.expected) << c.text;
    } else {
      EXPECT_TRUE(t.error.contains(QString::fromUtf8(c.error))) << c.text << ": " << t.error.toStdString();
    }
  }
}

TEST_F(Desktop, GoToOffsetMovesOrExtendsAndExplainsAnOffsetPastTheEnd) {
  open(file("data.bin", std::string(0x100, 'x')));
  focus();
  // Queues one pass of the dialog: an offset, the extend box, then Go.
  const auto go = [&](const QString& text, bool extendBox = false) {
    user.workForm([=, this](QDialog*) {
      GoToOffsetDialog* d = window()->goToOffsetDialog();
      d->offsetEdit()->setText(text);
      d->extendBox()->setChecked(extendBox);
      d->goButton()->click();
    });
  };
  go("0x20");
  // Ctrl+G opens the dialog, which takes the queued pass.
  key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(hex().selEnd(), (HexPosition{0x20, 0}));
  EXPECT_EQ(hex().selStart(), (HexPosition{0x20, 0}));
  go("+16", true);
  Action("GoToOffset")->trigger();
  // Extending keeps selStart and moves only selEnd: 0x20 plus 16 is 0x30.
  EXPECT_EQ(hex().selStart(), (HexPosition{0x20, 0}));
  EXPECT_EQ(hex().selEnd(), (HexPosition{0x30, 0}));

  // Shift+Enter extends without the box.
  user.workForm([this](QDialog*) {
    GoToOffsetDialog* d = window()->goToOffsetDialog();
    d->extendBox()->setChecked(false);
    d->offsetEdit()->setText(QStringLiteral("0x40"));
    QTest::keyClick(d->offsetEdit(), Qt::Key_Return, Qt::ShiftModifier);
  });
  Action("GoToOffset")->trigger();
  EXPECT_EQ(hex().selStart(), (HexPosition{0x20, 0}));
  EXPECT_EQ(hex().selEnd(), (HexPosition{0x40, 0}));

  // Past the end: a message, and the dialog stays for a correction.
  user.workForm([&](QDialog* d) {
    auto* dialog = static_cast<GoToOffsetDialog*>(d);
    dialog->extendBox()->setChecked(false);
    dialog->offsetEdit()->setText(QStringLiteral("0x200"));
    // Queued inside the work because the message comes while the form is up. Queued before, it
    // would have been taken by the form itself.
    user.answer(QMessageBox::Ok);  // the message
    dialog->goButton()->click();
    // Go with an offset past the end leaves the dialog open for a correction.
    EXPECT_TRUE(dialog->isVisible());
    dialog->offsetEdit()->setText(QStringLiteral("0x100"));
    dialog->goButton()->click();
  });
  Action("GoToOffset")->trigger();
  ASSERT_EQ(user.messages().size(), 1u);
  EXPECT_EQ(user.messages()[0].text, "The offset 0x200 (512) is past the end of the data, which ends at 0x100 (256).");
  // 0x100, the end of the data, is accepted.
  EXPECT_EQ(hex().selEnd(), (HexPosition{0x100, 0}));
  EXPECT_EQ(hex().selStart(), (HexPosition{0x100, 0}));
}

// ----------------------------------------------------- Find Next, Previous

TEST_F(Desktop, F3AndShiftF3RepeatTheSearchEitherWay) {
  // "|" places the caret before the first byte; the bytes are "ab", 0, "ab", 0, "ab".
  setEditorState(hex(), "|61 62 00 61 62 00 61 62");
  hex().setEditArea(eaText);
  focus();
  EXPECT_FALSE(Action("SearchAgain")->isEnabled()) << "nothing searched yet";
  user.workForm([this](QDialog*) {
    window()->findDialog()->findTextBox()->setEditText(QStringLiteral("ab"));
    window()->findDialog()->findButton()->click();
  });
  key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(editorState(hex()), parseMarkup("[61 62] 00 61 62 00 61 62"));
  key(Qt::Key_F3);
  EXPECT_EQ(editorState(hex()), parseMarkup("61 62 00 [61 62] 00 61 62"));
  key(Qt::Key_F3);
  EXPECT_EQ(editorState(hex()), parseMarkup("61 62 00 61 62 00 [61 62]"));
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(editorState(hex()), parseMarkup("61 62 00 [61 62] 00 61 62"));
  // The direction of the record is kept: F3 goes forward again.
  key(Qt::Key_F3);
  EXPECT_EQ(editorState(hex()), parseMarkup("61 62 00 61 62 00 [61 62]"));
}

// ------------------------------------------------- remembered between runs

TEST_F(Desktop, RecentFilesKeepTheLastTenNewestFirst) {
  QStringList opened;
  for (int i = 0; i < 12; ++i) {
    // prepend keeps opened newest first, as the list is expected to be.
    opened.prepend(file(QStringLiteral("f%1.bin").arg(i), "x"));
    open(opened.front());
  }
  // Opening opened[3] again moves it to the top, not in as a second entry.
  open(opened[3]);  // again: moves to the top
  opened.move(3, 0);
  EXPECT_EQ(window()->recentFiles().paths(), opened.mid(0, 10));

  // Kept for the next run, and in the File menu.
  restartProgram();
  EXPECT_EQ(window()->recentFiles().paths(), opened.mid(0, 10));
  auto* menu = window()->findChild<QMenu*>(QStringLiteral("recentMenu"));
  ASSERT_NE(menu, nullptr);
  QList<QAction*> entries;
  for (QAction* a : menu->actions()) {
    if (a->data().isValid()) entries << a;
  }
  ASSERT_EQ(entries.size(), 10);
  EXPECT_EQ(entries[0]->text(), "&1 " + opened[0]);
  // Entries 1 to 9 take "&n" as their mnemonic, and the tenth is written "1&0".
  EXPECT_EQ(entries[9]->text(), "1&0 " + opened[9]);

  // An entry opens its file; one that is gone leaves the list.
  entries[2]->trigger();
  EXPECT_EQ(window()->fileName(), opened[2]);
  ASSERT_TRUE(QFile::remove(opened[5]));
  // Opening the removed file raises an error box. That entry leaves the list and the open file
  // stays opened[2].
  user.answer(QMessageBox::Ok);  // the error box
  for (QAction* a : menu->actions()) {
    if (a->data().toString() == opened[5]) a->trigger();
  }
  EXPECT_FALSE(window()->recentFiles().paths().contains(opened[5]));
  EXPECT_EQ(window()->fileName(), opened[2]);

  // Only the owner can read what the program remembers, or enter its
  // folder.
  const QString settingsFile = QSettings().fileName();
  // Both the settings file and its folder must grant nothing to group or others.
  for (const QString& path : {settingsFile, QFileInfo(settingsFile).absolutePath()}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << path.toStdString();
  }
}

TEST_F(Desktop, WindowPlaceIsRemembered) {
  window()->show();
  window()->setGeometry(40, 60, 900, 600);
  // Closing the window stores its place; after the restart the size must be the one set.
  ASSERT_TRUE(window()->close());
  restartProgram();
  EXPECT_EQ(window()->size(), QSize(900, 600));
}

// --------------------------------------------------------------- the rest

TEST_F(Desktop, AboutNamesVersionLicenceAndWebAddress) {
  user.answer(QMessageBox::Ok);
  Action("About")->trigger();
  ASSERT_EQ(user.messages().size(), 1u);
  EXPECT_EQ(user.messages()[0].caption, "About Byteloom");
  const QString text = user.messages()[0].text;
  // The BYTELOOM_TEST_ macros are string literals joined at compile time with the expected texts.
  EXPECT_TRUE(text.startsWith("Byteloom " BYTELOOM_TEST_VERSION "\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(BYTELOOM_TEST_COPYRIGHT));
  EXPECT_TRUE(text.contains("Licence: " BYTELOOM_TEST_LICENSE));
  EXPECT_TRUE(text.contains(BYTELOOM_TEST_WEBSITE));
}

TEST_F(Desktop, TheWindowHasTheProgramsIcon) {
  // The icon must draw at 48 by 48, and the desktop file name must be set.
  EXPECT_TRUE(iconShows(QGuiApplication::windowIcon(), QSize(48, 48)));
  EXPECT_FALSE(QGuiApplication::desktopFileName().isEmpty());
}

}  // namespace
