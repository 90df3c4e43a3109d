// Print record defaults, margin units and page measurement.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "print/PrintSupport.h"

namespace {

// Every field is moved off its default first, so each check below proves a reset. previewPage
// keeps 7, the one field initPrintData leaves alone.
TEST(PrintDataTest, InitResetsAllButPreviewPage) {
  PrintData pd;
  pd.marginUnits = emuInches;
  pd.margins = {5, 6, 7, 8};
  pd.options = {epoMirrorMargins, epoUseColor};
  pd.range = eprRange;
  pd.startPage = 4;
  pd.endPage = 9;
  pd.copies = 3;
  pd.scale = 250;
  pd.title = QStringLiteral("old.bin");
  pd.previewPage = 7;

  initPrintData(pd);
  EXPECT_EQ(pd.marginUnits, emuCentimeters);
  EXPECT_EQ(pd.margins, (PrintMargins{1, 1, 1, 1}));
  EXPECT_EQ(pd.options, (PrintOptions{epoFitToPage, epoPageNumbers}));
  EXPECT_EQ(pd.range, eprAll);
  EXPECT_EQ(pd.startPage, 1);
  EXPECT_EQ(pd.endPage, 0);
  EXPECT_EQ(pd.copies, 1);
  EXPECT_EQ(pd.scale, 100);
  EXPECT_TRUE(pd.title.isEmpty());
  EXPECT_EQ(pd.previewPage, 7);
}

// One row of a conversion table: a length in the given units and the same length in hundredths of
// an inch.
struct UnitCase {
  MarginUnits units;
  double value;
  double hundredths;
};

TEST(MarginUnitsTest, ConvertToAndFromHundredthsOfAnInch) {
  // 25.4 mm is one inch, 100 hundredths; 10 mm is 10 / 25.4 inch, 39.37 hundredths. Each row is
  // checked in both directions within 1e-9.
  const UnitCase cases[] = {
      {emuMillimeters, 25.4, 100}, {emuMillimeters, 10, 39.370078740157},
      {emuCentimeters, 2.54, 100}, {emuCentimeters, 1, 39.370078740157},
      {emuInches, 1.5, 150},       {emuHundredthsOfInch, 42, 42},
      {MarginUnits(9), 42, 42},  // unknown units are taken as hundredths
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << int(c.units) << " value " << c.value);
    EXPECT_NEAR(valueToHundredths(c.units, c.value), c.hundredths, 1e-9);
    EXPECT_NEAR(hundredthsToValue(c.units, c.hundredths), c.value, 1e-9);
  }

  // The margin conversions work in place on all four sides: 10 mm becomes 10 / 0.254 = 39.37
  // hundredths and goes back to 10.
  PrintMargins m{10, 20, 30, 40};
  marginsToHundredths(emuMillimeters, m);
  EXPECT_NEAR(m.left, 10 / 0.254, 1e-9);
  EXPECT_NEAR(m.bottom, 40 / 0.254, 1e-9);
  hundredthsToMargins(emuMillimeters, m);
  EXPECT_NEAR(m.left, 10, 1e-9);
  EXPECT_NEAR(m.top, 20, 1e-9);
  EXPECT_NEAR(m.right, 30, 1e-9);
  EXPECT_NEAR(m.bottom, 40, 1e-9);
}

// Measurement without a printer (a 2360 x 3400 page at 300 pixels per
// inch) on a 300-ppi screen, so that one screen pixel is one printer pixel.
class MeasureTest : public testing::Test {
 protected:
  // Members are built in order, so the NoPrinter scope exists before the editor and lasts the
  // whole test.
  PrinterScope printer{std::make_unique<NoPrinter>()};
  PrintTestEditor ed{300};
  PrintData pd;
  PrintSettings s;

  // Fills s from pd and may rewrite pd. With needPrinter set, the call fails when there is no
  // printer.
  bool measure(bool needPrinter = false) { return PrintJob::of(&ed)->measure(pd, s, needPrinter); }
};

// Both ends sit at digit 0 of their byte, so the selection spans whole bytes from `from` up to
// `to`.
void select(PrintTestEditor& ed, int32_t from, int32_t to) { ed.setRawSelection({from, 0}, {to, 0}); }

