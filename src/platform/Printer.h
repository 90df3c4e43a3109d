#pragma once
// The system's printers in the shape the printing code uses: a list of
// installed printers with one chosen, the chosen printer's printable page
// and resolution in device pixels, a canvas, a job title, and begin
// document / new page / end document. TPdfPrinter prints into a PDF file
// instead of a queue, for tests and tools; SetPrinter installs one.

#include <cstdint>
#include <memory>

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include "platform/Canvas.h"
#include "platform/Errors.h"

class QPainter;
class QPrinter;

// Raised when a printer can't be used or a print job can't go on.
// What the user is told when there is no printer to print to or measure for.
inline const QString NoPrinterText = QStringLiteral("No printer is installed on this computer.");

class EPrinterError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

class TPrinter {
 public:
  // The installed print queues (through the system's print service).
  TPrinter();
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Reads the list of installed printers again. The chosen printer stays
  // chosen while it is listed; otherwise the system's default printer, or
  // the first one, is chosen. Without an installed printer nothing is chosen:
  // Qt's fallback to PDF output does not count as a printer.
  virtual void Refresh();
  int PrinterCount() const { return int(FPrinters.size()); }
  const QStringList& Printers() const { return FPrinters; }
  // Index of the chosen printer in Printers(); -1 when there is none.
  int PrinterIndex() const { return FPrinterIndex; }
  void SetPrinterIndex(int Index);

  // Printable area of the chosen printer's page and its resolution.
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  int32_t PixelsPerInchX() const;
  int32_t PixelsPerInchY() const;

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& Value) { FTitle = Value; }

  bool Printing() const { return FPrinting; }
  // The page being painted (1-based) while printing, 0 otherwise.
  int32_t PageNumber() const { return FPrinting ? FPageNumber : 0; }

  // Starts a document titled Title() on the chosen printer.
  virtual void BeginDoc();
  // Ends the current page and starts the next one.
  virtual void NewPage();
  // Ends the document and hands it to the printer. A document whose canvas
  // was never used produces no output at all (no blank sheet).
  virtual void EndDoc();

  // While printing: the page's canvas, in device pixels with (0, 0) at the
  // top-left corner of the printable area. The output starts on its first
  // use, so an error of the device may be raised here. Otherwise a canvas
  // that only measures text for the chosen printer.
  TCanvas& Canvas();

  // Paper sizes the printer at Index (in Printers()) takes: the system's
  // list, or a few common sizes where the system names none.
  virtual QList<QPageSize> PaperSizes(int Index) const;
  // The paper the printer at Index takes unless told otherwise (A4 where the
  // system does not say).
  virtual QPageSize DefaultPaperSize(int Index) const;
  // The chosen printer's paper and its orientation. Changing them changes
  // the page measured and printed; SetPaperSize returns false when the
  // printer does not take that paper.
  QPageSize PaperSize() const;
  bool SetPaperSize(const QPageSize& Value);
  QPageLayout::Orientation Orientation() const;
  void SetOrientation(QPageLayout::Orientation Value);

  QPrinter& QtPrinter() { return *FQtPrinter; }

 protected:
  // For back-ends that list printers of their own.
  explicit TPrinter(bool ListSystemPrinters);
  void SetPrinterList(const QStringList& Printers, int Index);
  // Points the device at the named printer of the list.
  virtual void ChooseDevice(const QString& Name);

 private:
  void StartOutput();
  void ResetCanvas();

  std::unique_ptr<QPrinter> FQtPrinter;
  std::unique_ptr<QPainter> FPainter;
  std::unique_ptr<TCanvas> FCanvas;
  QStringList FPrinters;
  int FPrinterIndex = -1;
  QString FTitle;
  bool FPrinting = false;
  bool FStarted = false;
  int32_t FPageNumber = 0;
};

// Prints into a PDF file: one printer, named after the file, with the given
// page size and resolution and no unprintable border.
class TPdfPrinter : public TPrinter {
 public:
  explicit TPdfPrinter(const QString& FileName, const QPageSize& PageSize = QPageSize(QPageSize::A4),
                       int Resolution = 300);
  void Refresh() override;
  const QString& FileName() const { return FFileName; }

 protected:
  void ChooseDevice(const QString& Name) override;

 private:
  QString FFileName;
};

// The printer the program prints with (the system's printers unless
// SetPrinter installed another).
TPrinter& Printer();
// Installs Value as the program's printer and returns the previous one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> Value);
