// Page measurement, page painting and the print job.

#include "print/PrintJob.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Printer.h"

namespace {

// The page a job is measured for when no printer is installed.
constexpr int32_t defaultPageWidth = 2360;
constexpr int32_t defaultPageHeight = 3400;
constexpr int32_t defaultPrinterPPI = 300;

}  // namespace

PrintJob* PrintJob::of(HexView* editor) {
  if (auto* job = editor->findChild<PrintJob*>(QString(), Qt::FindDirectChildrenOnly)) return job;
  return new PrintJob(editor);
}

PrintJob::PrintJob(HexView* editor) : QObject(editor), m_editor(editor) {}

// ------------------------------------------------------------- measurement

bool PrintJob::measure(PrintData& printData, PrintSettings& settings, bool needPrinter) {
  HexView& E = *m_editor;
  Printer& printer = systemPrinter();
  printer.refresh();
  const bool havePrinter = printer.printerCount() > 0;
  if (!havePrinter && needPrinter) return false;

  PrintSettings s;
  if (havePrinter) {
    s.pageWidth = printer.pageWidth();
    s.pageHeight = printer.pageHeight();
    s.printerPPIX = printer.pixelsPerInchX();
    s.printerPPIY = printer.pixelsPerInchY();
  }
  // A device that reports no page or resolution is measured like no printer.
  if (s.pageWidth <= 0 || s.pageHeight <= 0 || s.printerPPIX <= 0 || s.printerPPIY <= 0) {
    s.pageWidth = defaultPageWidth;
    s.pageHeight = defaultPageHeight;
    s.printerPPIX = s.printerPPIY = defaultPrinterPPI;
  }

  printData.copies = clampValue(printData.copies, 1, 100);
  printData.scale = clampValue(printData.scale, 10, 500);

  // Pixels per inch of the screen the editor is on.
  s.screenPPIX = E.logicalDpiX() > 0 ? E.logicalDpiX() : 96;
  s.screenPPIY = E.logicalDpiY() > 0 ? E.logicalDpiY() : 96;
  s.pixelRatioX = float(double(s.printerPPIX) / double(s.screenPPIX));
  s.pixelRatioY = float(double(s.printerPPIY) / double(s.screenPPIY));

  // Margins in hundredths of an inch, each at most 40 % of the printable
  // width or height.
  const MarginUnits units = printData.marginUnits;
  const PrintMargins& m = printData.margins;
  const double maxH = double(s.pageWidth) * 40 / s.printerPPIX;
  const double left = clampValue(valueToHundredths(units, m.left), 0.0, maxH);
  const double right = clampValue(valueToHundredths(units, m.right), 0.0, maxH);
  const double maxV = double(s.pageHeight) * 40 / s.printerPPIY;
  double headerSpace = 0;
  double footerSpace = 0;
  emit spaceNeeded(printData, headerSpace, footerSpace);
  const double top = clampValue(valueToHundredths(units, m.top + headerSpace), 0.0, maxV);
  const double bottom = clampValue(valueToHundredths(units, m.bottom + footerSpace), 0.0, maxV);
  s.marginRect = {roundEven(s.printerPPIX * left / 100), roundEven(s.printerPPIY * top / 100),
                  roundEven(s.printerPPIX * right / 100), roundEven(s.printerPPIY * bottom / 100)};

  // The cell as the screen shows it: the editor's own cell metrics are
  // these same font metrics, rounded to an even width with charSpacing.
  const double cellW = E.charWidth();
  const double cellH = E.lineHeight();
  const int32_t totalWidth = E.getLayout().totalWidth();
  s.lineWidth = roundEven(cellW * totalWidth * double(s.pixelRatioX));

  const int32_t printableWidth = s.pageWidth - s.marginRect.left - s.marginRect.right;
  const bool fit = printData.options.testFlag(epoFitToPage) && s.lineWidth > 0;
  s.scaleFactor = fit ? float(double(printableWidth) / s.lineWidth) : float(printData.scale / 100.0);
  const double scale = s.scaleFactor;
  s.charWidth = roundEven(cellW * double(s.pixelRatioX) * scale);
  // A cell rounded up must not push the fitted row past the right margin.
  if (fit) s.charWidth = std::min(s.charWidth, printableWidth / std::max(totalWidth, 1));
  s.lineHeight = roundEven(cellH * double(s.pixelRatioY) * scale);
  s.fontHeight = roundEven(std::abs(double(E.viewFont().height())) * double(s.pixelRatioY) * scale);
  s.lineSize = s.lineWidth > 0 ? printedLineSize(s.charWidth, printableWidth) : 0;

  const int32_t footerReserve = printData.options.testFlag(epoPageNumbers) ? s.fontHeight * 4 / 3 : 0;
  s.lineCount = divRoundUp64(E.dataSize(), s.lineSize);
  // A row of no width or no height prints nothing; no row fitting the page
  // gives no page at all.
  const int64_t room = int64_t(s.pageHeight) - s.marginRect.top - s.marginRect.bottom - footerReserve;
  s.linesPerPage = (s.lineSize > 0 && s.lineHeight > 0 && room > 0) ? clampTo32(room / s.lineHeight) : 0;
  // Nothing to print is still one (empty) page.
  s.pageCount = s.linesPerPage > 0 ? std::max(clampTo32(divRoundUp64(s.lineCount, s.linesPerPage)), 1) : 0;
  s.firstLineOffset = 0;

  if (s.pageCount > 0) {
    if (printData.range == eprSelectedOnly && E.selLength().index == 0) printData.range = eprAll;
    switch (printData.range) {
      case eprAll:
        printData.startPage = 1;
        printData.endPage = s.pageCount;
        break;
      case eprRange:
        printData.startPage = clampValue(printData.startPage, 1, s.pageCount);
        printData.endPage =
            printData.endPage == 0 ? s.pageCount : clampValue(printData.endPage, printData.startPage, s.pageCount);
        break;
      case eprSelectedOnly: {
        // Shift the page grid so that the first page begins with the row of
        // the first selected byte.
        const int64_t lo = E.selLow().index;
        const int64_t hi = E.selHigh().index;  // exclusive
        const int64_t firstRow = lo / s.lineSize;
        s.firstLineOffset = int32_t(firstRow % s.linesPerPage);
        s.lineCount = std::min(s.lineCount, divRoundUp64(hi, s.lineSize));
        printData.startPage = clampTo32(firstRow / s.linesPerPage + 1);
        printData.endPage = clampTo32(divRoundUp64(s.lineCount - s.firstLineOffset, s.linesPerPage));
        break;
      }
    }
  }
  printData.previewPage = clampValue(printData.previewPage, printData.startPage, printData.endPage);
  settings = s;
  return true;
}

