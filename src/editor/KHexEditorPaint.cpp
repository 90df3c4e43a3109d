// Painting the rows: address, digit and text columns with the selection, the
// inactive caret, the lines and the column separators, then the areas below
// and beside the rows. The screen, the printer and the preview all paint
// through PaintLines.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "editor/KHexEditor.h"
#include "editor/KHexEditorDigits.h"

namespace {

// Puts the colour set's lookup mode back when painting ends, also when it
// ends by an error.
struct TColorModeRestore {
  TKHexEditorColors& Colors;
  TKHexEditorColorMode Saved;
  ~TColorModeRestore() { Colors.ColorMode = Saved; }
};

}  // namespace

// Paints rows PD.TopLine to PD.BottomLine into PD.Canvas from PaintRect, with the paint data's
// cell size and row length rather than the editor's, so a page can use its own metrics. Nothing is
// drawn without a canvas or with a zero or negative cell size.
void TKCustomHexEditor::PaintLines(const TKHexEditorPaintData& PD) {
  if (!PD.Canvas) return;
  TCanvas& C = *PD.Canvas;
  TKHexEditorColors& Colors = *FColors;
  const TColorModeRestore restore{Colors, Colors.ColorMode};

  const int32_t lineSize = PD.LineSize > 0 ? PD.LineSize : FLineSize;
  const TKHexEditorLayout L = RowLayout(lineSize);
  C.SetCharExtra(PD.CharExtra);
  C.SetBrushStyle(bsSolid);

  const int32_t CW = PD.CharWidth;
  const int32_t LH = PD.LineHeight;
  if (CW <= 0 || LH <= 0) return;
  const bool drawAddress = FDrawStyles.Contains(edAddress);
  const bool drawDigits = FDrawStyles.Contains(edDigits);
  const bool drawText = FDrawStyles.Contains(edText);
  const int32_t X0 = PD.PaintRect.Left - PD.LeftChar * CW;
  // Centres the font height in the line; the height is taken as an absolute value, since a font
  // height can be negative.
  const int32_t D = (LH - std::abs(C.Font().Height())) / 2;
  const int32_t Half = CW / 2;
  // Line and separator thickness grows with the cell, at least one pixel when the style is on: a
  // 50-pixel line gives H 2. H is cut from the bottom of every row, and the strip beneath is
  // painted as the horizontal line.
  const int32_t H = FDrawStyles.Contains(edHorzLines) ? std::max(1, LH / 25) : 0;
  const int32_t V = FDrawStyles.Contains(edVertLines) ? std::max(1, CW / 20) : 0;
  const int32_t P = FDrawStyles.Contains(edSeparators) ? std::max(1, CW / 20) : 0;
  const bool Live = !PD.Printing;
  // The inactive caret is painted as a coloured cell only while esCaretCreated is unset, and never
  // on a page.
  const bool Caret = !PD.Printing && !FStates.Contains(esCaretCreated) && FDrawStyles.Contains(edInactiveCaret);
  const bool Focused = hasFocus();
  const TKHexEditorSelection Lo = SelLow();
  const TKHexEditorSelection Hi = SelHigh();
  const bool selNotEmpty = Lo.Index != Hi.Index || Lo.Digit != Hi.Digit;

  if (PD.Printing) {
    Colors.ColorMode = PD.PrintColors ? ecmNormal : ecmBlackWhite;
  } else if (isEnabled() || FDisabledDrawStyle == eddNormal) {
    Colors.ColorMode = ecmNormal;
  } else {
    Colors.ColorMode = FDisabledDrawStyle == eddGrayed ? ecmGrayed : ecmFaded;
  }
  Colors.SingleBkGnd = FDrawStyles.Contains(edSingleBkGnd);
  // The answers cannot change while the rows are painted.
  TColor col[KHexEditorColorCount];
  // Looked up once, after ColorMode and SingleBkGnd are set.
  for (int i = 0; i < KHexEditorColorCount; ++i) col[i] = Colors.GetColor(i);

  // Address numbers wrap at base ^ AddressSize.
  const int64_t base = FAddressMode == eamHex ? 16 : 10;
  int64_t modulus = 1;
  // With 4 hex digits the modulus is 65536, so offset 0x12340 shows as 2340.
  for (int32_t i = 0; i < FAddressSize; ++i) modulus *= base;
  std::string address;
  address.reserve(FAddressPrefix.size() + size_t(FAddressSize));

  TCanvasBatch batch(C);
  auto fill = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color) {
    C.SetBrushColor(color);
    C.FillRect({left, top, right, bottom});
  };
  auto text = [&](const TRect& cell, int32_t y, std::string_view t, TColor fg, TColor bg) {
    C.Font().SetColor(fg);
    C.SetBrushColor(bg);
    C.CellTextRect(cell, cell.Left, y, CW, t);
  };

  const int32_t firstRow = std::max(PD.TopLine, 0);
  // The last row is capped at the rows that exist, counted as in RowLayout with the append
  // position included.
  const int32_t lastRow = std::min(PD.BottomLine, DivRoundUp(FSize + 1, lineSize) - 1);
  int64_t firstTop = int64_t(PD.PaintRect.Top) + (int64_t(firstRow) - PD.TopLine) * LH;
  int32_t rowTop = int32_t(std::clamp<int64_t>(firstTop, INT32_MIN, INT32_MAX));
  // The first row's top is clamped into 32 bits, and painting stops before rowTop + 2 * LH could
  // overflow.
  for (int32_t r = firstRow; r <= lastRow && rowTop <= INT32_MAX - 2 * LH; ++r, rowTop += LH) {
    const int32_t rowBottom = rowTop + LH - H;
    const int32_t textY = rowTop + D;
    auto lineUnder = [&](const TRect& cell, TColor color) {
      if (H > 0) fill(cell.Left, rowBottom, cell.Right, rowBottom + H, color);
    };
    // A digit or character cell: selected, under the inactive caret, or
    // plain (hidden when printing only the selection).
    struct TCellColors {
      TColor Fg, Bg, Line;
    };
    // Selection colours show only on screen, with the inactive caret's own selection pair when the
    // caret cell is selected. On a page without PrintUnselected, cells outside the selection get
    // their background as text colour, which hides them.
    auto cellColors = [&](bool inSel, bool isCaret, bool focusedArea, TColor plainText, TColor back) -> TCellColors {
      if (Live && inSel)
        return {col[isCaret ? ciInactiveCaretSelText : focusedArea ? ciSelTextFocused : ciSelText],
                col[isCaret ? ciInactiveCaretSelBkGnd : focusedArea ? ciSelBkGndFocused : ciSelBkGnd],
                col[ciLinesHighLight]};
      if (isCaret) return {col[ciInactiveCaretText], col[ciInactiveCaretBkGnd], col[ciHorzLines]};
      return {Live || PD.PrintUnselected || inSel ? plainText : back, back, col[ciHorzLines]};
    };
    const int64_t s = int64_t(r) * lineSize;
    int32_t X = X0;

    if (drawAddress) {
      TColor line = col[ciHorzLines], fg = col[ciAddressText], bg = col[ciAddressBkGnd];
      // On screen with a non-empty selection, a row's address is highlighted when any of its bytes
      // lies from Lo.Index up to Hi.Index, Hi excluded.
      if (Live && selNotEmpty && s + lineSize - 1 >= Lo.Index && s < Hi.Index) {
        line = col[ciLinesHighLight];
        const bool focusedArea = FEditArea == eaAddress && Focused;
        fg = col[focusedArea ? ciSelTextFocused : ciSelText];
        bg = col[focusedArea ? ciSelBkGndFocused : ciSelBkGnd];
      }
      address = FAddressPrefix;
      const size_t at = address.size();
      address.resize(at + size_t(FAddressSize));
      int64_t n = s % modulus;
      // Filled from the rightmost place leftward, always FAddressSize digits whatever the value.
      for (int32_t k = FAddressSize; k-- > 0;) {
        address[at + size_t(k)] = HexDigits[n % base];
        n /= base;
      }
      const TRect cell{X, rowTop, X + L.AddressWidth * CW, rowBottom};
      text(cell, textY, address, fg, bg);
      lineUnder(cell, line);
      X = cell.Right;
      if (L.AddressSep > 0) {
        const int32_t right = X + L.AddressSep * CW;
        // Row fills stop P short of a column boundary; the separator painted after the rows covers
        // 2 * P centred on it, from the top of the paint rectangle down.
        fill(X, rowTop, right - P, rowBottom, col[ciAddressBkGnd]);
        if (H > 0) fill(X, rowBottom, right - P, rowBottom + H, col[ciHorzLines]);
        X = right;
      }
    }

    if (drawDigits) {
      if (L.DigitsSepBefore > 0) {
        const int32_t right = X + L.DigitsSepBefore * CW;
        fill(X + P, rowTop, right, rowBottom, col[ciDigitBkGnd]);
        if (H > 0) fill(X + P, rowBottom, right, rowBottom + H, col[ciHorzLines]);
        X = right;
      }
      for (int32_t i = 0; i < lineSize; ++i) {
        const int64_t p = s + i;
        const bool gap = i < lineSize - 1 && (i + 1) % FDigitGrouping == 0;
        // Cells past the append position get background only, down through the line strip, so no
        // line runs under the empty end of the last row.
        if (p > FSize) {
          fill(X, rowTop, X + 2 * CW + (gap ? CW : 0), rowBottom + H, col[ciDigitBkGnd]);
          X += 2 * CW + (gap ? CW : 0);
          continue;
        }
        const TColor group = col[(i / FDigitGrouping) % 2 != 0 ? ciDigitTextOdd : ciDigitTextEven];
        char t[2] = {' ', ' '};
        if (p < FSize) {
          t[0] = HexDigits[FBuffer[p] >> 4];
          t[1] = HexDigits[FBuffer[p] & 15];
        }
        const bool focusedArea = FEditArea == eaDigits && Focused;
        // A byte at neither selection end is one two-digit cell. At an end the selection or the
        // inactive caret can fall between its digits, so each digit is painted alone: with Lo {5,
        // 1} and Hi {7, 0}, only the second digit of byte 5 is selected and no digit of byte 7.
        if (p != FSelStart.Index && p != FSelEnd.Index) {
          const bool inSel = Lo.Index <= p && p < Hi.Index;
          const TRect cell{X, rowTop, X + 2 * CW, rowBottom};
          const TCellColors c = cellColors(inSel, false, focusedArea, group, col[ciDigitBkGnd]);
          text(cell, textY, {t, 2}, c.Fg, c.Bg);
          lineUnder(cell, c.Line);
        } else {
          for (int32_t d = 0; d < 2; ++d) {
            const TRect cell{X + d * CW, rowTop, X + (d + 1) * CW, rowBottom};
            const bool inSel = Lo.Index == Hi.Index
                                   ? std::min(Lo.Digit, Hi.Digit) <= d && d < std::max(Lo.Digit, Hi.Digit)
                                   : (p == Lo.Index && d >= Lo.Digit) || (p == Hi.Index && d < Hi.Digit);
            const bool isCaret = Caret && p == FSelEnd.Index && d == FSelEnd.Digit;
            const TCellColors c = cellColors(inSel, isCaret, focusedArea, group, col[ciDigitBkGnd]);
            text(cell, textY, {t + d, 1}, c.Fg, c.Bg);
            lineUnder(cell, c.Line);
          }
        }
        X += 2 * CW;
        if (gap) {
          fill(X, rowTop, X + CW, rowBottom, col[ciDigitBkGnd]);
          if (H > 0) {
            // After the append position the line stops in the middle of the
            // group cell; the rest of the strip keeps the background.
            const int32_t w = p < FSize ? CW : Half;
            fill(X, rowBottom, X + w, rowBottom + H, col[ciHorzLines]);
            if (w < CW) fill(X + w, rowBottom, X + CW, rowBottom + H, col[ciDigitBkGnd]);
          }
          if (V > 0) fill(X + Half, rowTop, X + Half + V, rowBottom, col[ciVertLines]);
          X += CW;
        }
      }
      if (L.DigitsSepAfter > 0) {
        const int32_t right = X + L.DigitsSepAfter * CW;
        fill(X, rowTop, right - P, rowBottom, col[ciDigitBkGnd]);
        if (H > 0) {
          // The line under the trailing separator is drawn only when the row holds a byte in every
          // position.
          const bool fullRow = s + lineSize - 1 < FSize;
          fill(X, rowBottom, right - P, rowBottom + H, col[fullRow ? ciHorzLines : ciDigitBkGnd]);
        }
        X = right;
      }
    }

    if (drawText) {
      if (L.TextSep > 0) {
        const int32_t right = X + L.TextSep * CW;
        fill(X + P, rowTop, right, rowBottom, col[ciTextBkgnd]);
        if (H > 0) fill(X + P, rowBottom, right, rowBottom + H, col[ciHorzLines]);
        X = right;
      }
      const bool focusedArea = FEditArea == eaText && Focused;
      for (int32_t i = 0; i < lineSize; ++i, X += CW) {
        const int64_t p = s + i;
        if (p > FSize) {
          fill(X, rowTop, X + CW, rowBottom + H, col[ciTextBkgnd]);
          continue;
        }
        const bool inSel = Lo.Index <= p && p < Hi.Index;
        const bool isCaret = Caret && p == FSelEnd.Index;
        const TCellColors c = cellColors(inSel, isCaret, focusedArea, col[ciTextText], col[ciTextBkgnd]);
        const TRect cell{X, rowTop, X + CW, rowBottom};
        if (p < FSize) {
          // FCharMapping gives the character shown for each byte value.
          text(cell, textY, {&FCharMapping[FBuffer[p]], 1}, c.Fg, c.Bg);
        } else {
          // The append position has no character; only its selection or caret background shows.
          fill(cell.Left, cell.Top, cell.Right, cell.Bottom, c.Bg);
        }
        lineUnder(cell, c.Line);
      }
    }
  }

  // Below and beside the rows.
  const int32_t Yb = PD.PaintRect.Bottom;
  // Yt is the top of the row after the last one painted; each column's background fills from there
  // to the bottom of the paint rectangle.
  const int32_t Yt = rowTop;
  int32_t X = X0;
  if (drawAddress) {
    const int32_t right = X + (L.AddressWidth + L.AddressSep) * CW;
    const bool follows = drawDigits || drawText;
    if (Yt < Yb) fill(X, Yt, right - (follows ? P : 0), Yb, col[ciAddressBkGnd]);
    if (P > 0 && follows) fill(right - P, PD.PaintRect.Top, right + P, Yb, col[ciSeparators]);
    X = right;
  }
  if (drawDigits) {
    const int32_t right = X + (L.DigitsSepBefore + L.DigitsWidth + L.DigitsSepAfter) * CW;
    if (Yt < Yb) {
      fill(X + (drawAddress ? P : 0), Yt, right - (drawText ? P : 0), Yb, col[ciDigitBkGnd]);
    }
    if (P > 0 && drawText) fill(right - P, PD.PaintRect.Top, right + P, Yb, col[ciSeparators]);
    X = right;
  }
  if (drawText) {
    const int32_t right = X + (L.TextSep + L.TextWidth) * CW;
    if (Yt < Yb) fill(X + (drawAddress || drawDigits ? P : 0), Yt, right, Yb, col[ciTextBkgnd]);
    X = right;
  }
  // On a page these would be the control's client coordinates, which mean
  // nothing there: a printed or previewed page keeps what lies beside the
  // rows.
  if (!PD.Printing && X < ClientWidth()) fill(X, 0, ClientWidth(), ClientHeight(), col[ciBkGnd]);
}
