// Searching and replacing from the main window: the dialogs filled from and
// read into the search record, the messages, Search Again and the replace
// prompt, with a scripted user working the real forms.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/ReplaceDialog.h"
#include "app/ReplacePrompt.h"
#include "app/FindDialog.h"
#include "app/MainWindow.h"
#include "platform/Memory.h"

namespace {

class MainWindowSearch : public AppTest {
 protected:
  EditorState state() { return editorState(hex()); }
  std::string bytes() { return state().bytes; }

  // The user types Text into the dialog and presses Button (the Find or
  // Replace button when none is given).
  void confirm(FindDialog* form, const QString& text, QPushButton* button = nullptr, const QString& by = {}) {
    user.workForm([=](QDialog*) {
      form->findTextBox()->setEditText(text);
      if (auto* replace = qobject_cast<ReplaceDialog*>(form)) replace->replaceTextBox()->setEditText(by);
      (button ? button : form->findButton())->click();
    });
  }
  // Searches for text from the Find Text dialog; a message that follows is
  // acknowledged when messageExpected.
  void Find(const QString& text, bool messageExpected = false) {
    confirm(window()->findDialog(), text);
    if (messageExpected) user.answer(QMessageBox::Ok);
    window()->toolButton("Search")->click();
  }
  // Expects exactly one information box since the last call, with Text.
  void expectMessage(const QString& text) {
    const auto messages = user.messages();
    ASSERT_EQ(messages.size(), m_seenMessages + 1);
    EXPECT_EQ(messages.back().caption, "Information");
    EXPECT_EQ(messages.back().type, QMessageBox::Information);
    EXPECT_EQ(messages.back().text, text);
    m_seenMessages = messages.size();
  }
  void expectNoNewMessage() { EXPECT_EQ(user.messages().size(), m_seenMessages); }
  void acknowledgeMessage() { user.answer(QMessageBox::Ok); }

