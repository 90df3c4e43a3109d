// Layout geometry and hit-testing: cell metrics, the row layout, scroll
// limits and the conversions between positions and client points.

#include <gtest/gtest.h>

#include "support/TestEditor.h"

namespace {

// The rule at spacing 0 and 130 percent: width 7 and height 16 give extra 1, cell width 8 and line
// height 2080 / 100 = 20.
class MetricsEditor : public TestHexEditor {
 public:
  // Runs the real metric rule on a given average width and height.
  void measure(int32_t aveWidth, int32_t height) {
    // An odd average width gets one more pixel, which keeps the cell width even.
    fixedCharExtra = 2 * charSpacing() + (aveWidth % 2 != 0 ? 1 : 0);
    fixedCharWidth = aveWidth + fixedCharExtra;
    fixedLineHeight = lineHeightPercent() * height / 100;
    applyMetrics();
  }
};

// Defaults are spacing 0 and a 130 percent line height; spacing 2 adds 4 pixels and 200 percent
// doubles the height exactly.
TEST(Layout, RealFontMetricsFollowTheRule) {
  HexView hex;
  Canvas canvas(nullptr, hex.viewport());
  canvas.font().assign(hex.viewFont());
  const TextMetric tm = canvas.textMetrics();
  ASSERT_GT(tm.aveCharWidth, 0);
  EXPECT_EQ(hex.charExtra(), tm.aveCharWidth % 2);
  EXPECT_EQ(hex.charWidth(), tm.aveCharWidth + tm.aveCharWidth % 2);
  EXPECT_EQ(hex.lineHeight(), 130 * tm.height / 100);
  hex.setCharSpacing(2);
  EXPECT_EQ(hex.charExtra(), 4 + tm.aveCharWidth % 2);
  EXPECT_EQ(hex.charWidth(), tm.aveCharWidth + 4 + tm.aveCharWidth % 2);
  hex.setLineHeightPercent(200);
  EXPECT_EQ(hex.lineHeight(), 2 * tm.height);
}

// A 10 percent line and a font height of -1 must still give cells of at least one pixel, and a
// tiny view non-negative counts.
TEST(Layout, DegenerateFontNeverGivesZeroCells) {
  HexView hex;
  hex.setLineHeightPercent(10);
  hex.viewFont().setHeight(-1);
  EXPECT_GE(hex.lineHeight(), 1);
  EXPECT_GE(hex.charWidth(), 1);
  // Nothing divides by zero with the smallest metrics.
  hex.resize(50, 50);
  EXPECT_GE(hex.visibleLines(), 0);
  EXPECT_GE(hex.getMaxTopLine(0), 0);
}

// With 10 by 20 pixel cells the leftover 5 and 10 pixels fall outside the edit rect. Both limits
// allow one past the end: 69 − 50 + 1 = 20 cells, 100 − 30 + 1 = 71 rows; 10 lines fit, giving 0.
TEST(Layout, VisibleCountsAndScrollLimits) {
  TestHexEditor hex(505, 410);
  EXPECT_EQ(hex.visibleChars(), 50);
  EXPECT_EQ(hex.visibleLines(), 20);
  EXPECT_EQ(hex.getEditRect(), (Rect{0, 0, 500, 400}));
  EXPECT_EQ(hex.getMaxLeftChar(69), 20);
  EXPECT_EQ(hex.getMaxLeftChar(0), 20);  // 0: from the layout (69 cells)
  hex.setClientSize(600, 600);           // 30 rows
  EXPECT_EQ(hex.getMaxTopLine(100), 71);
  EXPECT_EQ(hex.getMaxTopLine(10), 0);
}

// Two bytes take five cells from x 120, so byte 5's digits sit at 240 and 250; the text column
// starts at 530, putting byte 5 at 580. Byte 21 is byte 5 of row 1, at y 20.
TEST(Layout, SelToPoint) {
  TestHexEditor hex;
  hex.setBytes(std::string(100, 'x'));
  EXPECT_EQ(hex.selToPoint({5, 0}, eaDigits), (QPoint{240, 0}));
  EXPECT_EQ(hex.selToPoint({5, 1}, eaDigits), (QPoint{250, 0}));
  EXPECT_EQ(hex.selToPoint({5, 0}, eaText), (QPoint{580, 0}));
  EXPECT_EQ(hex.selToPoint({21, 1}, eaDigits), (QPoint{250, 20}));
  EXPECT_EQ(hex.selToPoint({21, 1}, eaAddress), (QPoint{120, 20}));
  EXPECT_EQ(hex.selToPoint({500, 1}, eaDigits), hex.selToPoint({100, 0}, eaDigits));  // clamped first
  // Two rows and three cells of scroll shift the point by −40 and −30.
  hex.setTopLine(2);
  hex.setLeftChar(3);
  EXPECT_EQ(hex.selToPoint({21, 1}, eaDigits), (QPoint{220, -20}));
}

// A right half goes to the next caret place: 245 is byte 5's low digit, 585 is byte 6. The gap
// after byte 5 (260–269) gives byte 6; x 110 already counts as digits and 105 as address; 700 lies
// past the text and gives eaNone.
TEST(Layout, PointToSelClicks) {
  TestHexEditor hex;
  hex.setBytes(std::string(100, 'x'));
  struct Case {
    int32_t x, y;
    HexPosition sel;
    EditArea area;
  };
  const Case cases[] = {
      {241, 0, {5, 0}, eaDigits},   {245, 0, {5, 1}, eaDigits},  {262, 0, {6, 0}, eaDigits},
      {267, 0, {6, 0}, eaDigits},   {50, 0, {0, 0}, eaAddress},  {50, 45, {32, 0}, eaAddress},
      {582, 0, {5, 0}, eaText},     {585, 0, {6, 0}, eaText},    {700, 0, {-1, 0}, eaNone},
      {110, 0, {0, 0}, eaDigits},   {115, 0, {0, 0}, eaDigits},  {105, 0, {0, 0}, eaAddress},
      {245, 20, {21, 1}, eaDigits},
  };
  for (const Case& c : cases) {
    HexPosition sel;
    EditArea area = eaDigits;
    hex.pointToSel({c.x, c.y}, false, sel, area);
    EXPECT_EQ(sel, c.sel) << "at " << c.x << "," << c.y;
    EXPECT_EQ(area, c.area) << "at " << c.x << "," << c.y;
  }
}

// The append position 5 owns a text cell at 580 and digit cells at 240 and 250; with no byte after
// it, both halves give 5.
TEST(Layout, PointToSelAtTheAppendPosition) {
  TestHexEditor hex;
  hex.setBytes(hexBytes("01 02 03 04 05"));
  struct Case {
    int32_t x, y;
    HexPosition sel;
    EditArea area;
  };
  const Case cases[] = {
      {581, 5, {5, 0}, eaText},  // the append position's text cell
      {588, 5, {5, 0}, eaText},  // its right half
      {110 + 13 * 10, 5, {5, 0}, eaDigits},  // its digit cells
      {110 + 14 * 10, 5, {5, 0}, eaDigits},
      {300, 25, {-1, 0}, eaNone},           // below the last row
  };
  for (const Case& c : cases) {
    HexPosition sel;
    EditArea area;
    hex.pointToSel({c.x, c.y}, false, sel, area);
    EXPECT_EQ(sel, c.sel) << "at " << c.x << "," << c.y;
    EXPECT_EQ(area, c.area) << "at " << c.x << "," << c.y;
  }
}

TEST(Layout, PointToSelAlongOneColumn) {
  TestHexEditor hex;
  hex.setBytes(std::string(100, 'x'));
  HexPosition sel;
  // Dragging in the digit column: left of it snaps to the row start, right
  // of it (over the text column) to the next row's start; rows are clamped.
  EditArea area = eaDigits;
  hex.pointToSel({50, 25}, true, sel, area);
  EXPECT_EQ(sel, (HexPosition{16, 0}));
  EXPECT_EQ(area, eaDigits);
  hex.pointToSel({600, 25}, true, sel, area);
  EXPECT_EQ(sel, (HexPosition{32, 0}));
  // Below the last row the point clamps to the end position 100, and above row 0 to row 0.
  hex.pointToSel({600, 2000}, true, sel, area);
  EXPECT_EQ(sel, (HexPosition{100, 0}));
  hex.pointToSel({245, -500}, true, sel, area);
  EXPECT_EQ(sel, (HexPosition{5, 1}));
  area = eaText;
  hex.pointToSel({300, 45}, true, sel, area);
  EXPECT_EQ(sel, (HexPosition{32, 0}));
  EXPECT_EQ(area, eaText);
}

// The index is pulled into 0..size, the digit capped at 1, and any index at or past the end
// becomes the end position with digit 0.
TEST(Layout, ClampAndValidity) {
  TestHexEditor hex;
  hex.setBytes(std::string(10, 'x'));
  struct Case {
    HexPosition in, out;
  };
  for (const Case& c : {Case{{-3, 1}, {0, 1}}, Case{{12, 1}, {10, 0}}, Case{{10, 1}, {10, 0}}, Case{{4, 5}, {4, 1}}}) {
    HexPosition s = c.in;
    hex.clampSelection(s, eaDigits);
    EXPECT_EQ(s, c.out);
  }
  HexPosition s{4, 1};
  hex.clampSelection(s, eaNone);
  EXPECT_EQ(s, noSelection);
  // The end position is valid only on digit 0.
  EXPECT_TRUE(hex.selValid({9, 1}, eaDigits));
  EXPECT_TRUE(hex.selValid({10, 0}, eaText));
  EXPECT_FALSE(hex.selValid({10, 1}, eaDigits));
  EXPECT_FALSE(hex.selValid({3, 0}, eaNone));

  // An empty buffer has only the end position 0, so the digit is reset too.
  TestHexEditor empty;
  s = {-3, 1};
  empty.clampSelection(s, eaDigits);
  EXPECT_EQ(s, (HexPosition{0, 0}));
}

// The point resolves in the digit column: row 1 left of it gives 16, and row 0 right of it gives
// the next row's start, 16 again; the anchor stays at 2.
TEST(Layout, SetSelEndFromPointMovesOnlyTheMovingEnd) {
  TestHexEditor hex;
  hex.setState("[00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33]");
  hex.setSelStart({2, 0});
  hex.setSelEnd({2, 0});
  hex.setSelEndFromPoint({50, 25}, false);  // left of the digits, row 1
  EXPECT_EQ(hex.selEnd(), (HexPosition{16, 0}));
  EXPECT_EQ(hex.selStart(), (HexPosition{2, 0}));
  hex.setSelEndFromPoint({600, 5}, false);  // over the text column, row 0
  EXPECT_EQ(hex.selEnd(), (HexPosition{16, 0}));
}

// Row 110,000,000 at 20 pixels is y 2,200,000,000, above INT32_MAX: selToPoint64 keeps the value
// and selToPoint saturates.
TEST(Layout, LargeBufferPositionsDoNotOverflow) {
  TestHexEditor hex;
  hex.setLineSize(1);
  // 110 million rows of 20 pixels lie far beyond 32-bit pixel coordinates.
  const int32_t size = 110'000'000;
  std::string bytes(size_t(size), '\0');
  hex.setBytes(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  const Point64 p = hex.selToPoint64({size, 0}, eaDigits);
  EXPECT_EQ(p.y, int64_t(size) * 20);
  EXPECT_EQ(hex.selToPoint({size, 0}, eaDigits).y(), INT32_MAX);
  hex.setSelEnd({size, 0});
  hex.updateSelection(true, true);
  EXPECT_TRUE(hex.caretInView());
  // The end position's row becomes the last visible one.
  EXPECT_EQ(hex.topLine(), size - hex.visibleLines() + 1);
}

}  // namespace
