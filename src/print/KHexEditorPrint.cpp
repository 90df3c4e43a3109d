// Page measurement, page painting and the print job.

#include "print/KHexEditorPrint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Printer.h"

namespace {

// The page a job is measured for when no printer is installed.
constexpr int32_t DefaultPageWidth = 2360;
constexpr int32_t DefaultPageHeight = 3400;
constexpr int32_t DefaultPrinterPPI = 300;

}  // namespace

// ------------------------------------------------------------ print record

QString PrintJobTitle(const QString& Title) { return Title.mid(Title.lastIndexOf(QLatin1Char('/')) + 1); }

void InitPrintData(TKHexEditorPrintData& PrintData) {
  TKHexEditorPrintData fresh;
  fresh.Canvas = PrintData.Canvas;
  fresh.PreviewPage = PrintData.PreviewPage;
  PrintData = std::move(fresh);
}

// The constants are taken in extended precision, as written.
double ValueToHundredths(TKHexEditorMarginUnits Units, double Value) {
  switch (Units) {
    case emuMillimeters: return double(static_cast<long double>(Value) / 0.254L);
    case emuCentimeters: return double(static_cast<long double>(Value) / 0.0254L);
    case emuInches: return double(static_cast<long double>(Value) * 100.0L);
    default: return Value;
  }
}

double HundredthsToValue(TKHexEditorMarginUnits Units, double Value) {
  switch (Units) {
    case emuMillimeters: return double(static_cast<long double>(Value) * 0.254L);
    case emuCentimeters: return double(static_cast<long double>(Value) * 0.0254L);
    case emuInches: return double(static_cast<long double>(Value) / 100.0L);
    default: return Value;
  }
}

void MarginsToHundredths(TKHexEditorMarginUnits Units, TKHexEditorMargins& Margins) {
  Margins.Left = ValueToHundredths(Units, Margins.Left);
  Margins.Top = ValueToHundredths(Units, Margins.Top);
  Margins.Right = ValueToHundredths(Units, Margins.Right);
  Margins.Bottom = ValueToHundredths(Units, Margins.Bottom);
}

void HundredthsToMargins(TKHexEditorMarginUnits Units, TKHexEditorMargins& Margins) {
  Margins.Left = HundredthsToValue(Units, Margins.Left);
  Margins.Top = HundredthsToValue(Units, Margins.Top);
  Margins.Right = HundredthsToValue(Units, Margins.Right);
  Margins.Bottom = HundredthsToValue(Units, Margins.Bottom);
}

// ------------------------------------------------------------- measurement

