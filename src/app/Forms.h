#pragma once
// What the application's forms share: their font, the fixed-size dialog
// frame centred on the screen, buttons that close a form with a modal
// result, and combo boxes that take only single-byte characters.

#include <functional>
#include <initializer_list>

#include <QDialog>
#include <QFont>
#include <QValidator>
#include "platform/Dialogs.h"

class QPushButton;
class QComboBox;
class QLabel;
class QWidget;


// A dialog with a fixed client size, shown centred on the screen. Escape and
// the close button end it with mrCancel.
class TDialogForm : public QDialog {
  Q_OBJECT

 public:
  TDialogForm(QWidget* parent, const QString& caption, int clientWidth, int clientHeight);
  void setVisible(bool visible) override;
  void reject() override;

  // Sets the fixed client size.
  void SetClientSize(int clientWidth, int clientHeight);

 protected:
  // A push button that runs onClick (when given) and then closes the form
  // with modalResult (mrNone: stays open).
  QPushButton* AddButton(const char* objectName, const QString& caption, int modalResult,
                         std::function<void()> onClick = {});
};

// Accepts only characters that are one byte (Latin-1), as the editor's
// texts are byte strings.
class TLatin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Moves the boxes that the labels name to the right, keeping their right
// edges, where a label's text is wider than the room before its box (fonts
// differ from the ones the places were chosen for). All boxes keep one left
// edge.
void MakeRoomForLabels(std::initializer_list<QLabel*> Labels);

// An editable combo box for texts typed by the user, keeping its list only
// through the code (Enter does not add to it).
QComboBox* NewTextCombo(QWidget* parent, const char* objectName);
