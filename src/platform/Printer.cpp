#include "platform/Printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

std::unique_ptr<TPrinter>& GlobalPrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}

}  // namespace

// --------------------------------------------------------------------- TPrinter

TPrinter::TPrinter() : TPrinter(true) {}

TPrinter::TPrinter(bool ListSystemPrinters) : FQtPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  ResetCanvas();
  if (ListSystemPrinters) TPrinter::Refresh();
}

TPrinter::~TPrinter() {
  // A document left open is closed without raising.
  if (FPainter && FPainter->isActive()) FPainter->end();
}

void TPrinter::Refresh() {
  const QString chosen = FPrinterIndex >= 0 ? FPrinters.value(FPrinterIndex) : QString();
  const QStringList names = QPrinterInfo::availablePrinterNames();
  int index = chosen.isEmpty() ? -1 : int(names.indexOf(chosen));
  if (index < 0) index = int(names.indexOf(QPrinterInfo::defaultPrinterName()));
  if (index < 0 && !names.isEmpty()) index = 0;
  SetPrinterList(names, index);
  // While a document is open the device stays where it is.
  if (index >= 0 && !FPrinting) ChooseDevice(names[index]);
}

void TPrinter::ChooseDevice(const QString& Name) {
  if (FQtPrinter->printerName() != Name) FQtPrinter->setPrinterName(Name);
}

void TPrinter::SetPrinterList(const QStringList& Printers, int Index) {
  FPrinters = Printers;
  FPrinterIndex = (Index >= 0 && Index < FPrinters.size()) ? Index : -1;
}

void TPrinter::SetPrinterIndex(int Index) {
  if (Index < 0 || Index >= FPrinters.size()) {
    throw EPrinterError(QStringLiteral("Printer index out of range"));
  }
  if (FPrinting) throw EPrinterError(QStringLiteral("The printer can't be changed while printing"));
  if (Index == FPrinterIndex) return;
  FPrinterIndex = Index;
  ChooseDevice(FPrinters[Index]);
}

int32_t TPrinter::PageWidth() const { return FQtPrinter->width(); }
int32_t TPrinter::PageHeight() const { return FQtPrinter->height(); }
int32_t TPrinter::PixelsPerInchX() const { return FQtPrinter->logicalDpiX(); }
int32_t TPrinter::PixelsPerInchY() const { return FQtPrinter->logicalDpiY(); }

void TPrinter::BeginDoc() {
  if (FPrinting) throw EPrinterError(QStringLiteral("Printing is already in progress"));
  if (FPrinterIndex < 0) throw EPrinterError(NoPrinterText);
  FQtPrinter->setDocName(FTitle);
  FPrinting = true;
  FStarted = false;
  FPageNumber = 1;
}

void TPrinter::StartOutput() {
  FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(FQtPrinter.get())) {
    FPainter.reset();
    throw EPrinterError(QStringLiteral("Printing on \"%1\" could not be started.").arg(FPrinters.value(FPrinterIndex)));
  }
  FStarted = true;
  FCanvas = std::make_unique<TCanvas>(FPainter.get(), FQtPrinter.get());
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EPrinterError(QStringLiteral("Printing is not in progress"));
  // A first page nobody drew on is still a page of the document.
  if (!FStarted) StartOutput();
  if (!FQtPrinter->newPage()) {
    throw EPrinterError(QStringLiteral("The printer could not start a new page."));
  }
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  if (!FPrinting) throw EPrinterError(QStringLiteral("Printing is not in progress"));
  const bool started = FStarted;
  bool ok = true;
  if (started) ok = FPainter->end();
  FPainter.reset();
  FPrinting = false;
  FStarted = false;
  FPageNumber = 0;
  ResetCanvas();
  if (!ok) {
    throw EPrinterError(QStringLiteral("The document could not be handed to \"%1\".").arg(FPrinters.value(FPrinterIndex)));
  }
}

TCanvas& TPrinter::Canvas() {
  if (FPrinting && !FStarted) StartOutput();
  return *FCanvas;
}

void TPrinter::ResetCanvas() { FCanvas = std::make_unique<TCanvas>(nullptr, FQtPrinter.get()); }

QList<QPageSize> TPrinter::PaperSizes(int Index) const {
  if (Index >= 0 && Index < FPrinters.size()) {
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(FPrinters[Index]).supportedPageSizes();
    if (!sizes.isEmpty()) return sizes;
  }
  QList<QPageSize> common;
  for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                   QPageSize::Legal, QPageSize::Executive}) {
    common.append(QPageSize(id));
  }
  return common;
}

QPageSize TPrinter::DefaultPaperSize(int Index) const {
  if (Index >= 0 && Index < FPrinters.size()) {
    const QPageSize size = QPrinterInfo::printerInfo(FPrinters[Index]).defaultPageSize();
    if (size.isValid()) return size;
  }
  return QPageSize(QPageSize::A4);
}

QPageSize TPrinter::PaperSize() const { return FQtPrinter->pageLayout().pageSize(); }

bool TPrinter::SetPaperSize(const QPageSize& Value) {
  if (FPrinting) throw EPrinterError(QStringLiteral("The paper can't be changed while printing"));
  return FQtPrinter->setPageSize(Value);
}

QPageLayout::Orientation TPrinter::Orientation() const { return FQtPrinter->pageLayout().orientation(); }

void TPrinter::SetOrientation(QPageLayout::Orientation Value) {
  if (FPrinting) throw EPrinterError(QStringLiteral("The orientation can't be changed while printing"));
  FQtPrinter->setPageOrientation(Value);
}

// ------------------------------------------------------------------ TPdfPrinter

TPdfPrinter::TPdfPrinter(const QString& FileName, const QPageSize& PageSize, int Resolution)
    : TPrinter(false), FFileName(FileName) {
  QPrinter& p = QtPrinter();
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(FileName);
  p.setResolution(Resolution);
  p.setFullPage(false);
  p.setPageSize(PageSize);
  p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  TPdfPrinter::Refresh();
}

void TPdfPrinter::ChooseDevice(const QString&) {}

void TPdfPrinter::Refresh() { SetPrinterList({QStringLiteral("PDF file %1").arg(FFileName)}, 0); }

// --------------------------------------------------------------------- global

TPrinter& Printer() {
  auto& printer = GlobalPrinter();
  if (!printer) printer = std::make_unique<TPrinter>();
  return *printer;
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> Value) {
  std::unique_ptr<TPrinter> old = std::move(GlobalPrinter());
  GlobalPrinter() = std::move(Value);
  return old;
}
