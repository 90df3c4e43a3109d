/*
 * Runs a fixed-layout print dialog that edits a TKHexEditorPrintData record. SetData fills the
 * controls while FLoading holds back recounting, and GetData reads them back. Measure builds a
 * record from the current controls and asks OnMeasureNeeded for the page count and row size. It
 * stores FPageCount, which the range clamps and checks use. Margins are kept in FMargins in the
 * unit FMarginUnits; the edits show them, and a unit change converts them through
 * MarginsToHundredths and HundredthsToMargins. ValidateInput checks the edits in order and stops
 * at the first bad one, and both OK and Preview must pass it first.
 */
#include "print/PrintSetup.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Printer.h"
#include "print/Preview.h"
#include "print/PrintForms.h"
#include "print/PrinterSetupDialog.h"

TPrintSetupForm* PrintSetupForm = nullptr;

namespace {


// Decimals and unit symbol of each margin unit.
struct TUnitDisplay {
  int Decimals;
  const char* Symbol;
};
// Indexed by the value KnownUnits returns, so the four entries follow the order of the units;
// UnitHint below is indexed the same way.
constexpr TUnitDisplay UnitDisplay[] = {{0, "mm"}, {1, "cm"}, {2, "\""}, {0, "\".100"}};

// How a margin is asked for in each unit: its name and an example value.
struct TUnitHint {
  const char* Name;
  double Example;
};
constexpr TUnitHint UnitHint[] = {
    {"millimeters", 15}, {"centimeters", 1.5}, {"inches", 0.5}, {"hundredths of an inch", 50}};

// For example, 7 or -1 both give emuHundredthsOfInch, so the tables above are never indexed out of
// range.
TKHexEditorMarginUnits KnownUnits(int Value) {
  // Values past the last unit convert like hundredths of an inch.
  return Value >= emuMillimeters && Value <= emuHundredthsOfInch ? TKHexEditorMarginUnits(Value)
                                                                   : emuHundredthsOfInch;
}

// Message boxes of the dialog belong to the window that opened it.
QWidget* MessageOwner(QWidget* Form) { return Form->parentWidget() ? Form->parentWidget() : Form; }

// Names the widget and gives it an absolute position and size. It returns the widget, so it can be
// created, placed and stored in one expression.
template <typename W>
W* Place(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(x, y, width, height);
  return w;
}

// Tells what is wrong with an edit and puts the focus there.
void RejectEdit(QLineEdit* Edit, const QString& Message, bool& Valid) {
  // Valid is cleared first, so later checks that share the flag return their defaults without
  // showing a second message.
  Valid = false;
  MessageBox(MessageOwner(Edit->window()), Message, QString(), mtCustom, {mbOK});
  // Focus moves only to an edit the user can reach; for example, a disabled range edit leaves the
  // focus where it was.
  if (Edit->isEnabled() && Edit->isVisibleTo(Edit->window())) Edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// Returns Default if an earlier check failed, if the text is not an integer, or if it is out of
// range; for example, "600" with 10 to 500 shows the range message and returns Default.
int32_t CheckIntegerEdit(QLineEdit* Edit, int32_t Min, int32_t Max, bool& Valid, int32_t Default) {
  if (!Valid) return Default;
  const std::optional<int32_t> value = TextToInt(Edit->text());
  if (!value) {
    RejectEdit(Edit, QStringLiteral("Bad integer value."), Valid);
  } else if (*value < Min || *value > Max) {
    RejectEdit(Edit, QStringLiteral("Integer value out of range %1 to %2.").arg(Min).arg(Max), Valid);
  } else {
    return *value;
  }
  return Default;
}

double CheckMarginEdit(QLineEdit* Edit, TKHexEditorMarginUnits Units, bool& Valid, double Default) {
  if (!Valid) return Default;
  const std::optional<double> value = TextToFloat(Edit->text());
  // Zero is accepted; any negative value or unreadable text is rejected with a message.
  if (value && *value >= 0) return *value;
  const int units = KnownUnits(Units);
  const QString ask = QStringLiteral("Type the margin in %1, for example %2.")
                          .arg(QString::fromLatin1(UnitHint[units].Name),
                               FloatToText(UnitHint[units].Example, UnitDisplay[units].Decimals));
  QString message;
  // The text parsed, so the only fault can be a negative value; for example, "-2" in centimeters
  // gives the negative-margin sentence and then the request in centimeters.
  if (value) {
    message = QStringLiteral("A margin can't be negative. ") + ask;
  } else if (Edit->text().trimmed().isEmpty()) {
    message = ask;
  } else {
    message = QStringLiteral("\"%1\" is not a number. ").arg(Edit->text().trimmed()) + ask;
  }
  RejectEdit(Edit, message, Valid);
  return Default;
}

TPrintSetupForm::TPrintSetupForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("PrintSetupForm"));
  setWindowTitle(QStringLiteral("Print"));
  setFont(DialogFont());
  // All child widgets are placed at absolute coordinates inside this fixed size.
  setFixedSize(464, 289);

