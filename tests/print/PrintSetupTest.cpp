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

#include "print/FormSupport.h"
#include "print/Preview.h"
#include "print/PrintSetup.h"
#include "print/PrinterSetupDialog.h"
#include "print/PrintSupport.h"

namespace {

class PrintSetupTest : public testing::Test {
 protected:
  PrintSetupTest() {
    // 5000 bytes make the measured page count above zero before any setting changes.
    ed.SetBytes(std::string(5000, 'x'));
    // The dialog raises this whenever it needs a page count and passes itself as sender. The count
    // of calls shows which changes trigger a new measure.
    form->OnMeasureNeeded = [this](TPrintSetupForm* sender, TKHexEditorPrintData& data) {
      EXPECT_EQ(sender, form);
      ++calls;
      TKHexEditorPrintSettings settings;
      // The editor measures the real pages. A failing measure is reported here instead of giving a
      // silent zero.
      EXPECT_TRUE(ed.MeasurePages(data, settings, false));
      // Only the page count is forced; bytes per row stay as measured.
      if (fixedPages >= 0) settings.PageCount = fixedPages;
      return settings;
    };
  }

  // Shows the dialog filled from pd and moves the focus away from the edits.
  void Open(bool selAvail = false) {
    form->SetData(pd, selAvail);
    form->show();
    // With the focus on Cancel, no edit holds it, so Type() enters and leaves an edit for real and
    // its focus-out handling runs.
    ASSERT_TRUE(GiveFocus(form->BUCancel));
  }

  // Leaves an edit for another control, as a Tab or a click would.
  void Type(QLineEdit* edit, const QString& text) {
    ASSERT_TRUE(GiveFocus(edit));
    edit->setText(text);
    ASSERT_TRUE(GiveFocus(form->BUCancel));
  }

  void ChooseUnit(TKHexEditorMarginUnits units) {
    // setCurrentIndex does not emit activated, which Qt reserves for user choices. The signal is
    // emitted by hand to run the unit-change handler.
    form->CoBMarginUnits->setCurrentIndex(units);
    emit form->CoBMarginUnits->activated(units);
  }

