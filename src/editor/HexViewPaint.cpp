// Painting the rows: a painter per column (address, digits, text) with the
// selection, the inactive caret, the lines and the column separators, then
// the areas below and beside the rows. The screen, the printer and the
// preview all paint through PaintLines; every column position comes from
// the row geometry.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <QScopedValueRollback>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"

namespace {

// What the column painters of one paint share: the canvas, the geometry,
// the colours looked up once, the bytes, the selection and the line widths.
struct TRowPaint {
  TCanvas& C;
  const RowGeometry& G;
  const QColor* col;
  const uint8_t* Bytes = nullptr;
  int64_t Size = 0;
  int32_t CW = 0;
  int32_t H = 0;  // the horizontal line under a row
  int32_t V = 0;  // the vertical line in a group gap
  int32_t P = 0;  // a column separator
  bool Live = false;
  // The inactive caret is painted (not while printing, not with a caret).
  bool Caret = false;
  bool PrintUnselected = false;
  TKHexEditorSelection Lo{}, Hi{};
  // The ends as they are (the caret is the moving end).
  int64_t SelStart = 0;
  TKHexEditorSelection SelEnd{};
  TKHexEditorArea EditArea = eaNone;
  bool Focused = false;

  void fill(int32_t left, int32_t top, int32_t right, int32_t bottom, const QColor& color) const {
    C.SetBrushColor(color);
    C.FillRect({left, top, right, bottom});
  }
  void text(const TRect& cell, int32_t y, std::string_view t, const QColor& fg, const QColor& bg) const {
    C.Font().SetColor(fg);
    C.SetBrushColor(bg);
    C.CellTextRect(cell, cell.Left, y, CW, t);
  }

  // A digit or character cell: selected, under the inactive caret, or
  // plain (hidden when printing only the selection).
  struct TCellColors {
    QColor Fg, Bg, Line;
  };
  TCellColors cellColors(bool inSel, bool isCaret, bool focusedArea, const QColor& plainText, const QColor& back) const {
    if (Live && inSel)
      return {col[isCaret ? ciInactiveCaretSelText : focusedArea ? ciSelTextFocused : ciSelText],
              col[isCaret ? ciInactiveCaretSelBkGnd : focusedArea ? ciSelBkGndFocused : ciSelBkGnd],
              col[ciLinesHighLight]};
    if (isCaret) return {col[ciInactiveCaretText], col[ciInactiveCaretBkGnd], col[ciHorzLines]};
    return {Live || PrintUnselected || inSel ? plainText : back, back, col[ciHorzLines]};
  }
};

// One row on the canvas: its top, the bottom of its cells (above the
// horizontal line), the text's top and the offset of its first byte.
struct TRow {
  int32_t Top = 0;
  int32_t Bottom = 0;
  int32_t TextY = 0;
  int64_t Start = 0;

  void lineUnder(const TRowPaint& rp, const TRect& cell, const QColor& color) const {
    if (rp.H > 0) rp.fill(cell.Left, Bottom, cell.Right, Bottom + rp.H, color);
  }
};

// The address with its prefix; numbers wrap at base ^ digits.
class TAddressColumn {
 public:
  TAddressColumn(const std::string& prefix, int32_t digits, bool hex)
      : m_prefix(prefix), m_digits(digits), m_base(hex ? 16 : 10) {
    for (int32_t i = 0; i < m_digits; ++i) m_modulus *= m_base;
    m_text.reserve(m_prefix.size() + size_t(m_digits));
  }

