#include "print/DialogRecorder.h"

// Swaps the global dialog handler for one that records each request in asked and answers it from
// the recorder's result fields; the destructor restores the handler it found, so nested recorders
// must end in reverse order of creation.
DialogRecorder::DialogRecorder() : m_previous(dialogHandler) {
  dialogHandler = [this](const DialogRequest& r) {
    asked.push_back({r.Kind, r.owner, r.caption, r.text, r.type, r.buttons, r.form});
    DialogAnswer answer;
    if (r.Kind == dkModalForm) {
      if (onForm) onForm(r.form);
      answer.modalResult = formResult;
    } else {
      answer.modalResult = messageResult;
    }
    return answer;
  };
}

DialogRecorder::~DialogRecorder() { dialogHandler = m_previous; }

std::vector<QString> DialogRecorder::messages() const {
  std::vector<QString> texts;
  for (const AskedQuestion& q : asked) {
    if (q.Kind == dkMessage) texts.push_back(q.text);
  }
  return texts;
}
