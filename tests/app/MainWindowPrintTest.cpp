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

// Fixture with 5000 'x' bytes already in the editor and a PDF path in a temporary folder that is
// removed with the fixture.
class MainWindowPrint : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    hex().setData({reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())});
  }

  // The next print dialog runs Work and is confirmed with its Print button.
  void confirmPrint(std::function<void(PrintSetupDialog*)> work = {}) {
    // The handler makes the dialog the active window so that setFocus moves real focus, which
    // makes leaving an edit behave like a user's Tab.
    user.workForm([work](QDialog* f) {
      auto* form = qobject_cast<PrintSetupDialog*>(f);
      // ASSERT inside a void lambda returns only from the lambda.
      ASSERT_NE(form, nullptr);
      QApplication::setActiveWindow(form);
      if (work) work(form);
      form->printButton()->click();
    });
  }

  QTemporaryDir pdfDir;
  QString pdf = pdfDir.filePath("out.pdf");
  // 5000 bytes fill more than one page at the default settings; the Abort test asserts this.
  std::string bytes = std::string(5000, 'x');
};

TEST_F(MainWindowPrint, PrintAfterNewIsUntitledWithALivePageCount) {
  PrinterScope printer{std::make_unique<PdfPrinter>(pdf)};
  int32_t shownPages = 0, afterMargin = 0;
  confirmPrint([&](PrintSetupDialog* form) {
    EXPECT_EQ(form->titleLabel()->text(), "Untitled");
    PrintData defaults;
    // The dialog's count must equal the job's own count for a default PrintData.
    EXPECT_EQ(form->pageCount(), PrintJob::of(&hex())->pageCount(defaults));
    shownPages = form->pageCount();
    EXPECT_EQ(form->allPagesButton()->text(), QStringLiteral("All pages (%1)").arg(shownPages));
    // A wider top margin, as typed and left: the count follows.
    form->topEdit()->setFocus(Qt::TabFocusReason);
    // The text is set while the field has focus, and focus then moves to copies, so the top margin
    // is committed the way a typed value is.
    form->topEdit()->setText("12");
    form->copiesEdit()->setFocus(Qt::TabFocusReason);
    form->copiesEdit()->setText("2");
    afterMargin = form->pageCount();
    EXPECT_GT(afterMargin, shownPages) << "fewer rows on a page";
    // Toggling page numbers can change the count again, so afterMargin is read again after the
    // click.
    form->pageNumbersBox()->click();
    afterMargin = form->pageCount();
  });
  window()->toolButton("Print")->click();
  EXPECT_EQ(user.pending(), 0u);
  ASSERT_GT(shownPages, 0);
  EXPECT_EQ(window()->printData().margins.top, 12.0) << "the dialog's settings are kept for the next time";
  EXPECT_EQ(window()->printData().copies, 2);
  EXPECT_EQ(window()->printData().endPage, afterMargin) << "measured by the print";
  // Two copies print every page twice: for example, 3 pages give 6 pages in the PDF.
  EXPECT_EQ(pdfPageCount(pdf), 2 * afterMargin);
  EXPECT_EQ(systemPrinter().title(), "Untitled");
  EXPECT_TRUE(user.messages().empty());
}

// Cancel drops the dialog's edits, so copies stay 1, but the title has already been taken from the
// file's name.
TEST_F(MainWindowPrint, CancelKeepsTheRecordButTheTitle) {
  const QString file = dir.path("data.bin");
  TempFolder::write(file, bytes);
  user.chooseFile(file);
  window()->toolButton("Open")->click();
  PrinterScope printer{std::make_unique<PdfPrinter>(pdf)};
  user.workForm([&](QDialog* f) {
    auto* form = qobject_cast<PrintSetupDialog*>(f);
    EXPECT_EQ(form->titleLabel()->text(), window()->fileName());
    form->copiesEdit()->setText("3");
    form->cancelButton()->click();
  });
  window()->toolButton("Print")->click();
  EXPECT_EQ(window()->printData().copies, 1);
  EXPECT_EQ(window()->printData().title, window()->fileName());
  // pdfPageCount returns -1 here, and the PDF was never written.
  EXPECT_EQ(pdfPageCount(pdf), -1) << "nothing printed";
}