  // Destroyed last of the members. owner, and the form as its Qt child, go before ed and printer.
  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TPrintTestEditor ed;
  QWidget owner;  // the window that opens the dialog
  // Deleted by owner through Qt parent ownership, so no delete is needed.
  TPrintSetupForm* form = new TPrintSetupForm(&owner);
  TKHexEditorPrintData pd;
  // Collects the dialogs the form raises: Messages() gives their texts, Asked their details, and
  // OnForm acts inside a shown modal form.
  TDialogRecorder user;
  int calls = 0;
  // The page count the callback gives; -1: the editor's.
  int32_t fixedPages = -1;
};

TEST_F(PrintSetupTest, SetDataFillsEveryControlAndGetDataReadsThemBack) {
  pd.MarginUnits = emuInches;
  pd.Margins = {0.5, 1, 0.25, 2};
  pd.Options = {epoPageNumbers, epoMirrorMargins};
  pd.Range = eprRange;
  pd.StartPage = 2;
  pd.EndPage = 3;
  pd.Copies = 4;
  pd.Scale = 150;
  pd.Title = QStringLiteral("/tmp/a.bin");
  form->SetData(pd, false);

  EXPECT_EQ(form->CoBMarginUnits->currentIndex(), int(emuInches));
  // Inches are shown with two decimals: 0.5 as "0.50" and 2 as "2.00".
  EXPECT_EQ(form->EDLeft->text(), "0.50");
  EXPECT_EQ(form->EDTop->text(), "1.00");
  EXPECT_EQ(form->EDRight->text(), "0.25");
  EXPECT_EQ(form->EDBottom->text(), "2.00");
  EXPECT_EQ(form->LBUnitsBottom->text(), "\"");
  EXPECT_FALSE(form->CBFitToPage->isChecked());
  EXPECT_TRUE(form->EDPrintScale->isEnabled());
  EXPECT_EQ(form->EDPrintScale->text(), "150");
  EXPECT_TRUE(form->CBPageNumbers->isChecked());
  EXPECT_TRUE(form->CBMirrorMargins->isChecked());
  EXPECT_FALSE(form->CBUseColor->isChecked());
  EXPECT_TRUE(form->RBRange->isChecked());
  EXPECT_TRUE(form->EDRangeFrom->isEnabled());
  EXPECT_EQ(form->EDRangeFrom->text(), "2");
  EXPECT_EQ(form->EDRangeTo->text(), "3");
  EXPECT_EQ(form->EDCopies->text(), "4");
  EXPECT_EQ(form->LBTitle->text(), "/tmp/a.bin");
  EXPECT_EQ(calls, 1) << "one page count, after the controls are filled";
  EXPECT_EQ(form->RBAll->text(), QStringLiteral("All pages (%1)").arg(form->PageCount()));

  form->CBUseColor->setChecked(true);
  form->RBAll->setChecked(true);
  form->EDLeft->setText("1.5");
  form->EDPrintScale->setText("250");
  form->EDCopies->setText("two");  // not a number: the record keeps its value
  TKHexEditorPrintData back;
  back.Copies = 9;
  back.Title = QStringLiteral("kept");
  back.PreviewPage = 7;
  // GetData fills only what the controls hold. Copies keeps 9 because "two" is unreadable; Title
  // and PreviewPage have no control and keep their values.
  form->GetData(back);
  EXPECT_EQ(back.Options, (TKHexEditorPrintOptions{epoPageNumbers, epoMirrorMargins, epoUseColor}));
  EXPECT_EQ(back.Range, eprAll);
  EXPECT_EQ(back.Scale, 250);
  EXPECT_EQ(back.Copies, 9);
  EXPECT_EQ(back.MarginUnits, emuInches);
  EXPECT_EQ(back.Margins, (TKHexEditorMargins{1.5, 1, 0.25, 2}));
  EXPECT_EQ(back.Title, "kept");
  EXPECT_EQ(back.PreviewPage, 7);
}

TEST_F(PrintSetupTest, SelectionIsOfferedWheneverThereIsOne) {
  struct {
    bool SelAvail;
    TKHexEditorPrintRange Range;
    QRadioButton* Expected;
  } const cases[] = {
      {true, eprRange, form->RBSelectedOnly},
      {true, eprAll, form->RBSelectedOnly},
      {false, eprSelectedOnly, form->RBAll},
      {false, eprRange, form->RBRange},
      {false, eprAll, form->RBAll},
  };
  for (const auto& c : cases) {
    pd.Range = c.Range;
    // Each case refills the form. A selection wins over any stored range; without one, a stored
    // eprSelectedOnly falls back to All pages.
    form->SetData(pd, c.SelAvail);
    EXPECT_TRUE(c.Expected->isChecked()) << c.SelAvail << " " << int(c.Range);
    EXPECT_EQ(form->RBSelectedOnly->isEnabled(), c.SelAvail);
    EXPECT_EQ(form->EDRangeTo->isEnabled(), c.Expected == form->RBRange);
  }
}

TEST_F(PrintSetupTest, LongTitleIsShortenedByLeavingOutLeadingFolders) {
  pd.Title = QStringLiteral("/home/someone/projects/with/a/very/deep/tree/of/folders/and/more/of/them") +
             QStringLiteral("/and/then/some/more/folders/below/those/that/never/seem/to/end/dump.bin");
  form->SetData(pd, false);
  const QString shown = form->LBTitle->text();
  // The path is expected to be elided at the front and to fit within the label, keeping the file
  // name and its nearest folders.
  EXPECT_TRUE(shown.startsWith("...")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/to/end/dump.bin")) << shown.toStdString();
  EXPECT_LE(form->LBTitle->fontMetrics().horizontalAdvance(shown), form->LBTitle->width());
}

// Expected margin texts for one locale after each unit switch; Name names the instantiation.
struct UnitCase {
  const char* Name;
  QLocale::Language Language;
  // Centimetres, then millimetres, inches and millimetres again.
  const char *Cm, *Mm, *Inches, *MmAgain;
};

// Makes gtest print a case by name instead of its raw bytes.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.Name; }

class UnitSwitchTest : public PrintSetupTest, public testing::WithParamInterface<UnitCase> {
 protected:
  // The locale is set before the body so margins are formatted and parsed with its separator.
  // TearDown returns to C for later tests.
  void SetUp() override { QLocale::setDefault(QLocale(GetParam().Language)); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(UnitSwitchTest, ConvertsTheShownValuesWithTheirRounding) {
  const UnitCase& c = GetParam();
  form->SetData(pd, false);  // 1 cm each
  EXPECT_EQ(form->EDLeft->text(), c.Cm);
  EXPECT_EQ(form->LBUnitsLeft->text(), "cm");
  ChooseUnit(emuMillimeters);
  EXPECT_EQ(form->EDLeft->text(), c.Mm);
  EXPECT_EQ(form->LBUnitsTop->text(), "mm");
  // 10 mm is 0.3937 inch, shown to two decimals as 0.39.
  ChooseUnit(emuInches);
  EXPECT_EQ(form->EDRight->text(), c.Inches);
  // 0.39 inch is 9.906 mm: the rounded inches are converted.
  ChooseUnit(emuMillimeters);
  EXPECT_EQ(form->EDBottom->text(), c.MmAgain);
  ChooseUnit(emuHundredthsOfInch);
  // 39 comes from the rounded 0.39 inch, not from the 1 cm first loaded.
  EXPECT_EQ(form->EDTop->text(), "39");
  EXPECT_EQ(form->LBUnitsRight->text(), "\".100");

  // What the user types is read with the same separator.
  ChooseUnit(emuCentimeters);
  // "1.0" becomes "2.0", and "1,0" becomes "2,0", keeping the locale's separator.
  form->EDLeft->setText(QString::fromLatin1(c.Cm).replace('1', '2'));
  TKHexEditorPrintData back;
  form->GetData(back);
  EXPECT_EQ(back.MarginUnits, emuCentimeters);
  EXPECT_DOUBLE_EQ(back.Margins.Left, 2.0);
  EXPECT_DOUBLE_EQ(back.Margins.Top, 1.0) << "39 hundredths shown as 1.0 cm are read as shown";
}

// German uses a comma for decimals. Millimetres show no decimals, so their texts match in both
// locales.
INSTANTIATE_TEST_SUITE_P(Locales, UnitSwitchTest,
                         testing::Values(UnitCase{"Point", QLocale::C, "1.0", "10", "0.39", "10"},
                                         UnitCase{"Comma", QLocale::German, "1,0", "10", "0,39", "10"}),
                         [](const testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.Name); });

TEST_F(PrintSetupTest, UnitChangeWithAnUnreadableMarginSaysSoAndKeepsTheUnit) {
  Open();
  form->EDTop->setText("a lot");
  ChooseUnit(emuMillimeters);
  EXPECT_EQ(user.Messages(),
            std::vector<QString>{"\"a lot\" is not a number. Type the margin in centimeters, for example 1.5."});
  // After the refusal the box is back on centimetres and MarginUnits() agrees, so the unit shown
  // and stored stay the same.
  EXPECT_EQ(form->CoBMarginUnits->currentIndex(), int(emuCentimeters));
  EXPECT_EQ(form->MarginUnits(), emuCentimeters);
  EXPECT_EQ(form->EDTop->text(), "a lot") << "nothing typed is lost";
  // The readable margins are not converted either, so every edit stays in the unit shown in the
  // box.
  EXPECT_EQ(form->EDLeft->text(), "1.0");
  EXPECT_EQ(QApplication::focusWidget(), form->EDTop);
}

TEST_F(PrintSetupTest, PageCountFollowsTheChangesThatMatter) {
  pd.Options = {};
  Open();
  const int32_t before = form->PageCount();
  ASSERT_GT(before, 0);
  EXPECT_EQ(calls, 1);

  Type(form->EDTop, "8");  // centimetres: fewer rows on a page
  EXPECT_EQ(calls, 2);
  EXPECT_GT(form->PageCount(), before);
  EXPECT_EQ(form->RBAll->text(), QStringLiteral("All pages (%1)").arg(form->PageCount()));
  EXPECT_FALSE(form->RBAll->text().contains('&'));

  // Each layout change costs one measure: fit to page on gives 3, page numbers 4, fit to page off
  // 5, and the scale 200 gives 6.
  form->CBFitToPage->click();
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(form->EDPrintScale->isEnabled());
  form->CBPageNumbers->click();
  EXPECT_EQ(calls, 4);
  form->CBFitToPage->click();
  Type(form->EDPrintScale, "200");
  EXPECT_EQ(calls, 6);

  // Colour, mirrored margins and copies do not change the pages.
  form->CBUseColor->click();
  form->CBMirrorMargins->click();
  Type(form->EDCopies, "3");
  EXPECT_EQ(calls, 6);
}

TEST_F(PrintSetupTest, DialogSaysHowManyBytesARowHoldsAtTheScale) {
  pd.Options = {};
  Open();
  // Cells of 10 pixels at 96 ppi: the whole row fits at 50 %, not at 200 %.
  Type(form->EDPrintScale, "50");
  EXPECT_EQ(form->LBLineSize->text(), "16 bytes per row at this scale");
  Type(form->EDPrintScale, "200");
  EXPECT_EQ(form->LBLineSize->text(), "6 bytes per row at this scale");
  form->CBFitToPage->click();
  // Fit to page ignores the typed scale, so the full 16 bytes fit again.
  EXPECT_EQ(form->LBLineSize->text(), "16 bytes per row at this scale");

  // Not even one byte fits: no page, and Print says why.
  form->CBFitToPage->click();
  // At 500 % no cell fits, so the page count becomes 0 and OK is refused with the focus on the
  // scale edit.
  Type(form->EDPrintScale, "500");
  EXPECT_EQ(form->LBLineSize->text(), "No row fits on the page with these margins and this scale.");
  EXPECT_EQ(form->RBAll->text(), "All pages (0)");
  form->BUOk->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(user.Messages(), std::vector<QString>{"No row fits on the page with these margins and this scale."});
  EXPECT_EQ(QApplication::focusWidget(), form->EDPrintScale);
}

TEST_F(PrintSetupTest, RangeToTheLastPageFollowsThePageCount) {
  pd.Options = {};
  pd.Range = eprRange;
  pd.StartPage = 2;
  pd.EndPage = 0;  // to the end
  fixedPages = 3;
  Open();
  // EndPage 0 shows the last page, here 3.
  EXPECT_EQ(form->EDRangeTo->text(), "3");
  fixedPages = 7;
  Type(form->EDTop, "2");
  EXPECT_EQ(form->EDRangeTo->text(), "7") << "the last page follows";
  Type(form->EDRangeTo, "5");
  fixedPages = 9;
  Type(form->EDTop, "3");
  EXPECT_EQ(form->EDRangeTo->text(), "5") << "a range the user chose stays";
  fixedPages = 4;
  // Four pages clamp the chosen 5 to 4. That equals the last page, so the end follows the count
  // again when it becomes 6.
  Type(form->EDTop, "4");
  EXPECT_EQ(form->EDRangeTo->text(), "4");
  fixedPages = 6;
  Type(form->EDTop, "5");
  EXPECT_EQ(form->EDRangeTo->text(), "6") << "clamped to the last page, it follows again";
  EXPECT_EQ(form->EDRangeFrom->text(), "2");

  // All pages shows the whole document, however many pages the last print had.
  form->hide();
  pd.Range = eprAll;
  pd.StartPage = 1;
  pd.EndPage = 2;
  fixedPages = 5;
  Open();
  EXPECT_EQ(form->EDRangeFrom->text(), "1");
  EXPECT_EQ(form->EDRangeTo->text(), "5");
}

TEST_F(PrintSetupTest, LeavingAnEditCorrectsItsValue) {
  fixedPages = 5;
  pd.Options = {};
  pd.Range = eprRange;
  Open();
  // The cases share one form and run in order. After To is 2, a From of 4 is clamped to 2, and an
  // empty From gives 1. Scale is clamped to 10 to 500, with 100 for unreadable text. To is clamped
  // to 1 to 5, with the last page for unreadable text.
  struct {
    QLineEdit* Edit;
    const char* Typed;
    const char* Shown;
  } const cases[] = {
      {form->EDPrintScale, "700", "500"}, {form->EDPrintScale, "abc", "100"}, {form->EDPrintScale, "3", "10"},
      {form->EDRangeTo, "9", "5"},        {form->EDRangeTo, "-1", "1"},       {form->EDRangeTo, "x", "5"},
      {form->EDRangeTo, "2", "2"},        {form->EDRangeFrom, "4", "2"},      {form->EDRangeFrom, "", "1"},
  };
  for (const auto& c : cases) {
    Type(c.Edit, c.Typed);
    EXPECT_EQ(c.Edit->text(), c.Shown) << c.Edit->objectName().toStdString() << " " << c.Typed;
  }
  // No message is raised for a correction.
  EXPECT_TRUE(user.Asked.empty());
}

struct ValidationCase {
  const char* Name;
  const char* EditName;
  const char* Text;
  QString Message;
};

void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.Name; }

class ValidationTest : public PrintSetupTest, public testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationTest, PrintIsRefusedWithOneMessageAndTheFocusOnTheEdit) {
  const ValidationCase& c = GetParam();
  fixedPages = 5;
  pd.Options = {};
  pd.Range = eprRange;
  Open();
  // Found by objectName, so EditName must match the control's object name.
  auto* edit = form->findChild<QLineEdit*>(c.EditName);
  ASSERT_NE(edit, nullptr);
  // Typed without leaving the edit, then Enter: no correction on the way.
  edit->setText(c.Text);
  form->BUOk->click();
  EXPECT_TRUE(form->isVisible()) << "the dialog stays open";
  ASSERT_EQ(user.Messages(), std::vector<QString>{c.Message});
  EXPECT_EQ(user.Asked[0].Owner, &owner);
  EXPECT_EQ(user.Asked[0].Caption, QString());
  // No icon of its own and only an OK button, owned by the window that opened the form.
  EXPECT_EQ(user.Asked[0].Type, mtCustom);
  EXPECT_EQ(user.Asked[0].Buttons, TMsgDlgButtons{mbOK});
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(edit->text(), c.Text) << "the values stay as typed";
}

// 4294967297 is 2^32 + 1 and must be reported as unreadable. "3 pages" shows trailing text is
// refused too, and a blank margin counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Faults, ValidationTest,
    testing::Values(
        ValidationCase{"ScaleBelow", "EDPrintScale", "5", "Integer value out of range 10 to 500."},
        ValidationCase{"RangeToZero", "EDRangeTo", "0", "Integer value out of range 1 to 5."},
        ValidationCase{"RangeToLetters", "EDRangeTo", "five", "Bad integer value."},
        ValidationCase{"RangeToTrailingText", "EDRangeTo", "3 pages", "Bad integer value."},
        ValidationCase{"RangeFromBeyondTo", "EDRangeFrom", "6", "Integer value out of range 1 to 5."},
        ValidationCase{"CopiesAbove", "EDCopies", "101", "Integer value out of range 1 to 100."},
        ValidationCase{"CopiesEmpty", "EDCopies", "", "Bad integer value."},
        ValidationCase{"CopiesBeyond32Bits", "EDCopies", "4294967297", "Bad integer value."},
        ValidationCase{"MarginLetters", "EDLeft", "abc",
                       "\"abc\" is not a number. Type the margin in centimeters, for example 1.5."},
        // With a point for decimals the comma is no separator.
        ValidationCase{"MarginWithTheOtherSeparator", "EDBottom", "1,5",
                       "\"1,5\" is not a number. Type the margin in centimeters, for example 1.5."},
        ValidationCase{"MarginEmpty", "EDTop", " ", "Type the margin in centimeters, for example 1.5."},
        ValidationCase{"MarginNegative", "EDRight", "-1",
                       "A margin can't be negative. Type the margin in centimeters, for example 1.5."}),
    [](const testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.Name); });

