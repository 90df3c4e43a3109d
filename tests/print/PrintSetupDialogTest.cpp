// The print dialog: filling and reading back, margin units with their
// rounding and the locale's decimal separator, the live page count, the
// corrections on leaving an edit, validation, the printer's setup dialog
// and the preview.

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "print/DialogRecorder.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintSetupDialog.h"
#include "print/PrinterSetupDialog.h"
#include "print/PrintSupport.h"
#include "support/LayoutChecks.h"

namespace {

class PrintSetupTest : public testing::Test {
 protected:
  PrintSetupTest() {
    // Filling the editor with 5000 bytes gives a document whose measured page count is above zero
    // at default settings, which the page-count tests assert before they change anything.
    ed.setBytes(std::string(5000, 'x'));
    // The dialog calls this each time it needs a page count. Tests read calls to see which changes
    // trigger a new count; filling the dialog once gives 1.
    form->setMeasure([this](PrintData& data) {
      ++calls;
      PrintSettings settings;
      // The editor's own print job does the measuring, so row widths and page counts are real. A
      // failed measure is reported at this expectation.
      EXPECT_TRUE(PrintJob::of(&ed)->measure(data, settings, false));
      // Only the page count is overridden. Bytes per row and the other measured settings stay as
      // the editor gave them.
      if (fixedPages >= 0) settings.pageCount = fixedPages;
      return settings;
    });
  }

  // Shows the dialog filled from pd and moves the focus away from the edits.
  void open(bool selAvail = false) {
    form->setData(pd, selAvail);
    form->show();
    // With the focus on Cancel, no edit holds it, so the first type() call is a real move into an
    // edit and back out, and its focus-out handling runs.
    ASSERT_TRUE(giveFocus(form->cancelButton()));
  }

  // Leaves an edit for another control, as a Tab or a click would.
  void type(QLineEdit* edit, const QString& text) {
    ASSERT_TRUE(giveFocus(edit));
    edit->setText(text);
    ASSERT_TRUE(giveFocus(form->cancelButton()));
  }

  void chooseUnit(MarginUnits units) {
    // setCurrentIndex alone does not emit QComboBox::activated, because Qt sends that signal only
    // for user choices. Emitting it by hand runs the dialog's unit-change handler.
    form->marginUnitsBox()->setCurrentIndex(units);
    emit form->marginUnitsBox()->activated(units);
  }

