/*
 * Builds the print dialog's controls in code, fills them from a print record with setData and
 * writes them back with getData. Check boxes, the unit box and leaving an edit (seen through an
 * event filter, not a signal) lead to updatePageCount, which measures through the m_measure
 * callback, stores m_pageCount, updates the All pages and row labels and keeps the range edits
 * inside the page count. m_margins holds the margins in m_marginUnits and is converted through
 * hundredths when the unit changes. validateInput checks the edits in a fixed order and stops at
 * the first fault; it runs before the preview and when closing with Accepted. m_loading holds off
 * measuring while setData fills the controls, and one measurement follows.
 */
#include "print/PrintSetupDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Printer.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintFields.h"
#include "print/PrinterSetupDialog.h"

namespace {

// Decimals and unit symbol of each margin unit.
struct UnitLook {
  int decimals;
  const char* symbol;
};
// Indexed by unit value through knownUnits; the combo box index is used as a unit value too, so
// these entries and the box items share one order.
constexpr UnitLook unitDisplay[] = {{0, "mm"}, {1, "cm"}, {2, "\""}, {0, "\".100"}};

// How a margin is asked for in each unit: its name and an example value.
struct UnitHint {
  const char* name;
  double example;
};
// The names are only marked for translation here; checkMarginEdit translates them when it builds
// its message.
constexpr UnitHint unitHints[] = {{QT_TRANSLATE_NOOP("PrintSetupDialog", "millimeters"), 15},
                                  {QT_TRANSLATE_NOOP("PrintSetupDialog", "centimeters"), 1.5},
                                  {QT_TRANSLATE_NOOP("PrintSetupDialog", "inches"), 0.5},
                                  {QT_TRANSLATE_NOOP("PrintSetupDialog", "hundredths of an inch"), 50}};

// A value below the first unit also maps to hundredths, so the result can always index unitDisplay
// and unitHints.
MarginUnits knownUnits(int value) {
  // Values past the last unit convert like hundredths of an inch.
  return value >= emuMillimeters && value <= emuHundredthsOfInch ? MarginUnits(value) : emuHundredthsOfInch;
}

// Message boxes of the dialog belong to the window that opened it.
QWidget* messageOwner(QWidget* dialog) { return dialog->parentWidget() ? dialog->parentWidget() : dialog; }

// Returns the same pointer, so creating, naming and storing a widget fit in one expression.
template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// An edit for a number of up to digits characters.
QLineEdit* numberEdit(QLineEdit* edit, const char* name, int digits) {
  named(edit, name);
  // For example digits 5 gives the width of "00000" plus 16 pixels for the frame.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
  return edit;
}

// Tells what is wrong with an edit and puts the focus there.
void rejectEdit(QLineEdit* edit, const QString& message, bool& valid) {
  // Valid is cleared first, so later checks in the same pass return their fallback whatever the
  // user does in the message box.
  valid = false;
  messageBox(messageOwner(edit->window()), message, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
  // A disabled or hidden edit, such as a range edit while All pages is chosen, gets the message
  // but not the focus.
  if (edit->isEnabled() && edit->isVisibleTo(edit->window())) edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// For example scale text "600" with min 10 and max 500 shows "Integer value out of range 10 to
// 500.", clears valid and returns the fallback; "12" returns 12.
int32_t checkIntegerEdit(QLineEdit* edit, int32_t min, int32_t max, bool& valid, int32_t fallback) {
  if (!valid) return fallback;
  const std::optional<int32_t> value = textToInt(edit->text());
  if (!value) {
    rejectEdit(edit, PrintSetupDialog::tr("Bad integer value."), valid);
  } else if (*value < min || *value > max) {
    rejectEdit(edit, PrintSetupDialog::tr("Integer value out of range %1 to %2.").arg(min).arg(max), valid);
  } else {
    return *value;
  }
  return fallback;
}

// Any number of zero or more passes, with no upper limit; otherwise one of three messages is
// built: negative, empty, or not a number, each followed by the hint for the unit.
double checkMarginEdit(QLineEdit* edit, MarginUnits units, bool& valid, double fallback) {
  if (!valid) return fallback;
  const std::optional<double> value = textToFloat(edit->text());
  if (value && *value >= 0) return *value;
  // The hint's example is written with the unit's decimals, so millimetres ask for 15 and
  // centimetres for 1.5 with one decimal.
  const int known = knownUnits(units);
  const QString ask = PrintSetupDialog::tr("Type the margin in %1, for example %2.")
                          .arg(PrintSetupDialog::tr(unitHints[known].name),
                               floatToText(unitHints[known].example, unitDisplay[known].decimals));
  QString message;
  if (value) {
    message = PrintSetupDialog::tr("A margin can't be negative. ") + ask;
  } else if (edit->text().trimmed().isEmpty()) {
    message = ask;
  } else {
    message = PrintSetupDialog::tr("\"%1\" is not a number. ").arg(edit->text().trimmed()) + ask;
  }
  rejectEdit(edit, message, valid);
  return fallback;
}

// Each handler is wrapped in reporting before it is connected.
PrintSetupDialog::PrintSetupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("printSetupDialog"));
  setWindowTitle(tr("Print"));

  auto* fileGroup = new QGroupBox(tr("File to print:"), this);
  m_title = named(new QLabel(fileGroup), "title");
  // Long paths are shortened to this width.
  m_title->setMinimumWidth(m_title->fontMetrics().averageCharWidth() * 60);
  (new QVBoxLayout(fileGroup))->addWidget(m_title);

  auto* optionsGroup = new QGroupBox(tr("Print options:"), this);
  m_fitToPage = named(new QCheckBox(tr("&Fit to page"), optionsGroup), "fitToPage");
  m_pageNumbers = named(new QCheckBox(tr("Pa&ge numbers"), optionsGroup), "pageNumbers");
  m_useColor = named(new QCheckBox(tr("&Use color"), optionsGroup), "useColor");
  m_scale = numberEdit(new QLineEdit(optionsGroup), "scale", 5);
  auto* scaleRow = new QHBoxLayout;
  auto* scaleLabel = new QLabel(tr("Scale:"), optionsGroup);
  scaleLabel->setBuddy(m_scale);
  scaleRow->addWidget(scaleLabel);
  scaleRow->addWidget(m_scale);
  scaleRow->addStretch();
  auto* options = new QVBoxLayout(optionsGroup);
  options->addWidget(m_fitToPage);
  options->addWidget(m_pageNumbers);
  options->addWidget(m_useColor);
  options->addLayout(scaleRow);
  options->addStretch();

  auto* marginsGroup = new QGroupBox(tr("Margins:"), this);
  m_marginUnitsBox = named(new QComboBox(marginsGroup), "marginUnits");
  // The index of each item is taken as its unit value by setData, showMargins and
  // marginUnitsChanged.
  m_marginUnitsBox->addItems({tr("milimeters"), tr("centimeters"), tr("inches"), tr("hundredths of inches")});
  auto* marginUnitsLabel = new QLabel(tr("Margin u&nits:"), marginsGroup);
  marginUnitsLabel->setBuddy(m_marginUnitsBox);
  auto* margins = new QGridLayout(marginsGroup);
  margins->addWidget(marginUnitsLabel, 0, 0);
  margins->addWidget(m_marginUnitsBox, 0, 1, 1, 5);
  // The members are bound by reference, so the loop below assigns m_left, m_leftUnit and the
  // others; each side takes three columns starting at 0 or 3.
  struct {
    QLineEdit*& edit;
    QLabel*& unit;
    const char* name;
    QString caption;
    int row, column;
  } const edges[] = {
      {m_left, m_leftUnit, "left", tr("Left:"), 1, 0},
      {m_right, m_rightUnit, "right", tr("Right:"), 1, 3},
      {m_top, m_topUnit, "top", tr("Top:"), 2, 0},
      {m_bottom, m_bottomUnit, "bottom", tr("Bottom:"), 2, 3},
  };
  // The widest unit symbol, so that the columns do not move when it changes.
  const int unitWidth = fontMetrics().horizontalAdvance(QStringLiteral("\".100")) + 4;
  for (const auto& e : edges) {
    auto* label = new QLabel(e.caption, marginsGroup);
    e.edit = numberEdit(new QLineEdit(marginsGroup), e.name, 6);
    // For example "left" gives the object name "leftUnit".
    e.unit = named(new QLabel(marginsGroup), (QByteArray(e.name) + "Unit").constData());
    e.unit->setMinimumWidth(unitWidth);
    label->setBuddy(e.edit);
    margins->addWidget(label, e.row, e.column);
    margins->addWidget(e.edit, e.row, e.column + 1);
    margins->addWidget(e.unit, e.row, e.column + 2);
  }
  m_mirrorMargins = named(new QCheckBox(tr("&Mirror margins"), marginsGroup), "mirrorMargins");
  margins->addWidget(m_mirrorMargins, 3, 0, 1, 6);

  auto* pagesGroup = new QGroupBox(tr("Page selection:"), this);
  m_allPages = named(new QRadioButton(tr("&All pages"), pagesGroup), "allPages");
  m_lineSize = named(new QLabel(pagesGroup), "lineSize");
  m_range = named(new QRadioButton(tr("&Range from:"), pagesGroup), "range");
  m_rangeFrom = numberEdit(new QLineEdit(pagesGroup), "rangeFrom", 5);
  m_rangeTo = numberEdit(new QLineEdit(pagesGroup), "rangeTo", 5);
  auto* rangeToLabel = new QLabel(tr("to:"), pagesGroup);
  rangeToLabel->setBuddy(m_rangeTo);
  m_selectedOnly = named(new QRadioButton(tr("Selected &only"), pagesGroup), "selectedOnly");
  m_copies = numberEdit(new QLineEdit(pagesGroup), "copies", 4);
  auto* copiesLabel = new QLabel(tr("Number of &copies:"), pagesGroup);
  copiesLabel->setBuddy(m_copies);
  auto* range = new QHBoxLayout;
  range->addWidget(m_range);
  range->addWidget(m_rangeFrom);
  range->addWidget(rangeToLabel);
  range->addWidget(m_rangeTo);
  range->addStretch();
  auto* copies = new QHBoxLayout;
  copies->addWidget(copiesLabel);
  copies->addWidget(m_copies);
  auto* pages = new QGridLayout(pagesGroup);
  pages->addWidget(m_allPages, 0, 0);
  pages->addWidget(m_lineSize, 0, 1, 1, 2);
  pages->addLayout(range, 1, 0, 1, 2);
  pages->addLayout(copies, 1, 2, Qt::AlignRight);
  pages->addWidget(m_selectedOnly, 2, 0);
  pages->setColumnStretch(1, 1);

  auto* buttons = new QDialogButtonBox(this);
  m_printerSetupButton = named(buttons->addButton(tr("Printer &Setup..."), QDialogButtonBox::ActionRole), "printerSetup");
  m_previewButton = named(buttons->addButton(tr("Previe&w..."), QDialogButtonBox::ActionRole), "preview");
  m_printButton = named(buttons->addButton(tr("&Print"), QDialogButtonBox::AcceptRole), "print");
  m_cancelButton = named(buttons->addButton(QDialogButtonBox::Cancel), "cancel");
  // Enter presses Print, which goes through done(Accepted) and so through validation.
  m_printButton->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(fileGroup, 0, 0, 1, 2);
  grid->addWidget(optionsGroup, 1, 0);
  grid->addWidget(marginsGroup, 1, 1);
  grid->addWidget(pagesGroup, 2, 0, 1, 2);
  grid->addWidget(buttons, 3, 0, 1, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  // Only these two check boxes re-measure; ticking Use color or Mirror margins changes no page
  // count here.
  connect(m_fitToPage, &QCheckBox::clicked, this, reporting([this] { settingChanged(m_fitToPage); }));
  connect(m_pageNumbers, &QCheckBox::clicked, this, reporting([this] { settingChanged(m_pageNumbers); }));
  // Each button reports its own toggle, and updateRangeEdits reads only the Range button, so the
  // order of the two signals of a change does not matter.
  for (QRadioButton* rb : {m_allPages, m_range, m_selectedOnly}) {
    connect(rb, &QRadioButton::toggled, this, reporting([this] { updateRangeEdits(); }));
  }
  // activated is emitted only for a choice by the user, so setCurrentIndex in setData and in
  // marginUnitsChanged does not come back here.
  connect(m_marginUnitsBox, &QComboBox::activated, this, reporting([this] { marginUnitsChanged(); }));
  connect(m_printerSetupButton, &QPushButton::clicked, this, reporting([this] { setUpPrinter(); }));
  connect(m_previewButton, &QPushButton::clicked, this, reporting([this] { showPreview(); }));
  // Both buttons go through the done override, which validates only Accepted.
  connect(m_printButton, &QPushButton::clicked, this, reporting([this] { done(Accepted); }));
  connect(m_cancelButton, &QPushButton::clicked, this, reporting([this] { done(Rejected); }));
  // Copies is not filtered, so it is checked only by validateInput.
  for (QLineEdit* e : {m_scale, m_left, m_right, m_top, m_bottom, m_rangeFrom, m_rangeTo}) {
    e->installEventFilter(this);
  }
}

// The base result is returned, so the edit still gets its own focus-out.
bool PrintSetupDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Leaving an edit for another control of the dialog, not the dialog
    // losing the activation to a message box or a menu.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      reportErrors([&] {
        if (watched == m_rangeFrom) {
          rangeFromLeft();
        } else if (watched == m_rangeTo) {
          rangeToLeft();
        } else {
          // For the scale this clamps the text; for a margin edit it only re-measures.
          settingChanged(watched);
        }
      });
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ data

