// The printer layer: PDF output, document steps, no printer installed, and
// a real print through the system's print service when one is set up.

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <numeric>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "print/PrintSupport.h"

namespace {

TEST(PdfPrinterTest, IsOnePrinterWithItsPageAndResolution) {
  QTemporaryDir dir;
  PdfPrinter printer(dir.filePath("a.pdf"), QPageSize(QPageSize::Letter), 200);
  EXPECT_EQ(printer.printerCount(), 1);
  EXPECT_EQ(printer.printerIndex(), 0);
  EXPECT_EQ(printer.pixelsPerInchX(), 200);
  EXPECT_EQ(printer.pixelsPerInchY(), 200);
  EXPECT_NEAR(printer.pageWidth(), 8.5 * 200, 1);
  EXPECT_NEAR(printer.pageHeight(), 11 * 200, 1);
}

TEST(PdfPrinterTest, DocumentStepsOutOfOrderRaise) {
  QTemporaryDir dir;
  PdfPrinter printer(dir.filePath("a.pdf"));
  EXPECT_THROW(printer.newPage(), PrinterError);
  EXPECT_THROW(printer.endDoc(), PrinterError);
  EXPECT_THROW(printer.setPrinterIndex(1), PrinterError);
  printer.beginDoc();
  EXPECT_TRUE(printer.printing());
  EXPECT_EQ(printer.pageNumber(), 1);
  EXPECT_THROW(printer.beginDoc(), PrinterError);
  printer.endDoc();
  EXPECT_FALSE(printer.printing());
  EXPECT_EQ(printer.pageNumber(), 0);
}

TEST(PdfPrinterTest, PagesAreWrittenOnlyOnceTheCanvasIsUsed) {
  QTemporaryDir dir;
  const QString unused = dir.filePath("unused.pdf");
  PdfPrinter idle(unused);
  idle.beginDoc();
  idle.endDoc();
  EXPECT_FALSE(QFileInfo::exists(unused)) << "an empty document prints no blank sheet";

  const QString used = dir.filePath("used.pdf");
  PdfPrinter printer(used);
  printer.setTitle(QStringLiteral("three pages"));
  printer.beginDoc();
  printer.canvas().fillRect({0, 0, 100, 100});
  printer.newPage();
  printer.newPage();
  EXPECT_EQ(printer.pageNumber(), 3);
  printer.canvas().textOut(10, 10, "end");
  printer.endDoc();
  EXPECT_EQ(pdfPageCount(used), 3);
}

// Only meaningful where no print queue exists; a machine with printers skips.
TEST(SystemPrinterTest, WithoutQueuesThereIsNoPrinterAndPrintFails) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
  auto* system = new Printer();
  PrinterScope scope{std::unique_ptr<Printer>(system)};
  EXPECT_EQ(system->printerCount(), 0);
  EXPECT_EQ(system->printerIndex(), -1);
  EXPECT_THROW(system->beginDoc(), PrinterError) << "Qt's PDF fallback is not a printer";

  PrintTestEditor ed;
  PrintData pd;
  EXPECT_FALSE(PrintJob::of(&ed)->print(pd));
  EXPECT_EQ(PrintJob::of(&ed)->pageCount(pd), 1) << "the page count works without a printer";
  EXPECT_FALSE(system->printing());
}

// What a job produces on paper: the editor's own print command with the
// real row painter, counted in the PDF.
TEST(PrintOutputTest, PdfHasPageCountPagesForEveryCopy) {
  QTemporaryDir dir;
  const QString file = dir.filePath("out.pdf");
  PrinterScope scope{std::make_unique<PdfPrinter>(file)};
  PrintTestEditor ed;
  ed.forwardPaint = true;
  ed.setBytes(std::string(6000, '\x5A'));
  PrintData pd;
  const int32_t pages = PrintJob::of(&ed)->pageCount(pd);
  ASSERT_GT(pages, 1);

  pd.copies = 2;
  ASSERT_TRUE(PrintJob::of(&ed)->print(pd));
  EXPECT_EQ(pdfPageCount(file), 2 * pages);

  pd.copies = 1;
  pd.range = eprRange;
  pd.startPage = 2;
  pd.endPage = 2;
  ASSERT_TRUE(PrintJob::of(&ed)->print(pd));
  EXPECT_EQ(pdfPageCount(file), 1);
}

