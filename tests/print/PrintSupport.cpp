#include "print/PrintSupport.h"

#include <cstdlib>


TPrintTestEditor::TPrintTestEditor(int ScreenPPI) : ScreenPPI(ScreenPPI) {
  PrintJob* job = PrintJob::of(this);
  QObject::connect(job, &PrintJob::spaceNeeded, job,
                   [this](const TKHexEditorPrintData& data, double& header, double& footer) {
                     if (OnPrintSpace) OnPrintSpace(data, header, footer);
                   });
  QObject::connect(job, &PrintJob::progress, job,
                   [this](TKHexEditorPrintStatus status, const TKHexEditorPageCopyInfo& info, bool& abort) {
                     if (OnPrintNotify) OnPrintNotify(status, info, abort);
                   });
  QObject::connect(job, &PrintJob::paintingPage, job,
                   [this](const TKHexEditorPageCopyInfo& info, const TKHexEditorPaintData& paint,
                          const TKHexEditorPrintSettings& settings) {
                     if (OnPrintPaint) OnPrintPaint(info, paint, settings);
                   });
}

int TPrintTestEditor::metric(PaintDeviceMetric m) const {
  if (m == PdmDpiX || m == PdmDpiY) return ScreenPPI;
  return TTestHexEditor::metric(m);
}

void TPrintTestEditor::PaintLines(const TKHexEditorPaintData& PaintData) {
  TCanvas& c = *PaintData.Canvas;
  PaintCalls.push_back({PaintData, c.Font().Height(), c.Font().Style(), c.BrushStyle()});
  if (ForwardPaint) TTestHexEditor::PaintLines(PaintData);
}

void TRecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  Texts.push_back({x, y, std::string(text), Font().Style(), Font().Color(), BrushStyle(), CharExtra()});
}

TTextMetric TRecordingCanvas::TextMetrics() {
  TTextMetric tm;
  tm.AveCharWidth = FAve;
  tm.Height = std::abs(Font().Height());
  return tm;
}

void TLoggingPdfPrinter::BeginDoc() {
  TPdfPrinter::BeginDoc();
  Log += "B(" + Title().toStdString() + ")";
}

void TLoggingPdfPrinter::NewPage() {
  TPdfPrinter::NewPage();
  Log += " N";
}

void TLoggingPdfPrinter::EndDoc() {
  Log += " E";
  TPdfPrinter::EndDoc();
}

void TenRowsPerPage(TPrintTestEditor& ed, TKHexEditorPrintData& pd) {
  ed.FixedLineHeight = 100;
  ed.ApplyMetrics();
  pd.MarginUnits = emuHundredthsOfInch;
  pd.Margins = {50, 400, 50, 400};
  pd.Options = {};
  pd.Scale = 100;
}
