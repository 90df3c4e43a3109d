// The print job: order of pages, copies, new pages and notifications,
// aborting, errors, and painting a preview page.

#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "print/PrintSupport.h"

namespace {

// Gives "page/copy", for example "2/1" for page 2 of the first copy, the form used in the logs.
std::string pageCopy(const PageCopyInfo& info) { return std::to_string(info.page) + "/" + std::to_string(info.Copy); }

// 400 bytes (25 rows) in rows of 100 pixels with 4-inch top and bottom
// margins: 11 rows on an A4 page at 300 ppi, 10 on the default page; three
// pages either way.
class PrintJobTest : public testing::Test {
 protected:
  // tenRowsPerPage sets the row metrics and margins. The title "job" appears as B(job) at the
  // start of each log.
  PrintJobTest() {
    tenRowsPerPage(ed, pd);
    ed.setBytes(std::string(400, 'x'));
    pd.title = QStringLiteral("job");
  }

  // Prints with notifications and page paints written into the printer's
  // log; the notification numbered abortAt (counting from 1) sets Abort.
  // With ready, a measurement made earlier is printed as it is.
  bool print(std::optional<int> abortAt = std::nullopt, const PrintSettings* ready = nullptr) {
    // In the expected logs, begin, new and end come from this notification handler and paint from
    // the paint handler. B(...), N and E are written by the printer.
    int calls = 0;
    ed.onPrintNotify = [this, &calls, abortAt](PrintStatus status, const PageCopyInfo& info, bool& abort) {
      switch (status) {
        case epsBegin:
          printer->log += " begin";
          break;
        case epsNewPage:
          printer->log += " new" + pageCopy(info);
          break;
        case epsEnd:
          printer->log += " end";
          break;
      }
      if (abortAt && ++calls == *abortAt) abort = true;
    };
    ed.onPrintPaint = [this](const PageCopyInfo& info, const RowPaintData&, const PrintSettings&) {
      printer->log += " paint" + pageCopy(info);
    };
    return ready ? PrintJob::of(&ed)->print(pd, *ready) : PrintJob::of(&ed)->print(pd);
  }

