// Print record defaults, margin units and page measurement.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "print/PrintSupport.h"

namespace {

TEST(PrintDataTest, InitResetsAllButCanvasAndPreviewPage) {
  TRecordingCanvas canvas;
  TKHexEditorPrintSettings settings;
  TKHexEditorPrintData pd;
  pd.MarginUnits = emuInches;
  pd.Margins = {5, 6, 7, 8};
  pd.Options = {epoMirrorMargins, epoUseColor};
  pd.Range = eprRange;
  pd.StartPage = 4;
  pd.EndPage = 9;
  pd.Copies = 3;
  pd.Scale = 250;
  pd.Title = QStringLiteral("old.bin");
  pd.Canvas = &canvas;
  pd.PreviewPage = 7;
  pd.PrintSettings = &settings;

  InitPrintData(pd);
  EXPECT_EQ(pd.MarginUnits, emuCentimeters);
  EXPECT_EQ(pd.Margins, (TKHexEditorMargins{1, 1, 1, 1}));
  EXPECT_EQ(pd.Options, (TKHexEditorPrintOptions{epoFitToPage, epoPageNumbers}));
  EXPECT_EQ(pd.Range, eprAll);
  EXPECT_EQ(pd.StartPage, 1);
  EXPECT_EQ(pd.EndPage, 0);
  EXPECT_EQ(pd.Copies, 1);
  EXPECT_EQ(pd.Scale, 100);
  EXPECT_TRUE(pd.Title.isEmpty());
  EXPECT_EQ(pd.PrintSettings, nullptr);
  EXPECT_EQ(pd.Canvas, &canvas);
  EXPECT_EQ(pd.PreviewPage, 7);
}

struct UnitCase {
  TKHexEditorMarginUnits Units;
  double Value;
  double Hundredths;
};

TEST(MarginUnitsTest, ConvertToAndFromHundredthsOfAnInch) {
  const UnitCase cases[] = {
      {emuMillimeters, 25.4, 100},
      {emuMillimeters, 10, 39.370078740157},
      {emuCentimeters, 2.54, 100},
      {emuCentimeters, 1, 39.370078740157},
      {emuInches, 1.5, 150},
      {emuHundredthsOfInch, 42, 42},
      {TKHexEditorMarginUnits(9), 42, 42},  // unknown units are taken as hundredths
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << int(c.Units) << " value " << c.Value);
    EXPECT_NEAR(ValueToHundredths(c.Units, c.Value), c.Hundredths, 1e-9);
    EXPECT_NEAR(HundredthsToValue(c.Units, c.Hundredths), c.Value, 1e-9);
  }

  TKHexEditorMargins m{10, 20, 30, 40};
  MarginsToHundredths(emuMillimeters, m);
  EXPECT_NEAR(m.Left, 10 / 0.254, 1e-9);
  EXPECT_NEAR(m.Bottom, 40 / 0.254, 1e-9);
  HundredthsToMargins(emuMillimeters, m);
  EXPECT_NEAR(m.Left, 10, 1e-9);
  EXPECT_NEAR(m.Top, 20, 1e-9);
  EXPECT_NEAR(m.Right, 30, 1e-9);
  EXPECT_NEAR(m.Bottom, 40, 1e-9);
}

// Measurement without a printer (a 2360 x 3400 page at 300 pixels per
// inch) on a 300-ppi screen, so that one screen pixel is one printer pixel.
class MeasureTest : public testing::Test {
 protected:
  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TPrintTestEditor ed{300};
  TKHexEditorPrintData pd;
  TKHexEditorPrintSettings s;

  bool Measure(bool needPrinter = false) { return ed.MeasurePages(pd, s, needPrinter); }
};

void Select(TPrintTestEditor& ed, int32_t from, int32_t to) { ed.SetRawSelection({from, 0}, {to, 0}); }

struct MeasureCase {
  const char* Name;
  int32_t Bytes;
  std::function<void(TPrintTestEditor&, TKHexEditorPrintData&)> Setup;
  // Expected measurement.
  std::optional<TRect> MarginRect;
  std::optional<int32_t> LinesPerPage;
  int32_t PageCount;
  int32_t FirstLineOffset;
  int32_t LineCount;
  // Expected record afterwards.
  TKHexEditorPrintRange Range;
  int32_t StartPage;
  int32_t EndPage;
  int32_t PreviewPage;
  int32_t Copies = 1;
  int32_t Scale = 100;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.Name; }

class MeasureCaseTest : public MeasureTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureCaseTest, MeasuresAndNormalisesTheRecord) {
  const MeasureCase& c = GetParam();
  ed.SetBytes(std::string(size_t(c.Bytes), 'x'));
  InitPrintData(pd);
  pd.PreviewPage = 1;
  c.Setup(ed, pd);

