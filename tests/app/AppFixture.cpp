#include "app/AppFixture.h"

#include <QDialog>
#include <QToolButton>

#include "app/Startup.h"
#include "app/Unit1.h"

TScriptedUser::TScriptedUser() {
  DialogHandler = [this](const TDialogRequest& Request) {
    Asked.push_back({Request.Kind, Request.Caption, Request.Text, Request.Type, Request.Filter, Request.FileName,
                     Request.InitialDir, Request.Form});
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
    return TDialogAnswer{mrOk, FileName};
  });
}

void TScriptedUser::Answer(int ModalResult) {
  Then([ModalResult](const TDialogRequest&) { return TDialogAnswer{ModalResult, QString()}; });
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

void TAppTest::SetUp() { StartUp(); }

void TAppTest::TearDown() {
  ShutDown();
  EXPECT_EQ(User.Pending(), 0u) << "scripted answers left unused";
}

TKHexEditor& TAppTest::hex() { return *Form1->hex; }

void TAppTest::TypeDigit(int digit) { ASSERT_TRUE(hex().ExecuteCommand(ecInsertChar, &digit)); }

QString TAppTest::File(const QString& name, const std::string& bytes) {
  const QString path = Dir.Path(name);
  TTempFolder::Write(path, bytes);
  return path;
}

void TAppTest::Open(const QString& path) {
  User.ChooseFile(path);
  Form1->btnopen->click();
}

void SetEditorState(TKCustomHexEditor& Hex, std::string_view Markup) {
  const TEditorState state = ParseMarkup(Markup);
  Hex.SetData({reinterpret_cast<const uint8_t*>(state.Bytes.data()), int32_t(state.Bytes.size())});
  Hex.SetSelStart(state.SelStart);
  Hex.SetSelEnd(state.SelEnd);
}

TEditorState EditorState(const TKCustomHexEditor& Hex) {
  return {std::string(reinterpret_cast<const char*>(Hex.Buffer()), size_t(Hex.Size())), Hex.SelStart(), Hex.SelEnd()};
}