 private:
  size_t m_seenMessages = 0;
};

TEST_F(MainWindowSearch, TheDialogFollowsTheCaretsColumn) {
  struct Case {
    EditArea area;
    const char* typed;
    bool binaryChecked;
    const char* expected;
  };
  const Case cases[] = {
      {eaDigits, "4D5A", false, "00 [4D 5A] 6D 7A"},
      {eaText, "mz", true, "00 4D 5A [6D 7A]"},  // letters in either case from the caret on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    setEditorState(hex(), "|00 4D 5A 6D 7A");
    if (c.area == eaText) hex().setSelStart({3, 0}), hex().setSelEnd({3, 0});
    hex().setEditArea(c.area);
    bool binaryShown = !c.binaryChecked;
    user.workForm([&](QDialog*) {
      binaryShown = window()->findDialog()->binarySearchBox()->isChecked();
      window()->findDialog()->findTextBox()->setEditText(QString::fromLatin1(c.typed));
      window()->findDialog()->findButton()->click();
    });
    window()->toolButton("Search")->click();
    EXPECT_EQ(binaryShown, c.binaryChecked);
    EXPECT_EQ(state(), parseMarkup(c.expected));
    EXPECT_TRUE(window()->toolButton("SearchAgain")->isEnabled());
  }
  expectNoNewMessage();
}

TEST_F(MainWindowSearch, DialogsShowAndReturnTheRecordsOptions) {
  const SearchOptions shown{esoMatchCase, esoBackward, esoEntireScope, esoSelectedOnly, esoPromptOnReplace};
  for (const SearchOptions options : {SearchOptions{}, shown}) {
    for (FindDialog* form : {window()->findDialog(), static_cast<FindDialog*>(window()->replaceDialog())}) {
      SearchRequest data;
      data.options = options | SearchOptions{esoReplaceAll, esoNewSearch, esoHexConverted};
      data.errorReason = eseNotFound;
      data.scopeStart = 2;
      data.scopeEnd = 5;
      form->setData(data, true);
      form->getData(data);
      const bool replace = form == window()->replaceDialog();
      EXPECT_EQ(data.options, replace ? options : (options & ~SearchOptions{esoPromptOnReplace}))
          << form->objectName().toStdString() << " " << options.toInt();
      EXPECT_EQ(data.errorReason, eseNotFound);
      EXPECT_EQ(data.scopeStart, 2);
      EXPECT_EQ(data.scopeEnd, 5);
    }
  }
  // Without a selection the scope is global whatever the record says.
  SearchRequest data;
  data.options = {esoSelectedOnly};
  window()->findDialog()->setData(data, false);
  EXPECT_TRUE(window()->findDialog()->globalButton()->isChecked());
  EXPECT_FALSE(window()->findDialog()->selectedOnlyButton()->isEnabled());
  window()->findDialog()->setData(data, true);
  EXPECT_TRUE(window()->findDialog()->selectedOnlyButton()->isChecked());
  EXPECT_TRUE(window()->findDialog()->selectedOnlyButton()->isEnabled());
}

TEST_F(MainWindowSearch, FailuresAreReportedWithTheShortenedText) {
  setEditorState(hex(), "|41 42 43");
  Find("4G", true);
  expectMessage("The text \"4G\" can't be interpreted as hexadecimal digits.");
  EXPECT_EQ(state(), parseMarkup("|41 42 43"));

  const QString text41 = QString(41, QLatin1Char('7'));
  Find(text41, true);
  expectMessage("The text \"" + QString(40, QLatin1Char('7')) + "...\" was not found.");
  EXPECT_EQ(state(), parseMarkup("|41 42 43"));

  // Search Again repeats the failure and its message.
  Find("4G", true);
  expectMessage("The text \"4G\" can't be interpreted as hexadecimal digits.");
  acknowledgeMessage();
  window()->toolButton("SearchAgain")->click();
  expectMessage("The text \"4G\" can't be interpreted as hexadecimal digits.");
}

TEST_F(MainWindowSearch, SearchAgainGoesOnFromTheOccurrenceFound) {
  setEditorState(hex(), "|61 62 61 62 61 62");
  hex().setEditArea(eaText);
  user.workForm([this](QDialog*) {
    window()->findDialog()->findTextBox()->setEditText(QStringLiteral("ab"));
    window()->findDialog()->entireScopeButton()->setChecked(true);
    window()->findDialog()->findButton()->click();
  });
  window()->toolButton("Search")->click();
  EXPECT_EQ(state(), parseMarkup("[61 62] 61 62 61 62"));
  window()->toolButton("SearchAgain")->click();
  EXPECT_EQ(state(), parseMarkup("61 62 [61 62] 61 62"));

  // A dialog opened from the digit column and cancelled leaves the record
  // as it was: the text is still searched as typed.
  hex().setEditArea(eaDigits);
  user.answer(QDialog::Rejected);
  window()->toolButton("Search")->click();
  window()->toolButton("SearchAgain")->click();
  EXPECT_EQ(state(), parseMarkup("61 62 61 62 [61 62]"));
  acknowledgeMessage();
  window()->toolButton("SearchAgain")->click();
  expectMessage("The text \"ab\" was not found.");
}

TEST_F(MainWindowSearch, ReplaceAndReplaceAll) {
  struct Case {
    QPushButton* button;
    bool prompt;
    std::vector<int> answers;  // of the Confirm form, one per occurrence asked
    const char* expected;
  };
  const Case cases[] = {
      {window()->replaceDialog()->findButton(), false, {}, "[78 78] 61 61 61"},
      // Every occurrence, however the replacement makes the data grow.
      {window()->replaceDialog()->replaceAllButton(), false, {}, "78 78 78 78 78 78 [78 78]"},
      // Cancel leaves the occurrence asked about selected.
      {window()->replaceDialog()->replaceAllButton(),
       true,
       {ReplacePrompt::No, ReplacePrompt::Yes, QDialog::Rejected},
       "61 78 78 [61] 61"},
      // All answers for the rest: no further question.
      {window()->replaceDialog()->replaceAllButton(),
       true,
       {ReplacePrompt::Yes, ReplacePrompt::All},
       "78 78 78 78 78 78 [78 78]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    setEditorState(hex(), "|61 61 61 61");
    hex().setEditArea(eaText);
    user.workForm([&](QDialog*) {
      window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("a"));
      window()->replaceDialog()->replaceTextBox()->setEditText(QStringLiteral("xx"));
      window()->replaceDialog()->promptOnReplaceBox()->setChecked(c.prompt);
      c.button->click();
    });
    for (int answer : c.answers) {
      user.workForm([this](QDialog* form) { EXPECT_EQ(form, window()->replacePrompt()); }, answer);
    }
    window()->toolButton("Replace")->click();
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_EQ(state(), parseMarkup(c.expected));
    EXPECT_EQ(window()->searchData().options.testFlag(esoReplaceAll),
              c.button == window()->replaceDialog()->replaceAllButton());
    // The whole run is one undo step.
    window()->undo();
    EXPECT_EQ(bytes(), "aaaa");
  }
  EXPECT_EQ(window()->replacePrompt()->questionLabel()->text(), "Replace this occurence of \"a\"?");
  expectNoNewMessage();
}

// The error stops at the button that ran the dialog: one box, captioned
// with the program's name, and the editor as it was.
TEST_F(MainWindowSearch, ReplaceAllShortOfMemoryIsShownAndChangesNothing) {
  setEditorState(hex(), "|61 61 61 61");
  hex().setEditArea(eaText);
  user.workForm([&](QDialog*) {
    window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("a"));
    window()->replaceDialog()->replaceTextBox()->setEditText(QStringLiteral("xyz"));
    window()->replaceDialog()->promptOnReplaceBox()->setChecked(false);
    window()->replaceDialog()->replaceAllButton()->click();
  });
  acknowledgeMessage();
  // The new buffer, taken once every occurrence is found.
  failNthBlock(1);
  window()->toolButton("Replace")->click();
  failNthBlock(0);
  const auto messages = user.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, QMessageBox::Critical);
  EXPECT_EQ(messages[0].caption, QStringLiteral("Byteloom"));
  EXPECT_EQ(messages[0].text, QStringLiteral("Not enough memory to replace 1 byte with 3 bytes."));
  EXPECT_EQ(state(), parseMarkup("|61 61 61 61"));
  EXPECT_FALSE(hex().undoList().canPop());
}