TEST_F(MainWindowPrint, WithoutPrinterPrintSaysSo) {
  PrinterScope printer{std::make_unique<NoPrinter>()};
  // Page counting works from the default page even with no printer, so the dialog still shows a
  // count.
  confirmPrint([](PrintSetupDialog* form) { EXPECT_GT(form->pageCount(), 0) << "counted on the default page"; });
  user.answer(QMessageBox::Ok);
  window()->toolButton("Print")->click();
  const std::vector<Asked> messages = user.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "No printer is installed on this computer.");
  EXPECT_EQ(messages[0].caption, QString());
  // The no-printer notice has no caption and no icon, unlike an error box.
  EXPECT_EQ(messages[0].type, QMessageBox::NoIcon);
}

TEST_F(MainWindowPrint, SelectionIsOfferedAndPrinted) {
  PrinterScope printer{std::make_unique<PdfPrinter>(pdf)};
  // The brackets select bytes 01 and 02; the dialog must enable "selected only" and check it by
  // default.
  setEditorState(hex(), "00 [01 02] 03");
  confirmPrint([](PrintSetupDialog* form) {
    EXPECT_TRUE(form->selectedOnlyButton()->isEnabled());
    EXPECT_TRUE(form->selectedOnlyButton()->isChecked());
  });
  window()->toolButton("Print")->click();
  EXPECT_EQ(window()->printData().range, eprSelectedOnly);
  // Two selected bytes fit on one page.
  EXPECT_EQ(pdfPageCount(pdf), 1);
}

// The job carries the name of the file shown, from the start and from
// either Print button; the folders stay out of the queue.
TEST_F(MainWindowPrint, JobIsNamedAfterTheFileShown) {
  PrinterScope printer{std::make_unique<PdfPrinter>(pdf)};
  // Queues a preview handler that presses the preview's Print action, plus an Ok for the
  // confirmation, then opens the preview.
  auto printFromPreview = [&] {
    user.workForm([](QDialog* f) {
      auto* preview = qobject_cast<PrintPreviewWindow*>(f);
      ASSERT_NE(preview, nullptr);
      preview->printAction()->trigger();
    });
    user.answer(QMessageBox::Ok);  // the confirmation
    window()->toolButton("PrintPreview")->click();
  };
  printFromPreview();
  EXPECT_EQ(systemPrinter().title(), "Untitled") << "before any Print";

  open(file("first.bin", bytes));
  printFromPreview();
  // The title is the bare file name, without its folders.
  EXPECT_EQ(systemPrinter().title(), "first.bin");
  open(file("second.bin", "ab"));
  confirmPrint();
  window()->toolButton("Print")->click();
  EXPECT_EQ(systemPrinter().title(), "second.bin");
  open(file("third.bin", "abc"));
  printFromPreview();
  EXPECT_EQ(systemPrinter().title(), "third.bin") << "not the name of the last Print";
  EXPECT_EQ(pdfPageCount(pdf), 1) << "the bytes of the third file";
  const std::vector<Asked> asked = user.messages();
  // Each preview print adds one confirmation starting with "Print "; the Print button's path adds
  // none.
  ASSERT_EQ(asked.size(), 3u);
  for (const Asked& a : asked) EXPECT_TRUE(a.text.startsWith("Print ")) << a.text.toStdString();
}

// Print settings carry over across New and a restart, but range, end page and title start over for
// each document.
TEST_F(MainWindowPrint, NewAndTheNextRunKeepTheLastPrintSettings) {
  PrinterScope printer{std::make_unique<PdfPrinter>(pdf)};
  confirmPrint([](PrintSetupDialog* form) {
    form->copiesEdit()->setText("4");
    // The colour box is toggled so the options differ from the defaults and the check at 311 means
    // something.
    form->useColorBox()->click();
    form->topEdit()->setText("2.5");
  });
  window()->toolButton("Print")->click();
  ASSERT_EQ(window()->printData().copies, 4);
  const PrintData printed = window()->printData();
  PrintData defaults;
  const auto expectRemembered = [&] {
    EXPECT_EQ(window()->printData().copies, 4);
    EXPECT_EQ(window()->printData().options, printed.options);
    EXPECT_NE(window()->printData().options, defaults.options);
    EXPECT_EQ(window()->printData().margins, printed.margins);
    EXPECT_EQ(window()->printData().marginUnits, printed.marginUnits);
    // What belongs to one document starts afresh.
    EXPECT_EQ(window()->printData().endPage, defaults.endPage);
    EXPECT_EQ(window()->printData().range, defaults.range);
    EXPECT_EQ(window()->printData().title, QString());
  };
  window()->toolButton("New")->click();
  expectRemembered();
  // After the restart, the settings must come back from stored settings, not from the window's
  // memory.
  restartProgram();
  expectRemembered();
}

