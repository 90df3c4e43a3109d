// Painting one page: rows of the page, placement between (mirrored)
// margins, the page font, the host's paint event and the page number.

#include <cstdio>
#include <map>
#include <optional>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "print/PrintSupport.h"
#include "support/PaintRecordingCanvas.h"

namespace {

// A 2000 x 3000 page with margins 100, 50, 300, 80; ten 40-pixel rows a page
// and 25 rows in all; characters on the recording canvas are 7 wide.
class PaintPageTest : public testing::Test {
 protected:
  // Settings are filled in by hand rather than measured, so each expected row, rectangle and
  // position below follows from these numbers alone. Assigning pd.options leaves page numbers as
  // the only option, which is why every case draws a number.
  PaintPageTest() {
    ed.setBytes(std::string(390, 'x'));
    s.pageWidth = 2000;
    s.pageHeight = 3000;
    s.marginRect = {100, 50, 300, 80};
    s.charWidth = 30;
    s.lineHeight = 40;
    s.fontHeight = 36;
    s.linesPerPage = 10;
    s.lineCount = 25;
    s.pageCount = 3;
    pd.startPage = 1;
    pd.endPage = 3;
    pd.options = {epoPageNumbers};
  }

  // Paints one preview page and returns the paint call the editor recorded for it. The recorded
  // calls and canvas texts are cleared first, so each call of preview sees only its own page. A
  // count other than one is reported as a failure.
  const PaintCall& preview(int32_t page) {
    pd.previewPage = page;
    ed.paintCalls.clear();
    canvas.texts.clear();
    PrintJob::of(&ed)->paintPreview(canvas, pd, s, page);
    EXPECT_EQ(ed.paintCalls.size(), 1u);
    return ed.paintCalls.back();
  }

