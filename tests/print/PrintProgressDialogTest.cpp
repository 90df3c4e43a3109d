// The print progress window following a job: progress, Abort while the job
// runs, and the editor's own handler before and after.

#include <memory>
#include <stdexcept>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "print/PrintProgressDialog.h"
#include "print/PrintSupport.h"
#include "support/LayoutChecks.h"

namespace {

// 5000 bytes in 40-pixel rows: four pages on the PDF printer's A4 page.
class PrintProgressDialogTest : public testing::Test {
 protected:
  // 5000 bytes give four pages on the PDF printer's A4 page; the title "status" appears in the
  // printer log.
  PrintProgressDialogTest() {
    ed.setBytes(std::string(5000, 'x'));
    pd.options = {};
    pd.title = QStringLiteral("status");
  }

  QTemporaryDir dir;
  QString pdf = dir.filePath("status.pdf");
  // The scope below owns the printer; the raw pointer is kept only to read its log.
  LoggingPdfPrinter* printer = new LoggingPdfPrinter(pdf);
  PrinterScope scope{std::unique_ptr<Printer>(printer)};
  PrintTestEditor ed{150};
  PrintData pd;
  PrintProgressDialog form;
};

// Pages 2..3 times two copies make four pages. Each paint sees the text left by the previous page,
// starting with "Printing...", while the window is up and application-modal.
TEST_F(PrintProgressDialogTest, ShowsEachPageOfEachCopyWhileTheJobRuns) {
  pd.range = eprRange;
  pd.startPage = 2;
  pd.endPage = 3;
  pd.copies = 2;
  int earlier = 0;
  ed.onPrintNotify = [&](auto...) { ++earlier; };
  std::vector<QString> shown;
  ed.onPrintPaint = [&](auto...) {
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
    shown.push_back(form.textLabel()->text());
  };
  {
    // The scope links the window to the job for its lifetime only; the earlier handler keeps
    // receiving every notice.
    PrintProgressScope status(&ed, &form);
    ASSERT_TRUE(PrintJob::of(&ed)->print(pd));
  }
  EXPECT_EQ(shown, (std::vector<QString>{"Printing...", "Page 2 of copy 1 of 2 printed\n1 of 4 pages done",
                                         "Page 3 of copy 1 of 2 printed\n2 of 4 pages done",
                                         "Page 2 of copy 2 of 2 printed\n3 of 4 pages done"}));
  EXPECT_EQ(form.textLabel()->text(), "Page 3 of copy 2 of 2 printed\n4 of 4 pages done");
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.aborted());
  EXPECT_EQ(earlier, 6) << "whoever followed the job before still hears it";
  // After the scope the window no longer follows the job.
  bool abort = false;
  emit PrintJob::of(&ed)->progress(epsBegin, {0, 1, 0, 1}, abort);
  EXPECT_EQ(earlier, 7);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(pdfPageCount(pdf), 4);
}

TEST_F(PrintProgressDialogTest, LongestTextFitsWithoutTheWindowGrowing) {
  bool abort = false;
  // Feeds notices straight to the window. 9999 and 99 give the widest text, which must fit without
  // resizing the window.
  form.follow(epsBegin, {0, 1, 0, 1}, abort);
  const QSize first = form.size();
  EXPECT_EQ(layoutFaults(&form), QStringList());
  form.follow(epsNewPage, {9999, 99, 9999, 99}, abort);
  EXPECT_EQ(layoutFaults(&form), QStringList());
  EXPECT_EQ(form.size(), first);
  form.follow(epsEnd, {9999, 99, 9999, 99}, abort);
}

// The queued click runs only when the job lets events through. The job then stops after page 2:
// the log shows one new page between two pages and none after.
TEST_F(PrintProgressDialogTest, AbortPressedDuringAPageStopsAfterIt) {
  ed.onPrintPaint = [&](const PageCopyInfo& info, auto&&...) {
    // The click waits in the queue, as a real one would, until the job
    // lets the window answer.
    if (info.page == 2) QMetaObject::invokeMethod(form.abortButton(), &QPushButton::click, Qt::QueuedConnection);
  };
  {
    PrintProgressScope status(&ed, &form);
    EXPECT_TRUE(PrintJob::of(&ed)->print(pd));
  }
  EXPECT_TRUE(form.aborted());
  EXPECT_EQ(printer->log, "B(status) N E") << "two pages, no new page after the second";
  EXPECT_EQ(pdfPageCount(pdf), 2);
  EXPECT_FALSE(form.isVisible());

  // The next job starts afresh.
  ed.onPrintPaint = nullptr;
  printer->log.clear();
  {
    PrintProgressScope status(&ed, &form);
    EXPECT_TRUE(PrintJob::of(&ed)->print(pd));
  }
  // A new job clears the aborted state, and all four pages print.
  EXPECT_FALSE(form.aborted());
  EXPECT_EQ(printer->log, "B(status) N N N E");
}

TEST_F(PrintProgressDialogTest, EscapeAsksForTheAbortToo) {
  bool abort = false;
  form.follow(epsBegin, {0, 4, 0, 1}, abort);
  // Escape asks for the abort. The request reaches the job through the abort flag at the next
  // notice, and the button is then disabled.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible()) << "the window goes when the job ends";
  form.follow(epsNewPage, {1, 4, 1, 1}, abort);
  EXPECT_TRUE(abort);
  EXPECT_FALSE(form.abortButton()->isEnabled());
  form.follow(epsEnd, {0, 4, 0, 1}, abort);
  EXPECT_FALSE(form.isVisible());
}

// When the job throws, leaving the scope still hides the window and unlinks it from the job.
TEST_F(PrintProgressDialogTest, JobEndedByAnErrorHidesTheWindow) {
  ed.onPrintPaint = [&](const PageCopyInfo& info, auto&&...) {
    if (info.page == 2) throw std::runtime_error("failed");
  };
  {
    PrintProgressScope status(&ed, &form);
    EXPECT_THROW(PrintJob::of(&ed)->print(pd), std::runtime_error);
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_FALSE(form.isVisible());
  bool abort = false;
  emit PrintJob::of(&ed)->progress(epsBegin, {0, 1, 0, 1}, abort);
  EXPECT_FALSE(form.isVisible()) << "the window no longer follows the job";
}

}  // namespace
