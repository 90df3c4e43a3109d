// The preview window: paging actions, the page box, the scale box, Escape,
// and printing from the window.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "print/DialogRecorder.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintProgressDialog.h"
#include "print/PrintSupport.h"
#include "support/LayoutChecks.h"

namespace {

class PrintPreviewWindowTest : public testing::Test {
 protected:
  PrintPreviewWindowTest() {
    ed.setBytes(std::string(5000, 'x'));  // four pages
    pd.options = {};
  }

  void show() {
    form->setData(pd);
    form->show();
    QApplication::setActiveWindow(form);
  }

  // Calls updateActions first, so the check does not depend on when the window next refreshes its
  // actions.
  bool enabled(QAction* a) {
    form->updateActions();
    return a->isEnabled();
  }

  // Types over the page box's text and presses Enter.
  void typePage(const QString& text) {
    // The box needs the focus for the keys. Ctrl+A selects the old text so the typed text replaces
    // it.
    ASSERT_TRUE(giveFocus(form->pageBox()));
    QTest::keyClick(form->pageBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->pageBox(), text);
    QTest::keyClick(form->pageBox(), Qt::Key_Return);
  }

  void typeScale(const QString& text) {
    form->scaleBox()->lineEdit()->clear();
    QTest::keyClicks(form->scaleBox()->lineEdit(), text);
    // Return goes to the combo box, which commits the typed text.
    QTest::keyClick(form->scaleBox(), Qt::Key_Return);
  }

  void choose(int index) {
    form->scaleBox()->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so the
    // signal is raised by hand.
    emit form->scaleBox()->activated(index);
  }

