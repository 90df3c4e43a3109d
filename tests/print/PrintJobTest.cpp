// The print job: order of pages, copies, new pages and notifications,
// aborting, errors, and the preview command.

#include <optional>
#include <stdexcept>

#include <QFileInfo>
#include <gtest/gtest.h>

#include "print/PrintSupport.h"

namespace {

std::string PageCopy(const TKHexEditorPageCopyInfo& info) {
  return std::to_string(info.Page) + "/" + std::to_string(info.Copy);
}

// 400 bytes (25 rows) in rows of 100 pixels with 4-inch top and bottom
// margins: 11 rows on an A4 page at 300 ppi, 10 on the default page; three
// pages either way.
class PrintJobTest : public testing::Test {
 protected:
  PrintJobTest() {
    TenRowsPerPage(ed, pd);
    ed.SetBytes(std::string(400, 'x'));
    pd.Title = QStringLiteral("job");
  }

  // Prints with notifications and page paints written into the printer's
  // log; the notification numbered AbortAt (counting from 1) sets Abort.
  bool Print(std::optional<int> AbortAt = std::nullopt) {
    int calls = 0;
    ed.OnPrintNotify = [this, &calls, AbortAt](TKCustomHexEditor*, TKHexEditorPrintStatus status,
                                               const TKHexEditorPageCopyInfo& info, bool& abort) {
      switch (status) {
        case epsBegin: printer->Log += " begin"; break;
        case epsNewPage: printer->Log += " new" + PageCopy(info); break;
        case epsEnd: printer->Log += " end"; break;
      }
      if (AbortAt && ++calls == *AbortAt) abort = true;
    };
    ed.OnPrintPaint = [this](TKCustomHexEditor*, const TKHexEditorPageCopyInfo& info, const TKHexEditorPaintData&,
                             const TKHexEditorPrintSettings&) { printer->Log += " paint" + PageCopy(info); };
    return ed.ExecuteCommand(ecPrint, &pd);
  }