  // Paints the address of a row from X on; returns where the next column
  // begins.
  int32_t paintRow(const TRowPaint& rp, const TRow& row, int32_t X) {
    const QColor* col = rp.col;
    const int64_t s = row.Start;
    QColor line = col[ciHorzLines], fg = col[ciAddressText], bg = col[ciAddressBkGnd];
    const bool selNotEmpty = rp.Lo.Index != rp.Hi.Index || rp.Lo.Digit != rp.Hi.Digit;
    if (rp.Live && selNotEmpty && s + rp.G.bytesPerRow() - 1 >= rp.Lo.Index && s < rp.Hi.Index) {
      line = col[ciLinesHighLight];
      const bool focusedArea = rp.EditArea == eaAddress && rp.Focused;
      fg = col[focusedArea ? ciSelTextFocused : ciSelText];
      bg = col[focusedArea ? ciSelBkGndFocused : ciSelBkGnd];
    }
    m_text = m_prefix;
    const size_t at = m_text.size();
    m_text.resize(at + size_t(m_digits));
    int64_t n = s % m_modulus;
    for (int32_t k = m_digits; k-- > 0;) {
      m_text[at + size_t(k)] = HexDigits[n % m_base];
      n /= m_base;
    }
    const int32_t CW = rp.CW;
    const TRect cell{X, row.Top, X + rp.G.addressWidth() * CW, row.Bottom};
    rp.text(cell, row.TextY, m_text, fg, bg);
    row.lineUnder(rp, cell, line);
    X = cell.Right;
    if (rp.G.addressSeparator() > 0) {
      const int32_t right = X + rp.G.addressSeparator() * CW;
      rp.fill(X, row.Top, right - rp.P, row.Bottom, col[ciAddressBkGnd]);
      if (rp.H > 0) rp.fill(X, row.Bottom, right - rp.P, row.Bottom + rp.H, col[ciHorzLines]);
      X = right;
    }
    return X;
  }

 private:
  const std::string& m_prefix;
  int32_t m_digits;
  int64_t m_base;
  int64_t m_modulus = 1;
  std::string m_text;
};

// Two hexadecimal digits a byte in groups; the caret's byte and the
// selection's ends are painted a digit at a time.
int32_t PaintDigitsRow(const TRowPaint& rp, const TRow& row, int32_t X) {
  const QColor* col = rp.col;
  const RowGeometry& G = rp.G;
  const int32_t CW = rp.CW;
  const int32_t Half = CW / 2;
  const int32_t H = rp.H;
  const int32_t lineSize = G.bytesPerRow();
  const int64_t s = row.Start;
  if (G.digitsSeparatorBefore() > 0) {
    const int32_t right = X + G.digitsSeparatorBefore() * CW;
    rp.fill(X + rp.P, row.Top, right, row.Bottom, col[ciDigitBkGnd]);
    if (H > 0) rp.fill(X + rp.P, row.Bottom, right, row.Bottom + H, col[ciHorzLines]);
    X = right;
  }
  const bool focusedArea = rp.EditArea == eaDigits && rp.Focused;
  for (int32_t i = 0; i < lineSize; ++i) {
    const int64_t p = s + i;
    const bool gap = G.gapAfter(i);
    if (p > rp.Size) {
      rp.fill(X, row.Top, X + 2 * CW + (gap ? CW : 0), row.Bottom + H, col[ciDigitBkGnd]);
      X += 2 * CW + (gap ? CW : 0);
      continue;
    }
    const QColor& group = col[(i / G.grouping()) % 2 != 0 ? ciDigitTextOdd : ciDigitTextEven];
    char t[2] = {' ', ' '};
    if (p < rp.Size) {
      t[0] = HexDigits[rp.Bytes[p] >> 4];
      t[1] = HexDigits[rp.Bytes[p] & 15];
    }
    if (p != rp.SelStart && p != rp.SelEnd.Index) {
      const bool inSel = rp.Lo.Index <= p && p < rp.Hi.Index;
      const TRect cell{X, row.Top, X + 2 * CW, row.Bottom};
      const TRowPaint::TCellColors c = rp.cellColors(inSel, false, focusedArea, group, col[ciDigitBkGnd]);
      rp.text(cell, row.TextY, {t, 2}, c.Fg, c.Bg);
      row.lineUnder(rp, cell, c.Line);
    } else {
      const TKHexEditorSelection Lo = rp.Lo, Hi = rp.Hi;
      for (int32_t d = 0; d < 2; ++d) {
        const TRect cell{X + d * CW, row.Top, X + (d + 1) * CW, row.Bottom};
        const bool inSel = Lo.Index == Hi.Index
                               ? std::min(Lo.Digit, Hi.Digit) <= d && d < std::max(Lo.Digit, Hi.Digit)
                               : (p == Lo.Index && d >= Lo.Digit) || (p == Hi.Index && d < Hi.Digit);
        const bool isCaret = rp.Caret && p == rp.SelEnd.Index && d == rp.SelEnd.Digit;
        const TRowPaint::TCellColors c = rp.cellColors(inSel, isCaret, focusedArea, group, col[ciDigitBkGnd]);
        rp.text(cell, row.TextY, {t + d, 1}, c.Fg, c.Bg);
        row.lineUnder(rp, cell, c.Line);
      }
    }
    X += 2 * CW;
    if (gap) {
      rp.fill(X, row.Top, X + CW, row.Bottom, col[ciDigitBkGnd]);
      if (H > 0) {
        // After the append position the line stops in the middle of the
        // group cell; the rest of the strip keeps the background.
        const int32_t w = p < rp.Size ? CW : Half;
        rp.fill(X, row.Bottom, X + w, row.Bottom + H, col[ciHorzLines]);
        if (w < CW) rp.fill(X + w, row.Bottom, X + CW, row.Bottom + H, col[ciDigitBkGnd]);
      }
      if (rp.V > 0) rp.fill(X + Half, row.Top, X + Half + rp.V, row.Bottom, col[ciVertLines]);
      X += CW;
    }
  }
  if (G.digitsSeparatorAfter() > 0) {
    const int32_t right = X + G.digitsSeparatorAfter() * CW;
    rp.fill(X, row.Top, right - rp.P, row.Bottom, col[ciDigitBkGnd]);
    if (H > 0) {
      const bool fullRow = s + lineSize - 1 < rp.Size;
      rp.fill(X, row.Bottom, right - rp.P, row.Bottom + H, col[fullRow ? ciHorzLines : ciDigitBkGnd]);
    }
    X = right;
  }
  return X;
}

// A character a byte, through the character mapping.
int32_t PaintTextRow(const TRowPaint& rp, const TRow& row, int32_t X, const TKHexEditorCharMapping& mapping) {
  const QColor* col = rp.col;
  const RowGeometry& G = rp.G;
  const int32_t CW = rp.CW;
  if (G.textSeparator() > 0) {
    const int32_t right = X + G.textSeparator() * CW;
    rp.fill(X + rp.P, row.Top, right, row.Bottom, col[ciTextBkgnd]);
    if (rp.H > 0) rp.fill(X + rp.P, row.Bottom, right, row.Bottom + rp.H, col[ciHorzLines]);
    X = right;
  }
  const bool focusedArea = rp.EditArea == eaText && rp.Focused;
  for (int32_t i = 0; i < G.bytesPerRow(); ++i, X += CW) {
    const int64_t p = row.Start + i;
    if (p > rp.Size) {
      rp.fill(X, row.Top, X + CW, row.Bottom + rp.H, col[ciTextBkgnd]);
      continue;
    }
    const bool inSel = rp.Lo.Index <= p && p < rp.Hi.Index;
    const bool isCaret = rp.Caret && p == rp.SelEnd.Index;
    const TRowPaint::TCellColors c = rp.cellColors(inSel, isCaret, focusedArea, col[ciTextText], col[ciTextBkgnd]);
    const TRect cell{X, row.Top, X + CW, row.Bottom};
    if (p < rp.Size) {
      rp.text(cell, row.TextY, {&mapping[rp.Bytes[p]], 1}, c.Fg, c.Bg);
    } else {
      rp.fill(cell.Left, cell.Top, cell.Right, cell.Bottom, c.Bg);
    }
    row.lineUnder(rp, cell, c.Line);
  }
  return X;
}

}  // namespace

