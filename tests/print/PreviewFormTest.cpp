// The preview window: paging actions, the page edit and its up-down, the
// scale box, Escape, and printing from the window.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "print/FormSupport.h"
#include "print/Preview.h"
#include "print/PrintStatus.h"
#include "print/PrintSupport.h"

namespace {

// A preview window owned by a plain widget, showing 5000 bytes with all options cleared. No
// printer is installed, and a dialog recorder captures the window's messages and supplies the
// results of its modal loops.
class PreviewFormTest : public testing::Test {
 protected:
  PreviewFormTest() {
    ed.SetBytes(std::string(5000, 'x'));  // four pages
    pd.Options = {};
  }

  // The record is handed over before showing, so the window takes its page range and scale from it
  // as it appears. Activating the window lets key clicks reach it.
  void Show() {
    form->SetData(pd);
    form->show();
    QApplication::setActiveWindow(form);
  }

  // Refreshes the actions before reading them, so the check sees the enabled state for the current
  // page.
  bool Enabled(QAction* a) {
    form->UpdateActions();
    return a->isEnabled();
  }

  // Return commits the typed page, as a user would.
  void TypePage(const QString& text) {
    form->EDPage->setText(text);
    QTest::keyClick(form->EDPage, Qt::Key_Return);
  }

  // Clears the combo's edit and types the text key by key; Return on the combo then commits it as
  // a scale.
  void TypeScale(const QString& text) {
    form->CoBScale->lineEdit()->clear();
    QTest::keyClicks(form->CoBScale->lineEdit(), text);
    QTest::keyClick(form->CoBScale, Qt::Key_Return);
  }