void PrintSetupDialog::setData(const PrintData& data, bool selectionAvailable) {
  {
    // While m_loading is true updatePageCount returns at once, so no measurement sees a
    // half-filled dialog; the rollback restores it when this block closes, before the one call
    // below.
    const QScopedValueRollback<bool> loading(m_loading, true);
    m_margins = data.margins;
    m_marginUnits = data.marginUnits;
    // An unknown stored unit shows as hundredths, while m_marginUnits keeps the stored value until
    // the unit is changed.
    m_marginUnitsBox->setCurrentIndex(knownUnits(m_marginUnits));

    m_fitToPage->setChecked(data.options.testFlag(epoFitToPage));
    m_pageNumbers->setChecked(data.options.testFlag(epoPageNumbers));
    m_useColor->setChecked(data.options.testFlag(epoUseColor));
    m_mirrorMargins->setChecked(data.options.testFlag(epoMirrorMargins));

    // A selection is offered every time there is one; a stored choice of the
    // selection without one shows as all pages.
    m_selectedOnly->setEnabled(selectionAvailable);
    if (selectionAvailable) {
      m_selectedOnly->setChecked(true);
    } else if (data.range == eprRange) {
      m_range->setChecked(true);
    } else {
      m_allPages->setChecked(true);
    }
    m_rangeFrom->setText(QString::number(data.startPage));
    m_rangeTo->setText(QString::number(data.endPage));
    // A range the user set stays as it was; otherwise the range shows all
    // pages, however many there are now.
    if (data.range != eprRange) m_rangeFrom->setText(QStringLiteral("1"));
    // For example a stored range of 2 to 0 keeps 2 as the start and lets the end follow the page
    // count.
    m_rangeToEnd = data.range != eprRange || data.endPage <= 0;
    updateRangeEdits();

    m_copies->setText(QString::number(data.copies));
    // The scale can be edited only while Fit to page is off.
    m_scale->setEnabled(!m_fitToPage->isChecked());
    m_scale->setText(QString::number(data.scale));
    m_printTitle = data.title;
    m_title->setText(
        minimizeName(data.title, m_title->fontMetrics(), std::max(m_title->width(), m_title->minimumWidth())));
    m_title->setToolTip(data.title);
    showMargins();
  }
  // m_loading is false again here, so this measures the filled dialog and fixes the range edits.
  updatePageCount();
}