// A Replace All that runs a while shows its progress in a window-modal
// dialog; its Cancel leaves the data and the history as they were.
TEST_F(MainWindowSearch, LongReplaceAllShowsProgressAndCanBeCancelled) {
  const QScopedValueRollback<int> delay(MainWindow::s_progressDelay, 0);
  const std::string zeros(size_t(24) << 20, '\0');
  hex().setData({reinterpret_cast<const uint8_t*>(zeros.data()), int32_t(zeros.size())});
  user.workForm([this](QDialog*) {
    window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("00"));
    window()->replaceDialog()->replaceTextBox()->setEditText(QStringLiteral("11 22"));
    window()->replaceDialog()->promptOnReplaceBox()->setChecked(false);
    window()->replaceDialog()->replaceAllButton()->click();
  });
  EXPECT_GT(watchProgress("replaceProgress", "Replacing \"00\"...", true,
                          [&] { window()->toolButton("Replace")->click(); }),
            0);
  EXPECT_EQ(hex().dataSize(), int32_t(zeros.size()));
  EXPECT_EQ(bytes(), zeros);
  EXPECT_FALSE(hex().canRun(HexCommand::Undo));
  expectNoNewMessage();
}

// A search through gigabytes shows its progress and finds what lies near
// the end; its Cancel stops it with the selection as it was and no message.
TEST_F(MainWindowSearch, LongFindShowsProgressAndCanBeCancelled) {
  const QScopedValueRollback<int> delay(MainWindow::s_progressDelay, 0);
  const qint64 size = (qint64(3) << 30) + 5;  // zeros in pieces, no memory
  hex().document()->setZeroes(size);
  hex().document()->overwrite(size - 100, "Hello");
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "to the end");
    hex().setSelStart({0, 0});
    hex().setSelEnd({0, 0});
    EXPECT_GT(watchProgress("findProgress", "Searching for \"48 65 6C 6C 6F\"...", cancel,
                            [&] { Find(QStringLiteral("48 65 6C 6C 6F")); }),
              0);
    expectNoNewMessage();
    if (cancel) {
      EXPECT_EQ(hex().selEnd(), (HexPosition{0, 0}));
    } else {
      EXPECT_EQ(hex().selLow(), (HexPosition{size - 100, 0}));
      EXPECT_EQ(hex().selHigh(), (HexPosition{size - 95, 0}));
    }
  }
}