  ASSERT_TRUE(Measure());
  if (c.MarginRect) {
    EXPECT_EQ(s.MarginRect, *c.MarginRect);
  }
  if (c.LinesPerPage) {
    EXPECT_EQ(s.LinesPerPage, *c.LinesPerPage);
  }
  EXPECT_EQ(s.PageCount, c.PageCount);
  EXPECT_EQ(s.FirstLineOffset, c.FirstLineOffset);
  EXPECT_EQ(s.LineCount, c.LineCount);
  EXPECT_EQ(pd.Range, c.Range);
  EXPECT_EQ(pd.StartPage, c.StartPage);
  EXPECT_EQ(pd.EndPage, c.EndPage);
  EXPECT_EQ(pd.PreviewPage, c.PreviewPage);
  EXPECT_EQ(pd.Copies, c.Copies);
  EXPECT_EQ(pd.Scale, c.Scale);
}

const TRect kTenRowMargins{150, 1200, 150, 1200};

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureCaseTest,
    testing::Values(
        MeasureCase{"FreshRecordHasOneCentimetreMargins", 100, [](auto&, auto&) {},
                    TRect{118, 118, 118, 118}, std::nullopt, 1, 0, 7, eprAll, 1, 1, 1},
        MeasureCase{"TenInchMarginsAreClampedToFortyPercent", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.MarginUnits = emuInches;
                      pd.Margins = {10, 10, 10, 10};
                    },
                    TRect{944, 1360, 944, 1360}, 6, 9, 0, 50, eprAll, 1, 9, 1},  // rows of 8 bytes
        MeasureCase{"NegativeMarginsAreZero", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Margins = {-1, -2, -3, -4};
                    },
                    TRect{0, 0, 0, 0}, 34, 1, 0, 25, eprAll, 1, 1, 1},
        // The append position is no content: no row for it, and no page.
        MeasureCase{"EmptyBufferHasNoRowAndOneEmptyPage", 0, TenRowsPerPage, kTenRowMargins, 10, 1, 0, 0, eprAll,
                    1, 1, 1},
        MeasureCase{"FullLastRowHasNoRowAfterIt", 320, TenRowsPerPage, kTenRowMargins, 10, 2, 0, 20, eprAll, 1,
                    2, 1},
        MeasureCase{"AllPagesWhateverTheRecordHeld", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.StartPage = 7;
                      pd.EndPage = 1;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprAll, 1, 3, 1},
        MeasureCase{"RangeEndZeroMeansLastPage", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprRange;
                      pd.StartPage = 2;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 2, 3, 2},
        MeasureCase{"RangeStartPastTheEndIsPulledDown", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprRange;
                      pd.StartPage = 9;
                      pd.EndPage = 12;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 3, 3, 3},
        MeasureCase{"RangeEndBelowStartIsRaised", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprRange;
                      pd.StartPage = 2;
                      pd.EndPage = 1;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 2, 2, 2},
        MeasureCase{"SelectionOfTheFirstRow", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprSelectedOnly;
                      Select(ed, 0, 16);
                    },
                    kTenRowMargins, 10, 3, 0, 1, eprSelectedOnly, 1, 1, 1},
        MeasureCase{"SelectionWithinRowFiveShiftsTheGrid", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprSelectedOnly;
                      Select(ed, 80, 90);
                    },
                    kTenRowMargins, 10, 3, 5, 6, eprSelectedOnly, 1, 1, 1},
        MeasureCase{"SelectionOfRowsTenToTwentyFour", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprSelectedOnly;
                      pd.PreviewPage = 9;
                      Select(ed, 399, 160);  // backwards: the low end counts
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprSelectedOnly, 2, 3, 3},
        MeasureCase{"SelectionStartingMidPage", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprSelectedOnly;
                      Select(ed, 240, 400);
                    },
                    kTenRowMargins, 10, 3, 5, 25, eprSelectedOnly, 2, 2, 2},
        MeasureCase{"SelectedOnlyWithoutSelectionBecomesAll", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprSelectedOnly;
                      ed.SetRawSelection({5, 0}, {5, 1});  // one digit, no whole byte
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprAll, 1, 3, 1},
        MeasureCase{"PreviewPageIsPulledIntoTheRange", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Range = eprRange;
                      pd.StartPage = 2;
                      pd.EndPage = 3;
                      pd.PreviewPage = 0;
                    },
                    kTenRowMargins, 10, 3, 0, 25, eprRange, 2, 3, 2},
        MeasureCase{"CopiesAndScaleAreClampedUp", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Copies = 0;
                      pd.Scale = 5;
                    },
                    kTenRowMargins, 100, 1, 0, 25, eprAll, 1, 1, 1, 1, 10},
        MeasureCase{"CopiesAndScaleAreClampedDown", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      pd.Copies = 101;
                      pd.Scale = 1000;
                    },
                    kTenRowMargins, 2, 25, 0, 50, eprAll, 1, 25, 1, 100, 500},  // rows of 8 bytes
        // Rows of 1000 pixels don't fit the 700 pixels between the margins:
        // no page, and the range is left as it was.
        MeasureCase{"NoRowFitsGivesNoPage", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      ed.FixedLineHeight = 200;
                      ed.ApplyMetrics();
                      pd.Margins.Top = pd.Margins.Bottom = 450;
                      pd.Scale = 500;
                      pd.Range = eprRange;
                      pd.StartPage = 2;
                      pd.EndPage = 5;
                      pd.PreviewPage = 9;
                    },
                    TRect{150, 1350, 150, 1350}, 0, 0, 0, 50, eprRange, 2, 5, 5, 1, 500},
        // A one-pixel row at 10 % rounds to no height at all.
        MeasureCase{"ZeroRowHeightGivesNoPage", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      ed.FixedLineHeight = 1;
                      ed.ApplyMetrics();
                      pd.Scale = 10;
                    },
                    kTenRowMargins, 0, 0, 0, 25, eprAll, 1, 0, 1, 1, 10},
        MeasureCase{"NoColumnsShownGivesNoPage", 400,
                    [](auto& ed, auto& pd) {
                      TenRowsPerPage(ed, pd);
                      ed.SetDrawStyles({});
                      pd.Options = {epoFitToPage};
                    },
                    kTenRowMargins, 0, 0, 0, 0, eprAll, 1, 0, 1}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.Name); });