  // Members are destroyed in reverse order. owner, and with it the dialog as its Qt child, goes
  // before ed and printer, so the dialog never outlives the editor or printer it measured with.
  PrinterScope printer{std::make_unique<NoPrinter>()};
  PrintTestEditor ed;
  QWidget owner;  // the window that opens the dialog
  // The dialog is deleted by owner's destructor through Qt parent ownership, so this raw pointer
  // needs no delete.
  PrintSetupDialog* form = new PrintSetupDialog(&owner);
  PrintData pd;
  // Collects the message boxes and modal forms the dialog raises. messages() gives their texts,
  // asked their details, and onForm lets a test act inside a shown modal form.
  DialogRecorder user;
  // Number of times the measure callback has run.
  int calls = 0;
  // The page count the callback gives; -1: the editor's.
  int32_t fixedPages = -1;
};

TEST_F(PrintSetupTest, SetDataFillsEveryControlAndGetDataReadsThemBack) {
  pd.marginUnits = emuInches;
  pd.margins = {0.5, 1, 0.25, 2};
  pd.options = {epoPageNumbers, epoMirrorMargins};
  pd.range = eprRange;
  pd.startPage = 2;
  pd.endPage = 3;
  pd.copies = 4;
  pd.scale = 150;
  pd.title = QStringLiteral("/tmp/a.bin");
  form->setData(pd, false);

  EXPECT_EQ(form->marginUnitsBox()->currentIndex(), int(emuInches));
  // Inches are shown with two decimals, so 0.5 becomes "0.50" and 1 becomes "1.00".
  EXPECT_EQ(form->leftEdit()->text(), "0.50");
  EXPECT_EQ(form->topEdit()->text(), "1.00");
  EXPECT_EQ(form->rightEdit()->text(), "0.25");
  EXPECT_EQ(form->bottomEdit()->text(), "2.00");
  EXPECT_EQ(form->bottomUnitLabel()->text(), "\"");
  // Fit to page is not among pd.options, so its box is off and the scale edit stays enabled.
  EXPECT_FALSE(form->fitToPageBox()->isChecked());
  EXPECT_TRUE(form->scaleEdit()->isEnabled());
  EXPECT_EQ(form->scaleEdit()->text(), "150");
  EXPECT_TRUE(form->pageNumbersBox()->isChecked());
  EXPECT_TRUE(form->mirrorMarginsBox()->isChecked());
  EXPECT_FALSE(form->useColorBox()->isChecked());
  EXPECT_TRUE(form->rangeButton()->isChecked());
  EXPECT_TRUE(form->rangeFromEdit()->isEnabled());
  EXPECT_EQ(form->rangeFromEdit()->text(), "2");
  EXPECT_EQ(form->rangeToEdit()->text(), "3");
  EXPECT_EQ(form->copiesEdit()->text(), "4");
  EXPECT_EQ(form->titleLabel()->text(), "/tmp/a.bin");
  EXPECT_EQ(calls, 1) << "one page count, after the controls are filled";
  EXPECT_EQ(form->allPagesButton()->text(), QStringLiteral("All pages (%1)").arg(form->pageCount()));

  form->useColorBox()->setChecked(true);
  form->allPagesButton()->setChecked(true);
  form->leftEdit()->setText("1.5");
  form->scaleEdit()->setText("250");
  form->copiesEdit()->setText("two");  // not a number: the record keeps its value
  PrintData back;
  back.copies = 9;
  back.title = QStringLiteral("kept");
  back.previewPage = 7;
  // getData writes only what the controls hold. Copies stays 9 because "two" is unreadable, and
  // title and previewPage, which no control edits, keep the values set on back.
  form->getData(back);
  // Options are rebuilt from the check boxes, so checking colour adds epoUseColor to the two
  // options loaded earlier.
  EXPECT_EQ(back.options, (PrintOptions{epoPageNumbers, epoMirrorMargins, epoUseColor}));
  EXPECT_EQ(back.range, eprAll);
  EXPECT_EQ(back.scale, 250);
  EXPECT_EQ(back.copies, 9);
  EXPECT_EQ(back.marginUnits, emuInches);
  // Only the left margin was changed. The others come back as loaded, still in inches.
  EXPECT_EQ(back.margins, (PrintMargins{1.5, 1, 0.25, 2}));
  EXPECT_EQ(back.title, "kept");
  EXPECT_EQ(back.previewPage, 7);
}

TEST_F(PrintSetupTest, SelectionIsOfferedWheneverThereIsOne) {
  // Each case fills the dialog afresh. With a selection, Selected only wins over any stored range;
  // without one, a stored eprSelectedOnly falls back to All pages.
  struct {
    bool selAvail;
    PrintRange range;
    QRadioButton* expected;
  } const cases[] = {
      {true, eprRange, form->selectedOnlyButton()},
      {true, eprAll, form->selectedOnlyButton()},
      {false, eprSelectedOnly, form->allPagesButton()},
      {false, eprRange, form->rangeButton()},
      {false, eprAll, form->allPagesButton()},
  };
  for (const auto& c : cases) {
    pd.range = c.range;
    form->setData(pd, c.selAvail);
    EXPECT_TRUE(c.expected->isChecked()) << c.selAvail << " " << int(c.range);
    EXPECT_EQ(form->selectedOnlyButton()->isEnabled(), c.selAvail);
    // The range edits are enabled only while Range is the checked button.
    EXPECT_EQ(form->rangeToEdit()->isEnabled(), c.expected == form->rangeButton());
  }
}

TEST_F(PrintSetupTest, LongTitleIsShortenedByLeavingOutLeadingFolders) {
  pd.title = QStringLiteral("/home/someone/projects/with/a/very/deep/tree/of/folders/and/more/of/them") +
             QStringLiteral("/and/then/some/more/folders/below/those/that/never/seem/to/end/dump.bin");
  form->setData(pd, false);
  const QString shown = form->titleLabel()->text();
  // The path is expected to be elided at the front with "...", keeping the file name and its
  // nearest folders, and to fit inside the label's width.
  EXPECT_TRUE(shown.startsWith("...")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/to/end/dump.bin")) << shown.toStdString();
  EXPECT_LE(form->titleLabel()->fontMetrics().horizontalAdvance(shown), form->titleLabel()->width());
}

TEST_F(PrintSetupTest, NothingIsCutOffOrOverlapping) {
  pd.title = QStringLiteral("/tmp/file.bin");
  // A five-digit page count makes the All pages label as wide as this test gets it.
  fixedPages = 99999;
  open();
  ASSERT_EQ(form->allPagesButton()->text(), "All pages (99999)");
  ASSERT_FALSE(form->lineSizeLabel()->text().isEmpty());
  // Every unit from millimetres to hundredths of an inch is visited, which relies on those enum
  // values being contiguous. The layout is checked after each switch because the unit labels
  // change.
  for (int units = emuMillimeters; units <= emuHundredthsOfInch; ++units) {
    chooseUnit(MarginUnits(units));
    EXPECT_EQ(layoutFaults(form), QStringList()) << units;
  }
  // The printer's own dialog too.
  PrinterSetupDialog printerSetup(systemPrinter(), form);
  printerSetup.show();
  EXPECT_EQ(layoutFaults(&printerSetup), QStringList());
}

// Margin texts expected in one locale after each unit switch. name also becomes the
// instantiation's test name.
struct UnitCase {
  const char* name;
  QLocale::Language language;
  // Centimetres, then millimetres, inches and millimetres again.
  const char *cm, *mm, *inches, *mmAgain;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitSwitchTest : public PrintSetupTest, public testing::WithParamInterface<UnitCase> {
 protected:
  // The locale is set before the test body runs, so the dialog formats and parses margins with
  // that locale's separator. TearDown restores C so later tests see point decimals.
  void SetUp() override { QLocale::setDefault(QLocale(GetParam().language)); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(UnitSwitchTest, ConvertsTheShownValuesWithTheirRounding) {
  const UnitCase& c = GetParam();
  form->setData(pd, false);  // 1 cm each
  EXPECT_EQ(form->leftEdit()->text(), c.cm);
  EXPECT_EQ(form->leftUnitLabel()->text(), "cm");
  chooseUnit(emuMillimeters);
  EXPECT_EQ(form->leftEdit()->text(), c.mm);
  EXPECT_EQ(form->topUnitLabel()->text(), "mm");
  // 10 mm is 0.3937 inch, shown to two decimals as 0.39.
  chooseUnit(emuInches);
  EXPECT_EQ(form->rightEdit()->text(), c.inches);
  // 0.39 inch is 9.906 mm: the rounded inches are converted.
  chooseUnit(emuMillimeters);
  EXPECT_EQ(form->bottomEdit()->text(), c.mmAgain);
  chooseUnit(emuHundredthsOfInch);
  // Shown as 39, derived from the rounded 0.39 inch, not from the 1 cm first loaded.
  EXPECT_EQ(form->topEdit()->text(), "39");
  EXPECT_EQ(form->rightUnitLabel()->text(), "\".100");

  // What the user types is read with the same separator.
  chooseUnit(emuCentimeters);
  // Turns "1.0" into "2.0", or "1,0" into "2,0", keeping the locale's separator.
  form->leftEdit()->setText(QString::fromLatin1(c.cm).replace('1', '2'));
  PrintData back;
  form->getData(back);
  EXPECT_EQ(back.marginUnits, emuCentimeters);
  EXPECT_DOUBLE_EQ(back.margins.left, 2.0);
  EXPECT_DOUBLE_EQ(back.margins.top, 1.0) << "39 hundredths shown as 1.0 cm are read as shown";
}

// German writes decimals with a comma. The millimetre texts have no decimals, so they read the
// same in both locales.
INSTANTIATE_TEST_SUITE_P(Locales, UnitSwitchTest,
                         testing::Values(UnitCase{"Point", QLocale::C, "1.0", "10", "0.39", "10"},
                                         UnitCase{"Comma", QLocale::German, "1,0", "10", "0,39", "10"}),
                         [](const testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST_F(PrintSetupTest, UnitChangeWithAnUnreadableMarginSaysSoAndKeepsTheUnit) {
  open();
  // Unreadable text in one edit while centimetres are the active unit.
  form->topEdit()->setText("a lot");
  chooseUnit(emuMillimeters);
  EXPECT_EQ(user.messages(),
            std::vector<QString>{"\"a lot\" is not a number. Type the margin in centimeters, for example 1.5."});
  // After the refusal the box is set back to centimetres and marginUnits() agrees, so the shown
  // unit and the stored unit stay in step.
  EXPECT_EQ(form->marginUnitsBox()->currentIndex(), int(emuCentimeters));
  EXPECT_EQ(form->marginUnits(), emuCentimeters);
  EXPECT_EQ(form->topEdit()->text(), "a lot") << "nothing typed is lost";
  // The readable margins are not converted either, so no edit is left in a unit other than the one
  // in the box.
  EXPECT_EQ(form->leftEdit()->text(), "1.0");
  EXPECT_EQ(QApplication::focusWidget(), form->topEdit());
}

TEST_F(PrintSetupTest, PageCountFollowsTheChangesThatMatter) {
  pd.options = {};
  open();
  const int32_t before = form->pageCount();
  ASSERT_GT(before, 0);
  EXPECT_EQ(calls, 1);

  type(form->topEdit(), "8");  // centimetres: fewer rows on a page
  EXPECT_EQ(calls, 2);
  EXPECT_GT(form->pageCount(), before);
  EXPECT_EQ(form->allPagesButton()->text(), QStringLiteral("All pages (%1)").arg(form->pageCount()));
  // In a Qt button text '&' marks a mnemonic, so the count is expected to appear without one.
  EXPECT_FALSE(form->allPagesButton()->text().contains('&'));

  // Each change that affects layout costs one measure: fit to page on makes 3, page numbers 4, fit
  // to page off 5, and the new scale 6.
  form->fitToPageBox()->click();
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(form->scaleEdit()->isEnabled());
  form->pageNumbersBox()->click();
  EXPECT_EQ(calls, 4);
  form->fitToPageBox()->click();
  type(form->scaleEdit(), "200");
  EXPECT_EQ(calls, 6);

  // Colour, mirrored margins and copies do not change the pages.
  form->useColorBox()->click();
  form->mirrorMarginsBox()->click();
  type(form->copiesEdit(), "3");
  EXPECT_EQ(calls, 6);
}

TEST_F(PrintSetupTest, DialogSaysHowManyBytesARowHoldsAtTheScale) {
  pd.options = {};
  open();
  // Cells of 10 pixels at 96 ppi: the whole row fits at 50 %, not at 200 %.
  type(form->scaleEdit(), "50");
  EXPECT_EQ(form->lineSizeLabel()->text(), "16 bytes per row at this scale");
  type(form->scaleEdit(), "200");
  EXPECT_EQ(form->lineSizeLabel()->text(), "6 bytes per row at this scale");
  form->fitToPageBox()->click();
  // Fit to page ignores the scale edit, so the row is back to its full 16 bytes.
  EXPECT_EQ(form->lineSizeLabel()->text(), "16 bytes per row at this scale");

  // Not even one byte fits: no page, and Print says why.
  form->fitToPageBox()->click();
  // At 500 % not one cell fits, so the measured page count is 0.
  type(form->scaleEdit(), "500");
  EXPECT_EQ(form->lineSizeLabel()->text(), "No row fits on the page with these margins and this scale.");
  EXPECT_EQ(form->allPagesButton()->text(), "All pages (0)");
  // Print is refused and the dialog stays open. The focus goes to the scale edit, the setting to
  // change.
  form->printButton()->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(user.messages(), std::vector<QString>{"No row fits on the page with these margins and this scale."});
  EXPECT_EQ(QApplication::focusWidget(), form->scaleEdit());
}

TEST_F(PrintSetupTest, RangeToTheLastPageFollowsThePageCount) {
  pd.options = {};
  pd.range = eprRange;
  pd.startPage = 2;
  pd.endPage = 0;  // to the end
  fixedPages = 3;
  open();
  // With endPage 0, the To edit shows the last page, here 3.
  EXPECT_EQ(form->rangeToEdit()->text(), "3");
  fixedPages = 7;
  type(form->topEdit(), "2");
  EXPECT_EQ(form->rangeToEdit()->text(), "7") << "the last page follows";
  type(form->rangeToEdit(), "5");
  fixedPages = 9;
  type(form->topEdit(), "3");
  EXPECT_EQ(form->rangeToEdit()->text(), "5") << "a range the user chose stays";
  fixedPages = 4;
  // Four pages clamp the chosen 5 down to 4. That equals the last page, so when six pages come the
  // end follows again to 6.
  type(form->topEdit(), "4");
  EXPECT_EQ(form->rangeToEdit()->text(), "4");
  fixedPages = 6;
  type(form->topEdit(), "5");
  EXPECT_EQ(form->rangeToEdit()->text(), "6") << "clamped to the last page, it follows again";
  EXPECT_EQ(form->rangeFromEdit()->text(), "2");

  // All pages shows the whole document, however many pages the last print had.
  form->hide();
  // Set before open, so setData sees the new range.
  pd.range = eprAll;
  pd.startPage = 1;
  pd.endPage = 2;
  fixedPages = 5;
  open();
  EXPECT_EQ(form->rangeFromEdit()->text(), "1");
  EXPECT_EQ(form->rangeToEdit()->text(), "5");
}

TEST_F(PrintSetupTest, LeavingAnEditCorrectsItsValue) {
  fixedPages = 5;
  pd.options = {};
  pd.range = eprRange;
  open();
  // The cases run in order on one dialog, so each starts from the previous result. After To
  // becomes 2, a From of 4 is clamped to 2, and an empty From becomes 1. Scale is clamped to 10 to
  // 500, and unreadable text gives 100. To is clamped to 1 to 5, and unreadable text gives the
  // last page.
  struct {
    QLineEdit* edit;
    const char* typed;
    const char* shown;
  } const cases[] = {
      {form->scaleEdit(), "700", "500"}, {form->scaleEdit(), "abc", "100"}, {form->scaleEdit(), "3", "10"},
      {form->rangeToEdit(), "9", "5"},        {form->rangeToEdit(), "-1", "1"},       {form->rangeToEdit(), "x", "5"},
      {form->rangeToEdit(), "2", "2"},        {form->rangeFromEdit(), "4", "2"},      {form->rangeFromEdit(), "", "1"},
  };
  for (const auto& c : cases) {
    type(c.edit, c.typed);
    EXPECT_EQ(c.edit->text(), c.shown) << c.edit->objectName().toStdString() << " " << c.typed;
  }
  // Corrections are silent; no message box is raised.
  EXPECT_TRUE(user.asked.empty());
}

// One refused input: the edit's objectName, the text typed and the single message expected.
struct ValidationCase {
  const char* name;
  const char* editName;
  const char* text;
  QString message;
};

void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class ValidationTest : public PrintSetupTest, public testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationTest, PrintIsRefusedWithOneMessageAndTheFocusOnTheEdit) {
  const ValidationCase& c = GetParam();
  fixedPages = 5;
  pd.options = {};
  pd.range = eprRange;
  open();
  // The edit is found by objectName, so the names in the cases must match the dialog's.
  auto* edit = form->findChild<QLineEdit*>(c.editName);
  ASSERT_NE(edit, nullptr);
  // Typed without leaving the edit, then Enter: no correction on the way.
  edit->setText(c.text);
  form->printButton()->click();
  EXPECT_TRUE(form->isVisible()) << "the dialog stays open";
  ASSERT_EQ(user.messages(), std::vector<QString>{c.message});
  // The message box is owned by the window that opened the dialog and has no caption, no icon and
  // only OK.
  EXPECT_EQ(user.asked[0].owner, &owner);
  EXPECT_EQ(user.asked[0].caption, QString());
  EXPECT_EQ(user.asked[0].type, QMessageBox::NoIcon);
  EXPECT_EQ(user.asked[0].buttons, (QMessageBox::Ok));
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(edit->text(), c.text) << "the values stay as typed";
}

// 4294967297 is 2^32 + 1. It is expected to be reported as unreadable, not read as some 32-bit
// value. "3 pages" shows that trailing text is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Faults, ValidationTest,
    testing::Values(ValidationCase{"ScaleBelow", "scale", "5", "Integer value out of range 10 to 500."},
                    ValidationCase{"RangeToZero", "rangeTo", "0", "Integer value out of range 1 to 5."},
                    ValidationCase{"RangeToLetters", "rangeTo", "five", "Bad integer value."},
                    ValidationCase{"RangeToTrailingText", "rangeTo", "3 pages", "Bad integer value."},
                    ValidationCase{"RangeFromBeyondTo", "rangeFrom", "6", "Integer value out of range 1 to 5."},
                    ValidationCase{"CopiesAbove", "copies", "101", "Integer value out of range 1 to 100."},
                    ValidationCase{"CopiesEmpty", "copies", "", "Bad integer value."},
                    ValidationCase{"CopiesBeyond32Bits", "copies", "4294967297", "Bad integer value."},
                    ValidationCase{"MarginLetters", "left", "abc",
                                   "\"abc\" is not a number. Type the margin in centimeters, for example 1.5."},
                    // With a point for decimals the comma is no separator.
                    ValidationCase{"MarginWithTheOtherSeparator", "bottom", "1,5",
                                   "\"1,5\" is not a number. Type the margin in centimeters, for example 1.5."},
                    ValidationCase{"MarginEmpty", "top", " ", "Type the margin in centimeters, for example 1.5."},
                    ValidationCase{"MarginNegative", "right", "-1",
                                   "A margin can't be negative. Type the margin in centimeters, for example 1.5."}),
    [](const testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

TEST_F(PrintSetupTest, OnlyTheFirstFaultIsReported) {
  fixedPages = 5;
  pd.options = {};
  pd.range = eprRange;
  open();
  // To at 2 is valid, From at 4 exceeds it, and copies at 0 is also bad. Only the From message,
  // with 2 as its upper bound, appears, so From is checked before copies.
  form->rangeToEdit()->setText("2");
  form->rangeFromEdit()->setText("4");
  form->copiesEdit()->setText("0");
  form->printButton()->click();
  EXPECT_EQ(user.messages(), std::vector<QString>{"Integer value out of range 1 to 2."});
  EXPECT_EQ(QApplication::focusWidget(), form->rangeFromEdit());
}

TEST_F(PrintSetupTest, ValidInputPrintsAndCancelNeedsNone) {
  fixedPages = 5;
  open();
  // A leading space and a plus sign are accepted.
  form->copiesEdit()->setText(" +3");
  form->printButton()->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_TRUE(user.asked.empty());

  // Cancel and Escape close the dialog without validating, even with copies at 0.
  for (bool escape : {false, true}) {
    open();
    form->copiesEdit()->setText("0");
    if (escape) {
      QTest::keyClick(form->copiesEdit(), Qt::Key_Escape);
    } else {
      form->cancelButton()->click();
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
  EXPECT_TRUE(user.asked.empty());
}

TEST_F(PrintSetupTest, PrinterSetupAsksForPrinterPaperAndOrientationOnly) {
  open();
  // With no printer, Printer Setup gives one message owned by owner, and the print dialog stays
  // open.
  form->printerSetupButton()->click();
  EXPECT_EQ(user.messages(), std::vector<QString>{"No printer is installed on this computer."});
  EXPECT_EQ(user.asked[0].owner, &owner);
  EXPECT_EQ(user.asked[0].caption, QString());
  EXPECT_TRUE(form->isVisible());

  // At a fixed scale a smaller sheet holds fewer rows; Cancel keeps the A4.
  QTemporaryDir dir;
  // a4 is destroyed before dir, so the folder of the PDF file outlives the printer writing to it.
  PrinterScope a4{std::make_unique<PdfPrinter>(dir.filePath("x.pdf"), QPageSize(QPageSize::A4), 300)};
  pd.options = {};
  open();
  const int32_t onA4 = form->pageCount();
  // Rejected comes first: the callback changes paper and orientation and then cancels, and the
  // count and paper must stay unchanged. Accepted then keeps A5 landscape.
  for (const int result : {QDialog::Rejected, QDialog::Accepted}) {
    user.onForm = [&](QDialog* shown) {
      auto* setup = qobject_cast<PrinterSetupDialog*>(shown);
      ASSERT_NE(setup, nullptr);
      EXPECT_EQ(setup->windowTitle(), "Printer Setup");
      EXPECT_EQ(setup->printerBox()->currentText(), systemPrinter().printers().at(0));
      EXPECT_EQ(setup->paperBox()->currentText(), QPageSize(QPageSize::A4).name());
      EXPECT_TRUE(setup->portraitButton()->isChecked());
      // No pages, copies or margins: the print dialog asks for those.
      EXPECT_TRUE(setup->findChildren<QLineEdit*>().isEmpty());
      EXPECT_TRUE(setup->findChildren<QSpinBox*>().isEmpty());
      setup->paperBox()->setCurrentText(QPageSize(QPageSize::A5).name());
      setup->landscapeButton()->setChecked(true);
      setup->done(result);
    };
    form->printerSetupButton()->click();
    if (result == QDialog::Rejected) {
      EXPECT_EQ(form->pageCount(), onA4);
      EXPECT_TRUE(systemPrinter().paperSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    }
  }
  EXPECT_TRUE(systemPrinter().paperSize().isEquivalentTo(QPageSize(QPageSize::A5)));
  EXPECT_EQ(systemPrinter().orientation(), QPageLayout::Landscape);
  EXPECT_GT(form->pageCount(), onA4);
  // The count is measured again after the accepted setup, and the All pages label shows the new
  // value.
  EXPECT_EQ(form->allPagesButton()->text(), QStringLiteral("All pages (%1)").arg(form->pageCount()));
  // Only the no-printer message was raised; the setup dialog itself is no message.
  EXPECT_EQ(user.messages().size(), 1u);
}

TEST_F(PrintSetupTest, PreviewShowsTheSettingsAsTheyStand) {
  // Parented to owner, so the fixture's owner deletes it.
  auto* preview = new PrintPreviewWindow(&ed, nullptr, &owner);
  form->setPreviewWindow(preview);
  pd.title = QStringLiteral("/tmp/file.bin");
  pd.options = {};
  open();
  // These are set without leaving the edits, so no correction runs; the preview must still see the
  // values.
  form->scaleEdit()->setText("250");
  form->leftEdit()->setText("3.0");
  PrintData seen;
  // Runs while the preview is shown modally and copies the data it was given.
  user.onForm = [&](QDialog* shown) {
    EXPECT_EQ(shown, preview);
    seen = preview->preview()->printData();
  };
  form->previewButton()->click();
  ASSERT_EQ(user.asked.size(), 1u);
  // asked records modal forms as well as messages, and Kind tells them apart.
  EXPECT_EQ(user.asked[0].Kind, dkModalForm);
  EXPECT_EQ(seen.scale, 250);
  EXPECT_EQ(seen.margins.left, 3.0);
  EXPECT_EQ(seen.title, pd.title) << "a print from the preview keeps the name";
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->scaleEdit()->text(), "250");

  // With invalid copies no preview is shown. asked grows only by the message, to 2.
  form->copiesEdit()->setText("0");
  form->previewButton()->click();
  EXPECT_EQ(user.messages(), std::vector<QString>{"Integer value out of range 1 to 100."});
  EXPECT_EQ(user.asked.size(), 2u) << "no preview with invalid input";
}

}  // namespace