  GBFileToPrint = Place(new QGroupBox(QStringLiteral("File to print:"), this), "GBFileToPrint", 8, 4, 448, 42);
  LBTitle = Place(new QLabel(GBFileToPrint), "LBTitle", 10, 18, 428, 16);

  GBPrintOptions = Place(new QGroupBox(QStringLiteral("Print options:"), this), "GBPrintOptions", 8, 50, 160, 124);
  CBFitToPage = Place(new QCheckBox(QStringLiteral("&Fit to page"), GBPrintOptions), "CBFitToPage", 10, 18, 140, 18);
  CBPageNumbers =
      Place(new QCheckBox(QStringLiteral("Pa&ge numbers"), GBPrintOptions), "CBPageNumbers", 10, 40, 140, 18);
  CBUseColor = Place(new QCheckBox(QStringLiteral("&Use color"), GBPrintOptions), "CBUseColor", 10, 62, 140, 18);
  Label1 = Place(new QLabel(QStringLiteral("Scale:"), GBPrintOptions), "Label1", 10, 92, 44, 16);
  EDPrintScale = Place(new QLineEdit(GBPrintOptions), "EDPrintScale", 58, 88, 60, 21);
  Label1->setBuddy(EDPrintScale);

  GBMargins = Place(new QGroupBox(QStringLiteral("Margins:"), this), "GBMargins", 176, 50, 280, 124);
  LBMarginUnits = Place(new QLabel(QStringLiteral("Margin u&nits:"), GBMargins), "LBMarginUnits", 10, 22, 80, 16);
  CoBMarginUnits = Place(new QComboBox(GBMargins), "CoBMarginUnits", 94, 18, 176, 21);
  CoBMarginUnits->addItems({QStringLiteral("milimeters"), QStringLiteral("centimeters"), QStringLiteral("inches"),
                            QStringLiteral("hundredths of inches")});
  LBMarginUnits->setBuddy(CoBMarginUnits);
  // Each entry holds references to the member pointers, so the loop below assigns the label, edit
  // and unit label for each of the four margins.
  struct {
    QLabel*& Label;
    QLineEdit*& Edit;
    QLabel*& Units;
    const char *LabelName, *EditName, *UnitsName;
    const char* Caption;
    int X, Y;
  } const margins[] = {
      {LBLeft, EDLeft, LBUnitsLeft, "LBLeft", "EDLeft", "LBUnitsLeft", "Left:", 10, 48},
      {LBRight, EDRight, LBUnitsRight, "LBRight", "EDRight", "LBUnitsRight", "Right:", 142, 48},
      {LBTop, EDTop, LBUnitsTop, "LBTop", "EDTop", "LBUnitsTop", "Top:", 10, 74},
      {LBBottom, EDBottom, LBUnitsBottom, "LBBottom", "EDBottom", "LBUnitsBottom", "Bottom:", 142, 74},
  };
  for (const auto& m : margins) {
    m.Label = Place(new QLabel(QString::fromLatin1(m.Caption), GBMargins), m.LabelName, m.X, m.Y + 3, 44, 16);
    m.Edit = Place(new QLineEdit(GBMargins), m.EditName, m.X + 44, m.Y, 50, 21);
    m.Units = Place(new QLabel(GBMargins), m.UnitsName, m.X + 98, m.Y + 3, 30, 16);
    m.Label->setBuddy(m.Edit);
  }
  CBMirrorMargins =
      Place(new QCheckBox(QStringLiteral("&Mirror margins"), GBMargins), "CBMirrorMargins", 10, 100, 200, 18);