  QTemporaryDir dir;
  QString pdf = dir.filePath("job.pdf");
  TLoggingPdfPrinter* printer = new TLoggingPdfPrinter(pdf);
  TPrinterScope scope{std::unique_ptr<TPrinter>(printer)};
  TPrintTestEditor ed{300};
  TKHexEditorPrintData pd;
};

TEST_F(PrintJobTest, JobIsQueuedUnderTheFileNameOfItsTitle) {
  struct {
    const char* Title;
    const char* Queued;
  } const cases[] = {
      {"/home/someone/private/dump.bin", "B(dump.bin) "}, {"Untitled", "B(Untitled) "}, {"", "B() "}};
  for (const auto& c : cases) {
    pd.Title = QString::fromUtf8(c.Title);
    printer->Log.clear();
    ASSERT_TRUE(Print());
    EXPECT_TRUE(printer->Log.starts_with(c.Queued)) << printer->Log;
  }
}

struct JobCase {
  const char* Name;
  int32_t Copies;
  TKHexEditorPrintRange Range;
  int32_t StartPage, EndPage;
  std::optional<int> AbortAt;
  std::string Log;
  int PdfPages;  // -1: no file written
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.Name; }

class JobCaseTest : public PrintJobTest, public testing::WithParamInterface<JobCase> {};

TEST_P(JobCaseTest, PrintsPagesCopiesAndNotificationsInOrder) {
  const JobCase& c = GetParam();
  pd.Copies = c.Copies;
  pd.Range = c.Range;
  pd.StartPage = c.StartPage;
  pd.EndPage = c.EndPage;
  EXPECT_TRUE(Print(c.AbortAt)) << "an aborted job also succeeds";
  EXPECT_EQ(printer->Log, c.Log);
  EXPECT_FALSE(printer->Printing());
  EXPECT_EQ(PdfPageCount(pdf), c.PdfPages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobCaseTest,
    testing::Values(
        JobCase{"AllPages", 1, eprAll, 0, 0, std::nullopt,
                "B(job) begin paint1/1 new1/1 N paint2/1 new2/1 N paint3/1 new3/1 end E", 3},
        JobCase{"CopiesAreCollated", 2, eprRange, 2, 3, std::nullopt,
                "B(job) begin paint2/1 new2/1 N paint3/1 new3/1 N paint2/2 new2/2 N paint3/2 new3/2 end E", 4},
        JobCase{"AbortAtBeginPrintsNothing", 2, eprAll, 0, 0, 1, "B(job) begin end E", -1},
        JobCase{"AbortAtFirstPageStopsWithoutNewPage", 1, eprAll, 0, 0, 2,
                "B(job) begin paint1/1 new1/1 end E", 1},
        JobCase{"AbortAtLastPageOfFirstCopy", 2, eprAll, 0, 0, 4,
                "B(job) begin paint1/1 new1/1 N paint2/1 new2/1 N paint3/1 new3/1 end E", 3},
        JobCase{"AbortAtEndChangesNothing", 1, eprRange, 3, 3, 3, "B(job) begin paint3/1 new3/1 end E", 1}),
    [](const testing::TestParamInfo<JobCase>& info) { return std::string(info.param.Name); });

TEST_F(PrintJobTest, NotificationsCarryPageAndCopyCounts) {
  pd.Copies = 2;
  pd.Range = eprRange;
  pd.StartPage = 2;
  std::vector<std::pair<TKHexEditorPrintStatus, TKHexEditorPageCopyInfo>> seen;
  ed.OnPrintNotify = [&](TKCustomHexEditor* sender, TKHexEditorPrintStatus status,
                         const TKHexEditorPageCopyInfo& info, bool&) {
    EXPECT_EQ(sender, &ed);
    seen.emplace_back(status, info);
  };
  ASSERT_TRUE(ed.ExecuteCommand(ecPrint, &pd));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.front().first, epsBegin);
  EXPECT_EQ(seen.front().second, (TKHexEditorPageCopyInfo{0, 2, 0, 2}));
  EXPECT_EQ(seen[1].second, (TKHexEditorPageCopyInfo{2, 2, 1, 2}));
  EXPECT_EQ(seen[4].second, (TKHexEditorPageCopyInfo{3, 2, 2, 2}));
  EXPECT_EQ(seen.back().first, epsEnd);
  EXPECT_EQ(seen.back().second, (TKHexEditorPageCopyInfo{0, 2, 0, 2}));
}

TEST_F(PrintJobTest, NoRowFittingThePagePrintsNoPageOfAStaleRange) {
  ed.FixedLineHeight = 200;
  ed.ApplyMetrics();
  pd.Scale = 500;
  pd.Margins.Top = pd.Margins.Bottom = 450;
  pd.Range = eprRange;
  pd.StartPage = 1;
  pd.EndPage = 3;
  EXPECT_TRUE(Print());
  EXPECT_EQ(printer->Log, "B(job) begin end E");
  EXPECT_EQ(PdfPageCount(pdf), -1);
}

TEST_F(PrintJobTest, ErrorWhilePrintingEndsTheDocumentAndPropagates) {
  ed.OnPrintPaint = [this](TKCustomHexEditor*, const TKHexEditorPageCopyInfo& info, const TKHexEditorPaintData&,
                           const TKHexEditorPrintSettings&) {
    printer->Log += " paint" + PageCopy(info);
    if (info.Page == 2) throw std::runtime_error("handler failed");
  };
  bool ended = false;
  ed.OnPrintNotify = [&](TKCustomHexEditor*, TKHexEditorPrintStatus status, const TKHexEditorPageCopyInfo&,
                         bool&) { ended = ended || status == epsEnd; };
  EXPECT_THROW(ed.ExecuteCommand(ecPrint, &pd), std::runtime_error);
  EXPECT_EQ(printer->Log, "B(job) paint1/1 N paint2/1 E");
  EXPECT_FALSE(ended) << "no end notification after an error";
  EXPECT_FALSE(printer->Printing());
  EXPECT_EQ(PdfPageCount(pdf), 2) << "the pages so far are handed over";

  // The printer is ready for the next job.
  ed.OnPrintPaint = nullptr;
  printer->Log.clear();
  EXPECT_TRUE(ed.ExecuteCommand(ecPrint, &pd));
  EXPECT_EQ(printer->Log, "B(job) N N E");
}

TEST_F(PrintJobTest, DeviceThatCannotStartRaisesAndLeavesThePrinterIdle) {
  auto* broken = new TPdfPrinter(dir.filePath("missing/dir/x.pdf"));
  TPrinterScope brokenScope{std::unique_ptr<TPrinter>(broken)};
  try {
    ed.ExecuteCommand(ecPrint, &pd);
    ADD_FAILURE() << "expected EPrinterError";
  } catch (const EPrinterError& e) {
    EXPECT_FALSE(e.Message().isEmpty());
  }
  EXPECT_FALSE(broken->Printing());
}

TEST_F(PrintJobTest, WithoutPrinterPrintFailsBeforeAnythingHappens) {
  TPrinterScope none{std::make_unique<TNoPrinter>()};
  int events = 0;
  ed.OnPrintNotify = [&](auto...) { ++events; };
  ed.OnPrintSpace = [&](auto...) { ++events; };
  pd.Copies = 0;
  EXPECT_FALSE(ed.ExecuteCommand(ecPrint, &pd));
  EXPECT_EQ(pd.Copies, 0) << "the record is not measured";

  // A ready measurement does not get around the missing printer.
  TKHexEditorPrintSettings settings;
  ASSERT_TRUE(ed.MeasurePages(pd, settings, false));
  pd.PrintSettings = &settings;
  EXPECT_FALSE(ed.ExecuteCommand(ecPrint, &pd));
  EXPECT_EQ(events, 1) << "only the measurement above asked for print space";
  EXPECT_TRUE(printer->Log.empty());
}

TEST_F(PrintJobTest, ReadyMeasurementWithoutCopiesPrintsNothing) {
  TKHexEditorPrintSettings settings;
  ASSERT_TRUE(ed.MeasurePages(pd, settings, true));
  pd.PrintSettings = &settings;
  pd.Copies = 0;
  EXPECT_TRUE(Print());
  EXPECT_EQ(printer->Log, "B(job) begin end E");
}

TEST_F(PrintJobTest, CommandsNeedARecordAndLeaveBufferAndSelectionAlone) {
  EXPECT_FALSE(ed.ExecuteCommand(ecPrint, nullptr));
  EXPECT_FALSE(ed.ExecuteCommand(ecPreview, nullptr));

  ed.SetRawSelection({3, 1}, {40, 0});
  const TEditorState before = ed.State();
  ASSERT_TRUE(ed.ExecuteCommand(ecPrint, &pd));
  TRecordingCanvas canvas;
  pd.Canvas = &canvas;
  ASSERT_TRUE(ed.ExecuteCommand(ecPreview, &pd));
  EXPECT_EQ(ed.State(), before);
  EXPECT_FALSE(ed.Modified());
}

TEST_F(PrintJobTest, PreviewWithReadyMeasurementNeitherMeasuresNorNotifies) {
  TKHexEditorPrintSettings settings;
  ASSERT_TRUE(ed.MeasurePages(pd, settings, false));
  settings.CharWidth = 33;  // the command must use this record as it is
  TRecordingCanvas canvas;
  pd.Canvas = &canvas;
  pd.PrintSettings = &settings;
  pd.PreviewPage = 9;  // not pulled into the range: nothing measures
  pd.Copies = 0;
  int events = 0;
  ed.OnPrintNotify = [&](auto...) { ++events; };
  ed.OnPrintSpace = [&](auto...) { ++events; };
  std::optional<TKHexEditorPageCopyInfo> painted;
  ed.OnPrintPaint = [&](TKCustomHexEditor*, const TKHexEditorPageCopyInfo& info, const TKHexEditorPaintData& paint,
                        const TKHexEditorPrintSettings&) {
    painted = info;
    EXPECT_EQ(paint.Canvas, &canvas);
    EXPECT_EQ(paint.CharWidth, 33);
  };
  ASSERT_TRUE(ed.ExecuteCommand(ecPreview, &pd));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(pd.Copies, 0);
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (TKHexEditorPageCopyInfo{9, 3, 1, 0}));
  EXPECT_TRUE(printer->Log.empty()) << "the printer is not used";
}

TEST_F(PrintJobTest, PreviewMeasuresWithoutPrinterAndNeedsACanvas) {
  TPrinterScope none{std::make_unique<TNoPrinter>()};
  pd.PreviewPage = 0;
  EXPECT_FALSE(ed.ExecuteCommand(ecPreview, &pd)) << "no canvas to paint on";

  TRecordingCanvas canvas;
  pd.Canvas = &canvas;
  ASSERT_TRUE(ed.ExecuteCommand(ecPreview, &pd));
  EXPECT_EQ(pd.EndPage, 3) << "measured on the default page";
  EXPECT_EQ(pd.PreviewPage, 1);
  ASSERT_EQ(ed.PaintCalls.size(), 1u);
  EXPECT_EQ(ed.PaintCalls[0].PaintData.TopLine, 0);
  EXPECT_EQ(ed.PaintCalls[0].PaintData.BottomLine, 9);
}

}  // namespace
