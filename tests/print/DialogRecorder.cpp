#include "print/DialogRecorder.h"

TDialogRecorder::TDialogRecorder() : FPrevious(DialogHandler) {
  DialogHandler = [this](const TDialogRequest& r) {
    Asked.push_back({r.Kind, r.Owner, r.Caption, r.Text, r.Type, r.Buttons, r.Form});
    TDialogAnswer answer;
    if (r.Kind == dkModalForm) {
      if (OnForm) OnForm(r.Form);
      answer.ModalResult = FormResult;
    } else {
      answer.ModalResult = MessageResult;
    }
    return answer;
  };
}

TDialogRecorder::~TDialogRecorder() { DialogHandler = FPrevious; }

std::vector<QString> TDialogRecorder::Messages() const {
  std::vector<QString> texts;
  for (const TAskedQuestion& q : Asked) {
    if (q.Kind == dkMessage) texts.push_back(q.Text);
  }
  return texts;
}