void PrintSetupDialog::getData(PrintData& data) {
  // Also updates the dialog's own m_margins from the edits, so getData changes the dialog's state
  // as well as the record.
  readMargins();
  // A fresh set of flags, so option flags of the record other than these four are not kept.
  PrintOptions options;
  options.setFlag(epoFitToPage, m_fitToPage->isChecked());
  options.setFlag(epoPageNumbers, m_pageNumbers->isChecked());
  options.setFlag(epoUseColor, m_useColor->isChecked());
  options.setFlag(epoMirrorMargins, m_mirrorMargins->isChecked());
  data.options = options;
  data.range = m_allPages->isChecked() ? eprAll : m_range->isChecked() ? eprRange : eprSelectedOnly;
  auto read = [](QLineEdit* edit, int32_t& field) {
    if (const auto v = textToInt(edit->text())) field = *v;
  };
  read(m_rangeFrom, data.startPage);
  read(m_rangeTo, data.endPage);
  read(m_copies, data.copies);
  // The scale is read even while it is disabled by Fit to page.
  read(m_scale, data.scale);
  data.marginUnits = m_marginUnits;
  data.margins = m_margins;
}

// An unreadable text keeps the previous value; a negative one is taken as typed, since only
// checkMarginEdit rejects it.
void PrintSetupDialog::readMargins() {
  auto read = [](QLineEdit* edit, double& field) {
    if (const auto v = textToFloat(edit->text())) field = *v;
  };
  read(m_left, m_margins.left);
  read(m_right, m_margins.right);
  read(m_top, m_margins.top);
  read(m_bottom, m_margins.bottom);
}