struct MeasureCase {
  const char* name;
  int32_t bytes;
  std::function<void(PrintTestEditor&, PrintData&)> setup;
  // Expected measurement.
  std::optional<Rect> marginRect;
  std::optional<int32_t> linesPerPage;
  int32_t pageCount;
  int32_t firstLineOffset;
  int32_t lineCount;
  // Expected record afterwards.
  PrintRange range;
  int32_t startPage;
  int32_t endPage;
  int32_t previewPage;
  // Copies and scale default to the normalised 1 and 100, so most cases list only the first nine
  // expected values.
  int32_t copies = 1;
  int32_t scale = 100;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class MeasureCaseTest : public MeasureTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureCaseTest, MeasuresAndNormalisesTheRecord) {
  const MeasureCase& c = GetParam();
  ed.setBytes(std::string(size_t(c.bytes), 'x'));
  initPrintData(pd);
  // Set before setup, so a case that leaves it alone expects page 1.
  pd.previewPage = 1;
  c.setup(ed, pd);

  ASSERT_TRUE(measure());
  // An empty optional skips the check for cases whose geometry is not the point.
  if (c.marginRect) {
    EXPECT_EQ(s.marginRect, *c.marginRect);
  }
  if (c.linesPerPage) {
    EXPECT_EQ(s.linesPerPage, *c.linesPerPage);
  }
  EXPECT_EQ(s.pageCount, c.pageCount);
  EXPECT_EQ(s.firstLineOffset, c.firstLineOffset);
  EXPECT_EQ(s.lineCount, c.lineCount);
  EXPECT_EQ(pd.range, c.range);
  EXPECT_EQ(pd.startPage, c.startPage);
  EXPECT_EQ(pd.endPage, c.endPage);
  EXPECT_EQ(pd.previewPage, c.previewPage);
  EXPECT_EQ(pd.copies, c.copies);
  EXPECT_EQ(pd.scale, c.scale);
}

