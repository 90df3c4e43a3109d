#pragma once
// Questions to the user: forms shown modally, message boxes, and the open
// and save file dialogs. Every one of them passes through dialogHandler when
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

enum DialogKind : uint8_t { dkModalForm, dkMessage, dkOpenFile, dkSaveFile, dkChoice };

struct DialogRequest {
  DialogKind Kind = dkMessage;
  QWidget* owner = nullptr;
  // dkModalForm: the form, shown (not modal) while the handler runs.
  QDialog* form = nullptr;
  // The caption of a message box or the title of a file dialog.
  QString caption;
  // dkMessage and dkChoice.
  QString text;
  QMessageBox::Icon type = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  // dkChoice: the texts of the buttons; the answer is the index of one.
  QStringList choices;
  // File dialogs: the filter ("Text|*.txt|All Files (*.*)|*.*"), the
  // proposed file name and the folder the dialog opens in.
  QString filter;
  QString fileName;
  QString initialDir;
};

struct DialogAnswer {
  // What the person chose: a dialog's result (QDialog::Accepted confirms a
  // file dialog), the QMessageBox::StandardButton of a message, or for
  // dkChoice the index of the button.
  int modalResult = QDialog::Rejected;
  // The chosen file of a confirmed file dialog.
  QString fileName;
};

using DialogHandler = std::function<DialogAnswer(const DialogRequest& request)>;
// When set, receives every question instead of a person. For a modal form
// the handler may work the form's controls; if the form is still shown when
// the handler returns, it is closed with the answer's modal result.
extern DialogHandler dialogHandler;

// Shows a dialog modally and returns its result (QDialog::Rejected when it
// was closed without a choice).
int showModal(QDialog* form);

// A message box with the given caption, icon and buttons; returns the
// button chosen (Cancel when it was closed without a choice).
QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text, const QString& caption,
                                       QMessageBox::Icon type, QMessageBox::StandardButtons buttons);
// A message box captioned after its icon ("Information", "Warning",
// "Error", "Confirm"; the application's name without an icon).
QMessageBox::StandardButton messageDlg(const QString& text, QMessageBox::Icon type,
                                       QMessageBox::StandardButtons buttons, QWidget* owner = nullptr);

// A button of a question with buttons of its own. The role places it where
// the desktop puts such a button; Escape and closing the box choose the
// chReject one.
enum ChoiceRole : uint8_t { chAccept, chDestructive, chAction, chReject };
struct Choice {
  QString text;  // with an & before its mnemonic
  ChoiceRole role = chAction;
};

// A question with buttons of its own; returns the index of the button
// chosen. Escape and closing the box choose the chReject button, or give -1
// when there is none.
// defaultChoice is the button Enter presses.
int choose(QWidget* owner, const QString& text, const QString& caption, QMessageBox::Icon type,
           const QList<Choice>& choices, int defaultChoice = 0);

enum class FileDialogOption {
  FileMustExist = 0x1,    // an open dialog offers only files that exist
  OverwritePrompt = 0x2,  // a save dialog asks before replacing a file
};
Q_DECLARE_FLAGS(fileDialogOptions, FileDialogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(fileDialogOptions)

// The open and save dialogs. A confirmed dialog holds the chosen file in
// fileName. A dialog opens in initialDir, or when that is empty in the
// folder of the file last chosen in a dialog of either kind.
class FileDialog {
 public:
  virtual ~FileDialog() = default;

  const QString& title() const { return m_title; }
  void setTitle(const QString& value) { m_title = value; }
  const QString& filter() const { return m_filter; }
  void setFilter(const QString& value) { m_filter = value; }
  const QString& fileName() const { return m_fileName; }
  void setFileName(const QString& value) { m_fileName = value; }
  const QString& initialDir() const { return m_initialDir; }
  void setInitialDir(const QString& value) { m_initialDir = value; }
  fileDialogOptions options() const { return m_options; }
  void setOptions(fileDialogOptions value) { m_options = value; }

  // Shows the dialog; true when the user chose a file.
  bool execute(QWidget* owner);

 protected:
  explicit FileDialog(DialogKind Kind) : m_kind(Kind) {}

 private:
  DialogKind m_kind;
  QString m_title;
  QString m_filter;
  QString m_fileName;
  QString m_initialDir;
  fileDialogOptions m_options;
};

class OpenDialog : public FileDialog {
 public:
  OpenDialog() : FileDialog(dkOpenFile) {}
};

class SaveDialog : public FileDialog {
 public:
  SaveDialog() : FileDialog(dkSaveFile) {}
};

// A filter of "description|patterns" pairs in Qt's form. "*.*" becomes "*",
// since on Linux "*.*" would hide every file without a dot in its name.
QString qtFileFilter(const QString& filter);

// The font of the program's windows and dialogs: Tahoma where it exists, and
// Liberation Sans (close to its metrics, so the controls' fixed places stay
// readable) or DejaVu Sans elsewhere, 11 pixels high.
QFont dialogFont();
