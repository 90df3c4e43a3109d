#pragma once
// Fixtures for the application's windows: a scripted user who answers every
// modal question in turn (dialogs, message boxes, file dialogs) and keeps a
// record of what was asked, and a test that starts and ends the main window
// as the program does.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "support/FileFixtures.h"
#include "support/QStringPrinter.h"
#include "support/TestEditor.h"

class QDialog;

struct TAsked {
  TDialogKind Kind = dkMessage;
  QString Caption;
  QString Text;
  QMessageBox::Icon Type = QMessageBox::NoIcon;
  QString Filter;
  QString FileName;
  QString InitialDir;
  QDialog* Form = nullptr;
  QStringList Choices;
};

class TScriptedUser {
 public:
  using TAnswer = std::function<TDialogAnswer(const TDialogRequest&)>;

  TScriptedUser();
  ~TScriptedUser();
  TScriptedUser(const TScriptedUser&) = delete;
  TScriptedUser& operator=(const TScriptedUser&) = delete;

  // The next question gets this answer.
  void Then(TAnswer Answer);
  // Confirms the next file dialog with this file.
  void ChooseFile(const QString& FileName);
  // Closes the next question with this result (QDialog::Rejected cancels
  // a file dialog, QMessageBox::Ok acknowledges a message).
  void Answer(int ModalResult);
  // Presses the button of the next question with buttons of its own whose
  // text, without its & marks, is Button.
  void Choose(const QString& Button);
  // Works the next modal form's controls; the form closes through a button
  // clicked in Work, or with Result when it is still shown afterwards.
  void WorkForm(std::function<void(QDialog* Form)> Work, int Result = QDialog::Rejected);

  std::vector<TAsked> Asked;
  // Answers scripted but not used yet.
  size_t Pending() const { return FAnswers.size(); }
  // The messages asked so far.
  std::vector<TAsked> Messages() const;
  // The questions with buttons of their own asked so far.
  std::vector<TAsked> Choices() const;

 private:
  std::deque<TAnswer> FAnswers;
};

// The program's main window, started as at program start; every question
// must be scripted through User.
class TAppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MainWindow* window() const { return m_window.get(); }
  // Ends the main window as the program ends and starts a new one, as the
  // next run of the program does.
  void restartProgram();
  // The main window's editor.
  HexView& hex();
  // Types one hexadecimal digit at the caret.
  void TypeDigit(int digit);
  // Writes a file of these bytes into Dir; returns its path.
  QString File(const QString& name, const std::string& bytes);
  // Opens the file through the Open button.
  void Open(const QString& path);
  // Changes the content (one digit typed at the start).
  void Edit();

  TScriptedUser User;
  TTempFolder Dir;

 private:
  void startProgram();
  void endProgram();
  std::unique_ptr<MainWindow> m_window;
};

// An editor's bytes and selection, in the markup of TestEditor.h.
void SetEditorState(HexView& Hex, std::string_view Markup);
TEditorState EditorState(const HexView& Hex);
