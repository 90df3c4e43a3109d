#pragma once
// Printer fixtures shared by the printing and the main-window tests: a
// subsystem with no printer, a scope that installs a printer, and a page
// counter for PDF files.

#include <memory>

#include <QString>

#include "platform/Printer.h"

// A printer subsystem with no printer installed.
class NoPrinter : public Printer {
 public:
  NoPrinter() : Printer(false) { NoPrinter::refresh(); }
  void refresh() override { setPrinterList({}, -1); }
};

// Installs a printer for the life of the scope.
class PrinterScope {
 public:
  explicit PrinterScope(std::unique_ptr<Printer> printer) : m_old(setPrinter(std::move(printer))) {}
  ~PrinterScope() { setPrinter(std::move(m_old)); }
  PrinterScope(const PrinterScope&) = delete;
  PrinterScope& operator=(const PrinterScope&) = delete;

 private:
  std::unique_ptr<Printer> m_old;
};

// Pages of a PDF file (its page objects); -1 when it can't be read.
int pdfPageCount(const QString& fileName);
