#pragma once
// The print dialog: margins and their unit, fit to page or a scale, page
// numbers, colour, mirrored margins, which pages and how many copies, with
// a page count kept up to date through the owner while the user edits. It
// edits a print record handed in and back; it never prints itself.

#include <cstdint>
#include <functional>

#include <QDialog>

#include "print/KHexEditorPrint.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPrintSetupForm;

// The number of pages the record would print; the callee normalises the
// record as page measurement does.
using TPrintSetupPageCountEvent = std::function<int32_t(TPrintSetupForm* Sender, TKHexEditorPrintData& PrintData)>;

class TPrintSetupForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintSetupForm(QWidget* parent = nullptr);

  QGroupBox* GBFileToPrint;
  QLabel* LBTitle;
  QGroupBox* GBPrintOptions;
  QCheckBox* CBFitToPage;
  QCheckBox* CBPageNumbers;
  QCheckBox* CBUseColor;
  QLabel* Label1;
  QLineEdit* EDPrintScale;
  QGroupBox* GBMargins;
  QLabel* LBMarginUnits;
  QComboBox* CoBMarginUnits;
  QLabel* LBLeft;
  QLabel* LBRight;
  QLabel* LBTop;
  QLabel* LBBottom;
  QLineEdit* EDLeft;
  QLineEdit* EDRight;
  QLineEdit* EDTop;
  QLineEdit* EDBottom;
  QLabel* LBUnitsLeft;
  QLabel* LBUnitsRight;
  QLabel* LBUnitsTop;
  QLabel* LBUnitsBottom;
  QCheckBox* CBMirrorMargins;
  QGroupBox* GBPageSelection;
  QRadioButton* RBAll;
  QRadioButton* RBRange;
  QLineEdit* EDRangeFrom;
  QLabel* LBRangeTo;
  QLineEdit* EDRangeTo;
  QRadioButton* RBSelectedOnly;
  QLabel* LBCopies;
  QLineEdit* EDCopies;
  QPushButton* BUPrinterSetup;
  QPushButton* BUPreview;
  QPushButton* BUOk;
  QPushButton* BUCancel;

  // Fills the controls from the record; SelAvail tells whether the editor
  // has a selection to print.
  void SetData(const TKHexEditorPrintData& PrintData, bool SelAvail);
  // Stores the controls into the record; texts that are not numbers leave
  // the record's values.
  void GetData(TKHexEditorPrintData& PrintData);

  TPrintSetupPageCountEvent OnPageCountNeeded;
  // The page count last reported (1 without a callback).
  int32_t PageCount() const { return FPageCount; }
  TKHexEditorMarginUnits MarginUnits() const { return FMarginUnits; }
  const TKHexEditorMargins& Margins() const { return FMargins; }

  // Handlers of the controls.
  void CBFitToPageClick(QObject* Sender);
  void RBAllClick();
  void EDRangeFromExit();
  void EDRangeToExit();
  void CoBMarginUnitsChange();
  void BUPrinterSetupClick();
  void BUPreviewClick();
  // Checks the integer edits in order and reports the first fault.
  bool ValidateInput();

  // Closing with OK needs valid input; any other close is allowed.
  void done(int r) override;
  void reject() override;
  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadMargins();
  void ShowMargins();
  void UpdatePageCount();

  TKHexEditorMargins FMargins;
  TKHexEditorMarginUnits FMarginUnits = emuCentimeters;
  int32_t FPageCount = 1;
  bool FLoading = false;
};

// Reads an integer edit for validation. After an earlier failure (Valid is
// false) it only returns Default. A text that is not an integer or lies
// outside Min..Max is reported in a message box, clears Valid, focuses the
// edit and gives Default.
int32_t CheckIntegerEdit(QLineEdit* Edit, int32_t Min, int32_t Max, bool& Valid, int32_t Default);

extern TPrintSetupForm* PrintSetupForm;