// A real queue of the system's print service (a CUPS PDF queue in CI). Runs
// only when BYTELOOM_CUPS_QUEUE names the queue; BYTELOOM_CUPS_PDF_DIR is
// where the queue writes its PDF files.
class CupsEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    queue = qEnvironmentVariable("BYTELOOM_CUPS_QUEUE");
    outDir = qEnvironmentVariable("BYTELOOM_CUPS_PDF_DIR");
    if (queue.isEmpty()) GTEST_SKIP() << "BYTELOOM_CUPS_QUEUE is not set";
    ASSERT_FALSE(outDir.isEmpty()) << "BYTELOOM_CUPS_PDF_DIR must name the queue's output folder";
    auto* system = new Printer();
    scope = std::make_unique<PrinterScope>(std::unique_ptr<Printer>(system));
    const int index = int(system->printers().indexOf(queue));
    ASSERT_GE(index, 0) << "queue " << queue.toStdString() << " is not installed";
    system->setPrinterIndex(index);
    before = QDir(outDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
  }

  void TearDown() override {
    if (!found.isEmpty()) QFile::remove(found);
  }

  // Prints with the editor and waits for the queue's PDF of the job (whose
  // file name carries the job's title) to hold the pages expected.
  void printAndWait(HexView& ed, PrintData& pd, const QString& jobTitle, int pages) {
    ASSERT_TRUE(PrintJob::of(&ed)->print(pd));
    const QDir dir(outDir);
    // The queue converts and writes the file in the background.
    for (int i = 0; i < 240 && found.isEmpty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        if (!before.contains(name) && name.contains(jobTitle, Qt::CaseInsensitive)) found = dir.filePath(name);
      }
    }
    ASSERT_FALSE(found.isEmpty()) << "no PDF titled " << jobTitle.toStdString() << " in " << outDir.toStdString();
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
    ASSERT_EQ(printed, pages);
  }

  static QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString() << " did not run";
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
  }

  QString queue, outDir, found;
  QStringList before;
  std::unique_ptr<PrinterScope> scope;
};

TEST_F(CupsEndToEndTest, PrintCommandProducesThePagesOnAQueue) {
  PrintTestEditor ed;
  ed.forwardPaint = true;
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  ed.setBytes(bytes);
  PrintData pd;
  const int32_t pages = PrintJob::of(&ed)->pageCount(pd);
  ASSERT_GT(pages, 1);
  pd.title = QStringLiteral("byteloom-e2e-%1").arg(QDateTime::currentMSecsSinceEpoch());
  printAndWait(ed, pd, pd.title, pages);
}

// The rows of a PDF as pdftotext reads them from its text layer: the
// addresses, and the digits of up to lineSize bytes after each (the text
// column that follows may look like digits too).
struct ReadRows {
  std::string bytes;
  std::vector<int64_t> addresses;
  int longest = 0;
};

ReadRows readRows(const QString& text, int lineSize) {
  static const QRegularExpression row(QStringLiteral("^\\s*0x([0-9A-F]{8})[ \\t]+(.*)$"),
                                      QRegularExpression::MultilineOption);
  static const QRegularExpression group(QStringLiteral("^(?:[0-9A-F]{2})+$"));
  ReadRows read;
  for (auto it = row.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    read.addresses.push_back(m.captured(1).toLongLong(nullptr, 16));
    int count = 0;
    for (const QString& token : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (count >= lineSize || !group.match(token).hasMatch()) break;
      for (qsizetype i = 0; i < token.size() && count < lineSize; i += 2, ++count) {
        read.bytes += char(token.mid(i, 2).toInt(nullptr, 16));
      }
    }
    read.longest = std::max(read.longest, count);
  }
  return read;
}

// Pages of a PDF drawn at 100 ppi in gray.
std::vector<QImage> renderPages(const QString& pdf, const QString& folder) {
  QProcess process;
  process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("100"),
                                             QStringLiteral("-gray"), pdf, folder + QStringLiteral("/page")});
  EXPECT_TRUE(process.waitForFinished(120000) && process.exitCode() == 0) << "pdftoppm failed on " << pdf.toStdString();
  std::vector<QImage> pages;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("page*")}, QDir::Files, QDir::Name)) {
    pages.push_back(QImage(folder + QLatin1Char('/') + name).convertToFormat(QImage::Format_Grayscale8));
    QFile::remove(folder + QLatin1Char('/') + name);
  }
  return pages;
}

// Ink in one page with no ink within a pixel of it in the other: what two
// renderings of the same glyphs (rasterised from differently stored fonts)
// do not share.
int64_t inkDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return INT64_MAX;
  auto unmatched = [](const QImage& from, const QImage& in) {
    int64_t n = 0;
    for (int y = 0; y < from.height(); ++y) {
      const uchar* line = from.constScanLine(y);
      for (int x = 0; x < from.width(); ++x) {
        if (line[x] >= 128) continue;
        bool near = false;
        for (int v = std::max(y - 1, 0); !near && v <= std::min(y + 1, in.height() - 1); ++v) {
          const uchar* other = in.constScanLine(v);
          for (int u = std::max(x - 1, 0); !near && u <= std::min(x + 1, in.width() - 1); ++u) near = other[u] < 160;
        }
        n += !near;
      }
    }
    return n;
  };
  return unmatched(a, b) + unmatched(b, a);
}