  // Members start in declaration order, so dir exists before pdf names a file in it, and pdf
  // before the printer that writes it. The scope owns the printer, while the raw pointer stays
  // usable for reading its log.
  QTemporaryDir dir;
  QString pdf = dir.filePath("job.pdf");
  LoggingPdfPrinter* printer = new LoggingPdfPrinter(pdf);
  PrinterScope scope{std::unique_ptr<Printer>(printer)};
  PrintTestEditor ed{300};
  PrintData pd;
};

// Only the file name of the title is queued: a path loses its directories, and an empty title
// queues an empty name.
TEST_F(PrintJobTest, JobIsQueuedUnderTheFileNameOfItsTitle) {
  struct {
    const char* title;
    const char* queued;
  } const cases[] = {
      {"/home/someone/private/dump.bin", "B(dump.bin) "}, {"Untitled", "B(Untitled) "}, {"", "B() "}};
  for (const auto& c : cases) {
    pd.title = QString::fromUtf8(c.title);
    printer->log.clear();
    ASSERT_TRUE(print());
    EXPECT_TRUE(printer->log.starts_with(c.queued)) << printer->log;
  }
}

// One print job: copies and range to set, the notification to abort at, the full expected log, and
// the number of pages the PDF ends with.
struct JobCase {
  const char* name;
  int32_t copies;
  PrintRange range;
  int32_t startPage, endPage;
  std::optional<int> abortAt;
  std::string log;
  int pdfPages;  // -1: no file written
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class JobCaseTest : public PrintJobTest, public testing::WithParamInterface<JobCase> {};

TEST_P(JobCaseTest, PrintsPagesCopiesAndNotificationsInOrder) {
  const JobCase& c = GetParam();
  pd.copies = c.copies;
  pd.range = c.range;
  pd.startPage = c.startPage;
  pd.endPage = c.endPage;
  EXPECT_TRUE(print(c.abortAt)) << "an aborted job also succeeds";
  EXPECT_EQ(printer->log, c.log);
  // Whether the job was aborted or not, the printer leaves the printing state.
  EXPECT_FALSE(printer->printing());
  EXPECT_EQ(pdfPageCount(pdf), c.pdfPages);
}

// Each page is painted before its new-page notification, and the printer's N comes only between
// pages. Copies are collated, so range 2..3 twice prints 2,3,2,3 for 4 PDF pages. Abort at
// notification 1 (begin) prints nothing but still ends, and at 2 (new1/1) page 1 is the only page.
// At 4 (new3/1) the second copy is skipped, and at 3 in a one-page job it is the end notification
// and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobCaseTest,
    testing::Values(
        JobCase{"AllPages", 1, eprAll, 0, 0, std::nullopt,
                "B(job) begin paint1/1 new1/1 N paint2/1 new2/1 N paint3/1 new3/1 end E", 3},
        JobCase{"CopiesAreCollated", 2, eprRange, 2, 3, std::nullopt,
                "B(job) begin paint2/1 new2/1 N paint3/1 new3/1 N paint2/2 new2/2 N paint3/2 new3/2 end E", 4},
        JobCase{"AbortAtBeginPrintsNothing", 2, eprAll, 0, 0, 1, "B(job) begin end E", -1},
        JobCase{"AbortAtFirstPageStopsWithoutNewPage", 1, eprAll, 0, 0, 2, "B(job) begin paint1/1 new1/1 end E", 1},
        JobCase{"AbortAtLastPageOfFirstCopy", 2, eprAll, 0, 0, 4,
                "B(job) begin paint1/1 new1/1 N paint2/1 new2/1 N paint3/1 new3/1 end E", 3},
        JobCase{"AbortAtEndChangesNothing", 1, eprRange, 3, 3, 3, "B(job) begin paint3/1 new3/1 end E", 1}),
    [](const testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

TEST_F(PrintJobTest, NotificationsCarryPageAndCopyCounts) {
  pd.copies = 2;
  pd.range = eprRange;
  pd.startPage = 2;
  std::vector<std::pair<PrintStatus, PageCopyInfo>> seen;
  ed.onPrintNotify = [&](PrintStatus status, const PageCopyInfo& info, bool&) { seen.emplace_back(status, info); };
  ASSERT_TRUE(PrintJob::of(&ed)->print(pd));
  // Expects begin, four pages (2/1, 3/1, 2/2, 3/2) and end. seen[4] is page 3 of copy 2, and begin
  // and end carry page and copy 0.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.front().first, epsBegin);
  EXPECT_EQ(seen.front().second, (PageCopyInfo{0, 2, 0, 2}));
  EXPECT_EQ(seen[1].second, (PageCopyInfo{2, 2, 1, 2}));
  EXPECT_EQ(seen[4].second, (PageCopyInfo{3, 2, 2, 2}));
  EXPECT_EQ(seen.back().first, epsEnd);
  EXPECT_EQ(seen.back().second, (PageCopyInfo{0, 2, 0, 2}));
}

TEST_F(PrintJobTest, NoRowFittingThePagePrintsNoPageOfAStaleRange) {
  // Rows 200 high at 500 % with 450 margins top and bottom leave no room for a single row. The
  // earlier range 1..3 therefore has no pages to print, though the job still begins and ends.
  ed.fixedLineHeight = 200;
  ed.applyMetrics();
  pd.scale = 500;
  pd.margins.top = pd.margins.bottom = 450;
  pd.range = eprRange;
  pd.startPage = 1;
  pd.endPage = 3;
  EXPECT_TRUE(print());
  EXPECT_EQ(printer->log, "B(job) begin end E");
  EXPECT_EQ(pdfPageCount(pdf), -1);
}

TEST_F(PrintJobTest, ErrorWhilePrintingEndsTheDocumentAndPropagates) {
  // Throwing from the paint handler on page 2 must still close the printer's document, with both
  // started pages in the PDF, and must skip epsEnd.
  ed.onPrintPaint = [this](const PageCopyInfo& info, const RowPaintData&, const PrintSettings&) {
    printer->log += " paint" + pageCopy(info);
    if (info.page == 2) throw std::runtime_error("handler failed");
  };
  bool ended = false;
  ed.onPrintNotify = [&](PrintStatus status, const PageCopyInfo&, bool&) { ended = ended || status == epsEnd; };
  EXPECT_THROW(PrintJob::of(&ed)->print(pd), std::runtime_error);
  // There are no begin or new entries here because this notification handler only watches for
  // epsEnd.
  EXPECT_EQ(printer->log, "B(job) paint1/1 N paint2/1 E");
  EXPECT_FALSE(ended) << "no end notification after an error";
  EXPECT_FALSE(printer->printing());
  EXPECT_EQ(pdfPageCount(pdf), 2) << "the pages so far are handed over";

  // The printer is ready for the next job.
  ed.onPrintPaint = nullptr;
  printer->log.clear();
  EXPECT_TRUE(PrintJob::of(&ed)->print(pd));
  // With no handlers, only the printer writes: begin, two separators for three pages, and end.
  EXPECT_EQ(printer->log, "B(job) N N E");
}

TEST_F(PrintJobTest, DeviceThatCannotStartRaisesAndLeavesThePrinterIdle) {
  // The PDF path sits in a directory that does not exist, so the document cannot be opened and
  // print must raise PrinterError.
  auto* broken = new PdfPrinter(dir.filePath("missing/dir/x.pdf"));
  PrinterScope brokenScope{std::unique_ptr<Printer>(broken)};
  try {
    PrintJob::of(&ed)->print(pd);
    ADD_FAILURE() << "expected EPrinterError";
  } catch (const PrinterError& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }
  EXPECT_FALSE(broken->printing());
}

TEST_F(PrintJobTest, WithoutPrinterPrintFailsBeforeAnythingHappens) {
  PrinterScope none{std::make_unique<NoPrinter>()};
  int events = 0;
  // Both handlers count every call, whatever its arguments.
  ed.onPrintNotify = [&](auto...) { ++events; };
  ed.onPrintSpace = [&](auto...) { ++events; };
  pd.copies = 0;
  // print returns false at once and copies stays 0, so the record was not changed.
  EXPECT_FALSE(PrintJob::of(&ed)->print(pd));
  EXPECT_EQ(pd.copies, 0) << "the record is not measured";

  // A ready measurement does not get around the missing printer.
  PrintSettings settings;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, settings, false));
  EXPECT_FALSE(PrintJob::of(&ed)->print(pd, settings));
  // The one counted event is measure's print-space request; neither print raised anything.
  EXPECT_EQ(events, 1) << "only the measurement above asked for print space";
  EXPECT_TRUE(printer->log.empty());
}

TEST_F(PrintJobTest, ReadyMeasurementWithoutCopiesPrintsNothing) {
  PrintSettings settings;
  // Copies is set to 0 after measuring: the job opens and closes the document and notifies begin
  // and end, but prints no page.
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, settings, true));
  pd.copies = 0;
  EXPECT_TRUE(print(std::nullopt, &settings));
  EXPECT_EQ(printer->log, "B(job) begin end E");
}

