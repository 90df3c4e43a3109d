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
    ed.SetBytes(std::string(5000, 'x'));  // four pages
    pd.Options = {};
  }

  void Show() {
    form->setData(pd);
    form->show();
    QApplication::setActiveWindow(form);
  }

  bool Enabled(QAction* a) {
    form->updateActions();
    return a->isEnabled();
  }

  // Types over the page box's text and presses Enter.
  void TypePage(const QString& text) {
    ASSERT_TRUE(GiveFocus(form->pageBox()));
    QTest::keyClick(form->pageBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->pageBox(), text);
    QTest::keyClick(form->pageBox(), Qt::Key_Return);
  }

  void TypeScale(const QString& text) {
    form->scaleBox()->lineEdit()->clear();
    QTest::keyClicks(form->scaleBox()->lineEdit(), text);
    QTest::keyClick(form->scaleBox(), Qt::Key_Return);
  }

  void Choose(int index) {
    form->scaleBox()->setCurrentIndex(index);
    emit form->scaleBox()->activated(index);
  }

  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TPrintTestEditor ed{150};
  QWidget owner;
  PrintProgressDialog* progress = new PrintProgressDialog(&owner);
  PrintPreviewWindow* form = new PrintPreviewWindow(&ed, progress, &owner);
  TKHexEditorPrintData pd;
  TDialogRecorder user;
};

TEST_F(PrintPreviewWindowTest, OnePageDocumentHasNoPaging) {
  ed.SetBytes("short");
  Show();
  EXPECT_EQ(form->windowTitle(), "Print Preview");
  EXPECT_FALSE(Enabled(form->firstPageAction()));
  EXPECT_FALSE(Enabled(form->previousPageAction()));
  EXPECT_FALSE(Enabled(form->nextPageAction()));
  EXPECT_FALSE(Enabled(form->lastPageAction()));
  EXPECT_EQ(form->pageBox()->text(), "1");
  EXPECT_TRUE(Enabled(form->printAction())) << "the editor accepts the command without a printer";
  EXPECT_TRUE(Enabled(form->closeAction()));
}

TEST_F(PrintPreviewWindowTest, PagingActionsFollowThePage) {
  Show();
  ASSERT_EQ(form->preview()->EndPage(), 4);
  EXPECT_EQ(form->pageLabel()->text() + form->pageBox()->text() + form->pageCountLabel()->text(), "Page 1 of 4");
  EXPECT_EQ(form->button(form->nextPageAction())->defaultAction(), form->nextPageAction());
  EXPECT_EQ(form->firstPageAction()->toolTip(), "First page");
  EXPECT_FALSE(Enabled(form->previousPageAction()));
  EXPECT_TRUE(Enabled(form->lastPageAction()));
  form->nextPageAction()->trigger();
  EXPECT_EQ(form->preview()->Page(), 2);
  EXPECT_EQ(form->pageBox()->text(), "2");
  EXPECT_TRUE(Enabled(form->firstPageAction()));
  EXPECT_TRUE(Enabled(form->nextPageAction()));
  form->lastPageAction()->trigger();
  EXPECT_EQ(form->pageBox()->text(), "4");
  EXPECT_FALSE(Enabled(form->nextPageAction()));
  EXPECT_FALSE(Enabled(form->lastPageAction()));
  form->previousPageAction()->trigger();
  form->firstPageAction()->trigger();
  EXPECT_EQ(form->preview()->Page(), 1);
  EXPECT_EQ(form->pageBox()->text(), "1");
}