int PrintJob::printedLineSize(int charWidth, int printableWidth) const {
  const RowGeometry row = m_editor->getLayout();
  const int lineSize = row.bytesPerRow();
  auto fits = [&](int n) { return int64_t(row.withBytesPerRow(n).totalWidth()) * charWidth <= printableWidth; };
  if (charWidth <= 0 || fits(lineSize)) return lineSize;
  // Whole digit groups keep the columns of the screen; below one group,
  // single bytes.
  const int group = row.grouping();
  int n = (lineSize - 1) / group * group;
  while (n >= group && !fits(n)) n -= group;
  if (n < group) n = std::min(group - 1, lineSize - 1);
  while (n > 0 && !fits(n)) --n;
  return n;
}

int PrintJob::pageCount(PrintData& data) {
  PrintSettings settings;
  return measure(data, settings, false) ? settings.pageCount : 0;
}

// ---------------------------------------------------------- page painting

RowPaintData PrintJob::pagePaintData(const PrintData& data, const PrintSettings& settings) const {
  RowPaintData paint;
  paint.paintRect.top = settings.marginRect.top;
  paint.leftChar = 0;
  paint.charWidth = settings.charWidth;
  paint.lineHeight = settings.lineHeight;
  paint.printing = true;
  paint.printUnselected = data.range != eprSelectedOnly;
  paint.printColors = data.options.testFlag(epoUseColor);
  return paint;
}