  PrinterScope printer{std::make_unique<NoPrinter>()};
  PrintTestEditor ed{150};
  // The owner deletes the window and the progress dialog. Being declared after ed, it is destroyed
  // before ed, so the window never outlives the editor it points to.
  QWidget owner;
  PrintProgressDialog* progress = new PrintProgressDialog(&owner);
  PrintPreviewWindow* form = new PrintPreviewWindow(&ed, progress, &owner);
  PrintData pd;
  // Answers modal prompts with formResult or messageResult and records what was asked in asked.
  DialogRecorder user;
};

// A one-page document disables all four paging actions, yet printing stays enabled.
TEST_F(PrintPreviewWindowTest, OnePageDocumentHasNoPaging) {
  ed.setBytes("short");
  show();
  EXPECT_EQ(form->windowTitle(), "Print Preview");
  EXPECT_FALSE(enabled(form->firstPageAction()));
  EXPECT_FALSE(enabled(form->previousPageAction()));
  EXPECT_FALSE(enabled(form->nextPageAction()));
  EXPECT_FALSE(enabled(form->lastPageAction()));
  EXPECT_EQ(form->pageBox()->text(), "1");
  EXPECT_TRUE(enabled(form->printAction())) << "the editor accepts the command without a printer";
  EXPECT_TRUE(enabled(form->closeAction()));
}

TEST_F(PrintPreviewWindowTest, PagingActionsFollowThePage) {
  show();
  ASSERT_EQ(form->preview()->endPage(), 4);
  // The label, box and count label read as one sentence.
  EXPECT_EQ(form->pageLabel()->text() + form->pageBox()->text() + form->pageCountLabel()->text(), "Page 1 of 4");
  // Each paging action has its own tool button showing that action.
  EXPECT_EQ(form->button(form->nextPageAction())->defaultAction(), form->nextPageAction());
  EXPECT_EQ(form->firstPageAction()->toolTip(), "First page");
  EXPECT_FALSE(enabled(form->previousPageAction()));
  EXPECT_TRUE(enabled(form->lastPageAction()));
  form->nextPageAction()->trigger();
  EXPECT_EQ(form->preview()->page(), 2);
  EXPECT_EQ(form->pageBox()->text(), "2");
  EXPECT_TRUE(enabled(form->firstPageAction()));
  EXPECT_TRUE(enabled(form->nextPageAction()));
  form->lastPageAction()->trigger();
  EXPECT_EQ(form->pageBox()->text(), "4");
  EXPECT_FALSE(enabled(form->nextPageAction()));
  EXPECT_FALSE(enabled(form->lastPageAction()));
  form->previousPageAction()->trigger();
  form->firstPageAction()->trigger();
  EXPECT_EQ(form->preview()->page(), 1);
  EXPECT_EQ(form->pageBox()->text(), "1");
}

TEST_F(PrintPreviewWindowTest, PageBoxTakesPagesOfTheRangeOnly) {
  show();
  // Typed digits are checked against the range as they are typed: 9 can't start a page of 1..4 and
  // is dropped, and x leaves the page alone. stepUp stops at 4.
  typePage("3");
  EXPECT_EQ(form->preview()->page(), 3);
  // Digits that can't make a page of 1..4 are refused as they are typed.
  typePage("9");
  EXPECT_EQ(form->preview()->page(), 3);
  EXPECT_EQ(form->pageBox()->text(), "3");
  typePage("x");
  EXPECT_EQ(form->preview()->page(), 3) << "not a number: the page stays";
  form->pageBox()->stepUp();
  EXPECT_EQ(form->preview()->page(), 4);
  form->pageBox()->stepUp();
  EXPECT_EQ(form->pageBox()->text(), "4");
  form->pageBox()->stepDown();
  EXPECT_EQ(form->preview()->page(), 3);
  // The arrows of the box step as its buttons do.
  QTest::keyClick(form->pageBox(), Qt::Key_Down);
  EXPECT_EQ(form->preview()->page(), 2);

  // A typed page counts when the box is left, not at each digit.
  ASSERT_TRUE(giveFocus(form->pageBox()));
  QTest::keyClick(form->pageBox(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form->pageBox(), "4");
  EXPECT_EQ(form->preview()->page(), 2);
  ASSERT_TRUE(giveFocus(form->preview()));
  EXPECT_EQ(form->preview()->page(), 4);

  // A new record with fewer pages pulls the page in when the window shows.
  form->hide();
  // The new range of 1..2 is read at show(). Page 4 is clamped to 2 and the box's maximum follows
  // it, but the count label keeps the document's 4 pages.
  pd.range = eprRange;
  pd.startPage = 1;
  pd.endPage = 2;
  show();
  EXPECT_EQ(form->preview()->page(), 2);
  EXPECT_EQ(form->pageBox()->text(), "2");
  EXPECT_EQ(form->pageBox()->maximum(), 2);
  EXPECT_EQ(form->pageCountLabel()->text(), " of 4") << "the pages of the document";
}

TEST_F(PrintPreviewWindowTest, ToolBarCutsOffNothing) {
  // Large page numbers must still fit the tool bar's labels and box.
  ed.setBytes(std::string(500000, 'x'));  // hundreds of pages
  show();
  ASSERT_GE(form->preview()->endPage(), 100);
  form->lastPageAction()->trigger();
  EXPECT_EQ(layoutFaults(form), QStringList());
}

struct TypedScale {
  const char* typed;
  int32_t scale;
  const char* shown;
};

// The leading number is read after spaces, clamped to 5..1000, and a missing number falls back to
// 100. Each value always switches to smScale and is shown as "N %".
TEST_F(PrintPreviewWindowTest, TypedScaleIsReadFromItsLeadingNumberAndClamped) {
  show();
  const TypedScale cases[] = {
      {"80 %", 80, "80 %"}, {"80", 80, "80 %"},     {" 150%", 150, "150 %"},
      {"3", 5, "5 %"},      {"2000", 1000, "1000 %"}, {"zoom", 100, "100 %"},
  };
  for (const TypedScale& c : cases) {
    typeScale(c.typed);
    EXPECT_EQ(form->preview()->scale(), c.scale) << c.typed;
    EXPECT_EQ(form->preview()->scaleMode(), smScale) << c.typed;
    EXPECT_EQ(form->preview()->currentScale(), c.scale) << c.typed;
    EXPECT_EQ(form->scaleBox()->currentText(), c.shown) << c.typed;
  }
}

TEST_F(PrintPreviewWindowTest, ScaleItemsChooseZoomAndMode) {
  show();
  // In page-width mode the box shows the computed zoom, not the item's name.
  const QString pageWidth = QStringLiteral("%1 %").arg(form->preview()->currentScale());
  EXPECT_EQ(form->preview()->scaleMode(), smPageWidth);
  EXPECT_EQ(form->scaleBox()->currentText(), pageWidth) << "the chosen page width shows its zoom";

  // Item 1 sets a fixed 50 %.
  choose(1);
  EXPECT_EQ(form->preview()->scale(), 50);
  EXPECT_EQ(form->preview()->scaleMode(), smScale);
  EXPECT_EQ(form->scaleBox()->currentText(), "50 %");

  form->scaleBox()->showPopup();
  // While a fixed zoom is set, the popup marks no item.
  EXPECT_EQ(form->scaleBox()->itemIndex(), -1);
  EXPECT_EQ(form->scaleBox()->currentText(), "50 %");
  EXPECT_EQ(form->scaleBox()->itemText(8), "Whole page");
  EXPECT_EQ(form->scaleBox()->itemText(9), "Page width");
  form->scaleBox()->hidePopup();

  // Item 8 picks whole page and item 9 picks page width. The box shows the resulting zoom, while
  // the chosen mode item stays marked.
  choose(8);
  EXPECT_EQ(form->preview()->scaleMode(), smWholePage);
  const QString whole = QStringLiteral("%1 %").arg(form->preview()->currentScale());
  EXPECT_EQ(form->scaleBox()->currentText(), whole);
  EXPECT_EQ(form->scaleBox()->itemIndex(), 8) << "the item stays chosen";
  EXPECT_NE(whole, pageWidth);
  form->scaleBox()->showPopup();
  EXPECT_EQ(form->scaleBox()->itemText(8), "Whole page");
  form->scaleBox()->hidePopup();
  choose(9);
  EXPECT_EQ(form->preview()->scaleMode(), smPageWidth);
  EXPECT_EQ(form->scaleBox()->currentText(), pageWidth);
}

TEST_F(PrintPreviewWindowTest, EscapeClosesFromAnyControl) {
  for (QWidget* target : std::initializer_list<QWidget*>{form->pageBox(), form->scaleBox(), form->preview()}) {
    form->setData(pd);
    // Escape from the page box, the scale box or the preview must close the modal window as
    // Rejected, overriding this preset Accepted.
    user.formResult = QDialog::Accepted;  // what the window would give if Escape did not close it
    user.onForm = [&](QDialog*) {
      ASSERT_TRUE(giveFocus(target));
      QTest::keyClick(target, Qt::Key_Escape);
    };
    EXPECT_EQ(showModal(form), QDialog::Rejected) << target->objectName().toStdString();
    EXPECT_FALSE(form->isVisible());
  }
}

// With no printer the window shows a message with an empty caption, owned by the window, and stays
// open.
TEST_F(PrintPreviewWindowTest, PrintWithoutPrinterSaysSoAndStaysOpen) {
  show();
  form->printAction()->trigger();
  ASSERT_EQ(user.messages(), std::vector<QString>{"No printer is installed on this computer."});
  EXPECT_EQ(user.asked[0].owner, form);
  EXPECT_EQ(user.asked[0].caption, QString());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PrintPreviewWindowTest, PrintAsksNamingPrinterAndPagesThenShowsProgress) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("p.pdf");
  PrinterScope scope{std::make_unique<PdfPrinter>(pdf)};
  pd.title = QStringLiteral("job");
  pd.copies = 2;
  show();
  const int32_t pages = form->preview()->endPage();
  ASSERT_GT(pages, 1);
  // The question names the copies, the pages and the printer; one copy of one page uses the
  // singular wording checked at the end.
  const QString question = QStringLiteral("Print 2 copies of %1 pages on \"PDF file %2\"?").arg(pages).arg(pdf);

  user.messageResult = QMessageBox::Cancel;
  form->printAction()->trigger();
  ASSERT_EQ(user.messages(), std::vector<QString>{question});
  EXPECT_EQ(user.asked[0].owner, form);
  EXPECT_EQ(user.asked[0].caption, "Print");
  EXPECT_EQ(user.asked[0].type, QMessageBox::Question);
  EXPECT_EQ(user.asked[0].buttons, ((QMessageBox::Ok | QMessageBox::Cancel)));
  // A count of -1 means no PDF was written after Cancel.
  EXPECT_EQ(pdfPageCount(pdf), -1) << "nothing printed";

  user.messageResult = QMessageBox::Ok;
  int visiblePages = 0;
  ed.onPrintNotify = [&](PrintStatus status, auto&&...) {
    // Adds 1 for each new page printed while the progress window is visible.
    if (status == epsNewPage) visiblePages += progress->isVisible();
  };
  form->printAction()->trigger();
  EXPECT_EQ(user.messages(), (std::vector<QString>{question, question}));
  // Two copies print every page twice. The progress window closes afterwards, and the preview
  // stays open.
  EXPECT_EQ(pdfPageCount(pdf), 2 * pages);
  EXPECT_EQ(visiblePages, 2 * pages) << "the status window is up while pages print";
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(form->isVisible());

  user.asked.clear();
  form->hide();
  pd.copies = 1;
  ed.setBytes("short");
  show();
  form->printAction()->trigger();
  EXPECT_EQ(user.messages(), std::vector<QString>{QStringLiteral("Print 1 page on \"PDF file %1\"?").arg(pdf)});
}

}  // namespace