void PrintSetupDialog::checkMargins(bool& valid) {
  // The fallback and the returned values are not used; only valid and the messages count.
  for (QLineEdit* edit : {m_left, m_right, m_top, m_bottom}) checkMarginEdit(edit, m_marginUnits, valid, 0);
}

void PrintSetupDialog::showMargins() {
  // An index of -1 (no current item) is read as the first unit.
  const int index = std::max(m_marginUnitsBox->currentIndex(), 0);
  const UnitLook& d = unitDisplay[knownUnits(index)];
  m_left->setText(floatToText(m_margins.left, d.decimals));
  m_right->setText(floatToText(m_margins.right, d.decimals));
  m_top->setText(floatToText(m_margins.top, d.decimals));
  m_bottom->setText(floatToText(m_margins.bottom, d.decimals));
  const QString symbol = QString::fromLatin1(d.symbol);
  for (QLabel* l : {m_leftUnit, m_rightUnit, m_topUnit, m_bottomUnit}) l->setText(symbol);
}

void PrintSetupDialog::updatePageCount() {
  if (m_loading) return;
  // Measuring first sets m_pageCount, which bounds both edits below.
  const PrintData pd = measureSettings();
  // An unreadable start falls back to the measured record's start page.
  const int32_t from = textToInt(m_rangeFrom->text()).value_or(pd.startPage);
  m_rangeFrom->setText(QString::number(std::min(from, m_pageCount)));
  int32_t to = textToInt(m_rangeTo->text()).value_or(pd.endPage);
  // For example page count 5: To "3" stays 3 unless the range follows the end, then it becomes 5;
  // From "7" is cut to 5.
  if (to <= 0 || m_rangeToEnd) to = m_pageCount;
  m_rangeTo->setText(QString::number(std::min(to, m_pageCount)));
  // The range follows the end again once To reaches the page count, for example when the count
  // falls from 10 to 4 with To at 6.
  m_rangeToEnd = std::min(to, m_pageCount) == m_pageCount;
}

