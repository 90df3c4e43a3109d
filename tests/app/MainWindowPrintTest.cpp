// Printing and the preview from the main window: the print record through
// the print dialog, the live page count, the job's title, the message
// without a printer, and the status window's Abort.

#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/Unit1.h"
#include "platform/Printer.h"
#include "print/Preview.h"
#include "print/PrintSetup.h"
#include "print/PrintStatus.h"
#include "support/PrintFixtures.h"

namespace {

class MainWindowPrint : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    hex().SetData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
  }

  // The next print dialog runs Work and is confirmed with its Print button.
  void ConfirmPrint(std::function<void(TPrintSetupForm*)> Work = {}) {
    User.WorkForm([Work](QDialog* f) {
      auto* form = qobject_cast<TPrintSetupForm*>(f);
      ASSERT_NE(form, nullptr);
      QApplication::setActiveWindow(form);
      if (Work) Work(form);
      form->BUOk->click();
    });
  }

  QTemporaryDir pdfDir;
  QString pdf = pdfDir.filePath("out.pdf");
  std::string bytes = std::string(5000, 'x');
};

TEST_F(MainWindowPrint, PrintAfterNewIsUntitledWithALivePageCount) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  int32_t shownPages = 0, afterMargin = 0;
  ConfirmPrint([&](TPrintSetupForm* form) {
    EXPECT_EQ(form->LBTitle->text(), "Untitled");
    TKHexEditorPrintData defaults;
    EXPECT_EQ(form->PageCount(), hex().PageCount(defaults));
    shownPages = form->PageCount();
    EXPECT_EQ(form->RBAll->text(), QStringLiteral("All pages (%1)").arg(shownPages));
    // A wider top margin, as typed and left: the count follows.
    form->EDTop->setFocus(Qt::TabFocusReason);
    form->EDTop->setText("12");
    form->EDCopies->setFocus(Qt::TabFocusReason);
    form->EDCopies->setText("2");
    afterMargin = form->PageCount();
    EXPECT_GT(afterMargin, shownPages) << "fewer rows on a page";
    form->CBPageNumbers->click();
    afterMargin = form->PageCount();
  });
  Form1->btnprint->click();
  EXPECT_EQ(User.Pending(), 0u);
  ASSERT_GT(shownPages, 0);
  EXPECT_EQ(Form1->PrintData.Margins.Top, 12.0) << "the dialog's settings are kept for the next time";
  EXPECT_EQ(Form1->PrintData.Copies, 2);
  EXPECT_EQ(Form1->PrintData.EndPage, afterMargin) << "measured by the print";
  EXPECT_EQ(PdfPageCount(pdf), 2 * afterMargin);
  EXPECT_EQ(Printer().Title(), "Untitled");
  EXPECT_TRUE(User.Messages().empty());
}

TEST_F(MainWindowPrint, CancelKeepsTheRecordButTheTitle) {
  const QString file = Dir.Path("data.bin");
  TTempFolder::Write(file, bytes);
  User.ChooseFile(file);
  Form1->btnopen->click();
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  User.WorkForm([&](QDialog* f) {
    auto* form = qobject_cast<TPrintSetupForm*>(f);
    EXPECT_EQ(form->LBTitle->text(), Form1->CurrentFileName);
    form->EDCopies->setText("3");
    form->BUCancel->click();
  });
  Form1->btnprint->click();
  EXPECT_EQ(Form1->PrintData.Copies, 1);
  EXPECT_EQ(Form1->PrintData.Title, Form1->CurrentFileName);
  EXPECT_EQ(PdfPageCount(pdf), -1) << "nothing printed";
}

TEST_F(MainWindowPrint, WithoutPrinterPrintSaysSo) {
  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  ConfirmPrint([](TPrintSetupForm* form) { EXPECT_GT(form->PageCount(), 0) << "counted on the default page"; });
  User.Answer(mrOk);
  Form1->btnprint->click();
  const std::vector<TAsked> messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, "No printer is installed on this computer.");
  EXPECT_EQ(messages[0].Caption, QString());
  EXPECT_EQ(messages[0].Type, mtCustom);
}

TEST_F(MainWindowPrint, SelectionIsOfferedAndPrinted) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  SetEditorState(hex(), "00 [01 02] 03");
  ConfirmPrint([](TPrintSetupForm* form) {
    EXPECT_TRUE(form->RBSelectedOnly->isEnabled());
    EXPECT_TRUE(form->RBSelectedOnly->isChecked());
  });
  Form1->btnprint->click();
  EXPECT_EQ(Form1->PrintData.Range, eprSelectedOnly);
  EXPECT_EQ(PdfPageCount(pdf), 1);
}

// The job carries the name of the file shown, from the start and from
// either Print button; the folders stay out of the queue.
TEST_F(MainWindowPrint, JobIsNamedAfterTheFileShown) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  auto printFromPreview = [&] {
    User.WorkForm([](QDialog* f) {
      auto* preview = qobject_cast<TPreviewForm*>(f);
      ASSERT_NE(preview, nullptr);
      preview->ACPrint->trigger();
    });
    User.Answer(mrOk);  // the confirmation
    Form1->btnprintpreview->click();
  };
  printFromPreview();
  EXPECT_EQ(Printer().Title(), "Untitled") << "before any Print";

  Open(File("first.bin", bytes));
  printFromPreview();
  EXPECT_EQ(Printer().Title(), "first.bin");
  Open(File("second.bin", "ab"));
  ConfirmPrint();
  Form1->btnprint->click();
  EXPECT_EQ(Printer().Title(), "second.bin");
  Open(File("third.bin", "abc"));
  printFromPreview();
  EXPECT_EQ(Printer().Title(), "third.bin") << "not the name of the last Print";
  EXPECT_EQ(PdfPageCount(pdf), 1) << "the bytes of the third file";
  const std::vector<TAsked> asked = User.Messages();
  ASSERT_EQ(asked.size(), 3u);
  for (const TAsked& a : asked) EXPECT_TRUE(a.Text.startsWith("Print ")) << a.Text.toStdString();
}

TEST_F(MainWindowPrint, NewResetsThePrintRecord) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  ConfirmPrint([](TPrintSetupForm* form) {
    form->EDCopies->setText("4");
    form->CBUseColor->click();
  });
  Form1->btnprint->click();
  ASSERT_EQ(Form1->PrintData.Copies, 4);
  Form1->btnnew->click();
  TKHexEditorPrintData defaults;
  EXPECT_EQ(Form1->PrintData.Copies, defaults.Copies);
  EXPECT_EQ(Form1->PrintData.Options, defaults.Options);
  EXPECT_EQ(Form1->PrintData.EndPage, defaults.EndPage);
}

TEST_F(MainWindowPrint, AbortInTheStatusWindowStopsTheJob) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  bool shown = false;
  hex().OnPrintPaint = [&](TKCustomHexEditor*, const TKHexEditorPageCopyInfo& info, auto&&...) {
    shown = shown || PrintStatusForm->isVisible();
    // Pressed while the first page prints; answered between pages.
    if (info.Page == 1) {
      QMetaObject::invokeMethod(PrintStatusForm->BUAbort, &QPushButton::click, Qt::QueuedConnection);
    }
  };
  ConfirmPrint([](TPrintSetupForm* form) { ASSERT_GT(form->PageCount(), 1); });
  Form1->btnprint->click();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(PrintStatusForm->Aborted());
  EXPECT_FALSE(PrintStatusForm->isVisible());
  EXPECT_EQ(PdfPageCount(pdf), 1);
  hex().OnPrintPaint = nullptr;
}

}  // namespace
