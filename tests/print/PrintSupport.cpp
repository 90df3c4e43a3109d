/*
 * Implements the print test fixtures. The editor forwards its print job's three signals to
 * whichever handler a test has set, reports screenPPI as its resolution, and records each row
 * paint with the canvas's font and brush. The canvas records text and measures it with a fixed
 * width, and the printer appends to a log around each document step.
 */
#include "print/PrintSupport.h"

#include <cstdlib>

PrintTestEditor::PrintTestEditor(int screenPPI) : screenPPI(screenPPI) {
  PrintJob* job = PrintJob::of(this);
  // The job is the connection context, so these lambdas stay connected for as long as the job
  // exists. The handler is tested on every emit, so it may be left empty.
  QObject::connect(job, &PrintJob::spaceNeeded, job, [this](const PrintData& data, double& header, double& footer) {
    if (onPrintSpace) onPrintSpace(data, header, footer);
  });
  QObject::connect(job, &PrintJob::progress, job, [this](PrintStatus status, const PageCopyInfo& info, bool& abort) {
    if (onPrintNotify) onPrintNotify(status, info, abort);
  });
  QObject::connect(job, &PrintJob::paintingPage, job,
                   [this](const PageCopyInfo& info, const RowPaintData& paint, const PrintSettings& settings) {
                     if (onPrintPaint) onPrintPaint(info, paint, settings);
                   });
}

int PrintTestEditor::metric(PaintDeviceMetric m) const {
  // Both axes report screenPPI, so screen-to-printer scaling follows the constructor's argument.
  if (m == PdmDpiX || m == PdmDpiY) return screenPPI;
  return TestHexEditor::metric(m);
}

void PrintTestEditor::paintLines(const RowPaintData& paintData) {
  Canvas& c = *paintData.canvas;
  // The canvas state is captured before forwarding, so it is what the painter was handed.
  paintCalls.push_back({paintData, c.font().height(), c.font().style(), c.brushStyle()});
  if (forwardPaint) TestHexEditor::paintLines(paintData);
}

void RecordingCanvas::textOut(int32_t x, int32_t y, std::string_view text) {
  texts.push_back({x, y, std::string(text), font().style(), font().color(), brushStyle(), charExtra()});
}

TextMetric RecordingCanvas::textMetrics() {
  TextMetric tm;
  tm.aveCharWidth = m_ave;
  // The height is made non-negative whatever sign the font height has.
  tm.height = std::abs(font().height());
  return tm;
}

void LoggingPdfPrinter::beginDoc() {
  PdfPrinter::beginDoc();
  log += "B(" + title().toStdString() + ")";
}

void LoggingPdfPrinter::newPage() {
  PdfPrinter::newPage();
  log += " N";
}

void LoggingPdfPrinter::endDoc() {
  // The entry is logged before the base call, so it is present even if that call throws.
  log += " E";
  PdfPrinter::endDoc();
}

void tenRowsPerPage(PrintTestEditor& ed, PrintData& pd) {
  ed.fixedLineHeight = 100;
  ed.applyMetrics();
  pd.marginUnits = emuHundredthsOfInch;
  pd.margins = {50, 400, 50, 400};
  pd.options = {};
  pd.scale = 100;
}