  GBPageSelection =
      Place(new QGroupBox(QStringLiteral("Page selection:"), this), "GBPageSelection", 8, 178, 448, 74);
  RBAll = Place(new QRadioButton(QStringLiteral("&All pages"), GBPageSelection), "RBAll", 10, 16, 110, 18);
  LBLineSize = Place(new QLabel(GBPageSelection), "LBLineSize", 124, 17, 316, 16);
  RBRange = Place(new QRadioButton(QStringLiteral("&Range from:"), GBPageSelection), "RBRange", 10, 34, 90, 18);
  EDRangeFrom = Place(new QLineEdit(GBPageSelection), "EDRangeFrom", 102, 33, 44, 20);
  LBRangeTo = Place(new QLabel(QStringLiteral("to:"), GBPageSelection), "LBRangeTo", 152, 36, 20, 16);
  EDRangeTo = Place(new QLineEdit(GBPageSelection), "EDRangeTo", 174, 33, 44, 20);
  RBSelectedOnly =
      Place(new QRadioButton(QStringLiteral("Selected &only"), GBPageSelection), "RBSelectedOnly", 10, 52, 200, 18);
  LBCopies = Place(new QLabel(QStringLiteral("Number of &copies:"), GBPageSelection), "LBCopies", 250, 44, 110, 16);
  EDCopies = Place(new QLineEdit(GBPageSelection), "EDCopies", 364, 41, 60, 20);
  LBCopies->setBuddy(EDCopies);

  BUPrinterSetup = Place(new QPushButton(QStringLiteral("Printer &Setup..."), this), "BUPrinterSetup", 8, 258, 100, 25);
  BUPreview = Place(new QPushButton(QStringLiteral("Previe&w..."), this), "BUPreview", 114, 258, 90, 25);
  BUOk = Place(new QPushButton(QStringLiteral("&Print"), this), "BUOk", 290, 258, 80, 25);
  BUCancel = Place(new QPushButton(QStringLiteral("Cancel"), this), "BUCancel", 376, 258, 80, 25);
  BUOk->setDefault(true);
  BUOk->setAutoDefault(true);

  // Both check boxes go to the same handler with their own sender; page numbers only triggers the
  // recount.
  connect(CBFitToPage, &QCheckBox::clicked, this, Reporting([this] { CBFitToPageClick(CBFitToPage); }));
  connect(CBPageNumbers, &QCheckBox::clicked, this, Reporting([this] { CBFitToPageClick(CBPageNumbers); }));
  // toggled fires for the button that turns off as well as the one that turns on. RBAllClick only
  // reads the current state, so running it twice gives the same result.
  for (QRadioButton* rb : {RBAll, RBRange, RBSelectedOnly}) {
    connect(rb, &QRadioButton::toggled, this, Reporting([this] { RBAllClick(); }));
  }
  // activated fires only on a choice the user makes, so setCurrentIndex in SetData and the revert
  // in CoBMarginUnitsChange do not re-enter the handler.
  connect(CoBMarginUnits, &QComboBox::activated, this, Reporting([this] { CoBMarginUnitsChange(); }));
  connect(BUPrinterSetup, &QPushButton::clicked, this, Reporting([this] { BUPrinterSetupClick(); }));
  connect(BUPreview, &QPushButton::clicked, this, Reporting([this] { BUPreviewClick(); }));
  // Goes through the overridden done, which keeps the dialog open until the input validates.
  connect(BUOk, &QPushButton::clicked, this, Reporting([this] { done(mrOk); }));
  connect(BUCancel, &QPushButton::clicked, this, Reporting([this] { done(mrCancel); }));
  // EDCopies is not filtered; its value is checked only by ValidateInput.
  for (QLineEdit* e : {EDPrintScale, EDLeft, EDRight, EDTop, EDBottom, EDRangeFrom, EDRangeTo}) {
    e->installEventFilter(this);
  }
}

