// The Find, Replace and replace-prompt dialogs on their own: buttons and
// modal results, the lists of earlier texts, and that their layouts cut off
// nothing with the fonts installed here.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/AppFixture.h"
#include "app/ReplaceDialog.h"
#include "app/ReplacePrompt.h"
#include "app/FindDialog.h"
#include "app/GoToOffsetDialog.h"
#include "support/LayoutChecks.h"

namespace {

// Trace: 41 characters with a limit of 40 give the first 40 plus "...". Exactly 40 stay whole, a
// limit of 0 cuts nothing, and an empty text stays empty.
TEST(shortenText, CutsAfterMaxCharacters) {
  const std::string s40(40, 'a');
  const std::string s41 = s40 + "b";
  EXPECT_EQ(shortenText(s41, 40), s40 + "...");
  EXPECT_EQ(shortenText(s40, 40), s40);
  EXPECT_EQ(shortenText(s41, 0), s41);
  EXPECT_EQ(shortenText("", 40), "");
}

using FindDialogs = AppTest;

// The existing text is selected first so the keystrokes replace it. Keys go through key events, so
// the box's input filtering and change signals apply, unlike setEditText.
void type(QComboBox* combo, const QString& text) {
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), text);
}

TEST_F(FindDialogs, ButtonsEndTheFormsWithTheirModalResults) {
  struct Case {
    QDialog* form;
    QPushButton* button;
    int Result;
  };
  // Each row pairs a form with one of its buttons and the modal result that button must give.
  const Case cases[] = {
      {window()->findDialog(), window()->findDialog()->findButton(), FindDialog::Find},
      {window()->findDialog(), window()->findDialog()->cancelButton(), QDialog::Rejected},
      {window()->replaceDialog(), window()->replaceDialog()->findButton(), FindDialog::Find},
      {window()->replaceDialog(), window()->replaceDialog()->replaceAllButton(), FindDialog::ReplaceAll},
      {window()->replaceDialog(), window()->replaceDialog()->cancelButton(), QDialog::Rejected},
      {window()->replacePrompt(), window()->replacePrompt()->yesButton(), ReplacePrompt::Yes},
      {window()->replacePrompt(), window()->replacePrompt()->noButton(), ReplacePrompt::No},
      {window()->replacePrompt(), window()->replacePrompt()->allButton(), ReplacePrompt::All},
      {window()->replacePrompt(), window()->replacePrompt()->cancelButton(), QDialog::Rejected},
  };
  // Both find boxes get a text, because the Find and Replace All buttons stay disabled without
  // one.
  window()->findDialog()->findTextBox()->setEditText(QStringLiteral("x"));
  window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("x"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    // This answer would show if the click did not close the dialog.
    user.workForm([&](QDialog*) { c.button->click(); }, 99);
    // The queued workForm clicks the button while the form is shown. The result must be the
    // button's own, not the 99 queued as the fallback.
    EXPECT_EQ(showModal(c.form), c.Result);
  }
}

