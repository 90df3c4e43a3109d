// The row geometry as a plain value: column widths, byte cells, the caret's
// cell and hit-testing, without a widget.

#include <gtest/gtest.h>

#include "editor/RowGeometry.h"

namespace {

using Column = RowGeometry::Column;
using Columns = RowGeometry::Columns;
// Every column shown; the default row and most table rows below use this set.
const Columns All = Column::Address | Column::Digits | Column::Text;

// The editor's default row: "0x" and 8 address digits, 16 bytes in pairs,
// cells of 10 pixels.
RowGeometry defaultRow() { return RowGeometry(All, 16, 2, 10, 1, 10); }

// Widths are counted in cells: in pairs, 16 bytes give 32 digit cells plus 7 one-cell gaps between
// 8 groups, 39; fours give 32 + 3 = 35; threes make groups 3,3,3,3,3,1, so 32 + 5 = 37. The
// separator before the digits appears only with the address shown, the one after them only with
// the text.
TEST(RowGeometry, WidthsTable) {
  struct Case {
    const char* name;
    Columns columns;
    int bytes, grouping;
    // address, its separator, digits, before, after, text, its separator
    int widths[7];
  };
  const Case cases[] = {
      {"all, pairs", All, 16, 2, {10, 1, 39, 1, 1, 16, 1}},
      {"all, fours", All, 16, 4, {10, 1, 35, 1, 1, 16, 1}},
      {"all, threes (a short last group)", All, 16, 3, {10, 1, 37, 1, 1, 16, 1}},
      {"all, one byte", All, 1, 1, {10, 1, 2, 1, 1, 1, 1}},
      {"digits alone", Column::Digits, 16, 2, {0, 0, 39, 0, 0, 0, 0}},
      {"address and text", Column::Address | Column::Text, 16, 2, {10, 1, 0, 0, 0, 16, 1}},
      {"digits and text", Column::Digits | Column::Text, 8, 8, {0, 0, 16, 0, 1, 8, 1}},
      {"nothing", {}, 16, 2, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const RowGeometry g(c.columns, c.bytes, c.grouping, 10, 1, 10);
    const int got[7] = {g.addressWidth(), g.addressSeparator(), g.digitsWidth(), g.digitsSeparatorBefore(),
                        g.digitsSeparatorAfter(), g.textWidth(), g.textSeparator()};
    // Summing the expected widths means totalWidth may hold nothing the seven accessors miss:
    // 10+1+39+1+1+16+1 = 69 for all columns in pairs.
    int total = 0;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(got[i], c.widths[i]) << c.name << ", width " << i;
      total += c.widths[i];
    }
    EXPECT_EQ(g.totalWidth(), total) << c.name;
    // The text column must end at the right edge: 69 - 16 = 53 is its first cell, so its separator
    // lies to its left.
    EXPECT_EQ(g.textCellsLeft() + g.textWidth(), total) << c.name;
  }
}

// The position just past the last byte counts: 15 bytes fit in row 0, but at 16 bytes offset 16
// opens row 1. With no column shown there are no rows.
TEST(RowGeometry, RowsCountTheAppendPosition) {
  const RowGeometry g = defaultRow();
  EXPECT_EQ(g.rowCount(0), 1);
  EXPECT_EQ(g.rowCount(15), 1);
  EXPECT_EQ(g.rowCount(16), 2);
  EXPECT_EQ(g.rowCount(0x7FFFF000), 0x7FFFF000 / 16 + 1);
  EXPECT_EQ(RowGeometry({}, 16, 2, 10, 1, 10).rowCount(100), 0);
}

// In the default row the first digit sits at 10 + 1 + 1 = 12; a pair takes 2 cells and a gap 1, so
// byte 2 starts at 17, byte 15's low digit is 12 + 7 * 5 + 2 + 1 = 50, and text byte 5 is 53 + 5 =
// 58. The address area answers with the first cell of the next shown column; a hidden digit area
// gives 11, right after the address.
TEST(RowGeometry, CaretCellsTable) {
  struct Case {
    const char* name;
    Columns columns;
    HexArea area;
    int byte, digit, cell;
  };
  const Case cases[] = {
      {"first digit", All, HexArea::Digits, 0, 0, 12},
      {"second digit", All, HexArea::Digits, 0, 1, 13},
      {"after a group gap", All, HexArea::Digits, 2, 0, 17},
      {"last byte", All, HexArea::Digits, 15, 1, 12 + 7 * 5 + 3},
      {"text", All, HexArea::Text, 5, 0, 12 + 39 + 1 + 1 + 5},
      {"address: where the digits start", All, HexArea::Address, 9, 0, 12},
      {"address without digits: where the text starts", Column::Address | Column::Text, HexArea::Address, 3, 0,
       12},
      {"digits hidden: after the address", Column::Address | Column::Text, HexArea::Digits, 3, 1, 11},
      {"no address", Column::Digits | Column::Text, HexArea::Digits, 1, 1, 3},
  };
  for (const Case& c : cases) {
    const RowGeometry g(c.columns, 16, 2, 10, 1, 10);
    EXPECT_EQ(g.caretCell(c.area, c.byte, c.digit), c.cell) << c.name;
  }
}

// At 10 pixels a cell the digits start at 120 and the text at 530, and the row ends at 690. A
// point takes the nearest caret boundary, a tie going right: 125 gives the low digit, 137 the next
// byte. The gap, cell 16, belongs to the byte after it from either half.
TEST(RowGeometry, HitTestTable) {
  // Row 1 (offsets 16..31) of 40 bytes; x in pixels from the row's start.
  struct Case {
    const char* name;
    qint64 x;
    HexArea lock;
    RowGeometry::Hit hit;
  };
  const HexArea none = HexArea::None, digits = HexArea::Digits, text = HexArea::Text;
  const Case cases[] = {
      {"address", 50, none, {16, 0, HexArea::Address}},
      {"address separator", 105, none, {16, 0, HexArea::Address}},
      {"digit separator: first digit", 115, none, {16, 0, digits}},
      {"high digit", 121, none, {16, 0, digits}},
      {"nearer the low digit", 125, none, {16, 1, digits}},
      {"right half of the low digit: the next byte", 137, none, {17, 0, digits}},
      {"left half of a group gap", 162, none, {18, 0, digits}},
      {"right half of a group gap", 167, none, {18, 0, digits}},
      {"text", 532, none, {16, 0, text}},
      {"right half of a character", 535, none, {17, 0, text}},
      {"past the row", 700, none, {-1, 0, none}},
      {"dragging digits left of them: the row's start", 50, digits, {16, 0, digits}},
      {"dragging digits right of them: the next row", 600, digits, {32, 0, digits}},
      {"dragging text over the digits: the row's start", 300, text, {16, 0, text}},
  };
  const RowGeometry g = defaultRow();
  // Row start 16 in 40 bytes makes the row full. A lock is the area a drag stays in: left of it
  // the hit goes to the row's start, right of it to the next row's start.
  for (const Case& c : cases) EXPECT_EQ(g.hitTest(c.x, 16, 40, c.lock), c.hit) << c.name;
}

// Text byte 5 is cell 58, pixels 580..589, so even 588 stays at byte 5; 240 px is cell 24, byte
// 5's high digit, and 270 px is cell 27, byte 6.
TEST(RowGeometry, HitTestAtTheAppendPosition) {
  const RowGeometry g = defaultRow();
  // Five bytes: the append position is byte column 5 of row 0.
  EXPECT_EQ(g.hitTest(581, 0, 5), (RowGeometry::Hit{5, 0, HexArea::Text}));
  EXPECT_EQ(g.hitTest(588, 0, 5), (RowGeometry::Hit{5, 0, HexArea::Text}));
  EXPECT_EQ(g.hitTest(110 + 13 * 10, 0, 5), (RowGeometry::Hit{5, 0, HexArea::Digits}));
  // Its second digit answers as it is; the editor keeps the caret at the
  // append position on the first.
  EXPECT_EQ(g.hitTest(110 + 14 * 10, 0, 5), (RowGeometry::Hit{5, 1, HexArea::Digits}));
  // Past the append position nothing answers unless dragging.
  EXPECT_EQ(g.hitTest(270, 0, 5), RowGeometry::Hit{});
  // A digits lock lets the hit pass the append position.
  EXPECT_EQ(g.hitTest(270, 0, 5, HexArea::Digits), (RowGeometry::Hit{6, 0, HexArea::Digits}));
}

// Every caret cell hit at its left edge gives back its own position, for
// every grouping and column set: the caret and the mouse agree.
TEST(RowGeometry, CaretCellsHitBackTheirPosition) {
  for (const Columns columns : {All, Columns(Column::Digits), Column::Digits | Column::Text,
                                Column::Address | Column::Text}) {
    // Grouping 3 leaves a short last group, 16 one group without gaps.
    for (int grouping : {1, 2, 3, 4, 16}) {
      const RowGeometry g(columns, 16, grouping, 10, 1, 8);
      for (int i = 0; i < 16; ++i) {
        for (int d = 0; d < 2; ++d) {
          SCOPED_TRACE(testing::Message() << "columns " << int(columns) << " grouping " << grouping << " byte "
                                          << i << " digit " << d);
          if (g.has(Column::Digits)) {
            // The caret cell's left edge in pixels must hit that cell, not the one before, in a
            // row at offset 32 of 100 bytes.
            const qint64 x = qint64(g.caretCell(HexArea::Digits, i, d)) * g.cellWidth();
            EXPECT_EQ(g.hitTest(x, 32, 100), (RowGeometry::Hit{32 + i, d, HexArea::Digits}));
          }
          // The text has one caret cell per byte, so only digit 0 is checked.
          if (g.has(Column::Text) && d == 0) {
            const qint64 x = qint64(g.caretCell(HexArea::Text, i, 0)) * g.cellWidth();
            EXPECT_EQ(g.hitTest(x, 32, 100), (RowGeometry::Hit{32 + i, 0, HexArea::Text}));
          }
        }
      }
    }
  }
}

// Six bytes in pairs take 12 digit cells plus 2 gaps, 14; the cell width changes no count in
// cells.
TEST(RowGeometry, ShorterRowsAndOtherCells) {
  const RowGeometry g = defaultRow();
  const RowGeometry page = g.withBytesPerRow(6).withCellWidth(31);
  EXPECT_EQ(page.bytesPerRow(), 6);
  EXPECT_EQ(page.cellWidth(), 31);
  EXPECT_EQ(page.digitsWidth(), 14);
  EXPECT_EQ(page.totalWidth(), 10 + 1 + 1 + 14 + 1 + 1 + 6);
  // Setting both values back gives a geometry equal to the default.
  EXPECT_EQ(page.withBytesPerRow(16).withCellWidth(10), g);
}

}  // namespace
