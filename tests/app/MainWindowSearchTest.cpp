// Searching and replacing from the main window: the dialogs filled from and
// read into the search record, the messages, Search Again and the replace
// prompt, with a scripted user working the real forms.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/ReplaceDialog.h"
#include "app/ReplacePrompt.h"
#include "app/FindDialog.h"
#include "app/MainWindow.h"
#include "platform/Memory.h"

namespace {

class MainWindowSearch : public TAppTest {
 protected:
  TEditorState State() { return EditorState(hex()); }
  std::string Bytes() { return State().Bytes; }

  // The user types Text into the dialog and presses Button (the Find or
  // Replace button when none is given).
  void Confirm(FindDialog* form, const QString& text, QPushButton* button = nullptr, const QString& by = {}) {
    User.WorkForm([=](QDialog*) {
      form->findTextBox()->setEditText(text);
      if (auto* replace = qobject_cast<ReplaceDialog*>(form)) replace->replaceTextBox()->setEditText(by);
      (button ? button : form->findButton())->click();
    });
  }
  // Searches for text from the Find Text dialog; a message that follows is
  // acknowledged when messageExpected.
  void Find(const QString& text, bool messageExpected = false) {
    Confirm(window()->findDialog(), text);
    if (messageExpected) User.Answer(QMessageBox::Ok);
    window()->toolButton("Search")->click();
  }
  // Expects exactly one information box since the last call, with Text.
  void ExpectMessage(const QString& text) {
    const auto messages = User.Messages();
    ASSERT_EQ(messages.size(), FSeenMessages + 1);
    EXPECT_EQ(messages.back().Caption, "Information");
    EXPECT_EQ(messages.back().Type, QMessageBox::Information);
    EXPECT_EQ(messages.back().Text, text);
    FSeenMessages = messages.size();
  }
  void ExpectNoNewMessage() { EXPECT_EQ(User.Messages().size(), FSeenMessages); }
  void AcknowledgeMessage() { User.Answer(QMessageBox::Ok); }

