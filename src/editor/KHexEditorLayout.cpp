// Layout geometry and hit-testing: cell metrics, the row layout, scroll
// limits and the conversions between positions and client points.

#include <algorithm>
#include <climits>

#include "editor/KHexEditor.h"

namespace {

// Truncating division, as the row and cell arithmetic expects.
int64_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

}  // namespace

// Measures the font on a canvas over the viewport. FCharExtra adds a pixel when the average width
// is odd, so the width comes out even and CW / 2, the half cell used in hit-testing and painting,
// splits it exactly: AveCharWidth 7 with FCharSpacing 1 gives FCharExtra 3 and FCharWidth 10. The
// line height truncates, so 120 percent of a 16-pixel font gives 19.
void TKCustomHexEditor::UpdateCharMetrics() {
  TCanvas canvas(nullptr, viewport());
  canvas.Font().Assign(FFont);
  const TTextMetric tm = canvas.TextMetrics();
  FCharExtra = 2 * FCharSpacing + (tm.AveCharWidth % 2 != 0 ? 1 : 0);
  FCharWidth = tm.AveCharWidth + FCharExtra;
  FLineHeight = FLineHeightPercent * tm.Height / 100;
  // A degenerate font must not leave a zero divisor behind.
  if (FCharWidth < 1) FCharWidth = 1;
  if (FLineHeight < 1) FLineHeight = 1;
}

TKHexEditorLayout TKCustomHexEditor::GetLayout() { return RowLayout(FLineSize); }

TKHexEditorLayout TKCustomHexEditor::RowLayout(int32_t LineSize) {
  TKHexEditorLayout L;
  const bool address = FDrawStyles.Contains(edAddress);
  const bool digits = FDrawStyles.Contains(edDigits);
  const bool text = FDrawStyles.Contains(edText);
  if (address) {
    L.AddressWidth = int32_t(FAddressPrefix.size()) + FAddressSize;
    if (digits || text) L.AddressSep = FSeparatorWidth;
  }
  if (digits) {
    // Two cells per byte plus one gap cell after each full group, less the gap that would trail
    // the last group: 16 bytes grouped by 4 give 32 + 4 - 1 = 35 cells, and 10 bytes grouped by 4
    // give 20 + 2 = 22, with gaps after bytes 4 and 8.
    L.DigitsWidth = 2 * LineSize + LineSize / FDigitGrouping;
    if (LineSize % FDigitGrouping == 0) L.DigitsWidth -= 1;
    if (address) L.DigitsSepBefore = FSeparatorWidth;
    if (text) L.DigitsSepAfter = FSeparatorWidth;
  }
  if (text) {
    L.TextWidth = LineSize;
    if (address || digits) L.TextSep = FSeparatorWidth;
  }
  L.TotalWidth = L.AddressWidth + L.AddressSep + L.DigitsWidth + L.DigitsSepBefore + L.DigitsSepAfter +
                 L.TextWidth + L.TextSep;
  // The +1 counts the append position after the last byte, so 32 bytes in rows of 16 need three
  // rows, the third holding only that position, and an empty buffer still has one row.
  L.TotalLines = (address || digits || text) ? DivRoundUp(FSize + 1, LineSize) : 0;
  return L;
}

int32_t TKCustomHexEditor::VisibleLines() { return ClientHeight() / FLineHeight; }

int32_t TKCustomHexEditor::VisibleChars() { return ClientWidth() / FCharWidth; }

TRect TKCustomHexEditor::GetEditRect() {
  return {0, 0, VisibleChars() * FCharWidth, VisibleLines() * FLineHeight};
}

// A Width of zero or less stands for the current layout's total; a 60-cell row with 50 visible
// cells gives 11, and a row narrower than the view gives 0.
int32_t TKCustomHexEditor::GetMaxLeftChar(int32_t Width) {
  if (Width <= 0) Width = GetLayout().TotalWidth;
  return std::max(Width - VisibleChars() + 1, 0);
}

int32_t TKCustomHexEditor::GetMaxTopLine(int32_t Lines) {
  if (Lines <= 0) Lines = GetLayout().TotalLines;
  return std::max(Lines - VisibleLines() + 1, 0);
}

// In the digits area each group of FDigitGrouping bytes takes 2 * FDigitGrouping + 1 cells with
// its gap, so 800 pixels of 10-pixel cells grouped by 4 hold 800 * 4 / 90 = 35 bytes; the text
// area takes one cell per byte, and any other area gives 0.
int32_t TKCustomHexEditor::PageWidthBytes() {
  switch (FEditArea) {
    case eaDigits:
      return int32_t(int64_t(ClientWidth()) * FDigitGrouping / ((2 * FDigitGrouping + 1) * int64_t(FCharWidth)));
    case eaText:
      return ClientWidth() / FCharWidth;
    default:
      return 0;
  }
}

