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
  PaintPageTest() {
    ed.SetBytes(std::string(390, 'x'));
    s.PageWidth = 2000;
    s.PageHeight = 3000;
    s.MarginRect = {100, 50, 300, 80};
    s.CharWidth = 30;
    s.LineHeight = 40;
    s.FontHeight = 36;
    s.LinesPerPage = 10;
    s.LineCount = 25;
    s.PageCount = 3;
    pd.StartPage = 1;
    pd.EndPage = 3;
    pd.Options = {epoPageNumbers};
  }

  const TPaintCall& Preview(int32_t page) {
    pd.PreviewPage = page;
    ed.PaintCalls.clear();
    canvas.Texts.clear();
    PrintJob::of(&ed)->paintPreview(canvas, pd, s, page);
    EXPECT_EQ(ed.PaintCalls.size(), 1u);
    return ed.PaintCalls.back();
  }

  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TPrintTestEditor ed;
  TRecordingCanvas canvas{7};
  TKHexEditorPrintSettings s;
  TKHexEditorPrintData pd;
};

struct PageCase {
  const char* Name;
  int32_t Page;
  bool Mirror;
  int32_t FirstLineOffset;
  // Expected rows and placement.
  int32_t TopLine, BottomLine;
  TRect PaintRect;
  int32_t NumberX;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.Name; }

class PageCaseTest : public PaintPageTest, public testing::WithParamInterface<PageCase> {};

TEST_P(PageCaseTest, PlacesRowsAndPageNumber) {
  const PageCase& c = GetParam();
  if (c.Mirror) pd.Options.setFlag(epoMirrorMargins);
  s.FirstLineOffset = c.FirstLineOffset;
  const TKHexEditorPaintData& paint = Preview(c.Page).PaintData;
  EXPECT_EQ(paint.TopLine, c.TopLine);
  EXPECT_EQ(paint.BottomLine, c.BottomLine);
  EXPECT_EQ(paint.PaintRect, c.PaintRect);

  // "- n -" is 35 pixels wide: centred between the page's margins, one font
  // height above the bottom margin.
  ASSERT_EQ(canvas.Texts.size(), 1u);
  const TRecordingCanvas::TText& number = canvas.Texts[0];
  EXPECT_EQ(number.Text, "- " + std::to_string(c.Page) + " -");
  EXPECT_EQ(number.X, c.NumberX);
  EXPECT_EQ(number.Y, 3000 - 36 - 80);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCaseTest,
    testing::Values(PageCase{"OddPageMirrored", 1, true, 0, 0, 9, {100, 50, 1700, 450}, 882},
                    PageCase{"EvenPageMirrored", 2, true, 0, 10, 19, {300, 50, 1900, 450}, 1082},
                    PageCase{"EvenPageWithoutMirroring", 2, false, 0, 10, 19, {100, 50, 1700, 450}, 882},
                    PageCase{"LastPageHoldsTheRemainingRows", 3, true, 0, 20, 24, {100, 50, 1700, 250}, 882},
                    PageCase{"ShiftedGrid", 1, false, 5, 5, 14, {100, 50, 1700, 450}, 882},
                    PageCase{"PageSevenBeyondTheRowsHasOnlyItsNumber", 7, true, 0, 60, 59, {100, 50, 1700, 50}, 882},
                    PageCase{"PageZeroHasNoRows", 0, false, 0, 0, -1, {100, 50, 1700, 50}, 882}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.Name); });

TEST_F(PaintPageTest, RowsGetThePageFontAndCellsOfTheMeasurement) {
  const TPaintCall& call = Preview(2);
  const TKHexEditorPaintData& paint = call.PaintData;
  EXPECT_EQ(paint.Canvas, &canvas);
  EXPECT_EQ(paint.CharWidth, 30);
  EXPECT_EQ(paint.LineHeight, 40);
  EXPECT_EQ(paint.CharExtra, 30 - 7) << "one character advances one cell";
  EXPECT_EQ(paint.LeftChar, 0);
  EXPECT_TRUE(paint.Printing);
  EXPECT_TRUE(paint.PrintUnselected);
  EXPECT_FALSE(paint.PrintColors);
  EXPECT_EQ(call.FontHeight, 36);
  EXPECT_EQ(call.FontStyle, ed.Font().Style());
  EXPECT_EQ(call.BrushStyle, Qt::SolidPattern);
  EXPECT_EQ(canvas.Font().Name(), ed.Font().Name());

  const TRecordingCanvas::TText& number = canvas.Texts.at(0);
  EXPECT_EQ(number.Style, TFontStyles{fsBold});
  EXPECT_EQ(number.Color, QColor(Qt::black));
  EXPECT_EQ(number.Brush, Qt::NoBrush);
  EXPECT_EQ(number.CharExtra, 0);

  pd.Options = {epoUseColor};
  pd.Range = eprSelectedOnly;
  const TKHexEditorPaintData& selected = Preview(1).PaintData;
  EXPECT_FALSE(selected.PrintUnselected);
  EXPECT_TRUE(selected.PrintColors);
  EXPECT_TRUE(canvas.Texts.empty()) << "no page number without epoPageNumbers";
}

