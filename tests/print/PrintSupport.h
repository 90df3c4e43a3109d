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
#include "print/KHexEditorPrint.h"
#include "print/PrintJob.h"
#include "support/ColorPrinter.h"
#include "support/PrintFixtures.h"
#include "support/TestEditor.h"

// What the row painter was handed, with the canvas's state at that moment.
struct TPaintCall {
  TKHexEditorPaintData PaintData;
  int32_t FontHeight = 0;
  TFontStyles FontStyle;
  Qt::BrushStyle BrushStyle = Qt::SolidPattern;
};

class TPrintTestEditor : public TTestHexEditor {
 public:
  // Cells of 10 x 20 pixels on a screen of ScreenPPI pixels per inch.
  explicit TPrintTestEditor(int ScreenPPI = 96);
  int ScreenPPI;
  // Whether recorded rows are also painted by the real row painter.
  bool ForwardPaint = false;
  std::vector<TPaintCall> PaintCalls;
  void PaintLines(const TKHexEditorPaintData& PaintData) override;

  // Handlers of the editor's print job's signals, set and reset freely by a
  // test (connected once, for the editor's life).
  std::function<void(const TKHexEditorPrintData&, double& Header, double& Footer)> OnPrintSpace;
  std::function<void(TKHexEditorPrintStatus, const TKHexEditorPageCopyInfo&, bool& Abort)> OnPrintNotify;
  std::function<void(const TKHexEditorPageCopyInfo&, const TKHexEditorPaintData&, const TKHexEditorPrintSettings&)>
      OnPrintPaint;

 protected:
  int metric(PaintDeviceMetric m) const override;
};

// Measures every character AveCharWidth wide and records TextOut calls.
class TRecordingCanvas : public TCanvas {
 public:
  explicit TRecordingCanvas(int32_t AveCharWidth = 7) : FAve(AveCharWidth) {}
  struct TText {
    int32_t X, Y;
    std::string Text;
    TFontStyles Style;
    QColor Color;
    Qt::BrushStyle Brush;
    int32_t CharExtra;
  };
  std::vector<TText> Texts;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  int32_t TextWidth(std::string_view text) override { return int32_t(text.size()) * FAve; }
  TTextMetric TextMetrics() override;

 private:
  int32_t FAve;
};

// A PDF printer that logs begin, new page and end ("B(title) N E").
class TLoggingPdfPrinter : public TPdfPrinter {
 public:
  using TPdfPrinter::TPdfPrinter;
  std::string Log;
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
};

// Rows 100 pixels high at scale 1 (LineHeight 100), margins of 1.5 x 4
// inches and no options (no fitting, no page numbers): 1000 pixels of rows
// on the default page, 10 rows per page.
void TenRowsPerPage(TPrintTestEditor& ed, TKHexEditorPrintData& pd);