TEST_F(MeasureTest, ScreenResolutionSetsThePixelRatioAndCellsRoundHalfToEven) {
  ed.ScreenPPI = 96;
  ed.SetBytes(std::string(100, 'x'));
  pd.Options = {};
  ASSERT_TRUE(Measure());
  EXPECT_EQ(s.ScreenPPIX, 96);
  EXPECT_EQ(s.ScreenPPIY, 96);
  EXPECT_EQ(s.PrinterPPIX, 300);
  EXPECT_EQ(s.PrinterPPIY, 300);
  EXPECT_EQ(s.PageWidth, 2360);
  EXPECT_EQ(s.PageHeight, 3400);
  EXPECT_FLOAT_EQ(s.PixelRatioX, 3.125f);
  EXPECT_FLOAT_EQ(s.ScaleFactor, 1.0f);
  EXPECT_EQ(s.CharWidth, 31);     // 10 x 3.125 = 31.25
  EXPECT_EQ(s.LineHeight, 62);    // 20 x 3.125 = 62.5, halves to even
  EXPECT_EQ(s.LineWidth, 2156);   // 69 cells: 690 x 3.125 = 2156.25
  EXPECT_EQ(s.LinesPerPage, (3400 - 236) / 62);
}

TEST_F(MeasureTest, FitToPageFillsTheWidthBetweenTheMarginsWhateverTheScale) {
  ed.ScreenPPI = 96;
  ed.SetBytes(std::string(1000, 'x'));
  const int32_t cells = ed.GetLayout().TotalWidth;
  for (int32_t scale : {10, 100, 500}) {
    SCOPED_TRACE(scale);
    InitPrintData(pd);
    pd.Margins = {1, 1, 3, 1};
    pd.Scale = scale;
    ASSERT_TRUE(Measure());
    const int32_t printable = 2360 - 118 - 354;
    EXPECT_NEAR(double(s.ScaleFactor) * s.LineWidth, printable, 0.01);
    EXPECT_EQ(s.CharWidth, 27);  // 1888 pixels over 69 cells
    EXPECT_LE(s.CharWidth * cells, printable);
    EXPECT_EQ(s.LineSize, 16) << "a fitted row is the whole row";
  }
  // 2124 pixels over 69 cells is 30.8: rounded up, the row would end 15
  // pixels past the margin.
  InitPrintData(pd);
  ASSERT_TRUE(Measure());
  EXPECT_EQ(s.CharWidth, 30);
  EXPECT_EQ(s.LineSize, 16);
}

