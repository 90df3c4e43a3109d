#pragma once
// The print dialog: margins and their unit, fit to page or a scale, page
// numbers, colour, mirrored margins, which pages and how many copies, with
// a page count kept up to date through the owner while the user edits. It
// edits a print record handed in and back; it never prints itself.

#include <cstdint>
#include <functional>

#include <QDialog>

#include "print/PrintData.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class PrintPreviewWindow;

// The measurement of the record (its pageCount and the bytes of a printed
// row, lineSize); the callee normalises the record as page measurement does.
using PrintMeasure = std::function<PrintSettings(PrintData& data)>;

class PrintSetupDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PrintSetupDialog(QWidget* parent = nullptr);

  // Fills the controls from the record; selectionAvailable tells whether
  // the editor has a selection to print.
  void setData(const PrintData& data, bool selectionAvailable);
  // Stores the controls into the record; texts that are not numbers leave
  // the record's values.
  void getData(PrintData& data);

  // Counts the pages while the user edits (without it, one page).
  void setMeasure(PrintMeasure measure) { m_measure = std::move(measure); }
  // The window the Preview button shows (none: the button does nothing).
  void setPreviewWindow(PrintPreviewWindow* window) { m_previewWindow = window; }

  // The page count last reported (1 without a measure).
  int32_t pageCount() const { return m_pageCount; }
  MarginUnits marginUnits() const { return m_marginUnits; }
  const PrintMargins& margins() const { return m_margins; }

  QLabel* titleLabel() const { return m_title; }
  QCheckBox* fitToPageBox() const { return m_fitToPage; }
  QCheckBox* pageNumbersBox() const { return m_pageNumbers; }
  QCheckBox* useColorBox() const { return m_useColor; }
  QLineEdit* scaleEdit() const { return m_scale; }
  QComboBox* marginUnitsBox() const { return m_marginUnitsBox; }
  QLineEdit* leftEdit() const { return m_left; }
  QLineEdit* rightEdit() const { return m_right; }
  QLineEdit* topEdit() const { return m_top; }
  QLineEdit* bottomEdit() const { return m_bottom; }
  QLabel* leftUnitLabel() const { return m_leftUnit; }
  QLabel* rightUnitLabel() const { return m_rightUnit; }
  QLabel* topUnitLabel() const { return m_topUnit; }
  QLabel* bottomUnitLabel() const { return m_bottomUnit; }
  QCheckBox* mirrorMarginsBox() const { return m_mirrorMargins; }
  QRadioButton* allPagesButton() const { return m_allPages; }
  // Bytes per printed row at the settings, or that no row fits.
  QLabel* lineSizeLabel() const { return m_lineSize; }
  QRadioButton* rangeButton() const { return m_range; }
  QLineEdit* rangeFromEdit() const { return m_rangeFrom; }
  QLineEdit* rangeToEdit() const { return m_rangeTo; }
  QRadioButton* selectedOnlyButton() const { return m_selectedOnly; }
  QLineEdit* copiesEdit() const { return m_copies; }
  QPushButton* printerSetupButton() const { return m_printerSetupButton; }
  QPushButton* previewButton() const { return m_previewButton; }
  QPushButton* printButton() const { return m_printButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }

  // Checks the edits in order (scale, margins, that a row fits, range,
  // copies) and reports the first fault.
  bool validateInput();

  // Closing with Print needs valid input; any other close is allowed.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A control that changes the page count was used or left.
  void settingChanged(QObject* sender);
  void updateRangeEdits();
  void rangeFromLeft();
  void rangeToLeft();
  void marginUnitsChanged();
  void setUpPrinter();
  void showPreview();
  void readMargins();
  void showMargins();
  // Checks the four margin edits; after an earlier failure (valid false)
  // it checks nothing.
  void checkMargins(bool& valid);
  // Asks for the measurement of the dialog's settings and shows it; the
  // record measured is returned.
  PrintData measureSettings();
  // Measure, then the range edits follow the page count.
  void updatePageCount();

  QLabel* m_title;
  QCheckBox* m_fitToPage;
  QCheckBox* m_pageNumbers;
  QCheckBox* m_useColor;
  QLineEdit* m_scale;
  QComboBox* m_marginUnitsBox;
  QLineEdit* m_left;
  QLineEdit* m_right;
  QLineEdit* m_top;
  QLineEdit* m_bottom;
  QLabel* m_leftUnit;
  QLabel* m_rightUnit;
  QLabel* m_topUnit;
  QLabel* m_bottomUnit;
  QCheckBox* m_mirrorMargins;
  QRadioButton* m_allPages;
  QLabel* m_lineSize;
  QRadioButton* m_range;
  QLineEdit* m_rangeFrom;
  QLineEdit* m_rangeTo;
  QRadioButton* m_selectedOnly;
  QLineEdit* m_copies;
  QPushButton* m_printerSetupButton;
  QPushButton* m_previewButton;
  QPushButton* m_printButton;
  QPushButton* m_cancelButton;

  PrintMeasure m_measure;
  PrintPreviewWindow* m_previewWindow = nullptr;
  PrintMargins m_margins;
  MarginUnits m_marginUnits = emuCentimeters;
  int32_t m_pageCount = 1;
  // The range runs to the last page, and follows the page count.
  bool m_rangeToEnd = true;
  // What is printed (the record's title), for the preview.
  QString m_printTitle;
  bool m_loading = false;
};

// Reads an integer edit for validation. After an earlier failure (valid is
// false) it only returns fallback. A text that is not an integer or lies
// outside min..max is reported in a message box, clears valid, focuses the
// edit and gives fallback.
int32_t checkIntegerEdit(QLineEdit* edit, int32_t min, int32_t max, bool& valid, int32_t fallback);
// The same for a margin edit: a number with the locale's decimal separator,
// not negative, in units.
double checkMarginEdit(QLineEdit* edit, MarginUnits units, bool& valid, double fallback);