TEST_F(PrintSetupTest, OnlyTheFirstFaultIsReported) {
  fixedPages = 5;
  pd.Options = {};
  pd.Range = eprRange;
  Open();
  // To at 2 is fine, From at 4 exceeds it, and copies at 0 is bad too. Only the From message,
  // bounded by the current To, is shown, so From is checked before copies.
  form->EDRangeTo->setText("2");
  form->EDRangeFrom->setText("4");
  form->EDCopies->setText("0");
  form->BUOk->click();
  EXPECT_EQ(user.Messages(), std::vector<QString>{"Integer value out of range 1 to 2."});
  EXPECT_EQ(QApplication::focusWidget(), form->EDRangeFrom);
}

TEST_F(PrintSetupTest, ValidInputPrintsAndCancelNeedsNone) {
  fixedPages = 5;
  Open();
  // A leading space and plus sign are accepted.
  form->EDCopies->setText(" +3");
  form->BUOk->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), mrOk);
  EXPECT_TRUE(user.Asked.empty());

  // Cancel and Escape close the form without validating, even with copies at 0.
  for (bool escape : {false, true}) {
    Open();
    form->EDCopies->setText("0");
    if (escape) {
      QTest::keyClick(form->EDCopies, Qt::Key_Escape);
    } else {
      form->BUCancel->click();
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
  }
  EXPECT_TRUE(user.Asked.empty());
}

