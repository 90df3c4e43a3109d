// The printer layer: PDF output, document steps, no printer installed, and
// a real print through the system's print service when one is set up.

#include <chrono>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "print/PrintSupport.h"

namespace {

TEST(PdfPrinterTest, IsOnePrinterWithItsPageAndResolution) {
  QTemporaryDir dir;
  TPdfPrinter printer(dir.filePath("a.pdf"), QPageSize(QPageSize::Letter), 200);
  EXPECT_EQ(printer.PrinterCount(), 1);
  EXPECT_EQ(printer.PrinterIndex(), 0);
  EXPECT_EQ(printer.PixelsPerInchX(), 200);
  EXPECT_EQ(printer.PixelsPerInchY(), 200);
  EXPECT_NEAR(printer.PageWidth(), 8.5 * 200, 1);
  EXPECT_NEAR(printer.PageHeight(), 11 * 200, 1);
}

TEST(PdfPrinterTest, DocumentStepsOutOfOrderRaise) {
  QTemporaryDir dir;
  TPdfPrinter printer(dir.filePath("a.pdf"));
  EXPECT_THROW(printer.NewPage(), EPrinterError);
  EXPECT_THROW(printer.EndDoc(), EPrinterError);
  EXPECT_THROW(printer.SetPrinterIndex(1), EPrinterError);
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  EXPECT_EQ(printer.PageNumber(), 1);
  EXPECT_THROW(printer.BeginDoc(), EPrinterError);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.PageNumber(), 0);
}

TEST(PdfPrinterTest, PagesAreWrittenOnlyOnceTheCanvasIsUsed) {
  QTemporaryDir dir;
  const QString unused = dir.filePath("unused.pdf");
  TPdfPrinter idle(unused);
  idle.BeginDoc();
  idle.EndDoc();
  EXPECT_FALSE(QFileInfo::exists(unused)) << "an empty document prints no blank sheet";

  const QString used = dir.filePath("used.pdf");
  TPdfPrinter printer(used);
  printer.SetTitle(QStringLiteral("three pages"));
  printer.BeginDoc();
  printer.Canvas().FillRect({0, 0, 100, 100});
  printer.NewPage();
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 3);
  printer.Canvas().TextOut(10, 10, "end");
  printer.EndDoc();
  EXPECT_EQ(PdfPageCount(used), 3);
}

// Only meaningful where no print queue exists; a machine with printers skips.
TEST(SystemPrinterTest, WithoutQueuesThereIsNoPrinterAndPrintFails) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
  auto* system = new TPrinter();
  TPrinterScope scope{std::unique_ptr<TPrinter>(system)};
  EXPECT_EQ(system->PrinterCount(), 0);
  EXPECT_EQ(system->PrinterIndex(), -1);
  EXPECT_THROW(system->BeginDoc(), EPrinterError) << "Qt's PDF fallback is not a printer";

  TPrintTestEditor ed;
  TKHexEditorPrintData pd;
  EXPECT_FALSE(ed.ExecuteCommand(ecPrint, &pd));
  EXPECT_EQ(ed.PageCount(pd), 1) << "the page count works without a printer";
  EXPECT_FALSE(system->Printing());
}

// What a job produces on paper: the editor's own print command with the
// real row painter, counted in the PDF.
TEST(PrintOutputTest, PdfHasPageCountPagesForEveryCopy) {
  QTemporaryDir dir;
  const QString file = dir.filePath("out.pdf");
  TPrinterScope scope{std::make_unique<TPdfPrinter>(file)};
  TPrintTestEditor ed;
  ed.ForwardPaint = true;
  ed.SetBytes(std::string(6000, '\x5A'));
  TKHexEditorPrintData pd;
  const int32_t pages = ed.PageCount(pd);
  ASSERT_GT(pages, 1);

  pd.Copies = 2;
  ASSERT_TRUE(ed.ExecuteCommand(ecPrint, &pd));
  EXPECT_EQ(PdfPageCount(file), 2 * pages);

  pd.Copies = 1;
  pd.Range = eprRange;
  pd.StartPage = 2;
  pd.EndPage = 2;
  ASSERT_TRUE(ed.ExecuteCommand(ecPrint, &pd));
  EXPECT_EQ(PdfPageCount(file), 1);
}

// A real queue of the system's print service (a CUPS PDF queue in CI). Runs
// only when BYTELOOM_CUPS_QUEUE names the queue; BYTELOOM_CUPS_PDF_DIR is
// where the queue writes its PDF files.
TEST(CupsEndToEndTest, PrintCommandProducesThePagesOnAQueue) {
  const QString queue = qEnvironmentVariable("BYTELOOM_CUPS_QUEUE");
  const QString outDir = qEnvironmentVariable("BYTELOOM_CUPS_PDF_DIR");
  if (queue.isEmpty()) GTEST_SKIP() << "BYTELOOM_CUPS_QUEUE is not set";
  ASSERT_FALSE(outDir.isEmpty()) << "BYTELOOM_CUPS_PDF_DIR must name the queue's output folder";

  auto* system = new TPrinter();
  TPrinterScope scope{std::unique_ptr<TPrinter>(system)};
  const int index = int(system->Printers().indexOf(queue));
  ASSERT_GE(index, 0) << "queue " << queue.toStdString() << " is not installed";
  system->SetPrinterIndex(index);

  TPrintTestEditor ed;
  ed.ForwardPaint = true;
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  ed.SetBytes(bytes);
  TKHexEditorPrintData pd;
  const int32_t pages = ed.PageCount(pd);
  ASSERT_GT(pages, 1);

  const QDir dir(outDir);
  const QStringList before = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files);
  pd.Title = QStringLiteral("byteloom-e2e-%1").arg(QDateTime::currentMSecsSinceEpoch());
  ASSERT_TRUE(ed.ExecuteCommand(ecPrint, &pd));

  // The queue converts and writes the file in the background.
  QString found;
  for (int i = 0; i < 240 && found.isEmpty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
      if (!before.contains(name) && name.contains(pd.Title, Qt::CaseInsensitive)) found = dir.filePath(name);
    }
  }
  ASSERT_FALSE(found.isEmpty()) << "no PDF titled " << pd.Title.toStdString() << " in " << outDir.toStdString();

  // pdfinfo reads the finished file; retry while the queue may still write it.
  int printed = -1;
  for (int i = 0; i < 40 && printed != pages; ++i) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {found});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000)) << "pdfinfo did not run";
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(pdfinfo.readAllStandardOutput()));
    if (m.hasMatch()) printed = m.captured(1).toInt();
    if (printed != pages) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_EQ(printed, pages);
  QFile::remove(found);
}

}  // namespace