bool TPrintSetupForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Leaving an edit for another control of the dialog, not the dialog
    // losing the activation to a message box or a menu.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      ReportErrors([&] {
        if (watched == EDRangeFrom) {
          EDRangeFromExit();
        } else if (watched == EDRangeTo) {
          EDRangeToExit();
        } else {
          // For the scale edit the handler clamps the value; for a margin edit it only recounts
          // the pages.
          CBFitToPageClick(watched);
        }
      });
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPrintSetupForm::setVisible(bool visible) {
  // The dialog is centered only when it goes from hidden to shown, not on repeated show calls.
  if (visible && !isVisible()) CenterOnScreen(this);
  QDialog::setVisible(visible);
}

// ------------------------------------------------------------------ data

void TPrintSetupForm::SetData(const TKHexEditorPrintData& PrintData, bool SelAvail) {
  // While the flag is set, UpdatePageCount returns at once. The guard clears it when the block
  // ends, even on an exception, so the single count at the end sees every control filled.
  FLoading = true;
  {
    struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
    } guard{FLoading};
    FMargins = PrintData.Margins;
    FMarginUnits = PrintData.MarginUnits;
    // A stored unit outside the known range shows as hundredths, but FMarginUnits keeps the value
    // as stored.
    CoBMarginUnits->setCurrentIndex(KnownUnits(FMarginUnits));

    CBFitToPage->setChecked(PrintData.Options.Contains(epoFitToPage));
    CBPageNumbers->setChecked(PrintData.Options.Contains(epoPageNumbers));
    CBUseColor->setChecked(PrintData.Options.Contains(epoUseColor));
    CBMirrorMargins->setChecked(PrintData.Options.Contains(epoMirrorMargins));

    // A selection is offered every time there is one; a stored choice of the
    // selection without one shows as all pages.
    RBSelectedOnly->setEnabled(SelAvail);
    if (SelAvail) {
      RBSelectedOnly->setChecked(true);
    } else if (PrintData.Range == eprRange) {
      RBRange->setChecked(true);
    } else {
      RBAll->setChecked(true);
    }
    EDRangeFrom->setText(QString::number(PrintData.StartPage));
    EDRangeTo->setText(QString::number(PrintData.EndPage));
    // A range the user set stays as it was; otherwise the range shows all
    // pages, however many there are now.
    if (PrintData.Range != eprRange) EDRangeFrom->setText(QStringLiteral("1"));
    // The end of the range follows the page count unless the user set an explicit range with a
    // positive end page.
    FRangeToEnd = PrintData.Range != eprRange || PrintData.EndPage <= 0;
    RBAllClick();

    EDCopies->setText(QString::number(PrintData.Copies));
    // The scale cannot be edited while fit to page is on.
    EDPrintScale->setEnabled(!CBFitToPage->isChecked());
    EDPrintScale->setText(QString::number(PrintData.Scale));
    FTitle = PrintData.Title;
    LBTitle->setText(MinimizeName(PrintData.Title, LBTitle->fontMetrics(), LBTitle->width()));
    LBTitle->setToolTip(PrintData.Title);
    ShowMargins();
  }
  // Runs after the guard has cleared FLoading, so this call counts the pages.
  UpdatePageCount();
}

void TPrintSetupForm::GetData(TKHexEditorPrintData& PrintData) {
  ReadMargins();
  TKHexEditorPrintOptions options;
  options.Set(epoFitToPage, CBFitToPage->isChecked());
  options.Set(epoPageNumbers, CBPageNumbers->isChecked());
  options.Set(epoUseColor, CBUseColor->isChecked());
  options.Set(epoMirrorMargins, CBMirrorMargins->isChecked());
  PrintData.Options = options;
  // When neither All nor Range is checked, the choice is Selected only.
  PrintData.Range = RBAll->isChecked() ? eprAll : RBRange->isChecked() ? eprRange : eprSelectedOnly;
  // Text that does not parse leaves the field with the value already in the record.
  auto read = [](QLineEdit* edit, int32_t& field) {
    if (const auto v = TextToInt(edit->text())) field = *v;
  };
  read(EDRangeFrom, PrintData.StartPage);
  read(EDRangeTo, PrintData.EndPage);
  read(EDCopies, PrintData.Copies);
  read(EDPrintScale, PrintData.Scale);
  PrintData.MarginUnits = FMarginUnits;
  PrintData.Margins = FMargins;
}