// At any scale a printed row ends before the right margin: it holds as many
// whole digit groups as fit (single bytes when not even one group fits), and
// when not even one byte fits there is no page.
TEST_F(MeasureTest, RowsNeverCrossTheRightMargin) {
  ed.ScreenPPI = 96;
  ed.SetBytes(std::string(1000, 'x'));
  for (int32_t grouping : {1, 2, 3, 4, 8}) {
    ed.SetDigitGrouping(grouping);
    bool shortened = false, none = false;
    for (int32_t scale = 10; scale <= 500; scale += 5) {
      SCOPED_TRACE(testing::Message() << "grouping " << grouping << " scale " << scale);
      pd.Options = {};
      pd.Scale = scale;
      ASSERT_TRUE(Measure());
      const int32_t printable = s.PageWidth - s.MarginRect.Left - s.MarginRect.Right;
      auto width = [&](int32_t bytes) { return int64_t(ed.RowLayout(bytes).TotalWidth) * s.CharWidth; };
      if (s.LineSize == 0) {
        none = true;
        EXPECT_GT(width(1), printable);
        EXPECT_EQ(s.PageCount, 0);
        continue;
      }
      EXPECT_LE(width(s.LineSize), printable);
      EXPECT_EQ(s.LineCount, (1000 + s.LineSize - 1) / s.LineSize);
      if (s.LineSize < 16) {
        shortened = true;
        EXPECT_TRUE(s.LineSize % grouping == 0 || s.LineSize < grouping) << s.LineSize;
        const int32_t more = std::min(s.LineSize < grouping ? s.LineSize + 1 : s.LineSize + grouping, 16);
        EXPECT_GT(width(more), printable) << "as many as fit";
      }
    }
    EXPECT_TRUE(shortened && none) << "the sweep reaches both kinds of page";
  }
}

TEST_F(MeasureTest, PageNumbersReserveFourThirdsOfAFontHeight) {
  ed.SetBytes(std::string(400, 'x'));
  TenRowsPerPage(ed, pd);
  const int32_t fontHeight = std::abs(ed.Font().Height());
  ASSERT_LT(fontHeight * 4 / 3, 100) << "the reserve must take less than a row for this test";
  ASSERT_TRUE(Measure());
  EXPECT_EQ(s.FontHeight, fontHeight);
  EXPECT_EQ(s.LinesPerPage, 10);

  pd.Options = {epoPageNumbers};
  ASSERT_TRUE(Measure());
  EXPECT_EQ(s.LinesPerPage, 9);
}

TEST_F(MeasureTest, PrintSpaceWidensTopAndBottomMarginsInTheRecordsUnits) {
  int calls = 0;
  ed.OnPrintSpace = [&](TKCustomHexEditor* sender, const TKHexEditorPrintData& data, double& header,
                        double& footer) {
    ++calls;
    EXPECT_EQ(sender, &ed);
    EXPECT_EQ(&data, &pd);
    EXPECT_EQ(header, 0);
    EXPECT_EQ(footer, 0);
    header = 1;
    footer = 2;
  };
  ASSERT_TRUE(Measure());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.MarginRect, (TRect{118, 236, 118, 354}));
  EXPECT_EQ(pd.Margins, (TKHexEditorMargins{1, 1, 1, 1})) << "the stored margins stay";

  // The spaces count toward the 40 % limit.
  ed.OnPrintSpace = [](TKCustomHexEditor*, const TKHexEditorPrintData&, double& header, double& footer) {
    header = 100;
    footer = 100;
  };
  ASSERT_TRUE(Measure());
  EXPECT_EQ(s.MarginRect, (TRect{118, 1360, 118, 1360}));
}

TEST_F(MeasureTest, WithoutPrinterFailsOnlyWhenOneIsNeededAndTouchesNothing) {
  pd.Copies = 0;
  pd.PreviewPage = 5;
  s.PageCount = -99;
  EXPECT_FALSE(Measure(true));
  EXPECT_EQ(pd.Copies, 0);
  EXPECT_EQ(pd.PreviewPage, 5);
  EXPECT_EQ(s.PageCount, -99);

  EXPECT_EQ(ed.PageCount(pd), 1);
  EXPECT_EQ(pd.Copies, 1) << "PageCount normalises the record";
}

TEST_F(MeasureTest, TakesPageAndResolutionFromThePrinter) {
  QTemporaryDir dir;
  TPrinterScope pdf{std::make_unique<TPdfPrinter>(dir.filePath("x.pdf"), QPageSize(QPageSize::A4), 150)};
  ASSERT_TRUE(Measure(true));
  EXPECT_EQ(s.PrinterPPIX, 150);
  EXPECT_EQ(s.PrinterPPIY, 150);
  EXPECT_EQ(s.PageWidth, Printer().PageWidth());
  EXPECT_NEAR(s.PageWidth, 8.27 * 150, 2);
  EXPECT_NEAR(s.PageHeight, 11.69 * 150, 2);
  EXPECT_EQ(s.MarginRect, (TRect{59, 59, 59, 59}));  // 1 cm at 150 ppi
}

}  // namespace
