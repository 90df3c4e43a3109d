#pragma once
// The "Find Text" dialog and the shortening of texts for messages.

#include <string>

#include "app/Forms.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct TKHexEditorSearchData;

// S itself, or its first Max characters and "..." when it is longer and
// Max > 0.
std::string ShortenText(const std::string& S, int Max);

class TSearchForm : public TDialogForm {
  Q_OBJECT

 public:
  explicit TSearchForm(QWidget* parent = nullptr);

  // Fills the option controls from the record; the texts stay as typed.
  virtual void SetData(const TKHexEditorSearchData& Data, bool SelAvail);
  // Stores the dialog's options and texts into the record.
  virtual void GetData(TKHexEditorSearchData& Data);

  // The find text as a byte string.
  std::string TextToFind() const;

  QLabel* LBFindText;
  QComboBox* CBTextToFind;
  QGroupBox* GBOptions;
  QCheckBox* CBMatchCase;
  QCheckBox* CBBinarySearch;
  QPushButton* BUFind;
  QPushButton* BUCancel;
  QGroupBox* GBDirection;
  QRadioButton* RBForward;
  QRadioButton* RBBackward;
  QGroupBox* GBScope;
  QRadioButton* RBGlobal;
  QRadioButton* RBSelectedOnly;
  QGroupBox* GBOrigin;
  QRadioButton* RBFromCursor;
  QRadioButton* RBEntireScope;

  void FormShow();
  virtual void CBTextToFindChange();
  void BUFindClick();

 protected:
  void showEvent(QShowEvent* e) override;
  // What BUFind runs before the form closes.
  virtual void FindButtonClick() { BUFindClick(); }
};

// Puts text at the top of the combo box's list unless the list holds it
// already in any letter case.
void AddToTextList(QComboBox* Combo, const QString& Text);

extern TSearchForm* SearchForm;