TEST_F(PaintPageTest, HostPaintsWithTheFinalPaintDataAndCannotSpoilTheRows) {
  std::optional<TKHexEditorPaintData> seen;
  ed.OnPrintPaint = [&](const TKHexEditorPageCopyInfo& info,
                        const TKHexEditorPaintData& paint, const TKHexEditorPrintSettings& settings) {
    EXPECT_EQ(info.Page, 2);
    EXPECT_EQ(settings.FontHeight, 36);
    EXPECT_TRUE(ed.PaintCalls.empty()) << "raised before the rows are painted";
    seen = paint;
    paint.Canvas->Font().SetHeight(5);
    paint.Canvas->Font().SetStyle({fsItalic});
    paint.Canvas->SetBrushStyle(Qt::NoBrush);
  };
  pd.Options.setFlag(epoMirrorMargins);
  const TPaintCall& call = Preview(2);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->PaintRect, call.PaintData.PaintRect);
  EXPECT_EQ(seen->TopLine, call.PaintData.TopLine);
  EXPECT_EQ(seen->BottomLine, call.PaintData.BottomLine);
  EXPECT_EQ(seen->CharExtra, call.PaintData.CharExtra);
  EXPECT_EQ(call.FontHeight, 36);
  EXPECT_EQ(call.FontStyle, ed.Font().Style());
  EXPECT_EQ(call.BrushStyle, Qt::SolidPattern);
}

// Paints page 1 the preview's way: the page's printer pixels mapped onto an
// image a quarter of the default page, through a canvas that also records
// what it draws.
std::vector<TPaintRecordingCanvas::TOp> PreviewFirstPage(HexView& ed, TKHexEditorPrintData& pd,
                                                         TKHexEditorPrintSettings& s, QImage& image) {
  image = QImage(590, 850, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setWindow(0, 0, s.PageWidth, s.PageHeight);
  painter.setViewport(0, 0, image.width(), image.height());
  TPaintRecordingCanvas canvas(&painter);
  PrintJob::of(&ed)->paintPreview(canvas, pd, s, 1);
  return canvas.Ops;
}

TEST(PreviewCanvasTest, ScaledPageKeepsRowsBetweenTheMargins) {
  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TPrintTestEditor ed;
  ed.ForwardPaint = true;
  ed.SetBytes(std::string(64, 'A'));
  TKHexEditorPrintData pd;
  TKHexEditorPrintSettings s;
  ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, s, false));

  QImage image;
  PreviewFirstPage(ed, pd, s, image);
  auto inkInRows = [&](int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    return ink;
  };
  const int marginTop = s.MarginRect.Top / 4;
  const int rowsBottom = (s.MarginRect.Top + s.LineCount * s.LineHeight) / 4;
  EXPECT_EQ(inkInRows(0, marginTop - 1), 0) << "nothing above the top margin";
  EXPECT_GT(inkInRows(marginTop, rowsBottom + 1), 0) << "the rows are drawn";
}

// What the real row painter puts on a page whose rows are shorter than the
// screen's: every byte once and in order, addresses that follow the printed
// rows, nothing past the right margin, and no row for the append position
// (96 bytes fill their last row exactly, 100 do not).
TEST(PrintedRowsTest, ShortRowsKeepEveryByteWithinTheMargins) {
  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  for (const size_t size : {96u, 100u}) {
    SCOPED_TRACE(size);
    TPrintTestEditor ed{96};
    ed.ForwardPaint = true;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 37 + 5);
    ed.SetBytes(bytes);
    TKHexEditorPrintData pd;
    pd.Options = {};
    pd.Scale = 200;
    TKHexEditorPrintSettings s;
    ASSERT_TRUE(PrintJob::of(&ed)->measure(pd, s, false));
    ASSERT_EQ(s.LineSize, 6) << "16 bytes would not fit";
    ASSERT_EQ(s.PageCount, 1);

    QImage image;
    const std::vector<TPaintRecordingCanvas::TOp> ops = PreviewFirstPage(ed, pd, s, image);

    // The characters of every row, by their place.
    const int32_t right = s.PageWidth - s.MarginRect.Right;
    std::map<int32_t, std::map<int32_t, char>> rows;
    for (const TPaintRecordingCanvas::TOp& op : ops) {
      EXPECT_LE(op.Rect.Right, right) << "past the right margin: " << op.Text;
      if (op.Kind != TPaintRecordingCanvas::TOp::opText || op.Pitch == 0) continue;
      for (size_t k = 0; k < op.Text.size(); ++k) {
        if (op.Text[k] != ' ') rows[op.Y][op.X + int32_t(k) * op.Pitch] = op.Text[k];
      }
    }
    const RowGeometry G = ed.RowLayout(s.LineSize);
    const int32_t addressRight = s.MarginRect.Left + G.addressWidth() * s.CharWidth;
    const int32_t digitsLeft = s.MarginRect.Left + G.digitCellsLeft() * s.CharWidth;
    const int32_t digitsRight = digitsLeft + G.digitsWidth() * s.CharWidth;
    ASSERT_EQ(rows.size(), (size + 5) / 6);
    size_t row = 0;
    for (const auto& [y, cells] : rows) {
      std::string address, digits;
      for (const auto& [x, c] : cells) {
        if (x < addressRight) address += c;
        else if (x >= digitsLeft && x < digitsRight) digits += c;
      }
      char expectedAddress[16];
      std::snprintf(expectedAddress, sizeof expectedAddress, "0x%08zX", row * 6);
      std::string expectedDigits;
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
