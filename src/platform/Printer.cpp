/*
 * Wraps a high-resolution QPrinter as a list of installed printers with one chosen, and drives a
 * print job through beginDoc, newPage and endDoc. Output starts lazily: beginDoc only marks the
 * job as printing, and the QPainter begins on the device at the first canvas() or newPage call. A
 * job that touches neither sends nothing when it ends. Outside a job the canvas has no painter and
 * only measures against the device. PdfPrinter replaces the list with one entry naming its file
 * and leaves the device as it configured it.
 */
#include "platform/Printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A function-local static, built on first use; systemPrinter and setPrinter both go through it.
std::unique_ptr<Printer>& globalPrinter() {
  static std::unique_ptr<Printer> printer;
  return printer;
}

}  // namespace

// --------------------------------------------------------------------- Printer

Printer::Printer() : Printer(true) {}

// The measuring canvas exists before the list is read, so canvas() has something to return even
// with no printer.
Printer::Printer(bool listSystemPrinters) : m_qtPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  resetCanvas();
  if (listSystemPrinters) Printer::refresh();
}

Printer::~Printer() {
  // A document left open is closed without raising.
  if (m_painter && m_painter->isActive()) m_painter->end();
}

void Printer::refresh() {
  // The choice is carried by name, so it survives reordering: "B" at index 1 in [A, B] becomes
  // index 0 in [B, C].
  const QString chosen = m_printerIndex >= 0 ? m_printers.value(m_printerIndex) : QString();
  const QStringList names = QPrinterInfo::availablePrinterNames();
  int index = chosen.isEmpty() ? -1 : int(names.indexOf(chosen));
  // Fallback order is the system default, then the first listed. With an empty list the index
  // stays -1 and no device is chosen.
  if (index < 0) index = int(names.indexOf(QPrinterInfo::defaultPrinterName()));
  if (index < 0 && !names.isEmpty()) index = 0;
  setPrinterList(names, index);
  // While a document is open the device stays where it is.
  if (index >= 0 && !m_printing) chooseDevice(names[index]);
}

void Printer::chooseDevice(const QString& name) {
  if (m_qtPrinter->printerName() != name) m_qtPrinter->setPrinterName(name);
}

void Printer::setPrinterList(const QStringList& printers, int index) {
  m_printers = printers;
  // An out-of-range index, including any index into an empty list, is stored as -1 rather than
  // rejected.
  m_printerIndex = (index >= 0 && index < m_printers.size()) ? index : -1;
}

void Printer::setPrinterIndex(int index) {
  if (index < 0 || index >= m_printers.size()) {
    throw PrinterError(QStringLiteral("Printer index out of range"));
  }
  if (m_printing) throw PrinterError(QStringLiteral("The printer can't be changed while printing"));
  if (index == m_printerIndex) return;
  m_printerIndex = index;
  chooseDevice(m_printers[index]);
}

int32_t Printer::pageWidth() const { return m_qtPrinter->width(); }
int32_t Printer::pageHeight() const { return m_qtPrinter->height(); }
int32_t Printer::pixelsPerInchX() const { return m_qtPrinter->logicalDpiX(); }
int32_t Printer::pixelsPerInchY() const { return m_qtPrinter->logicalDpiY(); }

void Printer::beginDoc() {
  if (m_printing) throw PrinterError(QStringLiteral("Printing is already in progress"));
  if (m_printerIndex < 0) throw PrinterError(noPrinterText);
  // The title goes to the device only here, so setTitle during a job does not rename it.
  m_qtPrinter->setDocName(m_title);
  m_printing = true;
  // False means there is no painter yet; startOutput sets it on the first canvas() or newPage.
  m_started = false;
  m_pageNumber = 1;
}

void Printer::startOutput() {
  m_painter = std::make_unique<QPainter>();
  if (!m_painter->begin(m_qtPrinter.get())) {
    // The painter is dropped and m_started stays false, so a later canvas() or newPage tries begin
    // again.
    m_painter.reset();
    throw PrinterError(
        QStringLiteral("Printing on \"%1\" could not be started.").arg(m_printers.value(m_printerIndex)));
  }
  m_started = true;
  // Replaces the measuring canvas with one that paints through the new painter.
  m_canvas = std::make_unique<Canvas>(m_painter.get(), m_qtPrinter.get());
}