PrintData PrintSetupDialog::measureSettings() {
  PrintData pd;
  // Values the dialog does not set, such as the title, come from initPrintData, not from the
  // record given to setData.
  initPrintData(pd);
  // This also reads the margin edits into m_margins.
  getData(pd);
  int32_t lineSize = 0;
  // Without a callback the count is one page and the row label is cleared.
  if (m_measure) {
    const PrintSettings settings = m_measure(pd);
    m_pageCount = settings.pageCount;
    lineSize = settings.lineSize;
  } else {
    m_pageCount = 1;
  }
  m_allPages->setText(tr("All pages (%1)").arg(m_pageCount));
  // A page count of zero or less is taken as no row fitting the page.
  if (m_pageCount <= 0) {
    m_lineSize->setText(noRowFitsText());
  } else if (lineSize > 0) {
    m_lineSize->setText(lineSize == 1 ? tr("1 byte per row at this scale")
                                      : tr("%1 bytes per row at this scale").arg(lineSize));
  } else {
    m_lineSize->clear();
  }
  return pd;
}

// -------------------------------------------------------------- handlers

void PrintSetupDialog::settingChanged(QObject* sender) {
  // A scale left as "5" becomes 10, "abc" becomes 100 and "250" stays; any sender then
  // re-measures.
  if (sender == m_fitToPage) {
    m_scale->setEnabled(!m_fitToPage->isChecked());
  } else if (sender == m_scale) {
    const int32_t v = textToInt(m_scale->text()).value_or(100);
    m_scale->setText(QString::number(clampValue(v, 10, 500)));
  }
  updatePageCount();
}