TEST_F(PrintJobTest, PrintingAndPreviewLeaveBufferAndSelectionAlone) {
  // A selection is set so that the compared state includes it. Both a print and a preview must
  // leave the state and the modified flag unchanged.
  ed.setRawSelection({3, 1}, {40, 0});
  const EditorState before = ed.state();
  ASSERT_TRUE(PrintJob::of(&ed)->print(pd));
  RecordingCanvas canvas;
  PrintSettings settings;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, settings, false));
  PrintJob::of(&ed)->paintPreview(canvas, pd, settings, 1);
  EXPECT_EQ(ed.state(), before);
  EXPECT_FALSE(ed.modified());
}

// Painting a preview page once went through the editor's command
// dispatcher, which repainted the editor whenever it had a selection.
TEST_F(PrintJobTest, PreviewPageDoesNotRepaintTheEditor) {
  ed.setRawSelection({3, 1}, {40, 0});
  ed.show();
  QCoreApplication::processEvents();
  // Counts Paint events reaching the viewport without filtering any of them out.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      paints += e->type() == QEvent::Paint;
      return false;
    }
  } counter;
  ed.viewport()->installEventFilter(&counter);
  RecordingCanvas canvas;
  PrintSettings settings;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, settings, false));
  PrintJob::of(&ed)->paintPreview(canvas, pd, settings, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  // invalidate proves the filter is installed and counting, so the zero above is meaningful.
  ed.invalidate();
  QCoreApplication::processEvents();
  EXPECT_GT(counter.paints, 0) << "the counter sees the editor's repaints";
  ed.viewport()->removeEventFilter(&counter);
}

