// Layout geometry and hit-testing: cell metrics, the row layout, scroll
// limits and the conversions between positions and client points.

#include <algorithm>
#include <climits>

#include "editor/HexView.h"

namespace {

// Truncating division, as the row and cell arithmetic expects.
int64_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

}  // namespace

void HexView::UpdateCharMetrics() {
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

RowGeometry HexView::GetLayout() { return RowLayout(FLineSize); }

RowGeometry HexView::RowLayout(int32_t LineSize) {
  RowGeometry::Columns columns;
  columns.setFlag(RowGeometry::Column::Address, FDrawStyles.testFlag(edAddress));
  columns.setFlag(RowGeometry::Column::Digits, FDrawStyles.testFlag(edDigits));
  columns.setFlag(RowGeometry::Column::Text, FDrawStyles.testFlag(edText));
  return RowGeometry(columns, LineSize, FDigitGrouping, int32_t(FAddressPrefix.size()) + FAddressSize,
                     FSeparatorWidth, FCharWidth);
}

int32_t HexView::TotalLines() { return ClampTo32(GetLayout().rowCount(Size())); }

int32_t HexView::VisibleLines() { return ClientHeight() / FLineHeight; }

int32_t HexView::VisibleChars() { return ClientWidth() / FCharWidth; }

TRect HexView::GetEditRect() {
  return {0, 0, VisibleChars() * FCharWidth, VisibleLines() * FLineHeight};
}

int32_t HexView::GetMaxLeftChar(int32_t Width) {
  if (Width <= 0) Width = GetLayout().totalWidth();
  return std::max(Width - VisibleChars() + 1, 0);
}

int32_t HexView::GetMaxTopLine(int32_t Lines) {
  if (Lines <= 0) Lines = TotalLines();
  return std::max(Lines - VisibleLines() + 1, 0);
}

int32_t HexView::PageWidthBytes() {
  switch (FEditArea) {
    case eaDigits:
      return int32_t(int64_t(ClientWidth()) * FDigitGrouping / ((2 * FDigitGrouping + 1) * int64_t(FCharWidth)));
    case eaText:
      return ClientWidth() / FCharWidth;
    default:
      return 0;
  }
}

bool HexView::CanScroll(HexCommand Command) {
  const RowGeometry G = GetLayout();
  const int32_t totalLines = TotalLines();
  switch (Command) {
    case HexCommand::ScrollUp:
      return FTopLine > 0;
    case HexCommand::ScrollDown:
      return GetMaxTopLine(totalLines) > FTopLine;
    case HexCommand::ScrollLeft:
      return FLeftChar > 0;
    case HexCommand::ScrollRight:
      return GetMaxLeftChar(G.totalWidth()) > FLeftChar;
    case HexCommand::ScrollCenter: {
      const TPoint64 C = SelToPoint64(FSelEnd, FEditArea);
      const int64_t x = C.X - ClientWidth() / 2;
      const int64_t y = C.Y - ClientHeight() / 2;
      return (FLeftChar > 0 && x < 0) || (GetMaxLeftChar(G.totalWidth()) > FLeftChar && x > FCharWidth) ||
             (FTopLine > 0 && y < 0) || (GetMaxTopLine(totalLines) > FTopLine && y > FLineHeight);
    }
    default:
      return false;
  }
}

bool HexView::CaretInView() {
  const TPoint64 P = SelToPoint64(FSelEnd, FEditArea);
  const TRect R = GetEditRect();
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

void HexView::ClampSelection(TKHexEditorSelection& Sel, TKHexEditorArea Area) {
  if (Area == eaNone) {
    Sel = NoSelection;
    return;
  }
  Sel.Index = std::clamp(Sel.Index, 0, Size());
  Sel.Digit = Sel.Index == Size() ? 0 : std::clamp(Sel.Digit, 0, 1);
}

bool HexView::SelValid(TKHexEditorSelection Sel, TKHexEditorArea Area) {
  if (Area == eaNone) return false;
  return (Sel.Index >= 0 && Sel.Index < Size()) || (Sel.Index == Size() && Sel.Digit == 0);
}

TPoint64 HexView::SelToPoint64(TKHexEditorSelection Sel, TKHexEditorArea Area) {
  TKHexEditorSelection S = Sel;
  ClampSelection(S, Area);
  const int64_t C = GetLayout().caretCell(HexArea(Area), S.Index < 0 ? 0 : S.Index % FLineSize, S.Digit);
  TPoint64 P;
  P.X = (C - FLeftChar) * FCharWidth;
  // With no position (Index -1) the row is -1, as for the first row's
  // predecessor; callers never place anything there.
  P.Y = (int64_t(S.Index < 0 ? -1 : S.Index / FLineSize) - FTopLine) * FLineHeight;
  return P;
}

QPoint HexView::SelToPoint(TKHexEditorSelection Sel, TKHexEditorArea Area) {
  const TPoint64 P = SelToPoint64(Sel, Area);
  return {ClampTo32(P.X), ClampTo32(P.Y)};
}

void HexView::PointToSel(QPoint Point, bool OutOfArea, TKHexEditorSelection& Sel,
                                   TKHexEditorArea& Area) {
  const int64_t lineCount = LineCount();
  Sel = NoSelection;
  const int64_t X = int64_t(Point.x()) + int64_t(FLeftChar) * FCharWidth;
  int64_t Row = Div(Point.y(), FLineHeight) + FTopLine;
  if (OutOfArea) {
    Row = std::clamp<int64_t>(Row, 0, lineCount - 1);
  } else {
    Area = eaNone;
  }
  if (Row < lineCount) {
    const RowGeometry::Hit hit =
        GetLayout().hitTest(X, Row * FLineSize, Size(), OutOfArea ? HexArea(Area) : HexArea::None);
    Sel = {ClampTo32(hit.offset), hit.digit};
    Area = TKHexEditorArea(hit.area);
  }
  ClampSelection(Sel, Area);
}

void HexView::SetSelEndFromPoint(QPoint Point, bool ClampToView) {
  if (ClampToView) {
    TRect R = GetEditRect();
    R.Right -= FCharWidth;
    R.Bottom -= FLineHeight;
    if (CanScroll(HexCommand::ScrollLeft) && Point.x() < R.Left) {
      Point.setX(R.Left);
    } else if (CanScroll(HexCommand::ScrollRight) && Point.x() > R.Right) {
      Point.setX(R.Right);
    }
    if (CanScroll(HexCommand::ScrollUp) && Point.y() < R.Top) {
      Point.setY(R.Top);
    } else if (CanScroll(HexCommand::ScrollDown) && Point.y() > R.Bottom) {
      Point.setY(R.Bottom);
    }
  }
  TKHexEditorSelection Sel;
  TKHexEditorArea Area = FEditArea;
  PointToSel(Point, true, Sel, Area);
  if (Sel.Index == -1 || Sel == FSelEnd) return;
  FSelEnd = Sel;
  UpdateCaret(false);
  Invalidate();
  if (FCommandDepth == 0) NotifySelection();
}