TEST_F(MainWindowSearch, AReplacementThatIsNotDigitsIsReported) {
  setEditorState(hex(), "|41 42");
  confirm(window()->replaceDialog(), QStringLiteral("41"), window()->replaceDialog()->findButton(),
          QStringLiteral("ZZ"));
  acknowledgeMessage();
  window()->toolButton("Replace")->click();
  expectMessage("The text \"ZZ\" can't be interpreted as hexadecimal digits.");
  EXPECT_EQ(state(), parseMarkup("|41 42"));
}

TEST_F(MainWindowSearch, TheDialogsShareTheirOptionsButNotThePrompt) {
  setEditorState(hex(), "|61 62");
  user.workForm([this](QDialog*) {
    window()->replaceDialog()->findTextBox()->setEditText(QStringLiteral("zz"));
    window()->replaceDialog()->backwardButton()->setChecked(true);
    window()->replaceDialog()->matchCaseBox()->setChecked(true);
    window()->replaceDialog()->findButton()->click();
  });
  acknowledgeMessage();  // not found
  window()->toolButton("Replace")->click();
  bool backward = false, matchCase = false;
  user.workForm([&](QDialog*) {
    backward = window()->findDialog()->backwardButton()->isChecked();
    matchCase = window()->findDialog()->matchCaseBox()->isChecked();
    window()->findDialog()->findTextBox()->setEditText(QStringLiteral("zz"));
    window()->findDialog()->findButton()->click();
  });
  acknowledgeMessage();
  window()->toolButton("Search")->click();
  EXPECT_TRUE(backward);
  EXPECT_TRUE(matchCase);
  bool prompt = true;
  user.workForm([&](QDialog*) { prompt = window()->replaceDialog()->promptOnReplaceBox()->isChecked(); });
  window()->toolButton("Replace")->click();
  EXPECT_FALSE(prompt);
}

TEST_F(MainWindowSearch, NewForgetsTheSearchButTheDialogsKeepTheirTexts) {
  setEditorState(hex(), "|61 62");
  hex().setEditArea(eaText);
  Find("b");
  ASSERT_TRUE(window()->toolButton("SearchAgain")->isEnabled());
  window()->toolButton("New")->click();
  EXPECT_FALSE(window()->toolButton("SearchAgain")->isEnabled());
  EXPECT_TRUE(window()->shortTextToFind().empty());
  SearchRequest initial;
  initSearchData(initial);
  EXPECT_EQ(window()->searchData().options, initial.options);
  EXPECT_EQ(window()->searchData().textToFind, "");
  EXPECT_EQ(window()->findDialog()->findTextBox()->currentText(), "b");
}

TEST_F(MainWindowSearch, ACommandThatCantRunShowsNoEarlierOutcome) {
  setEditorState(hex(), "|61 62");
  Find("7A", true);
  expectMessage("The text \"7A\" was not found.");
  // Replacing in read-only mode is not offered: no dialog, no message.
  window()->toolButton("EditMode")->click();
  EXPECT_FALSE(window()->toolButton("Replace")->isEnabled());
  window()->toolButton("Replace")->click();
  expectNoNewMessage();
  EXPECT_EQ(state(), parseMarkup("|61 62"));
}

}  // namespace