TEST(PrintSettingsStore, ValuesOutOfRangeKeepTheField) {
  // Uses an INI file with its own application name so the user's real settings stay untouched; it
  // is cleared before and after.
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ByteloomTest"),
                     QStringLiteral("print-store"));
  settings.clear();
  PrintData data;
  data.scale = 250;
  data.copies = 3;
  data.marginUnits = emuInches;
  data.margins = {0.5, 1, 1.5, 2};
  data.options = {epoMirrorMargins};
  savePrintSettings(settings, data);
  PrintData read;
  loadPrintSettings(settings, read);
  // A valid value round-trips unchanged, and a scale of 250 is in range.
  EXPECT_EQ(read.scale, 250);
  EXPECT_EQ(read.copies, 3);
  EXPECT_EQ(read.marginUnits, emuInches);
  EXPECT_EQ(read.margins, data.margins);
  EXPECT_EQ(read.options, data.options);

  // Hand-edited nonsense: each bad value leaves its field alone.
  settings.setValue("Print/Scale", 5000);
  // Each key gets a value that is out of range or not a number; loading into a fresh PrintData
  // must leave each such field at its default.
  settings.setValue("Print/Copies", "many");
  settings.setValue("Print/MarginUnits", 9);
  settings.setValue("Print/MarginLeft", -1);
  settings.setValue("Print/MarginTop", "nan");
  settings.setValue("Print/Options", 1 << 10);
  PrintData kept;
  loadPrintSettings(settings, kept);
  PrintData defaults;
  EXPECT_EQ(kept.scale, defaults.scale);
  EXPECT_EQ(kept.copies, defaults.copies);
  EXPECT_EQ(kept.marginUnits, defaults.marginUnits);
  EXPECT_EQ(kept.margins.left, defaults.margins.left);
  EXPECT_EQ(kept.margins.top, defaults.margins.top);
  // MarginRight got no bad value, so it keeps the saved 1.5: each field is read on its own.
  EXPECT_EQ(kept.margins.right, 1.5);
  EXPECT_EQ(kept.options, defaults.options);
  settings.clear();
}

TEST_F(MainWindowPrint, AbortInTheStatusWindowStopsTheJob) {
  PrinterScope printer{std::make_unique<PdfPrinter>(pdf)};
  bool shown = false;
  // The connection is kept so it can be disconnected at the end, because the lambda captures this
  // test's locals by reference.
  const QMetaObject::Connection painting = QObject::connect(
      PrintJob::of(&hex()), &PrintJob::paintingPage,
      [&](const PageCopyInfo& info, const RowPaintData&, const PrintSettings&) {
        // Records whether the status window was visible while at least one page was painted.
        shown = shown || window()->printProgressDialog()->isVisible();
        // Pressed while the first page prints; answered between pages.
        if (info.page == 1) {
          // The click is queued so it runs from the event loop between pages, not inside the
          // painting of page 1.
          QMetaObject::invokeMethod(window()->printProgressDialog()->abortButton(), &QPushButton::click, Qt::QueuedConnection);
        }
      });
  confirmPrint([](PrintSetupDialog* form) { ASSERT_GT(form->pageCount(), 1); });
  window()->toolButton("Print")->click();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(window()->printProgressDialog()->aborted());
  EXPECT_FALSE(window()->printProgressDialog()->isVisible());
  // Only the first page reached the PDF before the abort stopped the job.
  EXPECT_EQ(pdfPageCount(pdf), 1);
  QObject::disconnect(painting);
}

}  // namespace