// The margins tenRowsPerPage gives: 3400 - 2 * 1200 = 1000 pixels of height, ten rows of 100. With
// 400 bytes in rows of 16 that is 25 rows on 3 pages.
const Rect kTenRowMargins{150, 1200, 150, 1200};

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureCaseTest,
    testing::Values(
        MeasureCase{"FreshRecordHasOneCentimetreMargins", 100, [](auto&, auto&) {},
                    Rect{118, 118, 118, 118}, std::nullopt, 1, 0, 7, eprAll, 1, 1, 1},
        MeasureCase{"TenInchMarginsAreClampedToFortyPercent", 400,
                    [](auto& ed, auto& pd) {
                      // 10 inches is far past 40 %, so it clamps to 0.4 * 2360 = 944 and 0.4 *
                      // 3400 = 1360. That leaves 680 pixels, 6 rows, and a 472-pixel width that
                      // holds rows of 8 bytes. 50 rows over 6 per page make 9 pages.
                      tenRowsPerPage(ed, pd);
                      pd.marginUnits = emuInches;
                      pd.margins = {10, 10, 10, 10};
                    },
                    Rect{944, 1360, 944, 1360}, 6, 9, 0, 50, eprAll, 1, 9, 1},  // rows of 8 bytes
        MeasureCase{"NegativeMarginsAreZero", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // With no margins, 3400 / 100 = 34 rows fit a page, so all 25 rows go on
                      // one.
                      pd.margins = {-1, -2, -3, -4};
                    },
                    Rect{0, 0, 0, 0}, 34, 1, 0, 25, eprAll, 1, 1, 1},
        // The append position is no content: no row for it, and no page.
        MeasureCase{"EmptyBufferHasNoRowAndOneEmptyPage", 0, tenRowsPerPage, kTenRowMargins, 10, 1, 0, 0, eprAll,
                    1, 1, 1},
        MeasureCase{"FullLastRowHasNoRowAfterIt", 320, tenRowsPerPage, kTenRowMargins, 10, 2, 0, 20, eprAll, 1,
                    2, 1},
        MeasureCase{"AllPagesWhateverTheRecordHeld", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // With eprAll the record's pages are ignored and become 1 to pageCount.
                      pd.startPage = 7;
                      pd.endPage = 1;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprAll, 1, 3, 1},
        MeasureCase{"RangeEndZeroMeansLastPage", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // endPage 0 stands for the last page, 3. previewPage 1 lies below the range
                      // and is pulled up to 2.
                      pd.range = eprRange;
                      pd.startPage = 2;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 2, 3, 2},
        MeasureCase{"RangeStartPastTheEndIsPulledDown", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprRange;
                      // Both ends are clamped down to the last page, 3, and the preview page
                      // follows.
                      pd.startPage = 9;
                      pd.endPage = 12;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 3, 3, 3},
        MeasureCase{"RangeEndBelowStartIsRaised", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprRange;
                      pd.startPage = 2;
                      pd.endPage = 1;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 2, 2, 2},
        MeasureCase{"SelectionOfTheFirstRow", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprSelectedOnly;
                      // Byte 16 is excluded, so only row 0 is selected. lineCount is the last
                      // selected row plus one.
                      select(ed, 0, 16);
                    },
                    kTenRowMargins, 10, 3, 0, 1, eprSelectedOnly, 1, 1, 1},
        MeasureCase{"SelectionWithinRowFiveShiftsTheGrid", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprSelectedOnly;
                      // Bytes 80..89 are all in row 80 / 16 = 5. firstLineOffset is that row's
                      // place in a page, 5 mod 10, so the grid starts at row 5 and the selection
                      // fits on page 1.
                      select(ed, 80, 90);
                    },
                    kTenRowMargins, 10, 3, 5, 6, eprSelectedOnly, 1, 1, 1},
        MeasureCase{"SelectionOfRowsTenToTwentyFour", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprSelectedOnly;
                      pd.previewPage = 9;
                      // The low end, byte 160, is row 10 and the last byte is in row 24. With
                      // offset 0 these fall on pages 2 and 3, and previewPage 9 is clamped down to
                      // 3.
                      select(ed, 399, 160);  // backwards: the low end counts
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprSelectedOnly, 2, 3, 3},
        MeasureCase{"SelectionStartingMidPage", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprSelectedOnly;
                      // Row 15 gives offset 15 mod 10 = 5. Counted from row 5, rows 15 and 24 both
                      // fall on page 2.
                      select(ed, 240, 400);
                    },
                    kTenRowMargins, 10, 3, 5, 25, eprSelectedOnly, 2, 2, 2},
        MeasureCase{"SelectedOnlyWithoutSelectionBecomesAll", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprSelectedOnly;
                      // A selection within one byte holds no whole byte, so the range falls back
                      // to eprAll.
                      ed.setRawSelection({5, 0}, {5, 1});  // one digit, no whole byte
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprAll, 1, 3, 1},
        MeasureCase{"PreviewPageIsPulledIntoTheRange", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      pd.range = eprRange;
                      pd.startPage = 2;
                      pd.endPage = 3;
                      // previewPage 0 is below the range and is raised to its start, 2.
                      pd.previewPage = 0;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 2, 3, 2},
        MeasureCase{"CopiesAndScaleAreClampedUp", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // copies rise to 1 and scale to 10. At 10 % a row is 10 pixels, so 100 rows
                      // fit a page and the 25 rows fill one page.
                      pd.copies = 0;
                      pd.scale = 5;
                    },
                    kTenRowMargins, 100, 1, 0, 25, eprAll, 1, 1, 1, 1, 10},
        MeasureCase{"CopiesAndScaleAreClampedDown", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // copies fall to 100 and scale to 500. A row is 500 pixels, so 2 fit a page,
                      // and rows of 8 bytes give 50 rows over 25 pages.
                      pd.copies = 101;
                      pd.scale = 1000;
                    },
                    kTenRowMargins, 2, 25, 0, 50, eprAll, 1, 25, 1, 100, 500},  // rows of 8 bytes
        // Rows of 1000 pixels don't fit the 700 pixels between the margins:
        // no page, and the range is left as it was.
        MeasureCase{"NoRowFitsGivesNoPage", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      ed.fixedLineHeight = 200;
                      ed.applyMetrics();
                      // 450 hundredths is 1350 pixels at 300 ppi. previewPage 9 is still clamped
                      // to the kept end, 5.
                      pd.margins.top = pd.margins.bottom = 450;
                      pd.scale = 500;
                      pd.range = eprRange;
                      pd.startPage = 2;
                      pd.endPage = 5;
                      pd.previewPage = 9;
                    },
                    Rect{150, 1350, 150, 1350}, 0, 0, 0, 50, eprRange, 2, 5, 5, 1, 500},
        // A one-pixel row at 10 % rounds to no height at all.
        MeasureCase{"ZeroRowHeightGivesNoPage", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // With eprAll and no page, endPage becomes 0.
                      ed.fixedLineHeight = 1;
                      ed.applyMetrics();
                      pd.scale = 10;
                    },
                    kTenRowMargins, 0, 0, 0, 25, eprAll, 1, 0, 1, 1, 10},
        MeasureCase{"NoColumnsShownGivesNoPage", 400,
                    [](auto& ed, auto& pd) {
                      tenRowsPerPage(ed, pd);
                      // No columns are drawn, so there is no row width and no rows or pages at
                      // all.
                      ed.setDrawStyles({});
                      pd.options = {epoFitToPage};
                    },
                    kTenRowMargins, 0, 0, 0, 0, eprAll, 1, 0, 1}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

