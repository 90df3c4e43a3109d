/*
 * Implements the scripted user and the application test fixture. The constructor installs the
 * global dialogHandler, which records each DialogRequest in asked and answers it with the oldest
 * queued Answer; chooseFile, answer, choose and workForm each queue one Answer that also checks
 * the request's kind. AppTest clears the settings, prepares the application and builds a fresh
 * MainWindow for every test, handing it to rescueFrom. Teardown hands rescueFrom nullptr, destroys
 * the window, and then checks that no scripted answer was left over. The helpers write plain and
 * sparse files into dir, drive the editor, and poll for progress dialogs from a timer while an
 * action runs.
 */
#include "app/AppFixture.h"

#include <stdexcept>

#include <QDialog>
#include <QProgressDialog>
#include <QTimer>
#include <QFile>
#include <QSettings>
#include <QToolButton>

#include "app/Startup.h"
#include "app/MainWindow.h"

ScriptedUser::ScriptedUser() {
  // Every field is copied into asked before the queue is checked, so an unexpected question is
  // still recorded. With nothing queued, the test fails and a default DialogAnswer is returned.
  dialogHandler = [this](const DialogRequest& request) {
    asked.push_back({request.Kind, request.caption, request.text, request.type, request.filter, request.fileName,
                     request.initialDir, request.form, request.choices});
    if (m_answers.empty()) {
      ADD_FAILURE() << "Unexpected question \"" << request.caption.toStdString()
                    << "\": " << request.text.toStdString();
      return DialogAnswer{};
    }
    // The answer is taken off the queue before it runs. A question raised inside it, such as a
    // message shown while a workForm's form is up, therefore gets the next queued answer, not this
    // one again.
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer(request);
  };
}

// The handler captures this, so it is cleared here to keep any later dialog from calling into a
// destroyed ScriptedUser.
ScriptedUser::~ScriptedUser() { dialogHandler = nullptr; }

void ScriptedUser::then(Answer answer) { m_answers.push_back(std::move(answer)); }

void ScriptedUser::chooseFile(const QString& fileName) {
  then([fileName](const DialogRequest& request) {
    // EXPECT rather than ASSERT, so a wrong kind fails the test but still returns an answer and
    // lets the program go on.
    EXPECT_TRUE(request.Kind == dkOpenFile || request.Kind == dkSaveFile) << "a file dialog was expected";
    return DialogAnswer{QDialog::Accepted, fileName};
  });
}

void ScriptedUser::answer(int modalResult) {
  then([modalResult](const DialogRequest&) { return DialogAnswer{modalResult, QString()}; });
}

void ScriptedUser::choose(const QString& button) {
  then([button](const DialogRequest& request) {
    EXPECT_EQ(request.Kind, dkChoice) << "a question with buttons was expected, not \"" << request.caption.toStdString()
                                      << "\": " << request.text.toStdString();
    // The comparison drops & accelerator marks from a copy of each button text, so "&Discard"
    // matches "Discard". The answer is the button's index, or -1 when no button matches.
    for (int i = 0; i < request.choices.size(); ++i) {
      if (QString(request.choices[i]).remove(QLatin1Char('&')) == button) return DialogAnswer{i, QString()};
    }
    ADD_FAILURE() << "no button \"" << button.toStdString() << "\" in " << request.choices.join(", ").toStdString();
    return DialogAnswer{-1, QString()};
  });
}

void ScriptedUser::workForm(std::function<void(QDialog* form)> work, int Result) {
  then([work = std::move(work), Result](const DialogRequest& request) {
    EXPECT_EQ(request.Kind, dkModalForm);
    // A null form skips work, and Result is returned either way.
    if (request.form) work(request.form);
    return DialogAnswer{Result, QString()};
  });
}

// Kept in the order asked; choices() below filters the same way for dkChoice.
std::vector<Asked> ScriptedUser::messages() const {
  std::vector<Asked> result;
  for (const Asked& a : asked) {
    if (a.Kind == dkMessage) result.push_back(a);
  }
  return result;
}

