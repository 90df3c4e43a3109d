#pragma once
// Print records and margin units. The job that measures, paints and
// prints pages is PrintJob (print/PrintJob.h).

#include <cstdint>

#include <QString>

#include "editor/HexView.h"

enum TKHexEditorMarginUnits : uint8_t {
  emuMillimeters,
  emuCentimeters,
  emuInches,
  emuHundredthsOfInch,
};

struct TKHexEditorMargins {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  friend bool operator==(const TKHexEditorMargins&, const TKHexEditorMargins&) = default;
};

enum TKHexEditorPrintOption : uint32_t {
  epoFitToPage = 1u << 0,      // one row fills the printable width; Scale is ignored
  epoMirrorMargins = 1u << 1,  // left and right margins change places on even pages
  epoPageNumbers = 1u << 2,    // "- %d -" above the bottom margin
  epoUseColor = 1u << 3,       // the editor's colours instead of black on white
};
Q_DECLARE_FLAGS(TKHexEditorPrintOptions, TKHexEditorPrintOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKHexEditorPrintOptions)

enum TKHexEditorPrintRange : uint8_t { eprAll, eprSelectedOnly, eprRange };

enum TKHexEditorPrintStatus : uint8_t { epsBegin, epsNewPage, epsEnd };

// The measurement of a print job, in printer pixels.
struct TKHexEditorPrintSettings {
  int32_t ScreenPPIX = 0;
  int32_t ScreenPPIY = 0;
  int32_t PrinterPPIX = 0;
  int32_t PrinterPPIY = 0;
  // Printable area of the page.
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  // One cell, one row and the font on the page, scaled.
  int32_t CharWidth = 0;
  int32_t LineHeight = 0;
  int32_t FontHeight = 0;
  // One full row of the editor at scale 1.
  int32_t LineWidth = 0;
  // Bytes per printed row: the editor's LineSize, or fewer whole digit
  // groups (fewer bytes when not even one group fits) where the editor's row
  // would be wider than the space between the margins; 0 when not even one
  // byte fits.
  int32_t LineSize = 0;
  int32_t LinesPerPage = 0;
  // Pages for all rows taking part; 0 when no row fits on a page. A buffer
  // without bytes has one page, without rows.
  int32_t PageCount = 0;
  // Page p starts with row (p - 1) * LinesPerPage + FirstLineOffset.
  int32_t FirstLineOffset = 0;
  // Printed rows from row 0 taking part; rows at or past it are never
  // printed. The append position is not content and has no row here.
  int32_t LineCount = 0;
  // Margin widths (not coordinates).
  TRect MarginRect;
  float PixelRatioX = 0;
  float PixelRatioY = 0;
  // 1.0 puts the editor's screen font on paper at its screen size.
  float ScaleFactor = 0;
};

struct TKHexEditorPrintData {
  TKHexEditorMarginUnits MarginUnits = emuCentimeters;
  TKHexEditorMargins Margins{1.0, 1.0, 1.0, 1.0};
  TKHexEditorPrintOptions Options{epoFitToPage, epoPageNumbers};
  TKHexEditorPrintRange Range = eprAll;
  int32_t StartPage = 1;
  // 0: up to the last page.
  int32_t EndPage = 0;
  int32_t Copies = 1;
  // Percent, 10..500.
  int32_t Scale = 100;
  // What is printed: a file's path, or a name. The job is queued under
  // PrintJobTitle(Title).
  QString Title;
  // The page a preview shows.
  int32_t PreviewPage = 0;
};

// Which page of which copy is being produced; Page and Copy are 0 in the
// begin and end notifications.
struct TKHexEditorPageCopyInfo {
  int32_t Page = 0;
  int32_t PageCount = 0;
  int32_t Copy = 0;
  int32_t CopyCount = 0;
  friend bool operator==(const TKHexEditorPageCopyInfo&, const TKHexEditorPageCopyInfo&) = default;
};

// The name a job is queued under: the last part of a path (the folders
// stay private), or the title itself.
QString PrintJobTitle(const QString& Title);

// Resets every field but PreviewPage to its default.
void InitPrintData(TKHexEditorPrintData& PrintData);

// Margins between their unit and hundredths of an inch.
double ValueToHundredths(TKHexEditorMarginUnits Units, double Value);
double HundredthsToValue(TKHexEditorMarginUnits Units, double Value);
void MarginsToHundredths(TKHexEditorMarginUnits Units, TKHexEditorMargins& Margins);
void HundredthsToMargins(TKHexEditorMarginUnits Units, TKHexEditorMargins& Margins);