TEST_F(MeasureTest, ScreenResolutionSetsThePixelRatioAndCellsRoundHalfToEven) {
  // 300 printer ppi over 96 screen ppi gives the pixel ratio 3.125 that the cell sizes below are
  // scaled by.
  ed.screenPPI = 96;
  ed.setBytes(std::string(100, 'x'));
  // Empty options: no fit to page and no page-number reserve. The height left is 3400 minus two
  // 118-pixel margins, giving 3164 / 62 = 51 rows.
  pd.options = {};
  ASSERT_TRUE(measure());
  EXPECT_EQ(s.screenPPIX, 96);
  EXPECT_EQ(s.screenPPIY, 96);
  EXPECT_EQ(s.printerPPIX, 300);
  EXPECT_EQ(s.printerPPIY, 300);
  EXPECT_EQ(s.pageWidth, 2360);
  EXPECT_EQ(s.pageHeight, 3400);
  EXPECT_FLOAT_EQ(s.pixelRatioX, 3.125f);
  EXPECT_FLOAT_EQ(s.scaleFactor, 1.0f);
  EXPECT_EQ(s.charWidth, 31);    // 10 x 3.125 = 31.25
  EXPECT_EQ(s.lineHeight, 62);   // 20 x 3.125 = 62.5, halves to even
  EXPECT_EQ(s.lineWidth, 2156);  // 69 cells: 690 x 3.125 = 2156.25
  EXPECT_EQ(s.linesPerPage, (3400 - 236) / 62);
}

TEST_F(MeasureTest, FitToPageFillsTheWidthBetweenTheMarginsWhateverTheScale) {
  ed.screenPPI = 96;
  ed.setBytes(std::string(1000, 'x'));
  const int32_t cells = ed.getLayout().totalWidth();
  for (int32_t scale : {10, 100, 500}) {
    SCOPED_TRACE(scale);
    initPrintData(pd);
    // 1, 1, 3, 1 cm is 118, 118, 354, 118 pixels, so 1888 pixels remain for the row width at any
    // scale.
    pd.margins = {1, 1, 3, 1};
    pd.scale = scale;
    ASSERT_TRUE(measure());
    const int32_t printable = 2360 - 118 - 354;
    EXPECT_NEAR(double(s.scaleFactor) * s.lineWidth, printable, 0.01);
    EXPECT_EQ(s.charWidth, 27);  // 1888 pixels over 69 cells
    EXPECT_LE(s.charWidth * cells, printable);
    EXPECT_EQ(s.lineSize, 16) << "a fitted row is the whole row";
  }
  // 2124 pixels over 69 cells is 30.8: rounded up, the row would end 15
  // pixels past the margin.
  initPrintData(pd);
  ASSERT_TRUE(measure());
  EXPECT_EQ(s.charWidth, 30);
  EXPECT_EQ(s.lineSize, 16);
}

// At any scale a printed row ends before the right margin: it holds as many
// whole digit groups as fit (single bytes when not even one group fits), and
// when not even one byte fits there is no page.
TEST_F(MeasureTest, RowsNeverCrossTheRightMargin) {
  ed.screenPPI = 96;
  ed.setBytes(std::string(1000, 'x'));
  for (int32_t grouping : {1, 2, 3, 4, 8}) {
    ed.setDigitGrouping(grouping);
    bool shortened = false, none = false;
    for (int32_t scale = 10; scale <= 500; scale += 5) {
      SCOPED_TRACE(testing::Message() << "grouping " << grouping << " scale " << scale);
      pd.options = {};
      pd.scale = scale;
      ASSERT_TRUE(measure());
      const int32_t printable = s.pageWidth - s.marginRect.left - s.marginRect.right;
      // A row of n bytes is as wide as its cells times the printed cell width, in 64 bits so large
      // scales can't overflow.
      auto width = [&](int32_t bytes) { return int64_t(ed.rowLayout(bytes).totalWidth()) * s.charWidth; };
      if (s.lineSize == 0) {
        none = true;
        EXPECT_GT(width(1), printable);
        EXPECT_EQ(s.pageCount, 0);
        continue;
      }
      EXPECT_LE(width(s.lineSize), printable);
      EXPECT_EQ(s.lineCount, (1000 + s.lineSize - 1) / s.lineSize);
      if (s.lineSize < 16) {
        shortened = true;
        EXPECT_TRUE(s.lineSize % grouping == 0 || s.lineSize < grouping) << s.lineSize;
        // The next wider row: one more byte while a row is shorter than a group, otherwise one
        // more group, never past the full 16 bytes.
        const int32_t more = std::min(s.lineSize < grouping ? s.lineSize + 1 : s.lineSize + grouping, 16);
        EXPECT_GT(width(more), printable) << "as many as fit";
      }
    }
    // Scales 10 to 500 in steps of 5 must reach both a shortened row and a page with no row, for
    // every grouping.
    EXPECT_TRUE(shortened && none) << "the sweep reaches both kinds of page";
  }
}

