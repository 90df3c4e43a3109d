#pragma once
// The system's printers in the shape the printing code uses: a list of
// installed printers with one chosen, the chosen printer's printable page
// and resolution in device pixels, a canvas, a job title, and begin
// document / new page / end document. PdfPrinter prints into a PDF file
// instead of a queue, for tests and tools; setPrinter installs one.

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
inline const QString noPrinterText = QStringLiteral("No printer is installed on this computer.");

class PrinterError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

class Printer {
 public:
  // The installed print queues (through the system's print service).
  Printer();
  virtual ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Reads the list of installed printers again. The chosen printer stays
  // chosen while it is listed; otherwise the system's default printer, or
  // the first one, is chosen. Without an installed printer nothing is chosen:
  // Qt's fallback to PDF output does not count as a printer.
  virtual void refresh();
  int printerCount() const { return int(m_printers.size()); }
  const QStringList& printers() const { return m_printers; }
  // Index of the chosen printer in Printers(); -1 when there is none.
  int printerIndex() const { return m_printerIndex; }
  void setPrinterIndex(int index);

  // Printable area of the chosen printer's page and its resolution.
  int32_t pageWidth() const;
  int32_t pageHeight() const;
  int32_t pixelsPerInchX() const;
  int32_t pixelsPerInchY() const;

  const QString& title() const { return m_title; }
  void setTitle(const QString& value) { m_title = value; }

  bool printing() const { return m_printing; }
  // The page being painted (1-based) while printing, 0 otherwise.
  int32_t pageNumber() const { return m_printing ? m_pageNumber : 0; }

  // Starts a document titled Title() on the chosen printer.
  virtual void beginDoc();
  // Ends the current page and starts the next one.
  virtual void newPage();
  // Ends the document and hands it to the printer. A document whose canvas
  // was never used produces no output at all (no blank sheet).
  virtual void endDoc();

  // While printing: the page's canvas, in device pixels with (0, 0) at the
  // top-left corner of the printable area. The output starts on its first
  // use, so an error of the device may be raised here. Otherwise a canvas
  // that only measures text for the chosen printer.
  Canvas& canvas();

  // Paper sizes the printer at Index (in Printers()) takes: the system's
  // list, or a few common sizes where the system names none.
  virtual QList<QPageSize> paperSizes(int index) const;
  // The paper the printer at Index takes unless told otherwise (A4 where the
  // system does not say).
  virtual QPageSize defaultPaperSize(int index) const;
  // The chosen printer's paper and its orientation. Changing them changes
  // the page measured and printed; setPaperSize returns false when the
  // printer does not take that paper.
  QPageSize paperSize() const;
  bool setPaperSize(const QPageSize& value);
  QPageLayout::Orientation orientation() const;
  void setOrientation(QPageLayout::Orientation value);

  QPrinter& qtPrinter() { return *m_qtPrinter; }

 protected:
  // For back-ends that list printers of their own.
  explicit Printer(bool listSystemPrinters);
  void setPrinterList(const QStringList& printers, int index);
  // Points the device at the named printer of the list.
  virtual void chooseDevice(const QString& name);

 private:
  void startOutput();
  void resetCanvas();

  std::unique_ptr<QPrinter> m_qtPrinter;
  std::unique_ptr<QPainter> m_painter;
  std::unique_ptr<Canvas> m_canvas;
  QStringList m_printers;
  int m_printerIndex = -1;
  QString m_title;
  bool m_printing = false;
  bool m_started = false;
  int32_t m_pageNumber = 0;
};

// Prints into a PDF file: one printer, named after the file, with the given
// page size and resolution and no unprintable border.
class PdfPrinter : public Printer {
 public:
  explicit PdfPrinter(const QString& fileName, const QPageSize& pageSize = QPageSize(QPageSize::A4),
                      int resolution = 300);
  void refresh() override;
  const QString& fileName() const { return m_fileName; }

 protected:
  void chooseDevice(const QString& name) override;

 private:
  QString m_fileName;
};

// The printer the program prints with (the system's printers unless
// setPrinter installed another).
Printer& systemPrinter();
// Installs Value as the program's printer and returns the previous one.
std::unique_ptr<Printer> setPrinter(std::unique_ptr<Printer> value);
