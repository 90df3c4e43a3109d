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
constexpr int32_t DefaultPageWidth = 2360;
constexpr int32_t DefaultPageHeight = 3400;
constexpr int32_t DefaultPrinterPPI = 300;

}  // namespace

PrintJob* PrintJob::of(HexView* editor) {
  if (auto* job = editor->findChild<PrintJob*>(QString(), Qt::FindDirectChildrenOnly)) return job;
  return new PrintJob(editor);
}

PrintJob::PrintJob(HexView* editor) : QObject(editor), m_editor(editor) {}

// ------------------------------------------------------------- measurement

bool PrintJob::measure(TKHexEditorPrintData& PrintData, TKHexEditorPrintSettings& Settings, bool NeedPrinter) {
  HexView& E = *m_editor;
  TPrinter& printer = Printer();
  printer.Refresh();
  const bool havePrinter = printer.PrinterCount() > 0;
  if (!havePrinter && NeedPrinter) return false;

  TKHexEditorPrintSettings S;
  if (havePrinter) {
    S.PageWidth = printer.PageWidth();
    S.PageHeight = printer.PageHeight();
    S.PrinterPPIX = printer.PixelsPerInchX();
    S.PrinterPPIY = printer.PixelsPerInchY();
  }
  // A device that reports no page or resolution is measured like no printer.
  if (S.PageWidth <= 0 || S.PageHeight <= 0 || S.PrinterPPIX <= 0 || S.PrinterPPIY <= 0) {
    S.PageWidth = DefaultPageWidth;
    S.PageHeight = DefaultPageHeight;
    S.PrinterPPIX = S.PrinterPPIY = DefaultPrinterPPI;
  }

  PrintData.Copies = ClampValue(PrintData.Copies, 1, 100);
  PrintData.Scale = ClampValue(PrintData.Scale, 10, 500);

  // Pixels per inch of the screen the editor is on.
  S.ScreenPPIX = E.logicalDpiX() > 0 ? E.logicalDpiX() : 96;
  S.ScreenPPIY = E.logicalDpiY() > 0 ? E.logicalDpiY() : 96;
  S.PixelRatioX = float(double(S.PrinterPPIX) / double(S.ScreenPPIX));
  S.PixelRatioY = float(double(S.PrinterPPIY) / double(S.ScreenPPIY));

  // Margins in hundredths of an inch, each at most 40 % of the printable
  // width or height.
  const TKHexEditorMarginUnits units = PrintData.MarginUnits;
  const TKHexEditorMargins& m = PrintData.Margins;
  const double maxH = double(S.PageWidth) * 40 / S.PrinterPPIX;
  const double left = ClampValue(ValueToHundredths(units, m.Left), 0.0, maxH);
  const double right = ClampValue(ValueToHundredths(units, m.Right), 0.0, maxH);
  const double maxV = double(S.PageHeight) * 40 / S.PrinterPPIY;
  double headerSpace = 0;
  double footerSpace = 0;
  emit spaceNeeded(PrintData, headerSpace, footerSpace);
  const double top = ClampValue(ValueToHundredths(units, m.Top + headerSpace), 0.0, maxV);
  const double bottom = ClampValue(ValueToHundredths(units, m.Bottom + footerSpace), 0.0, maxV);
  S.MarginRect = {RoundEven(S.PrinterPPIX * left / 100), RoundEven(S.PrinterPPIY * top / 100),
                  RoundEven(S.PrinterPPIX * right / 100), RoundEven(S.PrinterPPIY * bottom / 100)};

  // The cell as the screen shows it: the editor's own cell metrics are
  // these same font metrics, rounded to an even width with CharSpacing.
  const double cellW = E.CharWidth();
  const double cellH = E.LineHeight();
  const int32_t totalWidth = E.GetLayout().totalWidth();
  S.LineWidth = RoundEven(cellW * totalWidth * double(S.PixelRatioX));

  const int32_t printableWidth = S.PageWidth - S.MarginRect.Left - S.MarginRect.Right;
  const bool fit = PrintData.Options.testFlag(epoFitToPage) && S.LineWidth > 0;
  S.ScaleFactor = fit ? float(double(printableWidth) / S.LineWidth) : float(PrintData.Scale / 100.0);
  const double scale = S.ScaleFactor;
  S.CharWidth = RoundEven(cellW * double(S.PixelRatioX) * scale);
  // A cell rounded up must not push the fitted row past the right margin.
  if (fit) S.CharWidth = std::min(S.CharWidth, printableWidth / std::max(totalWidth, 1));
  S.LineHeight = RoundEven(cellH * double(S.PixelRatioY) * scale);
  S.FontHeight = RoundEven(std::abs(double(E.Font().Height())) * double(S.PixelRatioY) * scale);
  S.LineSize = S.LineWidth > 0 ? printedLineSize(S.CharWidth, printableWidth) : 0;

  const int32_t footerReserve = PrintData.Options.testFlag(epoPageNumbers) ? S.FontHeight * 4 / 3 : 0;
  S.LineCount = DivRoundUp(E.Size(), S.LineSize);
  // A row of no width or no height prints nothing; no row fitting the page
  // gives no page at all.
  const int64_t room = int64_t(S.PageHeight) - S.MarginRect.Top - S.MarginRect.Bottom - footerReserve;
  S.LinesPerPage =
      (S.LineSize > 0 && S.LineHeight > 0 && room > 0) ? ClampTo32(room / S.LineHeight) : 0;
  // Nothing to print is still one (empty) page.
  S.PageCount = S.LinesPerPage > 0 ? std::max(DivRoundUp(S.LineCount, S.LinesPerPage), 1) : 0;
  S.FirstLineOffset = 0;

  if (S.PageCount > 0) {
    if (PrintData.Range == eprSelectedOnly && E.SelLength().Index == 0) PrintData.Range = eprAll;
    switch (PrintData.Range) {
      case eprAll:
        PrintData.StartPage = 1;
        PrintData.EndPage = S.PageCount;
        break;
      case eprRange:
        PrintData.StartPage = ClampValue(PrintData.StartPage, 1, S.PageCount);
        PrintData.EndPage = PrintData.EndPage == 0 ? S.PageCount
                                                   : ClampValue(PrintData.EndPage, PrintData.StartPage, S.PageCount);
        break;
      case eprSelectedOnly: {
        // Shift the page grid so that the first page begins with the row of
        // the first selected byte.
        const int32_t lo = E.SelLow().Index;
        const int32_t hi = E.SelHigh().Index;  // exclusive
        const int32_t firstRow = lo / S.LineSize;
        S.FirstLineOffset = firstRow % S.LinesPerPage;
        S.LineCount = std::min(S.LineCount, DivRoundUp(hi, S.LineSize));
        PrintData.StartPage = firstRow / S.LinesPerPage + 1;
        PrintData.EndPage = DivRoundUp(S.LineCount - S.FirstLineOffset, S.LinesPerPage);
        break;
      }
    }
  }
  PrintData.PreviewPage = ClampValue(PrintData.PreviewPage, PrintData.StartPage, PrintData.EndPage);
  Settings = S;
  return true;
}

