#pragma once
// A fixture for the printing windows: a stand-in for the person at the
// screen that answers every modal question and keeps what was asked.

#include <functional>
#include <vector>

#include <QString>

#include "platform/Dialogs.h"
#include "support/QStringPrinter.h"

class QDialog;

struct AskedQuestion {
  DialogKind Kind = dkMessage;
  QWidget* owner = nullptr;
  QString caption;
  QString text;
  QMessageBox::Icon type = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QDialog* form = nullptr;
};

// Installs itself as the dialog handler for its lifetime. Messages are
// answered with messageResult (OK); a modal form is handed to onForm (when set) while
// it is shown and then closed with formResult if it is still open.
class DialogRecorder {
 public:
  DialogRecorder();
  ~DialogRecorder();
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  std::function<void(QDialog* form)> onForm;
  int formResult = QDialog::Rejected;
  int messageResult = QMessageBox::Ok;
  std::vector<AskedQuestion> asked;
  std::vector<QString> messages() const;

 private:
  DialogHandler m_previous;
};
