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
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/PrintSettingsStore.h"
#include "app/Startup.h"
#include "app/MainWindow.h"
#include "platform/Printer.h"
#include "print/PrintJob.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintSetupDialog.h"
#include "print/PrintProgressDialog.h"
#include "support/PrintFixtures.h"

namespace {

class MainWindowPrint : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    hex().SetData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
  }

  // The next print dialog runs Work and is confirmed with its Print button.
  void ConfirmPrint(std::function<void(PrintSetupDialog*)> Work = {}) {
    User.WorkForm([Work](QDialog* f) {
      auto* form = qobject_cast<PrintSetupDialog*>(f);
      ASSERT_NE(form, nullptr);
      QApplication::setActiveWindow(form);
      if (Work) Work(form);
      form->printButton()->click();
    });
  }

  QTemporaryDir pdfDir;
  QString pdf = pdfDir.filePath("out.pdf");
  std::string bytes = std::string(5000, 'x');
};

TEST_F(MainWindowPrint, PrintAfterNewIsUntitledWithALivePageCount) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  int32_t shownPages = 0, afterMargin = 0;
  ConfirmPrint([&](PrintSetupDialog* form) {
    EXPECT_EQ(form->titleLabel()->text(), "Untitled");
    TKHexEditorPrintData defaults;
    EXPECT_EQ(form->pageCount(), PrintJob::of(&hex())->pageCount(defaults));
    shownPages = form->pageCount();
    EXPECT_EQ(form->allPagesButton()->text(), QStringLiteral("All pages (%1)").arg(shownPages));
    // A wider top margin, as typed and left: the count follows.
    form->topEdit()->setFocus(Qt::TabFocusReason);
    form->topEdit()->setText("12");
    form->copiesEdit()->setFocus(Qt::TabFocusReason);
    form->copiesEdit()->setText("2");
    afterMargin = form->pageCount();
    EXPECT_GT(afterMargin, shownPages) << "fewer rows on a page";
    form->pageNumbersBox()->click();
    afterMargin = form->pageCount();
  });
  window()->toolButton("Print")->click();
  EXPECT_EQ(User.Pending(), 0u);
  ASSERT_GT(shownPages, 0);
  EXPECT_EQ(window()->printData().Margins.Top, 12.0) << "the dialog's settings are kept for the next time";
  EXPECT_EQ(window()->printData().Copies, 2);
  EXPECT_EQ(window()->printData().EndPage, afterMargin) << "measured by the print";
  EXPECT_EQ(PdfPageCount(pdf), 2 * afterMargin);
  EXPECT_EQ(Printer().Title(), "Untitled");
  EXPECT_TRUE(User.Messages().empty());
}

TEST_F(MainWindowPrint, CancelKeepsTheRecordButTheTitle) {
  const QString file = Dir.Path("data.bin");
  TTempFolder::Write(file, bytes);
  User.ChooseFile(file);
  window()->toolButton("Open")->click();
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  User.WorkForm([&](QDialog* f) {
    auto* form = qobject_cast<PrintSetupDialog*>(f);
    EXPECT_EQ(form->titleLabel()->text(), window()->fileName());
    form->copiesEdit()->setText("3");
    form->cancelButton()->click();
  });
  window()->toolButton("Print")->click();
  EXPECT_EQ(window()->printData().Copies, 1);
  EXPECT_EQ(window()->printData().Title, window()->fileName());
  EXPECT_EQ(PdfPageCount(pdf), -1) << "nothing printed";
}

TEST_F(MainWindowPrint, WithoutPrinterPrintSaysSo) {
  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  ConfirmPrint([](PrintSetupDialog* form) { EXPECT_GT(form->pageCount(), 0) << "counted on the default page"; });
  User.Answer(QMessageBox::Ok);
  window()->toolButton("Print")->click();
  const std::vector<TAsked> messages = User.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, "No printer is installed on this computer.");
  EXPECT_EQ(messages[0].Caption, QString());
  EXPECT_EQ(messages[0].Type, QMessageBox::NoIcon);
}

TEST_F(MainWindowPrint, SelectionIsOfferedAndPrinted) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  SetEditorState(hex(), "00 [01 02] 03");
  ConfirmPrint([](PrintSetupDialog* form) {
    EXPECT_TRUE(form->selectedOnlyButton()->isEnabled());
    EXPECT_TRUE(form->selectedOnlyButton()->isChecked());
  });
  window()->toolButton("Print")->click();
  EXPECT_EQ(window()->printData().Range, eprSelectedOnly);
  EXPECT_EQ(PdfPageCount(pdf), 1);
}