void TPrintSetupForm::ReadMargins() {
  auto read = [](QLineEdit* edit, double& field) {
    // Unreadable margin text leaves the previous value in FMargins.
    if (const auto v = TextToFloat(edit->text())) field = *v;
  };
  read(EDLeft, FMargins.Left);
  read(EDRight, FMargins.Right);
  read(EDTop, FMargins.Top);
  read(EDBottom, FMargins.Bottom);
}

void TPrintSetupForm::CheckMargins(bool& Valid) {
  // The returned values are not used; only Valid matters, and checking stops after the first bad
  // edit.
  for (QLineEdit* edit : {EDLeft, EDRight, EDTop, EDBottom}) CheckMarginEdit(edit, FMarginUnits, Valid, 0);
}

void TPrintSetupForm::ShowMargins() {
  // With no item chosen, currentIndex is -1, which is treated as millimeters.
  const int index = std::max(CoBMarginUnits->currentIndex(), 0);
  const TUnitDisplay& d = UnitDisplay[KnownUnits(index)];
  EDLeft->setText(FloatToText(FMargins.Left, d.Decimals));
  EDRight->setText(FloatToText(FMargins.Right, d.Decimals));
  EDTop->setText(FloatToText(FMargins.Top, d.Decimals));
  EDBottom->setText(FloatToText(FMargins.Bottom, d.Decimals));
  const QString symbol = QString::fromLatin1(d.Symbol);
  for (QLabel* l : {LBUnitsLeft, LBUnitsRight, LBUnitsTop, LBUnitsBottom}) l->setText(symbol);
}

void TPrintSetupForm::UpdatePageCount() {
  // Skipped while SetData fills the controls.
  if (FLoading) return;
  const TKHexEditorPrintData pd = Measure();
  // For example, with 5 pages, a from of "8" shows 5. With a to of "3", FRangeToEnd stays false.
  // If the count later drops to 2, to shows 2 and FRangeToEnd becomes true, so a later rise in the
  // count is followed again.
  const int32_t from = TextToInt(EDRangeFrom->text()).value_or(pd.StartPage);
  EDRangeFrom->setText(QString::number(std::min(from, FPageCount)));
  int32_t to = TextToInt(EDRangeTo->text()).value_or(pd.EndPage);
  if (to <= 0 || FRangeToEnd) to = FPageCount;
  EDRangeTo->setText(QString::number(std::min(to, FPageCount)));
  FRangeToEnd = std::min(to, FPageCount) == FPageCount;
}

// Starts from the default record and lays the current controls over it. Without a handler, the
// count is taken as 1.
TKHexEditorPrintData TPrintSetupForm::Measure() {
  TKHexEditorPrintData pd;
  InitPrintData(pd);
  GetData(pd);
  int32_t lineSize = 0;
  if (OnMeasureNeeded) {
    const TKHexEditorPrintSettings settings = OnMeasureNeeded(this, pd);
    FPageCount = settings.PageCount;
    lineSize = settings.LineSize;
  } else {
    FPageCount = 1;
  }
  RBAll->setText(QStringLiteral("All pages (%1)").arg(FPageCount));
  // A count of zero or less means no row fits on the page at the current settings.
  if (FPageCount <= 0) {
    LBLineSize->setText(NoRowFitsText);
  } else if (lineSize > 0) {
    LBLineSize->setText(lineSize == 1 ? QStringLiteral("1 byte per row at this scale")
                                      : QStringLiteral("%1 bytes per row at this scale").arg(lineSize));
  } else {
    LBLineSize->clear();
  }
  return pd;
}

// -------------------------------------------------------------- handlers

void TPrintSetupForm::CBFitToPageClick(QObject* Sender) {
  if (Sender == CBFitToPage) {
    EDPrintScale->setEnabled(!CBFitToPage->isChecked());
  } else if (Sender == EDPrintScale) {
    // Unreadable text becomes 100 and the value is then held to 10 to 500; for example, "5"
    // becomes 10.
    const int32_t v = TextToInt(EDPrintScale->text()).value_or(100);
    EDPrintScale->setText(QString::number(ClampValue(v, 10, 500)));
  }
  // Every path ends with a recount, so any change to the scale or a margin updates the page count
  // and the range.
  UpdatePageCount();
}

