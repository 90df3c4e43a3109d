#include "app/AppFixture.h"

#include <QDialog>
#include <QSettings>
#include <QToolButton>

#include "app/Startup.h"
#include "app/MainWindow.h"

TScriptedUser::TScriptedUser() {
  DialogHandler = [this](const TDialogRequest& Request) {
    Asked.push_back({Request.Kind, Request.Caption, Request.Text, Request.Type, Request.Filter, Request.FileName,
                     Request.InitialDir, Request.Form, Request.Choices});
    if (FAnswers.empty()) {
      ADD_FAILURE() << "Unexpected question \"" << Request.Caption.toStdString() << "\": "
                    << Request.Text.toStdString();
      return TDialogAnswer{};
    }
    TAnswer answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    return answer(Request);
  };
}

TScriptedUser::~TScriptedUser() { DialogHandler = nullptr; }

void TScriptedUser::Then(TAnswer Answer) { FAnswers.push_back(std::move(Answer)); }

void TScriptedUser::ChooseFile(const QString& FileName) {
  Then([FileName](const TDialogRequest& Request) {
    EXPECT_TRUE(Request.Kind == dkOpenFile || Request.Kind == dkSaveFile) << "a file dialog was expected";
    return TDialogAnswer{QDialog::Accepted, FileName};
  });
}

void TScriptedUser::Answer(int ModalResult) {
  Then([ModalResult](const TDialogRequest&) { return TDialogAnswer{ModalResult, QString()}; });
}

void TScriptedUser::Choose(const QString& Button) {
  Then([Button](const TDialogRequest& Request) {
    EXPECT_EQ(Request.Kind, dkChoice) << "a question with buttons was expected, not \"" << Request.Caption.toStdString()
                                      << "\": " << Request.Text.toStdString();
    for (int i = 0; i < Request.Choices.size(); ++i) {
      if (QString(Request.Choices[i]).remove(QLatin1Char('&')) == Button) return TDialogAnswer{i, QString()};
    }
    ADD_FAILURE() << "no button \"" << Button.toStdString() << "\" in " << Request.Choices.join(", ").toStdString();
    return TDialogAnswer{-1, QString()};
  });
}

void TScriptedUser::WorkForm(std::function<void(QDialog* Form)> Work, int Result) {
  Then([Work = std::move(Work), Result](const TDialogRequest& Request) {
    EXPECT_EQ(Request.Kind, dkModalForm);
    if (Request.Form) Work(Request.Form);
    return TDialogAnswer{Result, QString()};
  });
}

std::vector<TAsked> TScriptedUser::Messages() const {
  std::vector<TAsked> result;
  for (const TAsked& a : Asked) {
    if (a.Kind == dkMessage) result.push_back(a);
  }
  return result;
}

std::vector<TAsked> TScriptedUser::Choices() const {
  std::vector<TAsked> result;
  for (const TAsked& a : Asked) {
    if (a.Kind == dkChoice) result.push_back(a);
  }
  return result;
}

void TAppTest::SetUp() {
  // Every test starts from nothing remembered (the test main keeps the
  // settings in a folder of its own).
  QSettings(QStringLiteral("Byteloom"), QStringLiteral("Byteloom")).clear();
  prepareApplication();
  startProgram();
}

void TAppTest::TearDown() {
  endProgram();
  EXPECT_EQ(User.Pending(), 0u) << "scripted answers left unused";
}

void TAppTest::startProgram() {
  m_window = std::make_unique<MainWindow>();
  rescueFrom(m_window.get());
}

void TAppTest::endProgram() {
  rescueFrom(nullptr);
  m_window.reset();
}

void TAppTest::restartProgram() {
  endProgram();
  startProgram();
}

HexView& TAppTest::hex() { return *window()->editor(); }

void TAppTest::TypeDigit(int digit) { ASSERT_TRUE(hex().insertChar(digit)); }

QString TAppTest::File(const QString& name, const std::string& bytes) {
  const QString path = Dir.Path(name);
  TTempFolder::Write(path, bytes);
  return path;
}

void TAppTest::Open(const QString& path) {
  User.ChooseFile(path);
  window()->toolButton("Open")->click();
}

void TAppTest::Edit() {
  hex().SetSelStart({0, 0});
  hex().SetSelEnd({0, 0});
  TypeDigit(4);
  ASSERT_TRUE(hex().Modified());
}

void SetEditorState(HexView& Hex, std::string_view Markup) {
  const TEditorState state = ParseMarkup(Markup);
  Hex.SetData({reinterpret_cast<const uint8_t*>(state.Bytes.data()), int32_t(state.Bytes.size())});
  Hex.SetSelStart(state.SelStart);
  Hex.SetSelEnd(state.SelEnd);
}

TEditorState EditorState(const HexView& Hex) {
  return {std::string(reinterpret_cast<const char*>(Hex.Buffer()), size_t(Hex.Size())), Hex.SelStart(), Hex.SelEnd()};
}