void Printer::newPage() {
  if (!m_printing) throw PrinterError(QStringLiteral("Printing is not in progress"));
  // A first page nobody drew on is still a page of the document.
  if (!m_started) startOutput();
  if (!m_qtPrinter->newPage()) {
    throw PrinterError(QStringLiteral("The printer could not start a new page."));
  }
  // The count advances only after the device accepted the new page.
  ++m_pageNumber;
}

void Printer::endDoc() {
  if (!m_printing) throw PrinterError(QStringLiteral("Printing is not in progress"));
  // All state is reset before the possible throw, so even a failed hand-over leaves the printer
  // ready for another beginDoc.
  const bool started = m_started;
  bool ok = true;
  // A job that never started output has no painter to end; it counts as a success and sends
  // nothing.
  if (started) ok = m_painter->end();
  m_painter.reset();
  m_printing = false;
  m_started = false;
  m_pageNumber = 0;
  resetCanvas();
  if (!ok) {
    throw PrinterError(
        QStringLiteral("The document could not be handed to \"%1\".").arg(m_printers.value(m_printerIndex)));
  }
}

Canvas& Printer::canvas() {
  // Inside a job, the first use begins output and may throw; outside one, the measuring canvas is
  // returned.
  if (m_printing && !m_started) startOutput();
  return *m_canvas;
}

void Printer::resetCanvas() { m_canvas = std::make_unique<Canvas>(nullptr, m_qtPrinter.get()); }

QList<QPageSize> Printer::paperSizes(int index) const {
  if (index >= 0 && index < m_printers.size()) {
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(m_printers[index]).supportedPageSizes();
    if (!sizes.isEmpty()) return sizes;
  }
  // Used when the index is out of range or the system reports no sizes for that printer.
  QList<QPageSize> common;
  for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                   QPageSize::Legal, QPageSize::Executive}) {
    common.append(QPageSize(id));
  }
  return common;
}

QPageSize Printer::defaultPaperSize(int index) const {
  if (index >= 0 && index < m_printers.size()) {
    const QPageSize size = QPrinterInfo::printerInfo(m_printers[index]).defaultPageSize();
    if (size.isValid()) return size;
  }
  return QPageSize(QPageSize::A4);
}

QPageSize Printer::paperSize() const { return m_qtPrinter->pageLayout().pageSize(); }

bool Printer::setPaperSize(const QPageSize& value) {
  if (m_printing) throw PrinterError(QStringLiteral("The paper can't be changed while printing"));
  // Passes on QPrinter's answer, which is false when the device does not take that paper.
  return m_qtPrinter->setPageSize(value);
}

QPageLayout::Orientation Printer::orientation() const { return m_qtPrinter->pageLayout().orientation(); }

void Printer::setOrientation(QPageLayout::Orientation value) {
  if (m_printing) throw PrinterError(QStringLiteral("The orientation can't be changed while printing"));
  m_qtPrinter->setPageOrientation(value);
}

// ------------------------------------------------------------------ PdfPrinter

PdfPrinter::PdfPrinter(const QString& fileName, const QPageSize& pageSize, int resolution)
    : Printer(false), m_fileName(fileName) {
  QPrinter& p = qtPrinter();
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(fileName);
  p.setResolution(resolution);
  p.setFullPage(false);
  p.setPageSize(pageSize);
  p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  // The base was built without reading system printers; this installs the single file entry at
  // index 0.
  PdfPrinter::refresh();
}

// Empty: the device keeps the PDF output set in the constructor, whatever name is listed.
void PdfPrinter::chooseDevice(const QString&) {}

// Index 0 makes the file entry the chosen printer, so beginDoc's check for a printer passes.
void PdfPrinter::refresh() { setPrinterList({QStringLiteral("PDF file %1").arg(m_fileName)}, 0); }

// --------------------------------------------------------------------- global

Printer& systemPrinter() {
  auto& printer = globalPrinter();
  if (!printer) printer = std::make_unique<Printer>();
  return *printer;
}

std::unique_ptr<Printer> setPrinter(std::unique_ptr<Printer> value) {
  // The caller gets ownership of the old printer. Installing null makes the next systemPrinter
  // call build a fresh system printer.
  std::unique_ptr<Printer> old = std::move(globalPrinter());
  globalPrinter() = std::move(value);
  return old;
}
