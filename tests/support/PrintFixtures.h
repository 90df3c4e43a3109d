#pragma once
// Printer fixtures shared by the printing and the main-window tests: a
// subsystem with no printer, a scope that installs a printer, and a page
// counter for PDF files.

#include <memory>

#include <QString>

#include "platform/Printer.h"

// A printer subsystem with no printer installed.
class TNoPrinter : public TPrinter {
 public:
  TNoPrinter() : TPrinter(false) { TNoPrinter::Refresh(); }
  void Refresh() override { SetPrinterList({}, -1); }
};

// Installs a printer for the life of the scope.
class TPrinterScope {
 public:
  explicit TPrinterScope(std::unique_ptr<TPrinter> printer) : FOld(SetPrinter(std::move(printer))) {}
  ~TPrinterScope() { SetPrinter(std::move(FOld)); }
  TPrinterScope(const TPrinterScope&) = delete;
  TPrinterScope& operator=(const TPrinterScope&) = delete;

 private:
  std::unique_ptr<TPrinter> FOld;
};

// Pages of a PDF file (its page objects); -1 when it can't be read.
int PdfPageCount(const QString& fileName);