void HexView::PaintLines(const TKHexEditorPaintData& PD) {
  if (!PD.Canvas) return;
  TCanvas& C = *PD.Canvas;
  TKHexEditorColors& Colors = *FColors;
  // The lookup mode is painting's own: it goes back also when painting
  // ends by an error.
  const QScopedValueRollback restoreMode(Colors.ColorMode);

  const int32_t lineSize = PD.LineSize > 0 ? PD.LineSize : FLineSize;
  const RowGeometry G = RowLayout(lineSize);
  C.SetCharExtra(PD.CharExtra);
  C.SetBrushStyle(Qt::SolidPattern);

  const int32_t CW = PD.CharWidth;
  const int32_t LH = PD.LineHeight;
  if (CW <= 0 || LH <= 0) return;
  const bool drawAddress = FDrawStyles.testFlag(edAddress);
  const bool drawDigits = FDrawStyles.testFlag(edDigits);
  const bool drawText = FDrawStyles.testFlag(edText);
  const int32_t X0 = PD.PaintRect.Left - PD.LeftChar * CW;
  const int32_t D = (LH - std::abs(C.Font().Height())) / 2;

  if (PD.Printing) {
    Colors.ColorMode = PD.PrintColors ? ecmNormal : ecmBlackWhite;
  } else if (isEnabled() || FDisabledDrawStyle == eddNormal) {
    Colors.ColorMode = ecmNormal;
  } else {
    Colors.ColorMode = FDisabledDrawStyle == eddGrayed ? ecmGrayed : ecmFaded;
  }
  Colors.SingleBkGnd = FDrawStyles.testFlag(edSingleBkGnd);
  // The answers cannot change while the rows are painted; palette roles are
  // looked up in the control's palette now.
  const QPalette pal = palette();
  QColor col[KHexEditorColorCount];
  for (int i = 0; i < KHexEditorColorCount; ++i) col[i] = Colors.GetColor(i).resolved(pal);

  TRowPaint rp{C, G, col};
  rp.Bytes = Buffer();
  rp.Size = Size();
  rp.CW = CW;
  rp.H = FDrawStyles.testFlag(edHorzLines) ? std::max(1, LH / 25) : 0;
  rp.V = FDrawStyles.testFlag(edVertLines) ? std::max(1, CW / 20) : 0;
  rp.P = FDrawStyles.testFlag(edSeparators) ? std::max(1, CW / 20) : 0;
  rp.Live = !PD.Printing;
  rp.Caret = !PD.Printing && !FStates.testFlag(esCaretCreated) && FDrawStyles.testFlag(edInactiveCaret);
  rp.PrintUnselected = PD.PrintUnselected;
  rp.Lo = SelLow();
  rp.Hi = SelHigh();
  rp.SelStart = FSelStart.Index;
  rp.SelEnd = FSelEnd;
  rp.EditArea = FEditArea;
  rp.Focused = hasFocus();
  const int32_t H = rp.H;
  const int32_t P = rp.P;
  TAddressColumn address(FAddressPrefix, FAddressSize, FAddressMode == eamHex);

  TCanvasBatch batch(C);
  const int32_t firstRow = std::max(PD.TopLine, 0);
  const int32_t lastRow = std::min(PD.BottomLine, DivRoundUp(Size() + 1, lineSize) - 1);
  int64_t firstTop = int64_t(PD.PaintRect.Top) + (int64_t(firstRow) - PD.TopLine) * LH;
  int32_t rowTop = int32_t(std::clamp<int64_t>(firstTop, INT32_MIN, INT32_MAX));
  for (int32_t r = firstRow; r <= lastRow && rowTop <= INT32_MAX - 2 * LH; ++r, rowTop += LH) {
    const TRow row{rowTop, rowTop + LH - H, rowTop + D, int64_t(r) * lineSize};
    int32_t X = X0;
    if (drawAddress) X = address.paintRow(rp, row, X);
    if (drawDigits) X = PaintDigitsRow(rp, row, X);
    if (drawText) PaintTextRow(rp, row, X, FCharMapping);
  }

  // Below and beside the rows.
  const int32_t Yb = PD.PaintRect.Bottom;
  const int32_t Yt = rowTop;
  int32_t X = X0;
  if (drawAddress) {
    const int32_t right = X + (G.addressWidth() + G.addressSeparator()) * CW;
    const bool follows = drawDigits || drawText;
    if (Yt < Yb) rp.fill(X, Yt, right - (follows ? P : 0), Yb, col[ciAddressBkGnd]);
    if (P > 0 && follows) rp.fill(right - P, PD.PaintRect.Top, right + P, Yb, col[ciSeparators]);
    X = right;
  }
  if (drawDigits) {
    const int32_t right = X + (G.digitsSeparatorBefore() + G.digitsWidth() + G.digitsSeparatorAfter()) * CW;
    if (Yt < Yb) {
      rp.fill(X + (drawAddress ? P : 0), Yt, right - (drawText ? P : 0), Yb, col[ciDigitBkGnd]);
    }
    if (P > 0 && drawText) rp.fill(right - P, PD.PaintRect.Top, right + P, Yb, col[ciSeparators]);
    X = right;
  }
  if (drawText) {
    const int32_t right = X + (G.textSeparator() + G.textWidth()) * CW;
    if (Yt < Yb) rp.fill(X + (drawAddress || drawDigits ? P : 0), Yt, right, Yb, col[ciTextBkgnd]);
    X = right;
  }
  // On a page these would be the control's client coordinates, which mean
  // nothing there: a printed or previewed page keeps what lies beside the
  // rows.
  if (!PD.Printing && X < ClientWidth()) rp.fill(X, 0, ClientWidth(), ClientHeight(), col[ciBkGnd]);
}