// The job carries the name of the file shown, from the start and from
// either Print button; the folders stay out of the queue.
TEST_F(MainWindowPrint, JobIsNamedAfterTheFileShown) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  auto printFromPreview = [&] {
    User.WorkForm([](QDialog* f) {
      auto* preview = qobject_cast<PrintPreviewWindow*>(f);
      ASSERT_NE(preview, nullptr);
      preview->printAction()->trigger();
    });
    User.Answer(QMessageBox::Ok);  // the confirmation
    window()->toolButton("PrintPreview")->click();
  };
  printFromPreview();
  EXPECT_EQ(Printer().Title(), "Untitled") << "before any Print";

  Open(File("first.bin", bytes));
  printFromPreview();
  EXPECT_EQ(Printer().Title(), "first.bin");
  Open(File("second.bin", "ab"));
  ConfirmPrint();
  window()->toolButton("Print")->click();
  EXPECT_EQ(Printer().Title(), "second.bin");
  Open(File("third.bin", "abc"));
  printFromPreview();
  EXPECT_EQ(Printer().Title(), "third.bin") << "not the name of the last Print";
  EXPECT_EQ(PdfPageCount(pdf), 1) << "the bytes of the third file";
  const std::vector<TAsked> asked = User.Messages();
  ASSERT_EQ(asked.size(), 3u);
  for (const TAsked& a : asked) EXPECT_TRUE(a.Text.startsWith("Print ")) << a.Text.toStdString();
}

TEST_F(MainWindowPrint, NewAndTheNextRunKeepTheLastPrintSettings) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  ConfirmPrint([](PrintSetupDialog* form) {
    form->copiesEdit()->setText("4");
    form->useColorBox()->click();
    form->topEdit()->setText("2.5");
  });
  window()->toolButton("Print")->click();
  ASSERT_EQ(window()->printData().Copies, 4);
  const TKHexEditorPrintData printed = window()->printData();
  TKHexEditorPrintData defaults;
  const auto expectRemembered = [&] {
    EXPECT_EQ(window()->printData().Copies, 4);
    EXPECT_EQ(window()->printData().Options, printed.Options);
    EXPECT_NE(window()->printData().Options, defaults.Options);
    EXPECT_EQ(window()->printData().Margins, printed.Margins);
    EXPECT_EQ(window()->printData().MarginUnits, printed.MarginUnits);
    // What belongs to one document starts afresh.
    EXPECT_EQ(window()->printData().EndPage, defaults.EndPage);
    EXPECT_EQ(window()->printData().Range, defaults.Range);
    EXPECT_EQ(window()->printData().Title, QString());
  };
  window()->toolButton("New")->click();
  expectRemembered();
  restartProgram();
  expectRemembered();
}

TEST(PrintSettingsStore, ValuesOutOfRangeKeepTheField) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ByteloomTest"),
                     QStringLiteral("print-store"));
  settings.clear();
  TKHexEditorPrintData data;
  data.Scale = 250;
  data.Copies = 3;
  data.MarginUnits = emuInches;
  data.Margins = {0.5, 1, 1.5, 2};
  data.Options = {epoMirrorMargins};
  savePrintSettings(settings, data);
  TKHexEditorPrintData read;
  loadPrintSettings(settings, read);
  EXPECT_EQ(read.Scale, 250);
  EXPECT_EQ(read.Copies, 3);
  EXPECT_EQ(read.MarginUnits, emuInches);
  EXPECT_EQ(read.Margins, data.Margins);
  EXPECT_EQ(read.Options, data.Options);

  // Hand-edited nonsense: each bad value leaves its field alone.
  settings.setValue("Print/Scale", 5000);
  settings.setValue("Print/Copies", "many");
  settings.setValue("Print/MarginUnits", 9);
  settings.setValue("Print/MarginLeft", -1);
  settings.setValue("Print/MarginTop", "nan");
  settings.setValue("Print/Options", 1 << 10);
  TKHexEditorPrintData kept;
  loadPrintSettings(settings, kept);
  TKHexEditorPrintData defaults;
  EXPECT_EQ(kept.Scale, defaults.Scale);
  EXPECT_EQ(kept.Copies, defaults.Copies);
  EXPECT_EQ(kept.MarginUnits, defaults.MarginUnits);
  EXPECT_EQ(kept.Margins.Left, defaults.Margins.Left);
  EXPECT_EQ(kept.Margins.Top, defaults.Margins.Top);
  EXPECT_EQ(kept.Margins.Right, 1.5);
  EXPECT_EQ(kept.Options, defaults.Options);
  settings.clear();
}

TEST_F(MainWindowPrint, AbortInTheStatusWindowStopsTheJob) {
  TPrinterScope printer{std::make_unique<TPdfPrinter>(pdf)};
  bool shown = false;
  const QMetaObject::Connection painting = QObject::connect(
      PrintJob::of(&hex()), &PrintJob::paintingPage,
      [&](const TKHexEditorPageCopyInfo& info, const TKHexEditorPaintData&, const TKHexEditorPrintSettings&) {
        shown = shown || window()->printProgressDialog()->isVisible();
        // Pressed while the first page prints; answered between pages.
        if (info.Page == 1) {
          QMetaObject::invokeMethod(window()->printProgressDialog()->abortButton(), &QPushButton::click, Qt::QueuedConnection);
        }
      });
  ConfirmPrint([](PrintSetupDialog* form) { ASSERT_GT(form->pageCount(), 1); });
  window()->toolButton("Print")->click();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(window()->printProgressDialog()->aborted());
  EXPECT_FALSE(window()->printProgressDialog()->isVisible());
  EXPECT_EQ(PdfPageCount(pdf), 1);
  QObject::disconnect(painting);
}

}  // namespace
