#pragma once
// The Find dialog: a text to find with its list of earlier texts, and the
// options of the search record (letter case, hexadecimal digits or text,
// direction, scope, origin). It edits a record handed in and back; the main
// window runs the search.

#include <string>

#include <QDialog>
#include <QValidator>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
struct SearchRequest;

// s itself, or its first max characters and "..." when it is longer and
// max > 0.
std::string shortenText(const std::string& s, int max);

// Puts text at the top of the combo box's list unless the list holds it
// already in any letter case.
void addToTextList(QComboBox* combo, const QString& text);

// Accepts only characters that are one byte (Latin-1), as the editor's
// texts are byte strings.
class Latin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  QValidator::State validate(QString& input, int& pos) const override;
};

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  // What the dialog ends with besides Rejected: find (or replace one), or
  // replace every occurrence.
  enum Result { Find = Accepted, ReplaceAll = Accepted + 1 };

  explicit FindDialog(QWidget* parent = nullptr);

  // Fills the option controls from the record; the texts stay as typed.
  virtual void setData(const SearchRequest& data, bool selectionAvailable);
  // Stores the dialog's options and texts into the record.
  virtual void getData(SearchRequest& data);

  // The find text as a byte string.
  std::string textToFind() const;

  QComboBox* findTextBox() const { return m_findText; }
  QCheckBox* matchCaseBox() const { return m_matchCase; }
  QCheckBox* binarySearchBox() const { return m_binarySearch; }
  QRadioButton* forwardButton() const { return m_forward; }
  QRadioButton* backwardButton() const { return m_backward; }
  QRadioButton* globalButton() const { return m_global; }
  QRadioButton* selectedOnlyButton() const { return m_selectedOnly; }
  QRadioButton* fromCursorButton() const { return m_fromCursor; }
  QRadioButton* entireScopeButton() const { return m_entireScope; }
  QPushButton* findButton() const { return m_findButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }

 protected:
  void showEvent(QShowEvent* e) override;
  // Find (or Replace) enabled exactly when there is a text to find.
  virtual void updateButtons();
  // What the Find button does before the dialog closes.
  virtual void findClicked();
  // An editable combo box for texts typed by the user, keeping its list
  // only through the code (Enter does not add to it).
  QComboBox* newTextCombo(const char* objectName);

  QFormLayout* m_texts;
  QVBoxLayout* m_options;
  QDialogButtonBox* m_buttons;
  QComboBox* m_findText;
  QCheckBox* m_matchCase;
  QCheckBox* m_binarySearch;
  QRadioButton* m_forward;
  QRadioButton* m_backward;
  QRadioButton* m_global;
  QRadioButton* m_selectedOnly;
  QRadioButton* m_fromCursor;
  QRadioButton* m_entireScope;
  QPushButton* m_findButton;
  QPushButton* m_cancelButton;
};