int PrintJob::printedLineSize(int CharWidth, int PrintableWidth) const {
  const RowGeometry row = m_editor->GetLayout();
  const int lineSize = row.bytesPerRow();
  auto fits = [&](int n) { return int64_t(row.withBytesPerRow(n).totalWidth()) * CharWidth <= PrintableWidth; };
  if (CharWidth <= 0 || fits(lineSize)) return lineSize;
  // Whole digit groups keep the columns of the screen; below one group,
  // single bytes.
  const int group = row.grouping();
  int n = (lineSize - 1) / group * group;
  while (n >= group && !fits(n)) n -= group;
  if (n < group) n = std::min(group - 1, lineSize - 1);
  while (n > 0 && !fits(n)) --n;
  return n;
}

int PrintJob::pageCount(TKHexEditorPrintData& data) {
  TKHexEditorPrintSettings settings;
  return measure(data, settings, false) ? settings.PageCount : 0;
}

// ---------------------------------------------------------- page painting

TKHexEditorPaintData PrintJob::pagePaintData(const TKHexEditorPrintData& data,
                                            const TKHexEditorPrintSettings& settings) const {
  TKHexEditorPaintData paint;
  paint.PaintRect.Top = settings.MarginRect.Top;
  paint.LeftChar = 0;
  paint.CharWidth = settings.CharWidth;
  paint.LineHeight = settings.LineHeight;
  paint.Printing = true;
  paint.PrintUnselected = data.Range != eprSelectedOnly;
  paint.PrintColors = data.Options.testFlag(epoUseColor);
  return paint;
}