// At twice the screen's size the editor's rows are wider than A4: the pages
// hold shorter rows, and the paper shows every byte, nothing past the right
// margin, no empty row at the end, under the file's name. The queue's PDF
// has no usable text layer, so its pages are compared pixel by pixel with
// the same job written by Qt straight into a PDF, whose text is read back.
TEST_F(CupsEndToEndTest, ScaleTwoHundredPrintsEveryByteWithinTheMargins) {
  Printer& cups = systemPrinter();
  HexView ed;
  PrintData pd;
  pd.options = {};
  pd.scale = 200;
  PrintSettings s;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, s, true));
  ASSERT_GT(s.lineSize, 0);
  ASSERT_LT(s.lineSize, ed.lineSize()) << "the test needs rows wider than the page";
  // Whole rows on screen and on paper, so that an append row would show.
  const size_t unit = size_t(std::lcm(s.lineSize, ed.lineSize()));
  std::string bytes((1000 + unit - 1) / unit * unit, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
  auto load = [&ed](const std::string& b) {
    ed.setData({reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size())});
  };
  load(bytes);
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, s, true));

  const QString name = QStringLiteral("byteloom-e2e-%1.bin").arg(QDateTime::currentMSecsSinceEpoch());
  pd.title = QStringLiteral("/private-folder/") + name;
  printAndWait(ed, pd, name, s.pageCount);
  if (HasFailure()) return;
  EXPECT_FALSE(found.contains(QStringLiteral("private-folder"))) << "the folders stay out of the queue";
  const QString info = run(QStringLiteral("pdfinfo"), {found});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:.*") + QRegularExpression::escape(name),
                                               QRegularExpression::MultilineOption)))
      << info.toStdString();
  EXPECT_FALSE(info.contains(QStringLiteral("private-folder"))) << info.toStdString();

  // The same job straight from Qt, on the queue's page at its resolution;
  // and once more with one byte changed, to show the comparison sees it.
  QTemporaryDir work;
  auto reference = [&](const QString& file) {
    auto* pdf = new PdfPrinter(file, cups.paperSize(), cups.pixelsPerInchX());
    pdf->qtPrinter().setPageLayout(cups.qtPrinter().pageLayout());
    PrinterScope scope{std::unique_ptr<Printer>(pdf)};
    PrintSettings r;
    EXPECT_TRUE(PrintJob::of(&ed)->measure(pd, r, true));
    EXPECT_EQ(r.pageWidth, s.pageWidth);
    EXPECT_EQ(r.pageHeight, s.pageHeight);
    EXPECT_EQ(r.lineSize, s.lineSize);
    EXPECT_EQ(r.pageCount, s.pageCount);
    EXPECT_TRUE(PrintJob::of(&ed)->print(pd));
  };
  const QString refPdf = work.filePath(QStringLiteral("reference.pdf"));
  reference(refPdf);
  std::string changed = bytes;
  changed[bytes.size() / 2] = char(~changed[bytes.size() / 2]);
  load(changed);
  const QString changedPdf = work.filePath(QStringLiteral("changed.pdf"));
  reference(changedPdf);
  load(bytes);

  // The reference holds every byte once, in rows of lineSize bytes whose
  // addresses follow, and no row after the last byte.
  const ReadRows read =
      readRows(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), refPdf, QStringLiteral("-")}), s.lineSize);
  EXPECT_TRUE(read.bytes == bytes) << "read back " << read.bytes.size() << " of " << bytes.size() << " bytes";
  ASSERT_EQ(read.addresses.size(), bytes.size() / size_t(s.lineSize)) << "one row per printed row, no append row";
  for (size_t i = 0; i < read.addresses.size(); ++i) EXPECT_EQ(read.addresses[i], int64_t(i) * s.lineSize);
  EXPECT_EQ(read.longest, s.lineSize);

  // The paper shows what the reference shows, and nothing past the margin.
  const std::vector<QImage> paper = renderPages(found, work.path());
  const std::vector<QImage> expected = renderPages(refPdf, work.path());
  const std::vector<QImage> other = renderPages(changedPdf, work.path());
  ASSERT_EQ(paper.size(), size_t(s.pageCount));
  ASSERT_EQ(expected.size(), paper.size());
  ASSERT_EQ(other.size(), paper.size());
  const double mm = 100 / 25.4;  // pixels
  int64_t worst = 0, seen = 0;
  for (size_t p = 0; p < paper.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    const QImage& page = paper[p];
    worst = std::max(worst, inkDifference(page, expected[p]));
    seen = std::max(seen, inkDifference(expected[p], other[p]));
    int rightmost = -1;
    for (int y = 0; y < page.height(); ++y) {
      const uchar* line = page.constScanLine(y);
      for (int x = page.width() - 1; x > rightmost; --x) {
        if (line[x] < 128) rightmost = x;
      }
    }
    EXPECT_GT(rightmost, page.width() / 2) << "the rows reach well into the page";
    EXPECT_LT(rightmost, page.width() - int(10 * mm)) << "ink within 1 cm of the paper's right edge";
  }
  std::cout << "ink differences: paper vs. reference " << worst << " pixels, one changed byte " << seen
            << " pixels\n";
  EXPECT_GT(seen, 0);
  EXPECT_LE(worst, seen / 4) << "the paper differs from the reference nearly as much as one changed byte does";
}

}  // namespace
