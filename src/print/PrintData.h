#pragma once
// Print records and margin units. The job that measures, paints and
// prints pages is PrintJob (print/PrintJob.h).

#include <cstdint>

#include <QString>

#include "editor/HexView.h"

enum MarginUnits : uint8_t {
  emuMillimeters,
  emuCentimeters,
  emuInches,
  emuHundredthsOfInch,
};

struct PrintMargins {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const PrintMargins&, const PrintMargins&) = default;
};

enum PrintOption : uint32_t {
  epoFitToPage = 1u << 0,      // one row fills the printable width; Scale is ignored
  epoMirrorMargins = 1u << 1,  // left and right margins change places on even pages
  epoPageNumbers = 1u << 2,    // "- %d -" above the bottom margin
  epoUseColor = 1u << 3,       // the editor's colours instead of black on white
};
Q_DECLARE_FLAGS(PrintOptions, PrintOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(PrintOptions)

enum PrintRange : uint8_t { eprAll, eprSelectedOnly, eprRange };

enum PrintStatus : uint8_t { epsBegin, epsNewPage, epsEnd };

// The measurement of a print job, in printer pixels.
struct PrintSettings {
  int32_t screenPPIX = 0;
  int32_t screenPPIY = 0;
  int32_t printerPPIX = 0;
  int32_t printerPPIY = 0;
  // Printable area of the page.
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  // One cell, one row and the font on the page, scaled.
  int32_t charWidth = 0;
  int32_t lineHeight = 0;
  int32_t fontHeight = 0;
  // One full row of the editor at scale 1.
  int32_t lineWidth = 0;
  // Bytes per printed row: the editor's lineSize, or fewer whole digit
  // groups (fewer bytes when not even one group fits) where the editor's row
  // would be wider than the space between the margins; 0 when not even one
  // byte fits.
  int32_t lineSize = 0;
  int32_t linesPerPage = 0;
  // Pages for all rows taking part; 0 when no row fits on a page. A buffer
  // without bytes has one page, without rows. Page numbers are ints: the
  // pages of a document too large for them end at INT32_MAX.
  int32_t pageCount = 0;
  // Page p starts with row (p - 1) * linesPerPage + firstLineOffset.
  int32_t firstLineOffset = 0;
  // Printed rows from row 0 taking part; rows at or past it are never
  // printed. The append position is not content and has no row here.
  int64_t lineCount = 0;
  // Margin widths (not coordinates).
  Rect marginRect;
  float pixelRatioX = 0;
  float pixelRatioY = 0;
  // 1.0 puts the editor's screen font on paper at its screen size.
  float scaleFactor = 0;
};

struct PrintData {
  MarginUnits marginUnits = emuCentimeters;
  PrintMargins margins{1.0, 1.0, 1.0, 1.0};
  PrintOptions options{epoFitToPage, epoPageNumbers};
  PrintRange range = eprAll;
  int32_t startPage = 1;
  // 0: up to the last page.
  int32_t endPage = 0;
  int32_t copies = 1;
  // Percent, 10..500.
  int32_t scale = 100;
  // What is printed: a file's path, or a name. The job is queued under
  // printJobTitle(Title).
  QString title;
  // The page a preview shows.
  int32_t previewPage = 0;
};

// Which page of which copy is being produced; Page and Copy are 0 in the
// begin and end notifications.
struct PageCopyInfo {
  int32_t page = 0;
  int32_t pageCount = 0;
  int32_t Copy = 0;
  int32_t copyCount = 0;
  friend bool operator==(const PageCopyInfo&, const PageCopyInfo&) = default;
};

// The name a job is queued under: the last part of a path (the folders
// stay private), or the title itself.
QString printJobTitle(const QString& title);

// Resets every field but previewPage to its default.
void initPrintData(PrintData& printData);

// Margins between their unit and hundredths of an inch.
double valueToHundredths(MarginUnits units, double value);
double hundredthsToValue(MarginUnits units, double value);
void marginsToHundredths(MarginUnits units, PrintMargins& margins);
void hundredthsToMargins(MarginUnits units, PrintMargins& margins);
