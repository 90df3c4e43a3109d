#pragma once
// A fixture for the printing windows: a stand-in for the person at the
// screen that answers every modal question and keeps what was asked.

#include <functional>
#include <vector>

#include <QString>

#include "platform/Dialogs.h"
#include "support/QStringPrinter.h"

class QDialog;

struct TAskedQuestion {
  TDialogKind Kind = dkMessage;
  QWidget* Owner = nullptr;
  QString Caption;
  QString Text;
  QMessageBox::Icon Type = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QDialog* Form = nullptr;
};

// Installs itself as the dialog handler for its lifetime. Messages are
// answered with MessageResult (OK); a modal form is handed to OnForm (when set) while
// it is shown and then closed with FormResult if it is still open.
class TDialogRecorder {
 public:
  TDialogRecorder();
  ~TDialogRecorder();
  TDialogRecorder(const TDialogRecorder&) = delete;
  TDialogRecorder& operator=(const TDialogRecorder&) = delete;

  std::function<void(QDialog* Form)> OnForm;
  int FormResult = QDialog::Rejected;
  int MessageResult = QMessageBox::Ok;
  std::vector<TAskedQuestion> Asked;
  std::vector<QString> Messages() const;

 private:
  TDialogHandler FPrevious;
};