 private:
  size_t FSeenMessages = 0;
};

TEST_F(MainWindowSearch, TheDialogFollowsTheCaretsColumn) {
  struct Case {
    TKHexEditorArea Area;
    const char* Typed;
    bool BinaryChecked;
    const char* Expected;
  };
  const Case cases[] = {
      {eaDigits, "4D5A", false, "00 [4D 5A] 6D 7A"},
      {eaText, "mz", true, "00 4D 5A [6D 7A]"},  // letters in either case from the caret on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    SetEditorState(hex(), "|00 4D 5A 6D 7A");
    if (c.Area == eaText) hex().SetSelStart({3, 0}), hex().SetSelEnd({3, 0});
    hex().SetEditArea(c.Area);
    bool binaryShown = !c.BinaryChecked;
    User.WorkForm([&](QDialog*) {
      binaryShown = window()->findDialog()->binarySearchBox()->isChecked();
      window()->findDialog()->findTextBox()->setEditText(QString::fromLatin1(c.Typed));
      window()->findDialog()->findButton()->click();
    });
    window()->toolButton("Search")->click();
    EXPECT_EQ(binaryShown, c.BinaryChecked);
    EXPECT_EQ(State(), ParseMarkup(c.Expected));
    EXPECT_TRUE(window()->toolButton("SearchAgain")->isEnabled());
  }
  ExpectNoNewMessage();
}

TEST_F(MainWindowSearch, DialogsShowAndReturnTheRecordsOptions) {
  const TKHexEditorSearchOptions shown{esoMatchCase, esoBackward, esoEntireScope, esoSelectedOnly,
                                        esoPromptOnReplace};
  for (const TKHexEditorSearchOptions options : {TKHexEditorSearchOptions{}, shown}) {
    for (FindDialog* form : {window()->findDialog(), static_cast<FindDialog*>(window()->replaceDialog())}) {
      TKHexEditorSearchData data;
      data.Options = options | TKHexEditorSearchOptions{esoReplaceAll, esoNewSearch, esoHexConverted};
      data.ErrorReason = eseNotFound;
      data.ScopeStart = 2;
      data.ScopeEnd = 5;
      form->setData(data, true);
      form->getData(data);
      const bool replace = form == window()->replaceDialog();
      EXPECT_EQ(data.Options, replace ? options : (options & ~TKHexEditorSearchOptions{esoPromptOnReplace}))
          << form->objectName().toStdString() << " " << options.toInt();
      EXPECT_EQ(data.ErrorReason, eseNotFound);
      EXPECT_EQ(data.ScopeStart, 2);
      EXPECT_EQ(data.ScopeEnd, 5);
    }
  }
  // Without a selection the scope is global whatever the record says.
  TKHexEditorSearchData data;
  data.Options = {esoSelectedOnly};
  window()->findDialog()->setData(data, false);
  EXPECT_TRUE(window()->findDialog()->globalButton()->isChecked());
  EXPECT_FALSE(window()->findDialog()->selectedOnlyButton()->isEnabled());
  window()->findDialog()->setData(data, true);
  EXPECT_TRUE(window()->findDialog()->selectedOnlyButton()->isChecked());
  EXPECT_TRUE(window()->findDialog()->selectedOnlyButton()->isEnabled());
}

TEST_F(MainWindowSearch, FailuresAreReportedWithTheShortenedText) {
  SetEditorState(hex(), "|41 42 43");
  Find("4G", true);
  ExpectMessage("The text \"4G\" can't be interpreted as hexadecimal digits.");
  EXPECT_EQ(State(), ParseMarkup("|41 42 43"));

  const QString text41 = QString(41, QLatin1Char('7'));
  Find(text41, true);
  ExpectMessage("The text \"" + QString(40, QLatin1Char('7')) + "...\" was not found.");
  EXPECT_EQ(State(), ParseMarkup("|41 42 43"));

  // Search Again repeats the failure and its message.
  Find("4G", true);
  ExpectMessage("The text \"4G\" can't be interpreted as hexadecimal digits.");
  AcknowledgeMessage();
  window()->toolButton("SearchAgain")->click();
  ExpectMessage("The text \"4G\" can't be interpreted as hexadecimal digits.");
}

TEST_F(MainWindowSearch, SearchAgainGoesOnFromTheOccurrenceFound) {
  SetEditorState(hex(), "|61 62 61 62 61 62");
  hex().SetEditArea(eaText);
  User.WorkForm([this](QDialog*) {
    window()->findDialog()->findTextBox()->setEditText(QStringLiteral("ab"));
    window()->findDialog()->entireScopeButton()->setChecked(true);
    window()->findDialog()->findButton()->click();
  });
  window()->toolButton("Search")->click();
  EXPECT_EQ(State(), ParseMarkup("[61 62] 61 62 61 62"));
  window()->toolButton("SearchAgain")->click();
  EXPECT_EQ(State(), ParseMarkup("61 62 [61 62] 61 62"));

  // A dialog opened from the digit column and cancelled leaves the record
  // as it was: the text is still searched as typed.
  hex().SetEditArea(eaDigits);
  User.Answer(QDialog::Rejected);
  window()->toolButton("Search")->click();
  window()->toolButton("SearchAgain")->click();
  EXPECT_EQ(State(), ParseMarkup("61 62 61 62 [61 62]"));
  AcknowledgeMessage();
  window()->toolButton("SearchAgain")->click();
  ExpectMessage("The text \"ab\" was not found.");
}

TEST_F(MainWindowSearch, ReplaceAndReplaceAll) {
  struct Case {
    QPushButton* Button;
    bool Prompt;
    std::vector<int> Answers;  // of the Confirm form, one per occurrence asked
    const char* Expected;
  };
  const Case cases[] = {
      {window()->replaceDialog()->findButton(), false, {}, "[78 78] 61 61 61"},
      // Every occurrence, however the replacement makes the data grow.
      {window()->replaceDialog()->replaceAllButton(), false, {}, "78 78 78 78 78 78 [78 78]"},
      // Cancel leaves the occurrence asked about selected.
      {window()->replaceDialog()->replaceAllButton(), true, {ReplacePrompt::No, ReplacePrompt::Yes, QDialog::Rejected}, "61 78 78 [61] 61"},
      // All answers for the rest: no further question.
      {window()->replaceDialog()->replaceAllButton(), true, {ReplacePrompt::Yes, ReplacePrompt::All}, "78 78 78 78 78 78 [78 78]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    SetEditorState(hex(), "|61 61 61 61");
    hex().SetEditArea(eaText);
    User.WorkForm([&](QDialog*) {
      window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("a"));
      window()->replaceDialog()->replaceTextBox()->setEditText(QStringLiteral("xx"));
      window()->replaceDialog()->promptOnReplaceBox()->setChecked(c.Prompt);
      c.Button->click();
    });
    for (int answer : c.Answers) {
      User.WorkForm([this](QDialog* form) { EXPECT_EQ(form, window()->replacePrompt()); }, answer);
    }
    window()->toolButton("Replace")->click();
    EXPECT_EQ(User.Pending(), 0u);
    EXPECT_EQ(State(), ParseMarkup(c.Expected));
    EXPECT_EQ(window()->searchData().Options.testFlag(esoReplaceAll), c.Button == window()->replaceDialog()->replaceAllButton());
    // The whole run is one undo step.
    window()->undo();
    EXPECT_EQ(Bytes(), "aaaa");
  }
  EXPECT_EQ(window()->replacePrompt()->questionLabel()->text(), "Replace this occurence of \"a\"?");
  ExpectNoNewMessage();
}

// The error stops at the button that ran the dialog: one box, captioned
// with the program's name, and the editor as it was.
TEST_F(MainWindowSearch, ReplaceAllShortOfMemoryIsShownAndChangesNothing) {
  SetEditorState(hex(), "|61 61 61 61");
  hex().SetEditArea(eaText);
  User.WorkForm([&](QDialog*) {
    window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("a"));
    window()->replaceDialog()->replaceTextBox()->setEditText(QStringLiteral("xyz"));
    window()->replaceDialog()->promptOnReplaceBox()->setChecked(false);
    window()->replaceDialog()->replaceAllButton()->click();
  });
  AcknowledgeMessage();
  // The new buffer, taken once every occurrence is found.
  FailNthBlock(1);
  window()->toolButton("Replace")->click();
  FailNthBlock(0);
  const auto messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Type, QMessageBox::Critical);
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Byteloom"));
  EXPECT_EQ(messages[0].Text, QStringLiteral("Not enough memory to replace 1 byte with 3 bytes."));
  EXPECT_EQ(State(), ParseMarkup("|61 61 61 61"));
  EXPECT_FALSE(hex().UndoList().CanPop());
}