  PrinterScope printer{std::make_unique<NoPrinter>()};
  PrintTestEditor ed;
  RecordingCanvas canvas{7};
  PrintSettings s;
  PrintData pd;
};

// One row of the table below: the page and options to set, then the expected first and last row,
// the rectangle the rows are painted in, and the x of the page number.
struct PageCase {
  const char* name;
  int32_t page;
  bool mirror;
  int32_t firstLineOffset;
  // Expected rows and placement.
  int32_t topLine, bottomLine;
  Rect paintRect;
  int32_t numberX;
};

// Makes gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageCaseTest : public PaintPageTest, public testing::WithParamInterface<PageCase> {};

TEST_P(PageCaseTest, PlacesRowsAndPageNumber) {
  const PageCase& c = GetParam();
  // Mirroring only matters on even pages, where the left and right margins trade places, as
  // EvenPageMirrored shows.
  if (c.mirror) pd.options.setFlag(epoMirrorMargins);
  s.firstLineOffset = c.firstLineOffset;
  const RowPaintData& paint = preview(c.page).paintData;
  EXPECT_EQ(paint.topLine, c.topLine);
  EXPECT_EQ(paint.bottomLine, c.bottomLine);
  EXPECT_EQ(paint.paintRect, c.paintRect);

  // "- n -" is 35 pixels wide: centred between the page's margins, one font
  // height above the bottom margin.
  ASSERT_EQ(canvas.texts.size(), 1u);
  const RecordingCanvas::Text& number = canvas.texts[0];
  EXPECT_EQ(number.text, "- " + std::to_string(c.page) + " -");
  // Worked for page 1: the margins leave x from 100 to 1700, which is 1600 wide, and (1600 - 35) /
  // 2 = 782 with the half dropped, so x = 882. A mirrored even page starts at 300 and gives 1082.
  EXPECT_EQ(number.x, c.numberX);
  // 3000 - 36 - 80 = 2884.
  EXPECT_EQ(number.y, 3000 - 36 - 80);
}

// Ten 40-pixel rows from the top margin at 50 end a full page at 450. Page 3 holds rows 20..24 and
// ends at 250. Page 7 starts at row 60, past the last row 24, so its bottom is one less than its
// top and its rectangle has no height. A first-line offset of 5 moves page 1 to rows 5..14.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageCaseTest,
    testing::Values(PageCase{"OddPageMirrored", 1, true, 0, 0, 9, {100, 50, 1700, 450}, 882},
                    PageCase{"EvenPageMirrored", 2, true, 0, 10, 19, {300, 50, 1900, 450}, 1082},
                    PageCase{"EvenPageWithoutMirroring", 2, false, 0, 10, 19, {100, 50, 1700, 450}, 882},
                    PageCase{"LastPageHoldsTheRemainingRows", 3, true, 0, 20, 24, {100, 50, 1700, 250}, 882},
                    PageCase{"ShiftedGrid", 1, false, 5, 5, 14, {100, 50, 1700, 450}, 882},
                    PageCase{"PageSevenBeyondTheRowsHasOnlyItsNumber", 7, true, 0, 60, 59, {100, 50, 1700, 50}, 882},
                    PageCase{"PageZeroHasNoRows", 0, false, 0, 0, -1, {100, 50, 1700, 50}, 882}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(PaintPageTest, RowsGetThePageFontAndCellsOfTheMeasurement) {
  const PaintCall& call = preview(2);
  const RowPaintData& paint = call.paintData;
  EXPECT_EQ(paint.canvas, &canvas);
  EXPECT_EQ(paint.charWidth, 30);
  EXPECT_EQ(paint.lineHeight, 40);
  // Each character gets a 30-pixel cell while the canvas draws it 7 wide, so rows are drawn with
  // 23 extra pixels per character.
  EXPECT_EQ(paint.charExtra, 30 - 7) << "one character advances one cell";
  EXPECT_EQ(paint.leftChar, 0);
  EXPECT_TRUE(paint.printing);
  EXPECT_TRUE(paint.printUnselected);
  EXPECT_FALSE(paint.printColors);
  EXPECT_EQ(call.fontHeight, 36);
  EXPECT_EQ(call.fontStyle, ed.viewFont().style());
  EXPECT_EQ(call.brushStyle, Qt::SolidPattern);
  EXPECT_EQ(canvas.font().name(), ed.viewFont().name());

  // The page number has its own look: bold black text with no brush and no extra spacing, whatever
  // the rows use.
  const RecordingCanvas::Text& number = canvas.texts.at(0);
  EXPECT_EQ(number.style, FontStyles{fsBold});
  EXPECT_EQ(number.color, QColor(Qt::black));
  EXPECT_EQ(number.brush, Qt::NoBrush);
  EXPECT_EQ(number.charExtra, 0);

  // Assigning the options drops epoPageNumbers and keeps only epoUseColor. Printing only the
  // selection turns printUnselected off.
  pd.options = {epoUseColor};
  pd.range = eprSelectedOnly;
  const RowPaintData& selected = preview(1).paintData;
  EXPECT_FALSE(selected.printUnselected);
  EXPECT_TRUE(selected.printColors);
  EXPECT_TRUE(canvas.texts.empty()) << "no page number without epoPageNumbers";
}

TEST_F(PaintPageTest, HostPaintsWithTheFinalPaintDataAndCannotSpoilTheRows) {
  std::optional<RowPaintData> seen;
  // The handler runs before the rows are painted and receives the paint data the rows then use. It
  // spoils the canvas font and brush; the checks after preview show the rows still get the page
  // font height, the view font style and a solid brush.
  ed.onPrintPaint = [&](const PageCopyInfo& info, const RowPaintData& paint, const PrintSettings& settings) {
    EXPECT_EQ(info.page, 2);
    EXPECT_EQ(settings.fontHeight, 36);
    EXPECT_TRUE(ed.paintCalls.empty()) << "raised before the rows are painted";
    seen = paint;
    paint.canvas->font().setHeight(5);
    paint.canvas->font().setStyle({fsItalic});
    paint.canvas->setBrushStyle(Qt::NoBrush);
  };
  pd.options.setFlag(epoMirrorMargins);
  const PaintCall& call = preview(2);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->paintRect, call.paintData.paintRect);
  EXPECT_EQ(seen->topLine, call.paintData.topLine);
  EXPECT_EQ(seen->bottomLine, call.paintData.bottomLine);
  EXPECT_EQ(seen->charExtra, call.paintData.charExtra);
  EXPECT_EQ(call.fontHeight, 36);
  EXPECT_EQ(call.fontStyle, ed.viewFont().style());
  EXPECT_EQ(call.brushStyle, Qt::SolidPattern);
}

// Paints page 1 the preview's way: the page's printer pixels mapped onto an
// image a quarter of the default page, through a canvas that also records
// what it draws.
std::vector<PaintRecordingCanvas::Op> previewFirstPage(HexView& ed, PrintData& pd, PrintSettings& s, QImage& image) {
  // The image is 590 x 850. The window maps the page's printer coordinates onto it, so every
  // coordinate drawn through the painter is scaled down to the image.
  image = QImage(590, 850, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setWindow(0, 0, s.pageWidth, s.pageHeight);
  painter.setViewport(0, 0, image.width(), image.height());
  // Records each operation while still drawing through the painter, so callers get both the pixels
  // in the image and the list of ops.
  PaintRecordingCanvas canvas(&painter);
  PrintJob::of(&ed)->paintPreview(canvas, pd, s, 1);
  return canvas.ops;
}

TEST(PreviewCanvasTest, ScaledPageKeepsRowsBetweenTheMargins) {
  PrinterScope printer{std::make_unique<NoPrinter>()};
  PrintTestEditor ed;
  ed.forwardPaint = true;
  ed.setBytes(std::string(64, 'A'));
  PrintData pd;
  PrintSettings s;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, s, false));

