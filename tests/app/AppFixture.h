#pragma once
// Fixtures for the application's windows: a scripted user who answers every
// modal question in turn (dialogs, message boxes, file dialogs) and keeps a
// record of what was asked, and a test that starts and ends the main window
// as the program does.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "support/FileFixtures.h"
#include "support/QStringPrinter.h"
#include "support/TestEditor.h"

class QDialog;

struct Asked {
  DialogKind Kind = dkMessage;
  QString caption;
  QString text;
  QMessageBox::Icon type = QMessageBox::NoIcon;
  QString filter;
  QString fileName;
  QString initialDir;
  QDialog* form = nullptr;
  QStringList choices;
};

class ScriptedUser {
 public:
  using Answer = std::function<DialogAnswer(const DialogRequest&)>;

  ScriptedUser();
  ~ScriptedUser();
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // The next question gets this answer.
  void then(Answer answer);
  // Confirms the next file dialog with this file.
  void chooseFile(const QString& fileName);
  // Closes the next question with this result (QDialog::Rejected cancels
  // a file dialog, QMessageBox::Ok acknowledges a message).
  void answer(int modalResult);
  // Presses the button of the next question with buttons of its own whose
  // text, without its & marks, is Button.
  void choose(const QString& button);
  // Works the next modal form's controls; the form closes through a button
  // clicked in Work, or with Result when it is still shown afterwards.
  void workForm(std::function<void(QDialog* form)> work, int Result = QDialog::Rejected);

  std::vector<Asked> asked;
  // Answers scripted but not used yet.
  size_t pending() const { return m_answers.size(); }
  // The messages asked so far.
  std::vector<Asked> messages() const;
  // The questions with buttons of their own asked so far.
  std::vector<Asked> choices() const;

 private:
  std::deque<Answer> m_answers;
};

// The program's main window, started as at program start; every question
// must be scripted through User.
class AppTest : public ::testing::Test {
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
  void typeDigit(int digit);
  // Writes a file of these bytes into Dir; returns its path.
  QString file(const QString& name, const std::string& bytes);
  // Writes a sparse file of size bytes into Dir, zeros (holes) but for
  // marks: bytes written at offsets. Returns its path; raises on failure.
  QString sparseFile(const QString& name, qint64 size, std::initializer_list<std::pair<qint64, QByteArray>> marks = {});
  // Runs action while the user watches for the progress dialog named
  // objectName: whenever it shows, checks that it is window-modal with label,
  // and presses its Cancel if cancel. Returns how often it was seen showing;
  // the dialog must be gone afterwards.
  int watchProgress(const QString& objectName, const QString& label, bool cancel, const std::function<void()>& action);
  // Opens the file through the Open button.
  void open(const QString& path);
  // Changes the content (one digit typed at the start).
  void edit();

  ScriptedUser user;
  TempFolder dir;

 private:
  void startProgram();
  void endProgram();
  std::unique_ptr<MainWindow> m_window;
};

// An editor's bytes and selection, in the markup of TestEditor.h.
void setEditorState(HexView& hex, std::string_view markup);
EditorState editorState(const HexView& hex);