// A Replace All that runs a while shows its progress in a window-modal
// dialog; its Cancel leaves the data and the history as they were.
TEST_F(MainWindowSearch, LongReplaceAllShowsProgressAndCanBeCancelled) {
  const QScopedValueRollback<int> delay(MainWindow::s_progressDelay, 0);
  const std::string zeros(size_t(24) << 20, '\0');
  hex().SetData({reinterpret_cast<const uint8_t*>(zeros.data()), int32_t(zeros.size())});
  int seen = 0;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* progress = window()->findChild<QProgressDialog*>(QStringLiteral("replaceProgress"));
    if (!progress || !progress->isVisible()) return;
    ++seen;
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    EXPECT_EQ(progress->labelText(), "Replacing \"00\"...");
    progress->cancel();
  });
  user.start(0);
  User.WorkForm([this](QDialog*) {
    window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("00"));
    window()->replaceDialog()->replaceTextBox()->setEditText(QStringLiteral("11 22"));
    window()->replaceDialog()->promptOnReplaceBox()->setChecked(false);
    window()->replaceDialog()->replaceAllButton()->click();
  });
  window()->toolButton("Replace")->click();
  user.stop();
  EXPECT_GT(seen, 0);
  EXPECT_EQ(hex().Size(), int32_t(zeros.size()));
  EXPECT_EQ(Bytes(), zeros);
  EXPECT_FALSE(hex().canRun(HexCommand::Undo));
  EXPECT_EQ(window()->findChild<QProgressDialog*>(), nullptr);
  ExpectNoNewMessage();
}