TEST_F(MeasureTest, PageNumbersReserveFourThirdsOfAFontHeight) {
  ed.setBytes(std::string(400, 'x'));
  tenRowsPerPage(ed, pd);
  const int32_t fontHeight = std::abs(ed.viewFont().height());
  // Any reserve between 0 and one 100-pixel row takes exactly one of the ten rows.
  ASSERT_LT(fontHeight * 4 / 3, 100) << "the reserve must take less than a row for this test";
  ASSERT_TRUE(measure());
  EXPECT_EQ(s.fontHeight, fontHeight);
  EXPECT_EQ(s.linesPerPage, 10);

  pd.options = {epoPageNumbers};
  ASSERT_TRUE(measure());
  EXPECT_EQ(s.linesPerPage, 9);
}

TEST_F(MeasureTest, PrintSpaceWidensTopAndBottomMarginsInTheRecordsUnits) {
  int calls = 0;
  // Header and footer come in the record's units, centimetres here. The top becomes 1 + 1 = 2 cm,
  // or 236 pixels, and the bottom 1 + 2 = 3 cm, or 354.
  ed.onPrintSpace = [&](const PrintData& data, double& header, double& footer) {
    ++calls;
    EXPECT_EQ(&data, &pd);
    EXPECT_EQ(header, 0);
    EXPECT_EQ(footer, 0);
    header = 1;
    footer = 2;
  };
  ASSERT_TRUE(measure());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.marginRect, (Rect{118, 236, 118, 354}));
  EXPECT_EQ(pd.margins, (PrintMargins{1, 1, 1, 1})) << "the stored margins stay";

  // The spaces count toward the 40 % limit.
  ed.onPrintSpace = [](const PrintData&, double& header, double& footer) {
    // 100 cm each would pass 40 % of the page height and clamps to 1360.
    header = 100;
    footer = 100;
  };
  ASSERT_TRUE(measure());
  EXPECT_EQ(s.marginRect, (Rect{118, 1360, 118, 1360}));
}

TEST_F(MeasureTest, WithoutPrinterFailsOnlyWhenOneIsNeededAndTouchesNothing) {
  // Sentinel values show that a failed measure writes to neither pd nor s.
  pd.copies = 0;
  pd.previewPage = 5;
  s.pageCount = -99;
  EXPECT_FALSE(measure(true));
  EXPECT_EQ(pd.copies, 0);
  EXPECT_EQ(pd.previewPage, 5);
  EXPECT_EQ(s.pageCount, -99);

  // pageCount needs no printer. It measures the empty buffer as one page and normalises copies
  // from 0 to 1.
  EXPECT_EQ(PrintJob::of(&ed)->pageCount(pd), 1);
  EXPECT_EQ(pd.copies, 1) << "PageCount normalises the record";
}

TEST_F(MeasureTest, TakesPageAndResolutionFromThePrinter) {
  QTemporaryDir dir;
  // An A4 PDF printer at 150 ppi replaces NoPrinter while this scope lives. 8.27 x 11.69 inches is
  // about 1240 x 1753 pixels.
  PrinterScope pdf{std::make_unique<PdfPrinter>(dir.filePath("x.pdf"), QPageSize(QPageSize::A4), 150)};
  ASSERT_TRUE(measure(true));
  EXPECT_EQ(s.printerPPIX, 150);
  EXPECT_EQ(s.printerPPIY, 150);
  EXPECT_EQ(s.pageWidth, systemPrinter().pageWidth());
  EXPECT_NEAR(s.pageWidth, 8.27 * 150, 2);
  EXPECT_NEAR(s.pageHeight, 11.69 * 150, 2);
  EXPECT_EQ(s.marginRect, (Rect{59, 59, 59, 59}));  // 1 cm at 150 ppi
}

}  // namespace
