// Page measurement, page painting and the print job.

#include "print/KHexEditorPrint.h"

// Placeholder bodies until printing is built.
bool TKCustomHexEditor::CmdPrintOrPreview(TKHexEditorCommand, void* Data) { return Data != nullptr; }
bool TKCustomHexEditor::MeasurePages(TKHexEditorPrintData&, TKHexEditorPrintSettings&, bool) { return false; }
int32_t TKCustomHexEditor::PageCount(TKHexEditorPrintData&) { return 0; }
void TKCustomHexEditor::PaintPage(const TKHexEditorPrintData&, const TKHexEditorPaintData&,
                                  const TKHexEditorPrintSettings&, const TKHexEditorPageCopyInfo&) {}
void TKCustomHexEditor::DoPrintNotify(TKHexEditorPrintStatus, const TKHexEditorPageCopyInfo&, bool&) {}
void TKCustomHexEditor::DoPrintPaint(const TKHexEditorPageCopyInfo&, const TKHexEditorPaintData&,
                                     const TKHexEditorPrintSettings&) {}
