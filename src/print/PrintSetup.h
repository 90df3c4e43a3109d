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

// The measurement of the record (its PageCount and the bytes of a printed
// row, LineSize); the callee normalises the record as page measurement does.
using TPrintSetupMeasureEvent =
    std::function<TKHexEditorPrintSettings(TPrintSetupForm* Sender, TKHexEditorPrintData& PrintData)>;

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
  // Bytes per printed row at the settings, or that no row fits.
  QLabel* LBLineSize;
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

  TPrintSetupMeasureEvent OnMeasureNeeded;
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
  // Checks the edits in order (scale, margins, that a row fits, range,
  // copies) and reports the first fault.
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
  // Checks the four margin edits; after an earlier failure (Valid false)
  // it checks nothing.
  void CheckMargins(bool& Valid);
  // Asks for the measurement of the dialog's settings and shows it; the
  // record measured is returned.
  TKHexEditorPrintData Measure();
  // Measure, then the range edits follow the page count.
  void UpdatePageCount();

  TKHexEditorMargins FMargins;
  TKHexEditorMarginUnits FMarginUnits = emuCentimeters;
  int32_t FPageCount = 1;
  // The range runs to the last page, and follows the page count.
  bool FRangeToEnd = true;
  // What is printed (the record's title), for the preview.
  QString FTitle;
  bool FLoading = false;
};

// Reads an integer edit for validation. After an earlier failure (Valid is
// false) it only returns Default. A text that is not an integer or lies
// outside Min..Max is reported in a message box, clears Valid, focuses the
// edit and gives Default.
int32_t CheckIntegerEdit(QLineEdit* Edit, int32_t Min, int32_t Max, bool& Valid, int32_t Default);
// The same for a margin edit: a number with the locale's decimal separator,
// not negative, in Units.
double CheckMarginEdit(QLineEdit* Edit, TKHexEditorMarginUnits Units, bool& Valid, double Default);

extern TPrintSetupForm* PrintSetupForm;