  // setCurrentIndex does not emit activated, which Qt sends only for user choices. The signal is
  // therefore emitted by hand to run the window's handler.
  void Choose(int index) {
    form->CoBScale->setCurrentIndex(index);
    emit form->CoBScale->activated(index);
  }

  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TPrintTestEditor ed{150};
  QWidget owner;
  TPreviewForm* form = new TPreviewForm(&owner, &ed);
  TKHexEditorPrintData pd;
  TDialogRecorder user;
};

// "short" fits on one page, so every paging action is off while printing and closing stay on.
TEST_F(PreviewFormTest, OnePageDocumentHasNoPaging) {
  ed.SetBytes("short");
  Show();
  EXPECT_EQ(form->windowTitle(), "Print Preview");
  EXPECT_FALSE(Enabled(form->ACPageFirst));
  EXPECT_FALSE(Enabled(form->ACPagePrevious));
  EXPECT_FALSE(Enabled(form->ACPageNext));
  EXPECT_FALSE(Enabled(form->ACPageLast));
  EXPECT_EQ(form->EDPage->text(), "1");
  EXPECT_TRUE(Enabled(form->ACPrint)) << "the editor accepts the command without a printer";
  EXPECT_TRUE(Enabled(form->ACClose));
}

TEST_F(PreviewFormTest, PagingActionsFollowThePage) {
  Show();
  ASSERT_EQ(form->Preview->EndPage(), 4);
  // The label, edit and count label together read as one sentence.
  EXPECT_EQ(form->LBPage->text() + form->EDPage->text() + form->LBPageCount->text(), "Page 1 of 4");
  EXPECT_EQ(form->TBPageNext->defaultAction(), form->ACPageNext);
  EXPECT_EQ(form->ACPageFirst->toolTip(), "First page");
  EXPECT_FALSE(Enabled(form->ACPagePrevious));
  EXPECT_TRUE(Enabled(form->ACPageLast));
  // Once off the first page, First and Previous become available; Next stays on until the last
  // page.
  form->ACPageNext->trigger();
  EXPECT_EQ(form->Preview->Page(), 2);
  EXPECT_EQ(form->EDPage->text(), "2");
  EXPECT_TRUE(Enabled(form->ACPageFirst));
  EXPECT_TRUE(Enabled(form->ACPageNext));
  form->ACPageLast->trigger();
  EXPECT_EQ(form->EDPage->text(), "4");
  EXPECT_FALSE(Enabled(form->ACPageNext));
  EXPECT_FALSE(Enabled(form->ACPageLast));
  form->ACPagePrevious->trigger();
  form->ACPageFirst->trigger();
  EXPECT_EQ(form->Preview->Page(), 1);
  EXPECT_EQ(form->EDPage->text(), "1");
}

TEST_F(PreviewFormTest, PageEditAndUpDownAreClampedToTheRange) {
  Show();
  TypePage("3");
  EXPECT_EQ(form->Preview->Page(), 3);
  // 99 is past the last page 4, so it is clamped to 4 and the edit is rewritten to show 4.
  TypePage("99");
  EXPECT_EQ(form->Preview->Page(), 4);
  EXPECT_EQ(form->EDPage->text(), "4");
  // Text that is not a number leaves both the page and the edit as they were.
  TypePage("abc");
  EXPECT_EQ(form->Preview->Page(), 4) << "not a number: the page stays";
  EXPECT_EQ(form->EDPage->text(), "abc");
  // Stepping up from the last page keeps page 4 and replaces the bad text with it.
  form->UDPage->Step(+1);
  EXPECT_EQ(form->EDPage->text(), "4");
  form->UDPage->DownButton->click();
  EXPECT_EQ(form->Preview->Page(), 3);
  // A negative page clamps to the first page.
  TypePage("-5");
  EXPECT_EQ(form->Preview->Page(), 1);

  // Leaving the edit counts as Enter.
  ASSERT_TRUE(GiveFocus(form->EDPage));
  // The text is committed when focus moves to the preview, without Return.
  form->EDPage->setText("2");
  ASSERT_TRUE(GiveFocus(form->Preview));
  EXPECT_EQ(form->Preview->Page(), 2);

  // A new record with fewer pages pulls the page in when the window shows.
  form->ACPageLast->trigger();
  // The page is 4 before hiding. The new record limits the range to pages 1..2, so showing again
  // moves the page and the up-down's maximum to 2, while the count label still gives all 4 pages.
  form->hide();
  pd.Range = eprRange;
  pd.StartPage = 1;
  pd.EndPage = 2;
  Show();
  EXPECT_EQ(form->Preview->Page(), 2);
  EXPECT_EQ(form->EDPage->text(), "2");
  EXPECT_EQ(form->UDPage->Max(), 2);
  EXPECT_EQ(form->LBPageCount->text(), " of 4") << "the pages of the document";
}

// A scale typed into the box, the zoom expected from it, and the text the box shows afterward.
struct TypedScale {
  const char* Typed;
  int32_t Scale;
  const char* Shown;
};

TEST_F(PreviewFormTest, TypedScaleIsReadFromItsLeadingNumberAndClamped) {
  Show();
  // The leading number is read and the rest ignored. Values clamp to 5..1000, and text with no
  // number gives 100. Every typed scale switches to fixed-scale mode and is shown as the number
  // followed by " %".
  const TypedScale cases[] = {
      {"80 %", 80, "80 %"}, {"80", 80, "80 %"},     {" 150%", 150, "150 %"},
      {"3", 5, "5 %"},      {"2000", 1000, "1000 %"}, {"zoom", 100, "100 %"},
  };
  for (const TypedScale& c : cases) {
    TypeScale(c.Typed);
    EXPECT_EQ(form->Preview->Scale(), c.Scale) << c.Typed;
    EXPECT_EQ(form->Preview->ScaleMode(), smScale) << c.Typed;
    EXPECT_EQ(form->Preview->CurrentScale(), c.Scale) << c.Typed;
    EXPECT_EQ(form->CoBScale->currentText(), c.Shown) << c.Typed;
  }
}

TEST_F(PreviewFormTest, ScaleItemsChooseZoomAndMode) {
  Show();
  // The window opens in page-width mode. Its computed zoom is kept so that choosing page width
  // again can be checked against the same text.
  const QString pageWidth = QStringLiteral("%1 %").arg(form->Preview->CurrentScale());
  EXPECT_EQ(form->Preview->ScaleMode(), smPageWidth);
  EXPECT_EQ(form->CoBScale->currentText(), pageWidth) << "the chosen page width shows its zoom";

  Choose(1);
  EXPECT_EQ(form->Preview->Scale(), 50);
  EXPECT_EQ(form->Preview->ScaleMode(), smScale);
  EXPECT_EQ(form->CoBScale->currentText(), "50 %");

  // While the popup is open no item is marked current, yet the edit still shows 50 %. Items 8 and
  // 9 keep their mode names.
  form->CoBScale->showPopup();
  EXPECT_EQ(form->CoBScale->ItemIndex(), -1);
  EXPECT_EQ(form->CoBScale->currentText(), "50 %");
  EXPECT_EQ(form->CoBScale->itemText(8), "Whole page");
  EXPECT_EQ(form->CoBScale->itemText(9), "Page width");
  form->CoBScale->hidePopup();

  // Choosing a mode item shows the zoom it computes, not the item's name, and leaves the item
  // chosen. The popup still lists the name, and whole page and page width give different zooms for
  // this page.
  Choose(8);
  EXPECT_EQ(form->Preview->ScaleMode(), smWholePage);
  const QString whole = QStringLiteral("%1 %").arg(form->Preview->CurrentScale());
  EXPECT_EQ(form->CoBScale->currentText(), whole);
  EXPECT_EQ(form->CoBScale->ItemIndex(), 8) << "the item stays chosen";
  EXPECT_NE(whole, pageWidth);
  form->CoBScale->showPopup();
  EXPECT_EQ(form->CoBScale->itemText(8), "Whole page");
  form->CoBScale->hidePopup();
  Choose(9);
  EXPECT_EQ(form->Preview->ScaleMode(), smPageWidth);
  EXPECT_EQ(form->CoBScale->currentText(), pageWidth);
}

TEST_F(PreviewFormTest, EscapeClosesFromAnyControl) {
  // Each pass focuses one control inside the modal loop and presses Escape there. The window must
  // come back with mrCancel and be hidden.
  for (QWidget* target : std::initializer_list<QWidget*>{form->EDPage, form->CoBScale, form->Preview}) {
    form->SetData(pd);
    user.FormResult = mrOk;  // what the window would give if Escape did not close it
    user.OnForm = [&](QDialog*) {
      ASSERT_TRUE(GiveFocus(target));
      QTest::keyClick(target, Qt::Key_Escape);
    };
    EXPECT_EQ(ShowModal(form), mrCancel) << target->objectName().toStdString();
    EXPECT_FALSE(form->isVisible());
  }
}

// With no printer installed, Print shows a single message owned by the window with an empty
// caption, and the window stays open.
TEST_F(PreviewFormTest, PrintWithoutPrinterSaysSoAndStaysOpen) {
  Show();
  form->ACPrint->trigger();
  ASSERT_EQ(user.Messages(), std::vector<QString>{"No printer is installed on this computer."});
  EXPECT_EQ(user.Asked[0].Owner, form);
  EXPECT_EQ(user.Asked[0].Caption, QString());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PreviewFormTest, PrintAsksNamingPrinterAndPagesThenShowsProgress) {
  // The PDF goes into a temporary directory that is removed when the test ends.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("p.pdf");
  TPrinterScope scope{std::make_unique<TPdfPrinter>(pdf)};
  // A status window is installed for the whole test, so its visibility can be checked while pages
  // print.
  TGlobalFormScope status(PrintStatusForm, new TPrintStatusForm(&owner));
  pd.Title = QStringLiteral("job");
  pd.Copies = 2;
  Show();
  const int32_t pages = form->Preview->EndPage();
  ASSERT_GT(pages, 1);
  const QString question = QStringLiteral("Print 2 copies of %1 pages on \"PDF file %2\"?").arg(pages).arg(pdf);

  // Cancel on the question prints nothing, and no PDF file exists afterward, which PdfPageCount
  // reports as -1.
  user.MessageResult = mrCancel;
  form->ACPrint->trigger();
  ASSERT_EQ(user.Messages(), std::vector<QString>{question});
  EXPECT_EQ(user.Asked[0].Owner, form);
  EXPECT_EQ(user.Asked[0].Caption, "Print");
  EXPECT_EQ(user.Asked[0].Type, mtConfirmation);
  EXPECT_EQ(user.Asked[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
  EXPECT_EQ(PdfPageCount(pdf), -1) << "nothing printed";

  user.MessageResult = mrOk;
  int visiblePages = 0;
  // Counts new-page notifications raised while the status window is shown; every one of the 2 *
  // pages must see it visible.
  ed.OnPrintNotify = [&](TKCustomHexEditor*, TKHexEditorPrintStatus status, auto&&...) {
    if (status == epsNewPage) visiblePages += PrintStatusForm->isVisible();
  };
  form->ACPrint->trigger();
  EXPECT_EQ(user.Messages(), (std::vector<QString>{question, question}));
  EXPECT_EQ(PdfPageCount(pdf), 2 * pages);
  EXPECT_EQ(visiblePages, 2 * pages) << "the status window is up while pages print";
  EXPECT_FALSE(PrintStatusForm->isVisible());
  EXPECT_TRUE(form->isVisible());

  // One copy of a one-page document uses the singular wording, with no copy count.
  user.Asked.clear();
  form->hide();
  pd.Copies = 1;
  ed.SetBytes("short");
  Show();
  form->ACPrint->trigger();
  EXPECT_EQ(user.Messages(), std::vector<QString>{QStringLiteral("Print 1 page on \"PDF file %1\"?").arg(pdf)});
}

}  // namespace