TEST_F(PrintJobTest, PreviewPaintsTheMeasurementAsItIsAndNotifiesNothing) {
  PrintSettings settings;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, settings, false));
  // Changing charWidth after measuring shows that the preview uses the settings as given; the
  // paint handler must see 33.
  settings.charWidth = 33;  // the page must use this record as it is
  RecordingCanvas canvas;
  pd.copies = 0;
  int events = 0;
  ed.onPrintNotify = [&](auto...) { ++events; };
  ed.onPrintSpace = [&](auto...) { ++events; };
  std::optional<PageCopyInfo> painted;
  ed.onPrintPaint = [&](const PageCopyInfo& info, const RowPaintData& paint, const PrintSettings&) {
    painted = info;
    EXPECT_EQ(paint.canvas, &canvas);
    EXPECT_EQ(paint.charWidth, 33);
  };
  // Page 9 lies past the three measured pages yet is still painted, with no notifications, no
  // print-space request, copies untouched and no printer output.
  PrintJob::of(&ed)->paintPreview(canvas, pd, settings, 9);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(pd.copies, 0);
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (PageCopyInfo{9, 3, 1, 0}));
  EXPECT_TRUE(printer->log.empty()) << "the printer is not used";
}

TEST_F(PrintJobTest, PreviewOfAPageMeasuredWithoutPrinter) {
  PrinterScope none{std::make_unique<NoPrinter>()};
  // measure moves preview page 0 to 1. Without a printer, the default page gives three pages of
  // ten rows, so page 1 shows rows 0..9.
  pd.previewPage = 0;
  PrintSettings settings;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, settings, false));
  EXPECT_EQ(pd.endPage, 3) << "measured on the default page";
  EXPECT_EQ(pd.previewPage, 1);
  RecordingCanvas canvas;
  PrintJob::of(&ed)->paintPreview(canvas, pd, settings, pd.previewPage);
  ASSERT_EQ(ed.paintCalls.size(), 1u);
  EXPECT_EQ(ed.paintCalls[0].paintData.topLine, 0);
  EXPECT_EQ(ed.paintCalls[0].paintData.bottomLine, 9);
}

TEST_F(PrintJobTest, HiddenOrDisabledEditorDoesNotPrint) {
  // canPrint and print both refuse while the editor is disabled, and again while it is hidden;
  // nothing reaches the printer.
  ed.setEnabled(false);
  EXPECT_FALSE(PrintJob::of(&ed)->canPrint());
  EXPECT_FALSE(print());
  ed.setEnabled(true);
  ed.hide();
  EXPECT_FALSE(PrintJob::of(&ed)->canPrint());
  EXPECT_FALSE(print());
  EXPECT_TRUE(printer->log.empty());
  // Empty data and read-only mode do not block printing once the editor is visible.
  ed.setBytes("");
  ed.setReadOnly(true);
  ed.setVisible(true);
  EXPECT_TRUE(PrintJob::of(&ed)->canPrint()) << "empty and read-only data prints";
}

}  // namespace