  QImage image;
  previewFirstPage(ed, pd, s, image);
  // Counts non-white pixels in image rows from top up to bottom, with bottom excluded.
  auto inkInRows = [&](int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    return ink;
  };
  // Dividing by 4 turns printer pixels into image pixels under the quarter-size mapping. The rows
  // end at the top margin plus all lineCount rows, which the test expects to find on page 1.
  const int marginTop = s.marginRect.top / 4;
  const int rowsBottom = (s.marginRect.top + s.lineCount * s.lineHeight) / 4;
  // One pixel row is left out at the margin edge, and one added below the rows, to allow for
  // rounding where a scaled position falls.
  EXPECT_EQ(inkInRows(0, marginTop - 1), 0) << "nothing above the top margin";
  EXPECT_GT(inkInRows(marginTop, rowsBottom + 1), 0) << "the rows are drawn";
}

// What the real row painter puts on a page whose rows are shorter than the
// screen's: every byte once and in order, addresses that follow the printed
// rows, nothing past the right margin, and no row for the append position
// (96 bytes fill their last row exactly, 100 do not).
TEST(PrintedRowsTest, ShortRowsKeepEveryByteWithinTheMargins) {
  PrinterScope printer{std::make_unique<NoPrinter>()};
  for (const size_t size : {96u, 100u}) {
    SCOPED_TRACE(size);
    PrintTestEditor ed{96};
    ed.forwardPaint = true;
    std::string bytes(size, '\0');
    // 37 is odd, so i * 37 + 5 gives a different byte for each of the 100 positions. A byte that
    // is dropped, doubled or moved therefore shows up in the digits.
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 37 + 5);
    ed.setBytes(bytes);
    PrintData pd;
    pd.options = {};
    // At 200 % the screen's 16-byte row no longer fits between the margins, and the measurement
    // must settle on 6 bytes a row.
    pd.scale = 200;
    PrintSettings s;
    ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, s, false));
    ASSERT_EQ(s.lineSize, 6) << "16 bytes would not fit";
    ASSERT_EQ(s.pageCount, 1);

    QImage image;
    const std::vector<PaintRecordingCanvas::Op> ops = previewFirstPage(ed, pd, s, image);

    // The characters of every row, by their place.
    const int32_t right = s.pageWidth - s.marginRect.right;
    std::map<int32_t, std::map<int32_t, char>> rows;
    for (const PaintRecordingCanvas::Op& op : ops) {
      // Every op, text or not, must end at or before the right margin.
      EXPECT_LE(op.rect.right, right) << "past the right margin: " << op.text;
      if (op.Kind != PaintRecordingCanvas::Op::opText || op.pitch == 0) continue;
      for (size_t k = 0; k < op.text.size(); ++k) {
        if (op.text[k] != ' ') rows[op.y][op.x + int32_t(k) * op.pitch] = op.text[k];
      }
    }
    // The row layout counts cells for 6-byte rows. Each cell is charWidth wide from the left
    // margin, which turns the address and digit columns into printer x ranges.
    const RowGeometry g = ed.rowLayout(s.lineSize);
    const int32_t addressRight = s.marginRect.left + g.addressWidth() * s.charWidth;
    const int32_t digitsLeft = s.marginRect.left + g.digitCellsLeft() * s.charWidth;
    const int32_t digitsRight = digitsLeft + g.digitsWidth() * s.charWidth;
    // There is one row per started group of 6 bytes: 96 bytes give 16 rows and 100 give 17, with
    // four bytes on the last. A row for the append position would add one more.
    ASSERT_EQ(rows.size(), (size + 5) / 6);
    size_t row = 0;
    for (const auto& [y, cells] : rows) {
      std::string address, digits;
      for (const auto& [x, c] : cells) {
        if (x < addressRight) address += c;
        else if (x >= digitsLeft && x < digitsRight) digits += c;
      }
      char expectedAddress[16];
      // Row 2 starts at byte 12, so its address reads 0x0000000C.
      std::snprintf(expectedAddress, sizeof expectedAddress, "0x%08zX", row * 6);
      std::string expectedDigits;
      // The last row stops at the end of the data; with 100 bytes, row 16 holds bytes 96..99 only.
      for (size_t i = row * 6; i < std::min(size, row * 6 + 6); ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", uint8_t(bytes[i]));
        expectedDigits += hex;
      }
      EXPECT_EQ(address, expectedAddress) << "row " << row;
      EXPECT_EQ(digits, expectedDigits) << "row " << row;
      ++row;
    }
  }
}

}  // namespace
