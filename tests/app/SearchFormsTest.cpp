// The Find Text, Replace Text and Confirm forms on their own: buttons and
// modal results, the lists of earlier texts, and whether the controls' texts
// fit their places with the fonts installed here.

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
#include "app/Replace.h"
#include "app/ReplacePrompt.h"
#include "app/Search.h"

namespace {

// A 41-character text cut at 40 keeps the first 40 and gains "...", a text of exactly 40 stays
// whole, a maximum of 0 leaves any text uncut, and the empty text stays empty.
TEST(ShortenText, CutsAfterMaxCharacters) {
  const std::string s40(40, 'a');
  const std::string s41 = s40 + "b";
  EXPECT_EQ(ShortenText(s41, 40), s40 + "...");
  EXPECT_EQ(ShortenText(s40, 40), s40);
  EXPECT_EQ(ShortenText(s41, 0), s41);
  EXPECT_EQ(ShortenText("", 40), "");
}

using SearchForms = TAppTest;

// Selecting everything first makes the typed keys replace what the edit line held, so each call
// leaves exactly the given text.
void Type(QComboBox* combo, const QString& text) {
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), text);
}

// Each case opens one form modally while the queued user work clicks one button, and checks the
// modal result that click leaves.
TEST_F(SearchForms, ButtonsEndTheFormsWithTheirModalResults) {
  struct Case {
    QDialog* Form;
    QPushButton* Button;
    int Result;
  };
  const Case cases[] = {
      {SearchForm, SearchForm->BUFind, mrYes},
      {SearchForm, SearchForm->BUCancel, mrCancel},
      {ReplaceForm, ReplaceForm->BUFind, mrYes},
      {ReplaceForm, ReplaceForm->BUReplaceAll, mrAll},
      {ReplaceForm, ReplaceForm->BUCancel, mrCancel},
      {ReplacePromptForm, ReplacePromptForm->BUYes, mrYes},
      {ReplacePromptForm, ReplacePromptForm->BuNo, mrNo},
      {ReplacePromptForm, ReplacePromptForm->BUAll, mrAll},
      {ReplacePromptForm, ReplacePromptForm->BUCancel, mrCancel},
  };
  // Both find boxes get a text first, because their find buttons stay disabled while the text to
  // find is empty, and clicking a disabled button would not end the form.
  SearchForm->CBTextToFind->setEditText(QStringLiteral("x"));
  ReplaceForm->CBTextToFind->setEditText(QStringLiteral("x"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button->objectName().toStdString());
    // The answer mrOk would show if the click did not close the form.
    User.WorkForm([&](QDialog*) { c.Button->click(); }, mrOk);
    EXPECT_EQ(ShowModal(c.Form), c.Result);
  }
}

