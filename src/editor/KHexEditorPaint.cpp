// Painting the rows.

#include <cstdio>

#include "editor/KHexEditor.h"

// A plain first painter: address, digits and characters on the column
// backgrounds, without selection or lines.
void TKCustomHexEditor::PaintLines(const TKHexEditorPaintData& PD) {
  TCanvas& C = *PD.Canvas;
  C.SetCharExtra(PD.CharExtra);
  C.SetBrushStyle(bsSolid);
  const TKHexEditorLayout L = GetLayout();
  const int32_t X0 = PD.PaintRect.Left - PD.LeftChar * PD.CharWidth;
  C.SetBrushColor(FColors->GetColor(ciBkGnd));
  C.FillRect({PD.PaintRect.Left, PD.PaintRect.Top, ClientWidth(), std::max(PD.PaintRect.Bottom, ClientHeight())});
  const int32_t last = std::min(PD.BottomLine, LineCount() - 1);
  int32_t y = PD.PaintRect.Top;
  for (int32_t r = PD.TopLine; r <= last; ++r, y += PD.LineHeight) {
    int32_t x = X0;
    const int64_t s = int64_t(r) * FLineSize;
    if (FDrawStyles.Contains(edAddress)) {
      char buf[32];
      snprintf(buf, sizeof buf, FAddressMode == eamHex ? "%0*llX" : "%0*llu", int(FAddressSize),
               static_cast<unsigned long long>(s));
      C.Font().SetColor(FColors->GetColor(ciAddressText));
      C.SetBrushColor(FColors->GetColor(ciAddressBkGnd));
      C.TextRect({x, y, x + L.AddressWidth * PD.CharWidth, y + PD.LineHeight}, x, y, FAddressPrefix + buf);
      x += (L.AddressWidth + L.AddressSep) * PD.CharWidth;
    }
    if (FDrawStyles.Contains(edDigits)) {
      x += L.DigitsSepBefore * PD.CharWidth;
      for (int32_t i = 0; i < FLineSize && s + i < FSize; ++i) {
        const int32_t cx = x + ((i / FDigitGrouping) * (2 * FDigitGrouping + 1) + (i % FDigitGrouping) * 2) * PD.CharWidth;
        char buf[3];
        snprintf(buf, sizeof buf, "%02X", FBuffer[s + i]);
        C.Font().SetColor(FColors->GetColor((i / FDigitGrouping) % 2 ? ciDigitTextOdd : ciDigitTextEven));
        C.SetBrushColor(FColors->GetColor(ciDigitBkGnd));
        C.TextRect({cx, y, cx + 2 * PD.CharWidth, y + PD.LineHeight}, cx, y, buf);
      }
      x += (L.DigitsWidth + L.DigitsSepAfter) * PD.CharWidth;
    }
    if (FDrawStyles.Contains(edText)) {
      x += L.TextSep * PD.CharWidth;
      for (int32_t i = 0; i < FLineSize && s + i < FSize; ++i) {
        const int32_t cx = x + i * PD.CharWidth;
        const char ch = FCharMapping[FBuffer[s + i]];
        C.Font().SetColor(FColors->GetColor(ciTextText));
        C.SetBrushColor(FColors->GetColor(ciTextBkgnd));
        C.TextRect({cx, y, cx + PD.CharWidth, y + PD.LineHeight}, cx, y, std::string_view(&ch, 1));
      }
    }
  }
}