TEST_F(MainWindowSearch, AReplacementThatIsNotDigitsIsReported) {
  SetEditorState(hex(), "|41 42");
  Confirm(window()->replaceDialog(), QStringLiteral("41"), window()->replaceDialog()->findButton(), QStringLiteral("ZZ"));
  AcknowledgeMessage();
  window()->toolButton("Replace")->click();
  ExpectMessage("The text \"ZZ\" can't be interpreted as hexadecimal digits.");
  EXPECT_EQ(State(), ParseMarkup("|41 42"));
}

TEST_F(MainWindowSearch, TheDialogsShareTheirOptionsButNotThePrompt) {
  SetEditorState(hex(), "|61 62");
  User.WorkForm([this](QDialog*) {
    window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("zz"));
    window()->replaceDialog()->backwardButton()->setChecked(true);
    window()->replaceDialog()->matchCaseBox()->setChecked(true);
    window()->replaceDialog()->findButton()->click();
  });
  AcknowledgeMessage();  // not found
  window()->toolButton("Replace")->click();
  bool backward = false, matchCase = false;
  User.WorkForm([&](QDialog*) {
    backward = window()->findDialog()->backwardButton()->isChecked();
    matchCase = window()->findDialog()->matchCaseBox()->isChecked();
    window()->findDialog()->findTextBox()->setEditText(QStringLiteral("zz"));
    window()->findDialog()->findButton()->click();
  });
  AcknowledgeMessage();
  window()->toolButton("Search")->click();
  EXPECT_TRUE(backward);
  EXPECT_TRUE(matchCase);
  bool prompt = true;
  User.WorkForm([&](QDialog*) { prompt = window()->replaceDialog()->promptOnReplaceBox()->isChecked(); });
  window()->toolButton("Replace")->click();
  EXPECT_FALSE(prompt);
}

TEST_F(MainWindowSearch, NewForgetsTheSearchButTheDialogsKeepTheirTexts) {
  SetEditorState(hex(), "|61 62");
  hex().SetEditArea(eaText);
  Find("b");
  ASSERT_TRUE(window()->toolButton("SearchAgain")->isEnabled());
  window()->toolButton("New")->click();
  EXPECT_FALSE(window()->toolButton("SearchAgain")->isEnabled());
  EXPECT_TRUE(window()->shortTextToFind().empty());
  TKHexEditorSearchData initial;
  InitSearchData(initial);
  EXPECT_EQ(window()->searchData().Options, initial.Options);
  EXPECT_EQ(window()->searchData().TextToFind, "");
  EXPECT_EQ(window()->findDialog()->findTextBox()->currentText(), "b");
}

TEST_F(MainWindowSearch, ACommandThatCantRunShowsNoEarlierOutcome) {
  SetEditorState(hex(), "|61 62");
  Find("7A", true);
  ExpectMessage("The text \"7A\" was not found.");
  // Replacing in read-only mode is not offered: no dialog, no message.
  window()->toolButton("EditMode")->click();
  EXPECT_FALSE(window()->toolButton("Replace")->isEnabled());
  window()->toolButton("Replace")->click();
  ExpectNoNewMessage();
  EXPECT_EQ(State(), ParseMarkup("|61 62"));
}

}  // namespace