// Return in the find line ends Search with mrYes, Escape ends Replace with mrCancel, and closing
// the window ends the Confirm form with mrCancel.
TEST_F(SearchForms, EnterFindsAndEscapeCancels) {
  User.WorkForm([](QDialog*) {
    Type(SearchForm->CBTextToFind, QStringLiteral("abc"));
    QTest::keyClick(SearchForm->CBTextToFind->lineEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(ShowModal(SearchForm), mrYes);
  User.WorkForm([](QDialog*) { QTest::keyClick(ReplaceForm->CBTextToFind->lineEdit(), Qt::Key_Escape); }, mrOk);
  EXPECT_EQ(ShowModal(ReplaceForm), mrCancel);
  User.WorkForm([](QDialog* form) { form->close(); }, mrOk);
  EXPECT_EQ(ShowModal(ReplacePromptForm), mrCancel);
}

// The find button follows the find text both while the form is shown and when it is shown again
// after its text was set while it was hidden.
TEST_F(SearchForms, FindButtonsNeedATextToFind) {
  for (TSearchForm* form : {SearchForm, static_cast<TSearchForm*>(ReplaceForm)}) {
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    EXPECT_FALSE(form->BUFind->isEnabled());
    Type(form->CBTextToFind, QStringLiteral("a"));
    EXPECT_TRUE(form->BUFind->isEnabled());
    form->CBTextToFind->lineEdit()->clear();
    EXPECT_FALSE(form->BUFind->isEnabled());
    form->hide();
    // This text is set while the form is hidden, so only the show below can enable the button.
    form->CBTextToFind->setEditText(QStringLiteral("b"));
    form->show();
    EXPECT_TRUE(form->BUFind->isEnabled());
  }
  // The replacement may be empty; Replace All follows Replace.
  EXPECT_TRUE(ReplaceForm->CBTextToReplace->currentText().isEmpty());
  EXPECT_TRUE(ReplaceForm->BUReplaceAll->isEnabled());
  ReplaceForm->CBTextToFind->lineEdit()->clear();
  EXPECT_FALSE(ReplaceForm->BUReplaceAll->isEnabled());
}

// The combo's entries in list order, index 0 first.
QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// After the four finds the list is {"xyz", "Abc"}: "abc" and "ABC" match "Abc" when case is
// ignored and add no entry, yet the edit line still shows each text as typed.
TEST_F(SearchForms, FindKeepsEachTextOnceAtTheTopOfItsList) {
  for (const char* text : {"Abc", "xyz", "abc", "ABC"}) {
    User.WorkForm([text](QDialog*) {
      Type(SearchForm->CBTextToFind, QString::fromLatin1(text));
      SearchForm->BUFind->click();
    });
    ShowModal(SearchForm);
    EXPECT_EQ(SearchForm->CBTextToFind->currentText().toStdString(), text);
  }
  EXPECT_EQ(Items(SearchForm->CBTextToFind), (QStringList{"xyz", "Abc"}));
  // Cancel keeps the typed text but adds nothing.
  User.WorkForm([](QDialog*) {
    Type(SearchForm->CBTextToFind, QStringLiteral("new"));
    SearchForm->BUCancel->click();
  });
  ShowModal(SearchForm);
  EXPECT_EQ(Items(SearchForm->CBTextToFind).size(), 2);
  EXPECT_EQ(SearchForm->CBTextToFind->currentText(), "new");
}

// Three sessions are queued, one for each ShowModal below: a find with "b", a find with an empty
// replacement, and Replace All with "c".
TEST_F(SearchForms, ReplaceKeepsOnlyNonEmptyReplacements) {
  auto replace = [](const char* find, const char* by, QPushButton* button) {
    Type(ReplaceForm->CBTextToFind, QString::fromLatin1(find));
    ReplaceForm->CBTextToReplace->setEditText(QString::fromLatin1(by));
    button->click();
  };
  User.WorkForm([&](QDialog*) { replace("a", "b", ReplaceForm->BUFind); });
  User.WorkForm([&](QDialog*) { replace("a", "", ReplaceForm->BUFind); });
  User.WorkForm([&](QDialog*) { replace("a", "c", ReplaceForm->BUReplaceAll); });
  for (int i = 0; i < 3; ++i) ShowModal(ReplaceForm);
  // Only "b" is left in the replacement list, and this form's find list is still empty after all
  // three runs.
  EXPECT_EQ(Items(ReplaceForm->CBTextToReplace), (QStringList{"b"}));
  EXPECT_EQ(ReplaceForm->CBTextToFind->count(), 0);
  // The two dialogs keep their own texts.
  EXPECT_EQ(SearchForm->CBTextToFind->count(), 0);
  EXPECT_TRUE(SearchForm->CBTextToFind->currentText().isEmpty());
}

TEST_F(SearchForms, TextsTakeOnlySingleByteCharacters) {
  SearchForm->show();
  // Typed one character at a time, then pasted whole.
  for (const QChar c : QStringLiteral("a\u20ACb\u00E9")) {
    // A key event with no key code, only text, is taken by the line edit as typed input.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(SearchForm->CBTextToFind->lineEdit(), &press);
  }
  // The euro sign is dropped both when typed one key at a time and when inserted whole, while é
  // stays and TextToFind gives it as the single byte E9.
  SearchForm->CBTextToFind->lineEdit()->insert(QStringLiteral("\u20AC"));
  EXPECT_EQ(SearchForm->CBTextToFind->currentText(), QStringLiteral("ab\u00E9"));
  EXPECT_EQ(SearchForm->TextToFind(), "ab\xE9");
}

// For each label and button: a push button's text, plus 8 pixels, fits within its width; any other
// control except LBText is at least as wide as its size hint; and every control lies inside its
// parent.
TEST_F(SearchForms, EveryCaptionFitsItsPlace) {
  for (QDialog* form : {static_cast<QDialog*>(SearchForm), static_cast<QDialog*>(ReplaceForm),
                        static_cast<QDialog*>(ReplacePromptForm)}) {
    // The form is shown first, so its layout has given each control its geometry before the sizes
    // are measured.
    form->show();
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
      SCOPED_TRACE((form->objectName() + "." + w->objectName()).toStdString());
      if (auto* button = qobject_cast<QPushButton*>(w)) {
        // The ampersand only marks the mnemonic and is not drawn, so it is left out of the
        // measured width.
        const QString text = button->text().remove(QLatin1Char('&'));
        EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + 8, button->width());
      } else if (w->objectName() != "LBText") {
        EXPECT_LE(w->sizeHint().width(), w->width());
      }
      // Inside the parent, and a label ends before the box it names.
      EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
      // A label with a buddy must end to the left of the box it names.
      if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
        EXPECT_LT(label->geometry().right(), label->buddy()->x());
      }
    }
    form->hide();
  }
}

}  // namespace
