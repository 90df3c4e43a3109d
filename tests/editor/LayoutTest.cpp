// Layout geometry and hit-testing: cell metrics, the row layout, scroll
// limits and the conversions between positions and client points.

#include <gtest/gtest.h>

#include "support/TestEditor.h"

namespace {

class MetricsEditor : public TTestHexEditor {
 public:
  // Runs the real metric rule on a given average width and height.
  void Measure(int32_t aveWidth, int32_t height) {
    FixedCharExtra = 2 * CharSpacing() + (aveWidth % 2 != 0 ? 1 : 0);
    FixedCharWidth = aveWidth + FixedCharExtra;
    FixedLineHeight = LineHeightPercent() * height / 100;
    ApplyMetrics();
  }
};

TEST(Layout, RealFontMetricsFollowTheRule) {
  HexView hex;
  TCanvas canvas(nullptr, hex.viewport());
  canvas.Font().Assign(hex.Font());
  const TTextMetric tm = canvas.TextMetrics();
  ASSERT_GT(tm.AveCharWidth, 0);
  EXPECT_EQ(hex.CharExtra(), tm.AveCharWidth % 2);
  EXPECT_EQ(hex.CharWidth(), tm.AveCharWidth + tm.AveCharWidth % 2);
  EXPECT_EQ(hex.LineHeight(), 130 * tm.Height / 100);
  hex.SetCharSpacing(2);
  EXPECT_EQ(hex.CharExtra(), 4 + tm.AveCharWidth % 2);
  EXPECT_EQ(hex.CharWidth(), tm.AveCharWidth + 4 + tm.AveCharWidth % 2);
  hex.SetLineHeightPercent(200);
  EXPECT_EQ(hex.LineHeight(), 2 * tm.Height);
}

TEST(Layout, DegenerateFontNeverGivesZeroCells) {
  HexView hex;
  hex.SetLineHeightPercent(10);
  hex.Font().SetHeight(-1);
  EXPECT_GE(hex.LineHeight(), 1);
  EXPECT_GE(hex.CharWidth(), 1);
  // Nothing divides by zero with the smallest metrics.
  hex.resize(50, 50);
  EXPECT_GE(hex.VisibleLines(), 0);
  EXPECT_GE(hex.GetMaxTopLine(0), 0);
}

TEST(Layout, VisibleCountsAndScrollLimits) {
  TTestHexEditor hex(505, 410);
  EXPECT_EQ(hex.VisibleChars(), 50);
  EXPECT_EQ(hex.VisibleLines(), 20);
  EXPECT_EQ(hex.GetEditRect(), (TRect{0, 0, 500, 400}));
  EXPECT_EQ(hex.GetMaxLeftChar(69), 20);
  EXPECT_EQ(hex.GetMaxLeftChar(0), 20);  // 0: from the layout (69 cells)
  hex.SetClientSize(600, 600);           // 30 rows
  EXPECT_EQ(hex.GetMaxTopLine(100), 71);
  EXPECT_EQ(hex.GetMaxTopLine(10), 0);
}

TEST(Layout, SelToPoint) {
  TTestHexEditor hex;
  hex.SetBytes(std::string(100, 'x'));
  EXPECT_EQ(hex.SelToPoint({5, 0}, eaDigits), (QPoint{240, 0}));
  EXPECT_EQ(hex.SelToPoint({5, 1}, eaDigits), (QPoint{250, 0}));
  EXPECT_EQ(hex.SelToPoint({5, 0}, eaText), (QPoint{580, 0}));
  EXPECT_EQ(hex.SelToPoint({21, 1}, eaDigits), (QPoint{250, 20}));
  EXPECT_EQ(hex.SelToPoint({21, 1}, eaAddress), (QPoint{120, 20}));
  EXPECT_EQ(hex.SelToPoint({500, 1}, eaDigits), hex.SelToPoint({100, 0}, eaDigits));  // clamped first
  hex.SetTopLine(2);
  hex.SetLeftChar(3);
  EXPECT_EQ(hex.SelToPoint({21, 1}, eaDigits), (QPoint{220, -20}));
}

TEST(Layout, PointToSelClicks) {
  TTestHexEditor hex;
  hex.SetBytes(std::string(100, 'x'));
  struct Case {
    int32_t x, y;
    TKHexEditorSelection sel;
    TKHexEditorArea area;
  };
  const Case cases[] = {
      {241, 0, {5, 0}, eaDigits},   {245, 0, {5, 1}, eaDigits},  {262, 0, {6, 0}, eaDigits},
      {267, 0, {6, 0}, eaDigits},   {50, 0, {0, 0}, eaAddress},  {50, 45, {32, 0}, eaAddress},
      {582, 0, {5, 0}, eaText},     {585, 0, {6, 0}, eaText},    {700, 0, {-1, 0}, eaNone},
      {110, 0, {0, 0}, eaDigits},   {115, 0, {0, 0}, eaDigits},  {105, 0, {0, 0}, eaAddress},
      {245, 20, {21, 1}, eaDigits},
  };
  for (const Case& c : cases) {
    TKHexEditorSelection sel;
    TKHexEditorArea area = eaDigits;
    hex.PointToSel({c.x, c.y}, false, sel, area);
    EXPECT_EQ(sel, c.sel) << "at " << c.x << "," << c.y;
    EXPECT_EQ(area, c.area) << "at " << c.x << "," << c.y;
  }
}

TEST(Layout, PointToSelAtTheAppendPosition) {
  TTestHexEditor hex;
  hex.SetBytes(HexBytes("01 02 03 04 05"));
  struct Case {
    int32_t x, y;
    TKHexEditorSelection sel;
    TKHexEditorArea area;
  };
  const Case cases[] = {
      {581, 5, {5, 0}, eaText},  // the append position's text cell
      {588, 5, {5, 0}, eaText},  // its right half
      {110 + 13 * 10, 5, {5, 0}, eaDigits},  // its digit cells
      {110 + 14 * 10, 5, {5, 0}, eaDigits},
      {300, 25, {-1, 0}, eaNone},           // below the last row
  };
  for (const Case& c : cases) {
    TKHexEditorSelection sel;
    TKHexEditorArea area;
    hex.PointToSel({c.x, c.y}, false, sel, area);
    EXPECT_EQ(sel, c.sel) << "at " << c.x << "," << c.y;
    EXPECT_EQ(area, c.area) << "at " << c.x << "," << c.y;
  }
}

TEST(Layout, PointToSelAlongOneColumn) {
  TTestHexEditor hex;
  hex.SetBytes(std::string(100, 'x'));
  TKHexEditorSelection sel;
  // Dragging in the digit column: left of it snaps to the row start, right
  // of it (over the text column) to the next row's start; rows are clamped.
  TKHexEditorArea area = eaDigits;
  hex.PointToSel({50, 25}, true, sel, area);
  EXPECT_EQ(sel, (TKHexEditorSelection{16, 0}));
  EXPECT_EQ(area, eaDigits);
  hex.PointToSel({600, 25}, true, sel, area);
  EXPECT_EQ(sel, (TKHexEditorSelection{32, 0}));
  hex.PointToSel({600, 2000}, true, sel, area);
  EXPECT_EQ(sel, (TKHexEditorSelection{100, 0}));
  hex.PointToSel({245, -500}, true, sel, area);
  EXPECT_EQ(sel, (TKHexEditorSelection{5, 1}));
  area = eaText;
  hex.PointToSel({300, 45}, true, sel, area);
  EXPECT_EQ(sel, (TKHexEditorSelection{32, 0}));
  EXPECT_EQ(area, eaText);
}

TEST(Layout, ClampAndValidity) {
  TTestHexEditor hex;
  hex.SetBytes(std::string(10, 'x'));
  struct Case {
    TKHexEditorSelection in, out;
  };
  for (const Case& c : {Case{{-3, 1}, {0, 1}}, Case{{12, 1}, {10, 0}}, Case{{10, 1}, {10, 0}}, Case{{4, 5}, {4, 1}}}) {
    TKHexEditorSelection s = c.in;
    hex.ClampSelection(s, eaDigits);
    EXPECT_EQ(s, c.out);
  }
  TKHexEditorSelection s{4, 1};
  hex.ClampSelection(s, eaNone);
  EXPECT_EQ(s, NoSelection);
  EXPECT_TRUE(hex.SelValid({9, 1}, eaDigits));
  EXPECT_TRUE(hex.SelValid({10, 0}, eaText));
  EXPECT_FALSE(hex.SelValid({10, 1}, eaDigits));
  EXPECT_FALSE(hex.SelValid({3, 0}, eaNone));

  TTestHexEditor empty;
  s = {-3, 1};
  empty.ClampSelection(s, eaDigits);
  EXPECT_EQ(s, (TKHexEditorSelection{0, 0}));
}

TEST(Layout, SetSelEndFromPointMovesOnlyTheMovingEnd) {
  TTestHexEditor hex;
  hex.SetState("[00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33]");
  hex.SetSelStart({2, 0});
  hex.SetSelEnd({2, 0});
  hex.SetSelEndFromPoint({50, 25}, false);  // left of the digits, row 1
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{16, 0}));
  EXPECT_EQ(hex.SelStart(), (TKHexEditorSelection{2, 0}));
  hex.SetSelEndFromPoint({600, 5}, false);  // over the text column, row 0
  EXPECT_EQ(hex.SelEnd(), (TKHexEditorSelection{16, 0}));
}

TEST(Layout, LargeBufferPositionsDoNotOverflow) {
  TTestHexEditor hex;
  hex.SetLineSize(1);
  // 110 million rows of 20 pixels lie far beyond 32-bit pixel coordinates.
  const int32_t size = 110'000'000;
  std::string bytes(size_t(size), '\0');
  hex.SetBytes(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  const TPoint64 p = hex.SelToPoint64({size, 0}, eaDigits);
  EXPECT_EQ(p.Y, int64_t(size) * 20);
  EXPECT_EQ(hex.SelToPoint({size, 0}, eaDigits).y(), INT32_MAX);
  hex.SetSelEnd({size, 0});
  hex.UpdateSelection(true, true);
  EXPECT_TRUE(hex.CaretInView());
  EXPECT_EQ(hex.TopLine(), size - hex.VisibleLines() + 1);
}

}  // namespace