TEST_F(FindDialogs, EnterFindsAndEscapeCancels) {
  user.workForm([this](QDialog*) {
    type(window()->findDialog()->findTextBox(), QStringLiteral("abc"));
    QTest::keyClick(window()->findDialog()->findTextBox()->lineEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(showModal(window()->findDialog()), FindDialog::Find);
  user.workForm(
      [this](QDialog*) { QTest::keyClick(window()->replaceDialog()->findTextBox()->lineEdit(), Qt::Key_Escape); }, 99);
  EXPECT_EQ(showModal(window()->replaceDialog()), QDialog::Rejected);
  // Closing the prompt's window counts as Rejected.
  user.workForm([](QDialog* form) { form->close(); }, 99);
  EXPECT_EQ(showModal(window()->replacePrompt()), QDialog::Rejected);
}

// Each pass runs on the Find dialog and on the Replace dialog seen as a FindDialog.
TEST_F(FindDialogs, FindButtonsNeedATextToFind) {
  for (FindDialog* form : {window()->findDialog(), static_cast<FindDialog*>(window()->replaceDialog())}) {
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    EXPECT_FALSE(form->findButton()->isEnabled());
    type(form->findTextBox(), QStringLiteral("a"));
    EXPECT_TRUE(form->findButton()->isEnabled());
    form->findTextBox()->lineEdit()->clear();
    EXPECT_FALSE(form->findButton()->isEnabled());
    form->hide();
    // A text set while the form is hidden must also enable Find once the form shows again.
    form->findTextBox()->setEditText(QStringLiteral("b"));
    form->show();
    EXPECT_TRUE(form->findButton()->isEnabled());
  }
  // The replacement may be empty; Replace All follows Replace.
  EXPECT_TRUE(window()->replaceDialog()->replaceTextBox()->currentText().isEmpty());
  // Replace All needs only a text to find; an empty replacement is allowed.
  EXPECT_TRUE(window()->replaceDialog()->replaceAllButton()->isEnabled());
  window()->replaceDialog()->findTextBox()->lineEdit()->clear();
  EXPECT_FALSE(window()->replaceDialog()->replaceAllButton()->isEnabled());
}

QStringList items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

TEST_F(FindDialogs, FindKeepsEachTextOnceAtTheTopOfItsList) {
  // Trace: "Abc" gives [Abc], then "xyz" goes on top to give [xyz, Abc]. "abc" and "ABC" differ
  // from "Abc" only in case and leave the list as it is, yet the box still shows the text as
  // typed.
  for (const char* text : {"Abc", "xyz", "abc", "ABC"}) {
    user.workForm([this, text](QDialog*) {
      type(window()->findDialog()->findTextBox(), QString::fromLatin1(text));
      window()->findDialog()->findButton()->click();
    });
    showModal(window()->findDialog());
    EXPECT_EQ(window()->findDialog()->findTextBox()->currentText().toStdString(), text);
  }
  EXPECT_EQ(items(window()->findDialog()->findTextBox()), (QStringList{"xyz", "Abc"}));
  // Cancel keeps the typed text but adds nothing.
  user.workForm([this](QDialog*) {
    type(window()->findDialog()->findTextBox(), QStringLiteral("new"));
    window()->findDialog()->cancelButton()->click();
  });
  showModal(window()->findDialog());
  EXPECT_EQ(items(window()->findDialog()->findTextBox()).size(), 2);
  EXPECT_EQ(window()->findDialog()->findTextBox()->currentText(), "new");
}

TEST_F(FindDialogs, ReplaceKeepsOnlyNonEmptyReplacements) {
  auto replace = [this](const char* find, const char* by, QPushButton* button) {
    type(window()->replaceDialog()->findTextBox(), QString::fromLatin1(find));
    window()->replaceDialog()->replaceTextBox()->setEditText(QString::fromLatin1(by));
    button->click();
  };
  user.workForm([&](QDialog*) { replace("a", "b", window()->replaceDialog()->findButton()); });
  user.workForm([&](QDialog*) { replace("a", "", window()->replaceDialog()->findButton()); });
  user.workForm([&](QDialog*) { replace("a", "c", window()->replaceDialog()->replaceAllButton()); });
  // Each showModal takes the next queued workForm, in the order they were queued.
  for (int i = 0; i < 3; ++i) showModal(window()->replaceDialog());
  // Of "b", "" and the "c" given with Replace All, only "b" is listed, and the Replace dialog's
  // find box lists nothing.
  EXPECT_EQ(items(window()->replaceDialog()->replaceTextBox()), (QStringList{"b"}));
  EXPECT_EQ(window()->replaceDialog()->findTextBox()->count(), 0);
  // The two dialogs keep their own texts.
  EXPECT_EQ(window()->findDialog()->findTextBox()->count(), 0);
  EXPECT_TRUE(window()->findDialog()->findTextBox()->currentText().isEmpty());
}

TEST_F(FindDialogs, TextsTakeOnlySingleByteCharacters) {
  window()->findDialog()->show();
  // Typed one character at a time, then pasted whole.
  for (const QChar c : QStringLiteral("a\u20ACb\u00E9")) {
    // A key code of 0 with only text, so each character arrives as typed text and not as a key
    // command.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(window()->findDialog()->findTextBox()->lineEdit(), &press);
  }
  // The paste must drop the euro sign just as typing did, leaving "ab" plus é.
  window()->findDialog()->findTextBox()->lineEdit()->insert(QStringLiteral("\u20AC"));
  EXPECT_EQ(window()->findDialog()->findTextBox()->currentText(), QStringLiteral("ab\u00E9"));
  // é, U+00E9, comes back as the single byte 0xE9.
  EXPECT_EQ(window()->findDialog()->textToFind(), "ab\xE9");
}

TEST_F(FindDialogs, NothingIsCutOffOrOverlapping) {
  // The longest question: a find text shortened to 40 characters.
  window()->replacePrompt()->setTextToFind(QString(40, QLatin1Char('W')) + QStringLiteral("..."));
  for (QDialog* dialog : {static_cast<QDialog*>(window()->findDialog()), static_cast<QDialog*>(window()->replaceDialog()),
                          static_cast<QDialog*>(window()->replacePrompt()),
                          static_cast<QDialog*>(window()->goToOffsetDialog())}) {
    dialog->show();
    // layoutFaults lists each problem it finds; an empty list means none.
    EXPECT_EQ(layoutFaults(dialog), QStringList()) << dialog->objectName().toStdString();
    dialog->hide();
  }
  // The question wraps within the prompt rather than widening it.
  EXPECT_LE(window()->replacePrompt()->width(), 600);
}

}  // namespace