std::vector<Asked> ScriptedUser::choices() const {
  std::vector<Asked> result;
  for (const Asked& a : asked) {
    if (a.Kind == dkChoice) result.push_back(a);
  }
  return result;
}

void AppTest::SetUp() {
  // Every test starts from nothing remembered (the test main keeps the
  // settings in a folder of its own).
  QSettings(QStringLiteral("Byteloom"), QStringLiteral("Byteloom")).clear();
  // The settings are cleared before the window is built, so MainWindow starts with nothing
  // remembered from an earlier test.
  prepareApplication();
  startProgram();
}

void AppTest::TearDown() {
  endProgram();
  // The program ends first, so questions asked while closing still consume scripted answers before
  // the leftovers are counted.
  EXPECT_EQ(user.pending(), 0u) << "scripted answers left unused";
}

void AppTest::startProgram() {
  m_window = std::make_unique<MainWindow>();
  rescueFrom(m_window.get());
}

void AppTest::endProgram() {
  // The reverse of startProgram: rescueFrom gets nullptr before the window it was given is
  // destroyed.
  rescueFrom(nullptr);
  m_window.reset();
}

void AppTest::restartProgram() {
  endProgram();
  startProgram();
}

HexView& AppTest::hex() { return *window()->editor(); }

// ASSERT in a void helper returns only from this helper, while the failure is still recorded for
// the test.
void AppTest::typeDigit(int digit) { ASSERT_TRUE(hex().insertChar(digit)); }

QString AppTest::file(const QString& name, const std::string& bytes) {
  const QString path = dir.path(name);
  TempFolder::write(path, bytes);
  return path;
}

QString AppTest::sparseFile(const QString& name, qint64 size,
                            std::initializer_list<std::pair<qint64, QByteArray>> marks) {
  const QString path = dir.path(name);
  QFile f(path);
  // Resizing the freshly truncated file extends it with zeros. Each mark is written only while ok
  // still holds, and a short write counts as failure. A throw is used because ASSERT cannot appear
  // in a function that returns a value.
  bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
  for (const auto& [offset, bytes] : marks) ok = ok && f.seek(offset) && f.write(bytes) == bytes.size();
  if (!ok) throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
  return path;
}

int AppTest::watchProgress(const QString& objectName, const QString& label, bool cancel,
                           const std::function<void()>& action) {
  int seen = 0;
  QTimer userTimer;
  // The 0-interval timer fires only when the event loop runs during action. seen counts ticks on
  // which the dialog was visible, not separate showings.
  QObject::connect(&userTimer, &QTimer::timeout, [&] {
    auto* progress = window()->findChild<QProgressDialog*>(objectName);
    if (!progress || !progress->isVisible()) return;
    ++seen;
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    EXPECT_EQ(progress->labelText(), label);
    if (cancel) progress->cancel();
  });
  userTimer.start(0);
  action();
  userTimer.stop();
  // findChild without a name matches any QProgressDialog, not just the one watched.
  EXPECT_EQ(window()->findChild<QProgressDialog*>(), nullptr) << "the progress stayed";
  return seen;
}

void AppTest::open(const QString& path) {
  // The answer is queued before the click, because the click asks for the file at once.
  user.chooseFile(path);
  window()->toolButton("Open")->click();
}

void AppTest::edit() {
  // Selection start and end both go to byte 0, first digit, so the digit overwrites or inserts at
  // the start with nothing selected.
  hex().setSelStart({0, 0});
  hex().setSelEnd({0, 0});
  typeDigit(4);
  ASSERT_TRUE(hex().modified());
}

void setEditorState(HexView& hex, std::string_view markup) {
  const EditorState state = parseMarkup(markup);
  hex.setData({reinterpret_cast<const uint8_t*>(state.bytes.data()), int32_t(state.bytes.size())});
  hex.setSelStart(state.selStart);
  hex.setSelEnd(state.selEnd);
}

EditorState editorState(const HexView& hex) {
  // Reads the whole document, from offset 0 to dataSize, plus both selection ends.
  return {hex.document()->byteString(0, hex.dataSize()), hex.selStart(), hex.selEnd()};
}