TEST_F(PrintPreviewWindowTest, PageBoxTakesPagesOfTheRangeOnly) {
  Show();
  TypePage("3");
  EXPECT_EQ(form->preview()->Page(), 3);
  // Digits that can't make a page of 1..4 are refused as they are typed.
  TypePage("9");
  EXPECT_EQ(form->preview()->Page(), 3);
  EXPECT_EQ(form->pageBox()->text(), "3");
  TypePage("x");
  EXPECT_EQ(form->preview()->Page(), 3) << "not a number: the page stays";
  form->pageBox()->stepUp();
  EXPECT_EQ(form->preview()->Page(), 4);
  form->pageBox()->stepUp();
  EXPECT_EQ(form->pageBox()->text(), "4");
  form->pageBox()->stepDown();
  EXPECT_EQ(form->preview()->Page(), 3);
  // The arrows of the box step as its buttons do.
  QTest::keyClick(form->pageBox(), Qt::Key_Down);
  EXPECT_EQ(form->preview()->Page(), 2);

  // A typed page counts when the box is left, not at each digit.
  ASSERT_TRUE(GiveFocus(form->pageBox()));
  QTest::keyClick(form->pageBox(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form->pageBox(), "4");
  EXPECT_EQ(form->preview()->Page(), 2);
  ASSERT_TRUE(GiveFocus(form->preview()));
  EXPECT_EQ(form->preview()->Page(), 4);

  // A new record with fewer pages pulls the page in when the window shows.
  form->hide();
  pd.Range = eprRange;
  pd.StartPage = 1;
  pd.EndPage = 2;
  Show();
  EXPECT_EQ(form->preview()->Page(), 2);
  EXPECT_EQ(form->pageBox()->text(), "2");
  EXPECT_EQ(form->pageBox()->maximum(), 2);
  EXPECT_EQ(form->pageCountLabel()->text(), " of 4") << "the pages of the document";
}

TEST_F(PrintPreviewWindowTest, ToolBarCutsOffNothing) {
  ed.SetBytes(std::string(500000, 'x'));  // hundreds of pages
  Show();
  ASSERT_GE(form->preview()->EndPage(), 100);
  form->lastPageAction()->trigger();
  EXPECT_EQ(layoutFaults(form), QStringList());
}

struct TypedScale {
  const char* Typed;
  int32_t Scale;
  const char* Shown;
};

TEST_F(PrintPreviewWindowTest, TypedScaleIsReadFromItsLeadingNumberAndClamped) {
  Show();
  const TypedScale cases[] = {
      {"80 %", 80, "80 %"}, {"80", 80, "80 %"},     {" 150%", 150, "150 %"},
      {"3", 5, "5 %"},      {"2000", 1000, "1000 %"}, {"zoom", 100, "100 %"},
  };
  for (const TypedScale& c : cases) {
    TypeScale(c.Typed);
    EXPECT_EQ(form->preview()->Scale(), c.Scale) << c.Typed;
    EXPECT_EQ(form->preview()->ScaleMode(), smScale) << c.Typed;
    EXPECT_EQ(form->preview()->CurrentScale(), c.Scale) << c.Typed;
    EXPECT_EQ(form->scaleBox()->currentText(), c.Shown) << c.Typed;
  }
}

TEST_F(PrintPreviewWindowTest, ScaleItemsChooseZoomAndMode) {
  Show();
  const QString pageWidth = QStringLiteral("%1 %").arg(form->preview()->CurrentScale());
  EXPECT_EQ(form->preview()->ScaleMode(), smPageWidth);
  EXPECT_EQ(form->scaleBox()->currentText(), pageWidth) << "the chosen page width shows its zoom";

  Choose(1);
  EXPECT_EQ(form->preview()->Scale(), 50);
  EXPECT_EQ(form->preview()->ScaleMode(), smScale);
  EXPECT_EQ(form->scaleBox()->currentText(), "50 %");

  form->scaleBox()->showPopup();
  EXPECT_EQ(form->scaleBox()->itemIndex(), -1);
  EXPECT_EQ(form->scaleBox()->currentText(), "50 %");
  EXPECT_EQ(form->scaleBox()->itemText(8), "Whole page");
  EXPECT_EQ(form->scaleBox()->itemText(9), "Page width");
  form->scaleBox()->hidePopup();

  Choose(8);
  EXPECT_EQ(form->preview()->ScaleMode(), smWholePage);
  const QString whole = QStringLiteral("%1 %").arg(form->preview()->CurrentScale());
  EXPECT_EQ(form->scaleBox()->currentText(), whole);
  EXPECT_EQ(form->scaleBox()->itemIndex(), 8) << "the item stays chosen";
  EXPECT_NE(whole, pageWidth);
  form->scaleBox()->showPopup();
  EXPECT_EQ(form->scaleBox()->itemText(8), "Whole page");
  form->scaleBox()->hidePopup();
  Choose(9);
  EXPECT_EQ(form->preview()->ScaleMode(), smPageWidth);
  EXPECT_EQ(form->scaleBox()->currentText(), pageWidth);
}

TEST_F(PrintPreviewWindowTest, EscapeClosesFromAnyControl) {
  for (QWidget* target : std::initializer_list<QWidget*>{form->pageBox(), form->scaleBox(), form->preview()}) {
    form->setData(pd);
    user.FormResult = QDialog::Accepted;  // what the window would give if Escape did not close it
    user.OnForm = [&](QDialog*) {
      ASSERT_TRUE(GiveFocus(target));
      QTest::keyClick(target, Qt::Key_Escape);
    };
    EXPECT_EQ(ShowModal(form), QDialog::Rejected) << target->objectName().toStdString();
    EXPECT_FALSE(form->isVisible());
  }
}

TEST_F(PrintPreviewWindowTest, PrintWithoutPrinterSaysSoAndStaysOpen) {
  Show();
  form->printAction()->trigger();
  ASSERT_EQ(user.Messages(), std::vector<QString>{"No printer is installed on this computer."});
  EXPECT_EQ(user.Asked[0].Owner, form);
  EXPECT_EQ(user.Asked[0].Caption, QString());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PrintPreviewWindowTest, PrintAsksNamingPrinterAndPagesThenShowsProgress) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("p.pdf");
  TPrinterScope scope{std::make_unique<TPdfPrinter>(pdf)};
  pd.Title = QStringLiteral("job");
  pd.Copies = 2;
  Show();
  const int32_t pages = form->preview()->EndPage();
  ASSERT_GT(pages, 1);
  const QString question = QStringLiteral("Print 2 copies of %1 pages on \"PDF file %2\"?").arg(pages).arg(pdf);

  user.MessageResult = QMessageBox::Cancel;
  form->printAction()->trigger();
  ASSERT_EQ(user.Messages(), std::vector<QString>{question});
  EXPECT_EQ(user.Asked[0].Owner, form);
  EXPECT_EQ(user.Asked[0].Caption, "Print");
  EXPECT_EQ(user.Asked[0].Type, QMessageBox::Question);
  EXPECT_EQ(user.Asked[0].Buttons, ((QMessageBox::Ok | QMessageBox::Cancel)));
  EXPECT_EQ(PdfPageCount(pdf), -1) << "nothing printed";

  user.MessageResult = QMessageBox::Ok;
  int visiblePages = 0;
  ed.OnPrintNotify = [&](TKHexEditorPrintStatus status, auto&&...) {
    if (status == epsNewPage) visiblePages += progress->isVisible();
  };
  form->printAction()->trigger();
  EXPECT_EQ(user.Messages(), (std::vector<QString>{question, question}));
  EXPECT_EQ(PdfPageCount(pdf), 2 * pages);
  EXPECT_EQ(visiblePages, 2 * pages) << "the status window is up while pages print";
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(form->isVisible());

  user.Asked.clear();
  form->hide();
  pd.Copies = 1;
  ed.SetBytes("short");
  Show();
  form->printAction()->trigger();
  EXPECT_EQ(user.Messages(), std::vector<QString>{QStringLiteral("Print 1 page on \"PDF file %1\"?").arg(pdf)});
}

}  // namespace