void PrintJob::paintPage(Canvas& C, const PrintData& printData, const PrintSettings& settings,
                         const PageCopyInfo& info) {
  RowPaintData PD = pagePaintData(printData, settings);
  PD.canvas = &C;
  auto pageFont = [&] {
    C.font().assign(m_editor->viewFont());
    C.font().setHeight(settings.fontHeight);
  };
  pageFont();
  // One character advances exactly one cell.
  PD.charExtra = settings.charWidth - C.textMetrics().aveCharWidth;

  // Rows of the page; a page outside the grid holds none.
  const int64_t top = int64_t(info.page - 1) * settings.linesPerPage + settings.firstLineOffset;
  if (info.page >= 1 && top >= 0) {
    PD.topLine = top;
    PD.bottomLine = std::min<int64_t>(top + settings.linesPerPage, settings.lineCount) - 1;
  } else {
    PD.topLine = 0;
    PD.bottomLine = -1;
  }
  if (PD.bottomLine < PD.topLine) PD.bottomLine = PD.topLine - 1;

  const bool mirrored = printData.options.testFlag(epoMirrorMargins) && info.page % 2 == 0;
  const int32_t leftMargin = mirrored ? settings.marginRect.right : settings.marginRect.left;
  const int32_t rightMargin = mirrored ? settings.marginRect.left : settings.marginRect.right;
  PD.lineSize = settings.lineSize;
  PD.paintRect.left = leftMargin;
  PD.paintRect.right = settings.pageWidth - rightMargin;
  PD.paintRect.bottom =
      clampTo32(int64_t(PD.paintRect.top) + int64_t(PD.bottomLine - PD.topLine + 1) * settings.lineHeight);

  emit paintingPage(info, PD, settings);

  // The handler may have changed the font or left the brush clear.
  pageFont();
  C.setBrushStyle(Qt::SolidPattern);
  m_editor->paintLines(PD);

  if (printData.options.testFlag(epoPageNumbers)) {
    C.setBrushStyle(Qt::NoBrush);
    C.font().setStyle({fsBold});
    C.font().setColor(Qt::black);
    C.setCharExtra(0);
    const std::string text = "- " + std::to_string(info.page) + " -";
    const int32_t x = PD.paintRect.left + (PD.paintRect.right - PD.paintRect.left - C.textWidth(text)) / 2;
    const int32_t y = settings.pageHeight - settings.fontHeight - settings.marginRect.bottom;
    C.textOut(x, y, text);
  }
}

void PrintJob::paintPreview(Canvas& canvas, const PrintData& data, const PrintSettings& settings, int page) {
  paintPage(canvas, data, settings,
            {page, settings.linesPerPage > 0 ? data.endPage - data.startPage + 1 : 0, 1, data.copies});
}

// ---------------------------------------------------------------- the job

bool PrintJob::canPrint() const { return m_editor->isEnabled() && m_editor->visibleFlag(); }

bool PrintJob::print(PrintData& data) {
  if (!canPrint()) return false;
  PrintSettings settings;
  if (!measure(data, settings, true)) return false;
  return run(data, settings);
}

bool PrintJob::print(PrintData& data, const PrintSettings& settings) {
  if (!canPrint()) return false;
  // A ready measurement must not print on Qt's PDF fallback either.
  systemPrinter().refresh();
  if (systemPrinter().printerCount() == 0) return false;
  return run(data, settings);
}

bool PrintJob::run(PrintData& printData, const PrintSettings& settings) {
  // When no row fits on a page, the pages of the range would be blank: the
  // job has none.
  const bool rowsFit = settings.linesPerPage > 0;
  PageCopyInfo info{0, rowsFit ? printData.endPage - printData.startPage + 1 : 0, 0, printData.copies};
  Printer& printer = systemPrinter();
  bool abort = false;
  printer.setTitle(printJobTitle(printData.title));
  printer.beginDoc();
  try {
    emit progress(epsBegin, info, abort);
    for (int32_t copy = 1; rowsFit && !abort && copy <= printData.copies; ++copy) {
      info.Copy = copy;
      for (int32_t page = printData.startPage; !abort && page <= printData.endPage; ++page) {
        info.page = page;
        paintPage(printer.canvas(), printData, settings, info);
        emit progress(epsNewPage, info, abort);
        if (!abort && (page < printData.endPage || copy < printData.copies)) printer.newPage();
      }
    }
    info.page = 0;
    info.Copy = 0;
    emit progress(epsEnd, info, abort);
  } catch (...) {
    // The document is closed on every way out; the first error is the one
    // that is reported.
    try {
      printer.endDoc();
    } catch (...) {
    }
    throw;
  }
  printer.endDoc();
  return true;
}
