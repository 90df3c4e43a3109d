#pragma once
// Fixtures for the printing tests: an editor with fixed cells and a fixed
// screen resolution that can record what it is asked to paint, a canvas
// with fixed metrics that records text, and a printer that logs the
// document's steps (with the shared printer fixtures).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "platform/Printer.h"
#include "print/PrintData.h"
#include "print/PrintJob.h"
#include "support/ColorPrinter.h"
#include "support/PrintFixtures.h"
#include "support/TestEditor.h"

// What the row painter was handed, with the canvas's state at that moment.
struct PaintCall {
  RowPaintData paintData;
  int32_t fontHeight = 0;
  FontStyles fontStyle;
  Qt::BrushStyle brushStyle = Qt::SolidPattern;
};

class PrintTestEditor : public TestHexEditor {
 public:
  // Cells of 10 x 20 pixels on a screen of screenPPI pixels per inch.
  explicit PrintTestEditor(int screenPPI = 96);
  int screenPPI;
  // Whether recorded rows are also painted by the real row painter.
  bool forwardPaint = false;
  std::vector<PaintCall> paintCalls;
  void paintLines(const RowPaintData& paintData) override;

  // Handlers of the editor's print job's signals, set and reset freely by a
  // test (connected once, for the editor's life).
  std::function<void(const PrintData&, double& Header, double& footer)> onPrintSpace;
  std::function<void(PrintStatus, const PageCopyInfo&, bool& abort)> onPrintNotify;
  std::function<void(const PageCopyInfo&, const RowPaintData&, const PrintSettings&)> onPrintPaint;

 protected:
  int metric(PaintDeviceMetric m) const override;
};

// Measures every character aveCharWidth wide and records textOut calls.
class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(int32_t aveCharWidth = 7) : m_ave(aveCharWidth) {}
  struct Text {
    int32_t x, y;
    std::string text;
    FontStyles style;
    QColor color;
    Qt::BrushStyle brush;
    int32_t charExtra;
  };
  std::vector<Text> texts;
  void textOut(int32_t x, int32_t y, std::string_view text) override;
  int32_t textWidth(std::string_view text) override { return int32_t(text.size()) * m_ave; }
  TextMetric textMetrics() override;

 private:
  int32_t m_ave;
};

// A PDF printer that logs begin, new page and end ("B(title) N E").
class LoggingPdfPrinter : public PdfPrinter {
 public:
  using PdfPrinter::PdfPrinter;
  std::string log;
  void beginDoc() override;
  void newPage() override;
  void endDoc() override;
};

// Rows 100 pixels high at scale 1 (lineHeight 100), margins of 1.5 x 4
// inches and no options (no fitting, no page numbers): 1000 pixels of rows
// on the default page, 10 rows per page.
void tenRowsPerPage(PrintTestEditor& ed, PrintData& pd);