TEST_F(PrintSetupTest, PrinterSetupAsksForPrinterPaperAndOrientationOnly) {
  Open();
  // Without a printer the button gives one message owned by owner, and the form stays open.
  form->BUPrinterSetup->click();
  EXPECT_EQ(user.Messages(), std::vector<QString>{"No printer is installed on this computer."});
  EXPECT_EQ(user.Asked[0].Owner, &owner);
  EXPECT_EQ(user.Asked[0].Caption, QString());
  EXPECT_TRUE(form->isVisible());

  // At a fixed scale a smaller sheet holds fewer rows; Cancel keeps the A4.
  QTemporaryDir dir;
  // Destroyed before dir, so the PDF's folder outlives the printer that writes to it.
  TPrinterScope a4{std::make_unique<TPdfPrinter>(dir.filePath("x.pdf"), QPageSize(QPageSize::A4), 300)};
  pd.Options = {};
  Open();
  const int32_t onA4 = form->PageCount();
  // mrCancel runs first, and page count and paper must stay A4. mrOk then keeps the A5 landscape
  // set in the callback.
  for (const int result : {mrCancel, mrOk}) {
    user.OnForm = [&](QDialog* shown) {
      auto* setup = qobject_cast<PrinterSetupDialog*>(shown);
      ASSERT_NE(setup, nullptr);
      EXPECT_EQ(setup->windowTitle(), "Printer Setup");
      EXPECT_EQ(setup->printerBox()->currentText(), Printer().Printers().at(0));
      EXPECT_EQ(setup->paperBox()->currentText(), QPageSize(QPageSize::A4).name());
      EXPECT_TRUE(setup->portraitButton()->isChecked());
      // No pages, copies or margins: the print dialog asks for those.
      EXPECT_TRUE(setup->findChildren<QLineEdit*>().isEmpty());
      EXPECT_TRUE(setup->findChildren<QSpinBox*>().isEmpty());
      setup->paperBox()->setCurrentText(QPageSize(QPageSize::A5).name());
      setup->landscapeButton()->setChecked(true);
      setup->done(result);
    };
    form->BUPrinterSetup->click();
    if (result == mrCancel) {
      EXPECT_EQ(form->PageCount(), onA4);
      EXPECT_TRUE(Printer().PaperSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    }
  }
  EXPECT_TRUE(Printer().PaperSize().isEquivalentTo(QPageSize(QPageSize::A5)));
  EXPECT_EQ(Printer().Orientation(), QPageLayout::Landscape);
  EXPECT_GT(form->PageCount(), onA4);
  // The count was measured again after the accepted setup, and the label shows it.
  EXPECT_EQ(form->RBAll->text(), QStringLiteral("All pages (%1)").arg(form->PageCount()));
  EXPECT_EQ(user.Messages().size(), 1u);
}

TEST_F(PrintSetupTest, PreviewShowsTheSettingsAsTheyStand) {
  // The preview form is parented to owner, and the scope ties it to PreviewForm for this test.
  TGlobalFormScope preview(PreviewForm, new TPreviewForm(&owner, &ed));
  pd.Title = QStringLiteral("/tmp/file.bin");
  pd.Options = {};
  Open();
  // Set without leaving the edits, so no correction runs before the preview reads them.
  form->EDPrintScale->setText("250");
  form->EDLeft->setText("3.0");
  TKHexEditorPrintData seen;
  // Runs while the preview is shown modally and copies the data it received.
  user.OnForm = [&](QDialog* shown) {
    EXPECT_EQ(shown, PreviewForm);
    seen = PreviewForm->Preview->PrintData();
  };
  form->BUPreview->click();
  ASSERT_EQ(user.Asked.size(), 1u);
  // Asked records modal forms as well as messages, told apart by Kind.
  EXPECT_EQ(user.Asked[0].Kind, dkModalForm);
  EXPECT_EQ(seen.Scale, 250);
  EXPECT_EQ(seen.Margins.Left, 3.0);
  EXPECT_EQ(seen.Title, pd.Title) << "a print from the preview keeps the name";
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->EDPrintScale->text(), "250");

  // Invalid copies stop the preview. Only the message is added, so Asked reaches 2.
  form->EDCopies->setText("0");
  form->BUPreview->click();
  EXPECT_EQ(user.Messages(), std::vector<QString>{"Integer value out of range 1 to 100."});
  EXPECT_EQ(user.Asked.size(), 2u) << "no preview with invalid input";
}

}  // namespace
