#pragma once
// Questions to the user: forms shown modally, message boxes, and the open
// and save file dialogs. Every one of them passes through DialogHandler when
// it is set, so that tests and tools answer them without a person; unset,
// the real Qt dialogs are shown.

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Types.h"

class QWidget;


enum TDialogKind : uint8_t { dkModalForm, dkMessage, dkOpenFile, dkSaveFile, dkChoice };

struct TDialogRequest {
  TDialogKind Kind = dkMessage;
  QWidget* Owner = nullptr;
  // dkModalForm: the form, shown (not modal) while the handler runs.
  QDialog* Form = nullptr;
  // The caption of a message box or the title of a file dialog.
  QString Caption;
  // dkMessage and dkChoice.
  QString Text;
  QMessageBox::Icon Type = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  // dkChoice: the texts of the buttons; the answer is the index of one.
  QStringList Choices;
  // File dialogs: the filter ("Text|*.txt|All Files (*.*)|*.*"), the
  // proposed file name and the folder the dialog opens in.
  QString Filter;
  QString FileName;
  QString InitialDir;
};

struct TDialogAnswer {
  // What the person chose: a dialog's result (QDialog::Accepted confirms a
  // file dialog), the QMessageBox::StandardButton of a message, or for
  // dkChoice the index of the button.
  int ModalResult = QDialog::Rejected;
  // The chosen file of a confirmed file dialog.
  QString FileName;
};

using TDialogHandler = std::function<TDialogAnswer(const TDialogRequest& Request)>;
// When set, receives every question instead of a person. For a modal form
// the handler may work the form's controls; if the form is still shown when
// the handler returns, it is closed with the answer's modal result.
extern TDialogHandler DialogHandler;

// Shows a dialog modally and returns its result (QDialog::Rejected when it
// was closed without a choice).
int ShowModal(QDialog* Form);

// A message box with the given caption, icon and buttons; returns the
// button chosen (Cancel when it was closed without a choice).
QMessageBox::StandardButton MessageBox(QWidget* Owner, const QString& Text, const QString& Caption,
                                       QMessageBox::Icon Type, QMessageBox::StandardButtons Buttons);
// A message box captioned after its icon ("Information", "Warning",
// "Error", "Confirm"; the application's name without an icon).
QMessageBox::StandardButton MessageDlg(const QString& Text, QMessageBox::Icon Type,
                                       QMessageBox::StandardButtons Buttons, QWidget* Owner = nullptr);

// A button of a question with buttons of its own. The role places it where
// the desktop puts such a button; Escape and closing the box choose the
// chReject one.
enum TChoiceRole : uint8_t { chAccept, chDestructive, chAction, chReject };
struct TChoice {
  QString Text;  // with an & before its mnemonic
  TChoiceRole Role = chAction;
};

// A question with buttons of its own; returns the index of the button
// chosen. Escape and closing the box choose the chReject button, or give -1
// when there is none.
// DefaultChoice is the button Enter presses.
int Choose(QWidget* Owner, const QString& Text, const QString& Caption, QMessageBox::Icon Type,
           const QList<TChoice>& Choices, int DefaultChoice = 0);

enum class FileDialogOption {
  FileMustExist = 0x1,    // an open dialog offers only files that exist
  OverwritePrompt = 0x2,  // a save dialog asks before replacing a file
};
Q_DECLARE_FLAGS(FileDialogOptions, FileDialogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialogOptions)

// The open and save dialogs. A confirmed dialog holds the chosen file in
// FileName. A dialog opens in InitialDir, or when that is empty in the
// folder of the file last chosen in a dialog of either kind.
class TFileDialog {
 public:
  virtual ~TFileDialog() = default;

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& Value) { FTitle = Value; }
  const QString& Filter() const { return FFilter; }
  void SetFilter(const QString& Value) { FFilter = Value; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  const QString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& Value) { FInitialDir = Value; }
  FileDialogOptions Options() const { return FOptions; }
  void SetOptions(FileDialogOptions Value) { FOptions = Value; }

  // Shows the dialog; true when the user chose a file.
  bool Execute(QWidget* Owner);

 protected:
  explicit TFileDialog(TDialogKind Kind) : FKind(Kind) {}

 private:
  TDialogKind FKind;
  QString FTitle;
  QString FFilter;
  QString FFileName;
  QString FInitialDir;
  FileDialogOptions FOptions;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog() : TFileDialog(dkOpenFile) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog() : TFileDialog(dkSaveFile) {}
};

// A filter of "description|patterns" pairs in Qt's form. "*.*" becomes "*",
// since on Linux "*.*" would hide every file without a dot in its name.
QString QtFileFilter(const QString& Filter);

// The font of the program's windows and dialogs: Tahoma where it exists, and
// Liberation Sans (close to its metrics, so the controls' fixed places stay
// readable) or DejaVu Sans elsewhere, 11 pixels high.
QFont DialogFont();