void PrintSetupDialog::updateRangeEdits() {
  const bool range = m_range->isChecked();
  m_rangeFrom->setEnabled(range);
  m_rangeTo->setEnabled(range);
}

// The upper bound is the To value, or the page count if To is unreadable: From "9" with To "4"
// becomes 4, and "x" becomes 1.
void PrintSetupDialog::rangeFromLeft() {
  const int32_t to = textToInt(m_rangeTo->text()).value_or(m_pageCount);
  const int32_t v = textToInt(m_rangeFrom->text()).value_or(1);
  m_rangeFrom->setText(QString::number(clampValue(v, 1, to)));
}

void PrintSetupDialog::rangeToLeft() {
  // For example page count 12: "20" becomes 12 and the range follows the end; "8" stays 8 and no
  // longer follows it.
  const int32_t v = clampValue(textToInt(m_rangeTo->text()).value_or(m_pageCount), 1, m_pageCount);
  m_rangeTo->setText(QString::number(v));
  m_rangeToEnd = v == m_pageCount;
}

void PrintSetupDialog::marginUnitsChanged() {
  // A margin that can't be read is not converted into something else.
  bool valid = true;
  // The edits are checked in the old unit; on failure the box goes back to that unit and the
  // message is already shown.
  checkMargins(valid);
  if (!valid) {
    m_marginUnitsBox->setCurrentIndex(knownUnits(m_marginUnits));
    return;
  }
  // The values shown are converted, so a change of unit rounds them.
  readMargins();
  // m_marginUnits must still be the old unit here and the new one for the next conversion, so the
  // three steps keep this order.
  marginsToHundredths(m_marginUnits, m_margins);
  m_marginUnits = knownUnits(m_marginUnitsBox->currentIndex());
  hundredthsToMargins(m_marginUnits, m_margins);
  showMargins();
}

void PrintSetupDialog::setUpPrinter() {
  Printer& printer = systemPrinter();
  // Refreshed before counting, so the list of printers is current.
  printer.refresh();
  if (printer.printerCount() == 0) {
    messageBox(messageOwner(this), noPrinterText, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
    return;
  }
  PrinterSetupDialog dialog(printer, this);
  // Another printer or paper changes the page.
  if (showModal(&dialog) == Accepted) updatePageCount();
}

void PrintSetupDialog::showPreview() {
  // Validation comes first, so without a preview window the faults are still reported.
  if (!validateInput() || !m_previewWindow) return;
  PrintData pd;
  initPrintData(pd);
  getData(pd);
  // Printed from the preview, the job keeps its name.
  pd.title = m_printTitle;
  m_previewWindow->setData(pd);
  showModal(m_previewWindow);
}

bool PrintSetupDialog::validateInput() {
  bool valid = true;
  checkIntegerEdit(m_scale, 10, 500, valid, 100);
  checkMargins(valid);
  // Margins typed without leaving their edit count too.
  if (valid) measureSettings();
  if (valid && m_pageCount <= 0) {
    // With Fit to page on the scale is disabled and cannot take the focus, so the left margin gets
    // it.
    rejectEdit(m_scale->isEnabled() ? m_scale : m_left, noRowFitsText(), valid);
  }
  // To is checked before From because From may not exceed To; when To fails, From is skipped and
  // the fallback 1 is used.
  const int32_t to = checkIntegerEdit(m_rangeTo, 1, m_pageCount, valid, 1);
  checkIntegerEdit(m_rangeFrom, 1, to, valid, 1);
  // Copies are limited to 1 to 100.
  checkIntegerEdit(m_copies, 1, 100, valid, 1);
  return valid;
}

void PrintSetupDialog::done(int result) {
  // A rejected or any other result closes without checks.
  if (result == Accepted && !validateInput()) return;
  QDialog::done(result);
}