bool TKCustomHexEditor::CanScroll(TKHexEditorCommand Command) {
  const TKHexEditorLayout L = GetLayout();
  switch (Command) {
    case ecScrollUp:
      return FTopLine > 0;
    case ecScrollDown:
      return GetMaxTopLine(L.TotalLines) > FTopLine;
    case ecScrollLeft:
      return FLeftChar > 0;
    case ecScrollRight:
      return GetMaxLeftChar(L.TotalWidth) > FLeftChar;
    // Centring is possible when the caret lies left of the client centre and the view can still
    // scroll left, more than one cell right of it and it can scroll right, or likewise above, or
    // more than one line below.
    case ecScrollCenter: {
      const TPoint64 C = SelToPoint64(FSelEnd, FEditArea);
      const int64_t x = C.X - ClientWidth() / 2;
      const int64_t y = C.Y - ClientHeight() / 2;
      return (FLeftChar > 0 && x < 0) || (GetMaxLeftChar(L.TotalWidth) > FLeftChar && x > FCharWidth) ||
             (FTopLine > 0 && y < 0) || (GetMaxTopLine(L.TotalLines) > FTopLine && y > FLineHeight);
    }
    default:
      return false;
  }
}

// The caret point is a multiple of FCharWidth from the left, like R.Right, so passing this test
// means the whole caret cell lies within the fully visible cells.
bool TKCustomHexEditor::CaretInView() {
  const TPoint64 P = SelToPoint64(FSelEnd, FEditArea);
  const TRect R = GetEditRect();
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// Index FSize is the append position after the last byte, which has no second digit, so its Digit
// is forced to 0; elsewhere Digit is 0 or 1. Area eaNone replaces the whole selection with
// NoSelection.
void TKCustomHexEditor::ClampSelection(TKHexEditorSelection& Sel, TKHexEditorArea Area) {
  if (Area == eaNone) {
    Sel = NoSelection;
    return;
  }
  Sel.Index = std::clamp(Sel.Index, 0, FSize);
  Sel.Digit = Sel.Index == FSize ? 0 : std::clamp(Sel.Digit, 0, 1);
}

bool TKCustomHexEditor::SelValid(TKHexEditorSelection Sel, TKHexEditorArea Area) {
  if (Area == eaNone) return false;
  return (Sel.Index >= 0 && Sel.Index < FSize) || (Sel.Index == FSize && Sel.Digit == 0);
}

TPoint64 TKCustomHexEditor::SelToPoint64(TKHexEditorSelection Sel, TKHexEditorArea Area) {
  TKHexEditorSelection S = Sel;
  ClampSelection(S, Area);
  const TKHexEditorLayout L = GetLayout();
  int64_t C = 0;
  if (Area == eaDigits && FDrawStyles.Contains(edDigits)) {
    const int32_t b = S.Index % FLineSize;
    // Whole groups take 2 * FDigitGrouping + 1 cells with their gap: byte 6 of a row grouped by 4,
    // at digit 1, lies 1 * 9 + 2 * 2 + 1 = 14 cells after the digits separator.
    C = int64_t(b / FDigitGrouping) * (2 * FDigitGrouping + 1) + (b % FDigitGrouping) * 2 + S.Digit +
        L.DigitsSepBefore;
  } else if (Area == eaText && FDrawStyles.Contains(edText)) {
    C = S.Index % FLineSize + L.DigitsSepBefore + L.DigitsWidth + L.DigitsSepAfter + L.TextSep;
  } else if (Area == eaAddress) {
    if (FDrawStyles.Contains(edDigits)) {
      C = L.DigitsSepBefore;
    } else if (FDrawStyles.Contains(edText)) {
      C = L.TextSep;
    }
  }
  TPoint64 P;
  P.X = (C + L.AddressWidth + L.AddressSep - FLeftChar) * FCharWidth;
  // With no position (Index -1) the row is -1, as for the first row's
  // predecessor; callers never place anything there.
  P.Y = (int64_t(S.Index < 0 ? -1 : S.Index / FLineSize) - FTopLine) * FLineHeight;
  return P;
}

TPoint TKCustomHexEditor::SelToPoint(TKHexEditorSelection Sel, TKHexEditorArea Area) {
  const TPoint64 P = SelToPoint64(Sel, Area);
  return {ClampTo32(P.X), ClampTo32(P.Y)};
}

// With OutOfArea the row is clamped into the existing rows and only the column named by Area is
// tested; a point left or right of that column snaps to the start of its row or of the next row.
// Otherwise Area is reset to eaNone and the column holding the point wins, while a point beyond
// the rows or outside every column leaves NoSelection.
void TKCustomHexEditor::PointToSel(TPoint Point, bool OutOfArea, TKHexEditorSelection& Sel,
                                   TKHexEditorArea& Area) {
  const TKHexEditorLayout L = GetLayout();
  const int64_t CW = FCharWidth;
  const int64_t Half = CW / 2;
  const int64_t lineCount = LineCount();
  Sel = NoSelection;
  // X counts from the start of the row content, adding back the cells scrolled off to the left.
  // Div truncates toward zero, so a Y from -1 to -(FLineHeight - 1) still maps to FTopLine.
  const int64_t X = int64_t(Point.X) + int64_t(FLeftChar) * CW;
  int64_t Row = Div(Point.Y, FLineHeight) + FTopLine;
  if (OutOfArea) {
    Row = std::clamp<int64_t>(Row, 0, lineCount - 1);
  } else {
    Area = eaNone;
  }
  auto setIndex = [&](int64_t index) { Sel.Index = ClampTo32(index); };

  if (Row < lineCount) {
    const int64_t rowStart = Row * FLineSize;
    int64_t Left = 0;
    bool done = false;
    if (FDrawStyles.Contains(edAddress)) {
      const int64_t Right = Left + (L.AddressWidth + L.AddressSep) * CW;
      if (!OutOfArea || Area == eaAddress) {
        if (X >= Left && X < Right) {
          setIndex(rowStart);
          Sel.Digit = 0;
          Area = eaAddress;
        } else if (Area == eaAddress) {
          setIndex(rowStart + (X >= Right ? FLineSize : 0));
        }
      }
      Left = Right;
    }
    if (X < Left && !OutOfArea) done = true;
    if (!done && FDrawStyles.Contains(edDigits)) {
      const int64_t Right = Left + int64_t(L.DigitsSepBefore + L.DigitsWidth + L.DigitsSepAfter) * CW;
      if (!OutOfArea || Area == eaDigits) {
        if (X >= Left && X < Right) {
          int64_t Cell = Left + L.DigitsSepBefore * CW;
          for (int32_t i = 0; i < FLineSize; ++i) {
            const bool Gap = i < FLineSize - 1 && (i + 1) % FDigitGrouping == 0;
            int64_t CellRight = Cell + 2 * CW;
            if (Gap) {
              CellRight += Half;
            } else if (i == FLineSize - 1) {
              CellRight += L.DigitsSepAfter * CW;
            }
            if (X < CellRight) {
              // D rounds to the nearest digit boundary: with 10-pixel cells starting at Cell 100,
              // X 104 gives digit 0, X 106 gives digit 1, and X 117 gives 2, which becomes digit 0
              // of the next byte.
              const int64_t D = (std::max<int64_t>(X - Cell, 0) + Half) / CW;
              int64_t TIndex = rowStart + i;
              int64_t TDigit = D;
              if (D >= 2 && TIndex < FSize) {
                TIndex += 1;
                TDigit = 0;
              }
              if (TIndex <= FSize || OutOfArea) {
                setIndex(TIndex);
                Sel.Digit = int32_t(TDigit);
                Area = eaDigits;
              }
              break;
            }
            Cell = CellRight + (Gap ? Half : 0);
          }
        } else if (Area == eaDigits) {
          setIndex(rowStart + (X >= Right ? FLineSize : 0));
        }
      }
      Left = Right;
    }
    if (!done && X < Left && !OutOfArea) done = true;
    if (!done && FDrawStyles.Contains(edText)) {
      const int64_t Right = Left + int64_t(L.TextSep + L.TextWidth) * CW;
      if (!OutOfArea || Area == eaText) {
        if (X >= Left && X < Right) {
          const int64_t Cell = Left + L.TextSep * CW;
          int64_t TIndex = rowStart;
          // A point on the append cell stays at FSize instead of rounding past it: with rowStart
          // 16, FSize 20, 10-pixel cells and X - Cell 45, 16 + 4 = 20 is kept where rounding would
          // give 21.
          if (TIndex + std::max<int64_t>(X - Cell, 0) / CW == FSize) {
            TIndex = FSize;
          } else {
            TIndex += (std::max<int64_t>(X - Cell, 0) + Half) / CW;
          }
          if (TIndex <= FSize || OutOfArea) {
            setIndex(TIndex);
            Sel.Digit = 0;
            Area = eaText;
          }
        } else if (Area == eaText) {
          setIndex(rowStart + (X >= Right ? FLineSize : 0));
        }
      }
    }
  }
  ClampSelection(Sel, Area);
}

void TKCustomHexEditor::SetSelEndFromPoint(TPoint Point, bool ClampToView) {
  // A point past an edge the view can still scroll toward is pulled back onto the last whole cell
  // on that side; where no scrolling is possible the point stays and PointToSel snaps it.
  if (ClampToView) {
    TRect R = GetEditRect();
    R.Right -= FCharWidth;
    R.Bottom -= FLineHeight;
    if (CanScroll(ecScrollLeft) && Point.X < R.Left) {
      Point.X = R.Left;
    } else if (CanScroll(ecScrollRight) && Point.X > R.Right) {
      Point.X = R.Right;
    }
    if (CanScroll(ecScrollUp) && Point.Y < R.Top) {
      Point.Y = R.Top;
    } else if (CanScroll(ecScrollDown) && Point.Y > R.Bottom) {
      Point.Y = R.Bottom;
    }
  }
  TKHexEditorSelection Sel;
  TKHexEditorArea Area = FEditArea;
  PointToSel(Point, true, Sel, Area);
  if (Sel.Index == -1 || Sel == FSelEnd) return;
  FSelEnd = Sel;
  UpdateCaret(false);
  Invalidate();
}