void TPrintSetupForm::RBAllClick() {
  const bool range = RBRange->isChecked();
  EDRangeFrom->setEnabled(range);
  EDRangeTo->setEnabled(range);
}

void TPrintSetupForm::EDRangeFromExit() {
  // Holds the start page between 1 and the end page; for example, from "9" with to "4" becomes 4.
  // An unreadable end page counts as the page count.
  const int32_t to = TextToInt(EDRangeTo->text()).value_or(FPageCount);
  const int32_t v = TextToInt(EDRangeFrom->text()).value_or(1);
  EDRangeFrom->setText(QString::number(ClampValue(v, 1, to)));
}

void TPrintSetupForm::EDRangeToExit() {
  // For example, with 12 pages, "20" becomes 12 and the range end follows the page count again.
  const int32_t v = ClampValue(TextToInt(EDRangeTo->text()).value_or(FPageCount), 1, FPageCount);
  EDRangeTo->setText(QString::number(v));
  FRangeToEnd = v == FPageCount;
}

void TPrintSetupForm::CoBMarginUnitsChange() {
  // A margin that can't be read is not converted into something else.
  bool valid = true;
  CheckMargins(valid);
  if (!valid) {
    // Puts the shown unit back to the one the margins are still stored in.
    CoBMarginUnits->setCurrentIndex(KnownUnits(FMarginUnits));
    return;
  }
  // The values shown are converted, so a change of unit rounds them.
  ReadMargins();
  // FMarginUnits changes between the two conversions, so the first conversion uses the old unit
  // and the second uses the new one.
  MarginsToHundredths(FMarginUnits, FMargins);
  FMarginUnits = KnownUnits(CoBMarginUnits->currentIndex());
  HundredthsToMargins(FMarginUnits, FMargins);
  ShowMargins();
}

void TPrintSetupForm::BUPrinterSetupClick() {
  TPrinter& printer = Printer();
  // The printer list is refreshed before its count is checked, so a printer added since the last
  // check is found.
  printer.Refresh();
  if (printer.PrinterCount() == 0) {
    MessageBox(MessageOwner(this), NoPrinterText, QString(), mtCustom, {mbOK});
    return;
  }
  PrinterSetupDialog dialog(printer, this);
  // Another printer or paper changes the page.
  if (ShowModal(&dialog) == mrOk) UpdatePageCount();
}

void TPrintSetupForm::BUPreviewClick() {
  // No preview is shown if the input is invalid or there is no preview form.
  if (!ValidateInput() || !PreviewForm) return;
  TKHexEditorPrintData pd;
  InitPrintData(pd);
  GetData(pd);
  // Printed from the preview, the job keeps its name.
  pd.Title = FTitle;
  PreviewForm->SetData(pd);
  ShowModal(PreviewForm);
}

bool TPrintSetupForm::ValidateInput() {
  bool valid = true;
  CheckIntegerEdit(EDPrintScale, 10, 500, valid, 100);
  CheckMargins(valid);
  // Margins typed without leaving their edit count too.
  if (valid) Measure();
  // The message goes to the scale edit, or to the left margin edit when fit to page has disabled
  // the scale edit.
  if (valid && FPageCount <= 0) {
    RejectEdit(EDPrintScale->isEnabled() ? EDPrintScale : EDLeft, NoRowFitsText, valid);
  }
  // The end page is checked against the page count that Measure just computed, and the start page
  // against the end page that was accepted. If the end page fails, the check of the start page is
  // skipped.
  const int32_t to = CheckIntegerEdit(EDRangeTo, 1, FPageCount, valid, 1);
  CheckIntegerEdit(EDRangeFrom, 1, to, valid, 1);
  CheckIntegerEdit(EDCopies, 1, 100, valid, 1);
  return valid;
}

void TPrintSetupForm::done(int r) {
  // On invalid input the dialog stays open with the focus on the bad edit.
  if (r == mrOk && !ValidateInput()) return;
  QDialog::done(r);
}

// Escape and closing the window go through done with mrCancel, which skips validation.
void TPrintSetupForm::reject() { done(mrCancel); }