bool TKCustomHexEditor::MeasurePages(TKHexEditorPrintData& PrintData, TKHexEditorPrintSettings& Settings,
                                     bool NeedPrinter) {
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
  S.ScreenPPIX = logicalDpiX() > 0 ? logicalDpiX() : 96;
  S.ScreenPPIY = logicalDpiY() > 0 ? logicalDpiY() : 96;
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
  if (OnPrintSpace) OnPrintSpace(this, PrintData, headerSpace, footerSpace);
  const double top = ClampValue(ValueToHundredths(units, m.Top + headerSpace), 0.0, maxV);
  const double bottom = ClampValue(ValueToHundredths(units, m.Bottom + footerSpace), 0.0, maxV);
  S.MarginRect = {RoundEven(S.PrinterPPIX * left / 100), RoundEven(S.PrinterPPIY * top / 100),
                  RoundEven(S.PrinterPPIX * right / 100), RoundEven(S.PrinterPPIY * bottom / 100)};

  // The cell as the screen shows it: the editor's own cell metrics are
  // these same font metrics, rounded to an even width with CharSpacing.
  const double cellW = FCharWidth;
  const double cellH = FLineHeight;
  const int32_t totalWidth = GetLayout().TotalWidth;
  S.LineWidth = RoundEven(cellW * totalWidth * double(S.PixelRatioX));

  const int32_t printableWidth = S.PageWidth - S.MarginRect.Left - S.MarginRect.Right;
  const bool fit = PrintData.Options.Contains(epoFitToPage) && S.LineWidth > 0;
  S.ScaleFactor = fit ? float(double(printableWidth) / S.LineWidth) : float(PrintData.Scale / 100.0);
  const double scale = S.ScaleFactor;
  S.CharWidth = RoundEven(cellW * double(S.PixelRatioX) * scale);
  // A cell rounded up must not push the fitted row past the right margin.
  if (fit) S.CharWidth = std::min(S.CharWidth, printableWidth / std::max(totalWidth, 1));
  S.LineHeight = RoundEven(cellH * double(S.PixelRatioY) * scale);
  S.FontHeight = RoundEven(std::abs(double(FFont.Height())) * double(S.PixelRatioY) * scale);
  S.LineSize = S.LineWidth > 0 ? PrintedLineSize(S.CharWidth, printableWidth) : 0;

  const int32_t footerReserve = PrintData.Options.Contains(epoPageNumbers) ? S.FontHeight * 4 / 3 : 0;
  S.LineCount = DivRoundUp(FSize, S.LineSize);
  // A row of no width or no height prints nothing; no row fitting the page
  // gives no page at all.
  const int64_t room = int64_t(S.PageHeight) - S.MarginRect.Top - S.MarginRect.Bottom - footerReserve;
  S.LinesPerPage =
      (S.LineSize > 0 && S.LineHeight > 0 && room > 0) ? ClampTo32(room / S.LineHeight) : 0;
  // Nothing to print is still one (empty) page.
  S.PageCount = S.LinesPerPage > 0 ? std::max(DivRoundUp(S.LineCount, S.LinesPerPage), 1) : 0;
  S.FirstLineOffset = 0;

  if (S.PageCount > 0) {
    if (PrintData.Range == eprSelectedOnly && SelLength().Index == 0) PrintData.Range = eprAll;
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
        const int32_t lo = SelLow().Index;
        const int32_t hi = SelHigh().Index;  // exclusive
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

int32_t TKCustomHexEditor::PrintedLineSize(int32_t CharWidth, int32_t PrintableWidth) {
  auto fits = [&](int32_t n) { return int64_t(RowLayout(n).TotalWidth) * CharWidth <= PrintableWidth; };
  if (CharWidth <= 0 || fits(FLineSize)) return FLineSize;
  // Whole digit groups keep the columns of the screen; below one group,
  // single bytes.
  const int32_t group = FDigitGrouping;
  int32_t n = (FLineSize - 1) / group * group;
  while (n >= group && !fits(n)) n -= group;
  if (n < group) n = std::min(group - 1, FLineSize - 1);
  while (n > 0 && !fits(n)) --n;
  return n;
}

int32_t TKCustomHexEditor::PageCount(TKHexEditorPrintData& PrintData) {
  TKHexEditorPrintSettings settings;
  return MeasurePages(PrintData, settings, false) ? settings.PageCount : 0;
}

// ---------------------------------------------------------- page painting

void TKCustomHexEditor::PaintPage(const TKHexEditorPrintData& PrintData, const TKHexEditorPaintData& PaintData,
                                  const TKHexEditorPrintSettings& Settings, const TKHexEditorPageCopyInfo& Info) {
  TKHexEditorPaintData PD = PaintData;
  TCanvas& C = *PD.Canvas;
  auto pageFont = [&] {
    C.Font().Assign(FFont);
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

  const bool mirrored = PrintData.Options.Contains(epoMirrorMargins) && Info.Page % 2 == 0;
  const int32_t leftMargin = mirrored ? Settings.MarginRect.Right : Settings.MarginRect.Left;
  const int32_t rightMargin = mirrored ? Settings.MarginRect.Left : Settings.MarginRect.Right;
  PD.LineSize = Settings.LineSize;
  PD.PaintRect.Left = leftMargin;
  PD.PaintRect.Right = Settings.PageWidth - rightMargin;
  PD.PaintRect.Bottom =
      ClampTo32(int64_t(PD.PaintRect.Top) + int64_t(PD.BottomLine - PD.TopLine + 1) * Settings.LineHeight);

  DoPrintPaint(Info, PD, Settings);

  // The handler may have changed the font or left the brush clear.
  pageFont();
  C.SetBrushStyle(bsSolid);
  PaintLines(PD);

  if (PrintData.Options.Contains(epoPageNumbers)) {
    C.SetBrushStyle(bsClear);
    C.Font().SetStyle({fsBold});
    C.Font().SetColor(clBlack);
    C.SetCharExtra(0);
    const std::string text = "- " + std::to_string(Info.Page) + " -";
    const int32_t x = PD.PaintRect.Left + (PD.PaintRect.Right - PD.PaintRect.Left - C.TextWidth(text)) / 2;
    const int32_t y = Settings.PageHeight - Settings.FontHeight - Settings.MarginRect.Bottom;
    C.TextOut(x, y, text);
  }
}

void TKCustomHexEditor::DoPrintNotify(TKHexEditorPrintStatus Status, const TKHexEditorPageCopyInfo& Info,
                                      bool& Abort) {
  if (OnPrintNotify) OnPrintNotify(this, Status, Info, Abort);
}

void TKCustomHexEditor::DoPrintPaint(const TKHexEditorPageCopyInfo& Info, const TKHexEditorPaintData& PaintData,
                                     const TKHexEditorPrintSettings& Settings) {
  if (OnPrintPaint) OnPrintPaint(this, Info, PaintData, Settings);
}

// ------------------------------------------------------ print and preview

bool TKCustomHexEditor::CmdPrintOrPreview(TKHexEditorCommand Command, void* Data) {
  if (Data == nullptr) return false;
  TKHexEditorPrintData& PrintData = *static_cast<TKHexEditorPrintData*>(Data);
  const bool print = Command == ecPrint;
  // A preview needs somewhere to paint.
  if (!print && PrintData.Canvas == nullptr) return false;

  TKHexEditorPrintSettings Settings;
  if (PrintData.PrintSettings != nullptr) {
    Settings = *PrintData.PrintSettings;
    // A ready measurement must not print on Qt's PDF fallback either.
    if (print) {
      Printer().Refresh();
      if (Printer().PrinterCount() == 0) return false;
    }
  } else if (!MeasurePages(PrintData, Settings, print)) {
    return false;
  }

  // When no row fits on a page, the pages of the range would be blank: the
  // job has none.
  const bool rowsFit = Settings.LinesPerPage > 0;
  TKHexEditorPageCopyInfo Info{0, rowsFit ? PrintData.EndPage - PrintData.StartPage + 1 : 0, 0, PrintData.Copies};
  TKHexEditorPaintData PaintData;
  PaintData.PaintRect.Top = Settings.MarginRect.Top;
  PaintData.LeftChar = 0;
  PaintData.CharWidth = Settings.CharWidth;
  PaintData.LineHeight = Settings.LineHeight;
  PaintData.Printing = true;
  PaintData.PrintUnselected = PrintData.Range != eprSelectedOnly;
  PaintData.PrintColors = PrintData.Options.Contains(epoUseColor);

  if (!print) {
    PaintData.Canvas = PrintData.Canvas;
    Info.Copy = 1;
    Info.Page = PrintData.PreviewPage;
    PaintPage(PrintData, PaintData, Settings, Info);
    return true;
  }

  TPrinter& printer = Printer();
  bool Abort = false;
  printer.SetTitle(PrintJobTitle(PrintData.Title));
  printer.BeginDoc();
  try {
    DoPrintNotify(epsBegin, Info, Abort);
    for (int32_t copy = 1; rowsFit && !Abort && copy <= PrintData.Copies; ++copy) {
      Info.Copy = copy;
      for (int32_t page = PrintData.StartPage; !Abort && page <= PrintData.EndPage; ++page) {
        Info.Page = page;
        PaintData.Canvas = &printer.Canvas();
        PaintPage(PrintData, PaintData, Settings, Info);
        DoPrintNotify(epsNewPage, Info, Abort);
        if (!Abort && (page < PrintData.EndPage || copy < PrintData.Copies)) printer.NewPage();
      }
    }
    Info.Page = 0;
    Info.Copy = 0;
    DoPrintNotify(epsEnd, Info, Abort);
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