void PrintJob::paintPage(TCanvas& C, const TKHexEditorPrintData& PrintData, const TKHexEditorPrintSettings& Settings,
                         const TKHexEditorPageCopyInfo& Info) {
  TKHexEditorPaintData PD = pagePaintData(PrintData, Settings);
  PD.Canvas = &C;
  auto pageFont = [&] {
    C.Font().Assign(m_editor->Font());
    C.Font().SetHeight(Settings.FontHeight);
  };
  pageFont();
  // One character advances exactly one cell.
  PD.CharExtra = Settings.CharWidth - C.TextMetrics().AveCharWidth;

  // Rows of the page; a page outside the grid holds none.
  const int64_t top = int64_t(Info.Page - 1) * Settings.LinesPerPage + Settings.FirstLineOffset;
  if (Info.Page >= 1 && top >= 0 && top <= INT32_MAX) {
    PD.TopLine = int32_t(top);
    PD.BottomLine = ClampTo32(std::min<int64_t>(top + Settings.LinesPerPage, Settings.LineCount) - 1);
  } else {
    PD.TopLine = 0;
    PD.BottomLine = -1;
  }
  if (PD.BottomLine < PD.TopLine) PD.BottomLine = PD.TopLine - 1;

  const bool mirrored = PrintData.Options.testFlag(epoMirrorMargins) && Info.Page % 2 == 0;
  const int32_t leftMargin = mirrored ? Settings.MarginRect.Right : Settings.MarginRect.Left;
  const int32_t rightMargin = mirrored ? Settings.MarginRect.Left : Settings.MarginRect.Right;
  PD.LineSize = Settings.LineSize;
  PD.PaintRect.Left = leftMargin;
  PD.PaintRect.Right = Settings.PageWidth - rightMargin;
  PD.PaintRect.Bottom =
      ClampTo32(int64_t(PD.PaintRect.Top) + int64_t(PD.BottomLine - PD.TopLine + 1) * Settings.LineHeight);

  emit paintingPage(Info, PD, Settings);

  // The handler may have changed the font or left the brush clear.
  pageFont();
  C.SetBrushStyle(Qt::SolidPattern);
  m_editor->PaintLines(PD);

  if (PrintData.Options.testFlag(epoPageNumbers)) {
    C.SetBrushStyle(Qt::NoBrush);
    C.Font().SetStyle({fsBold});
    C.Font().SetColor(Qt::black);
    C.SetCharExtra(0);
    const std::string text = "- " + std::to_string(Info.Page) + " -";
    const int32_t x = PD.PaintRect.Left + (PD.PaintRect.Right - PD.PaintRect.Left - C.TextWidth(text)) / 2;
    const int32_t y = Settings.PageHeight - Settings.FontHeight - Settings.MarginRect.Bottom;
    C.TextOut(x, y, text);
  }
}

void PrintJob::paintPreview(TCanvas& canvas, const TKHexEditorPrintData& data,
                            const TKHexEditorPrintSettings& settings, int page) {
  paintPage(canvas, data, settings, {page, settings.LinesPerPage > 0 ? data.EndPage - data.StartPage + 1 : 0, 1,
                                     data.Copies});
}

// ---------------------------------------------------------------- the job

bool PrintJob::canPrint() const { return m_editor->isEnabled() && m_editor->VisibleFlag(); }

bool PrintJob::print(TKHexEditorPrintData& data) {
  if (!canPrint()) return false;
  TKHexEditorPrintSettings settings;
  if (!measure(data, settings, true)) return false;
  return run(data, settings);
}

bool PrintJob::print(TKHexEditorPrintData& data, const TKHexEditorPrintSettings& settings) {
  if (!canPrint()) return false;
  // A ready measurement must not print on Qt's PDF fallback either.
  Printer().Refresh();
  if (Printer().PrinterCount() == 0) return false;
  return run(data, settings);
}

bool PrintJob::run(TKHexEditorPrintData& PrintData, const TKHexEditorPrintSettings& Settings) {
  // When no row fits on a page, the pages of the range would be blank: the
  // job has none.
  const bool rowsFit = Settings.LinesPerPage > 0;
  TKHexEditorPageCopyInfo Info{0, rowsFit ? PrintData.EndPage - PrintData.StartPage + 1 : 0, 0, PrintData.Copies};
  TPrinter& printer = Printer();
  bool Abort = false;
  printer.SetTitle(PrintJobTitle(PrintData.Title));
  printer.BeginDoc();
  try {
    emit progress(epsBegin, Info, Abort);
    for (int32_t copy = 1; rowsFit && !Abort && copy <= PrintData.Copies; ++copy) {
      Info.Copy = copy;
      for (int32_t page = PrintData.StartPage; !Abort && page <= PrintData.EndPage; ++page) {
        Info.Page = page;
        paintPage(printer.Canvas(), PrintData, Settings, Info);
        emit progress(epsNewPage, Info, Abort);
        if (!Abort && (page < PrintData.EndPage || copy < PrintData.Copies)) printer.NewPage();
      }
    }
    Info.Page = 0;
    Info.Copy = 0;
    emit progress(epsEnd, Info, Abort);
  } catch (...) {
    // The document is closed on every way out; the first error is the one
    // that is reported.
    try {
      printer.EndDoc();
    } catch (...) {
    }
    throw;
  }
  printer.EndDoc();
  return true;
}
