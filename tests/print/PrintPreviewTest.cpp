// The print preview control: sheet geometry per scale mode and client size,
// scrolling by keys, wheel, bars and dragging, paging, painting, printing
// and the linked editor going away.

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "print/KHexEditorPrintPreview.h"
#include "print/PrintSupport.h"

namespace {

// Keeps the painter's mapping seen by the row painter.
class TMappingEditor : public TPrintTestEditor {
 public:
  using TPrintTestEditor::TPrintTestEditor;
  std::vector<QTransform> Mappings;
  void PaintLines(const TKHexEditorPaintData& PaintData) override {
    if (QPainter* p = PaintData.Canvas->Painter()) Mappings.push_back(p->worldTransform());
    TPrintTestEditor::PaintLines(PaintData);
  }
};

// Resizes the control until its client area has the given size (the bars
// it shows depend on the mode only).
void SetClientSize(TKHexEditorPrintPreview& pv, int w, int h) {
  for (int i = 0; i < 4 && (pv.ClientWidth() != w || pv.ClientHeight() != h); ++i) {
    pv.resize(pv.width() + w - pv.ClientWidth(), pv.height() + h - pv.ClientHeight());
  }
}

void Wheel(QWidget* target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF pos(10, 10);
  QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(target, &e);
}

// No printer: the default page of 2360 x 3400 pixels at 300 ppi on a
// 150-ppi screen, so the page is 1180 x 1700 screen pixels at 100 %.
// 5000 bytes in 40-pixel rows make four pages of 79 rows.
class PreviewTest : public testing::Test {
 protected:
  PreviewTest() {
    ed.SetBytes(std::string(5000, 'x'));
    pd.Options = {};
    pv.SetFrame(false);
    pv.show();
    QApplication::setActiveWindow(&pv);
    // Activation may hand the focus to the control; clicks must earn it.
    pv.clearFocus();
    pv.SetHexEditor(&ed);
    pv.UpdatePrintData(pd);
    pv.OnPageChanged = [this](TKHexEditorPrintPreview* sender, int32_t page) {
      EXPECT_EQ(sender, &pv);
      changes.push_back(page);
    };
  }

  void SetUp() override {
    ASSERT_EQ(pv.StartPage(), 1);
    ASSERT_EQ(pv.EndPage(), 4);
  }

  void Mode(TKPreviewScaleMode mode, int w = 663, int h = 400, int32_t scale = 100) {
    pv.SetScale(scale);
    pv.SetScaleMode(mode);
    SetClientSize(pv, w, h);
    ASSERT_EQ(pv.ClientWidth(), w);
    ASSERT_EQ(pv.ClientHeight(), h);
  }

  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&pv, Qt::Key(key), mods); }

  TPrinterScope printer{std::make_unique<TNoPrinter>()};
  TMappingEditor ed{150};
  TKHexEditorPrintData pd;
  TKHexEditorPrintPreview pv;
  std::vector<int32_t> changes;
};

struct GeometryCase {
  const char* Name;
  TKPreviewScaleMode Mode;
  int32_t Scale;
  int ClientW, ClientH;
  int32_t ExtentX, ExtentY, OffsetX, OffsetY, MaxScrollX, MaxScrollY, CurrentScale;
  bool HorzBar;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.Name; }

class PreviewGeometryTest : public PreviewTest, public testing::WithParamInterface<GeometryCase> {};

TEST_P(PreviewGeometryTest, SheetSizePlaceAndScrollRange) {
  const GeometryCase& c = GetParam();
  Mode(c.Mode, c.ClientW, c.ClientH, c.Scale);
  EXPECT_EQ(pv.PageExtentX(), c.ExtentX);
  EXPECT_EQ(pv.PageExtentY(), c.ExtentY);
  EXPECT_EQ(pv.CanvasWidth(), c.ExtentX + 63);
  EXPECT_EQ(pv.CanvasHeight(), c.ExtentY + 63);
  EXPECT_EQ(pv.PageOffsetX(), c.OffsetX);
  EXPECT_EQ(pv.PageOffsetY(), c.OffsetY);
  EXPECT_EQ(pv.MaxScrollX(), c.MaxScrollX);
  EXPECT_EQ(pv.MaxScrollY(), c.MaxScrollY);
  EXPECT_EQ(pv.CurrentScale(), c.CurrentScale);
  EXPECT_EQ(pv.GetPageRect(), (TRect{c.OffsetX, c.OffsetY, c.OffsetX + c.ExtentX, c.OffsetY + c.ExtentY}));
  EXPECT_EQ(pv.horizontalScrollBar()->isVisible(), c.HorzBar);
  EXPECT_TRUE(pv.verticalScrollBar()->isVisible());
  if (c.Mode != smWholePage) {
    EXPECT_EQ(pv.verticalScrollBar()->isEnabled(), c.MaxScrollY > 0) << "a bar not needed is shown disabled";
    EXPECT_EQ(pv.verticalScrollBar()->maximum(), std::max(c.MaxScrollY, 0));
    EXPECT_EQ(pv.verticalScrollBar()->pageStep(), c.ClientH);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PreviewGeometryTest,
    testing::Values(
        // 663 - 63 = 600 wide, 600 * 1700 / 1180 = 864.4 high.
        GeometryCase{"PageWidth", smPageWidth, 100, 663, 400, 600, 864, 30, 30, 0, 527, 51, false},
        GeometryCase{"PageWidthNeverBelow40", smPageWidth, 100, 80, 400, 40, 58, 30, 30 + (400 - 121) / 2, 0, -279,
                     3, false},
        GeometryCase{"Scale100IsThePageOnThisScreen", smScale, 100, 663, 400, 1180, 1700, 30, 30, 580, 1363, 100,
                     true},
        // A client larger than the canvas centres the sheet; nothing scrolls.
        GeometryCase{"Scale50Centred", smScale, 50, 1000, 1000, 590, 850, 30 + 173, 30 + 43, -347, -87, 50, true},
        // Limited by the height: 337 high, 337 * 1180 / 1700 = 233.9 wide.
        GeometryCase{"WholePageLow", smWholePage, 100, 663, 400, 234, 337, 30 + 183, 30, 0, 0, 20, false},
        // Limited by the width: 237 wide, 237 * 1700 / 1180 = 341.4 high.
        GeometryCase{"WholePageNarrow", smWholePage, 100, 300, 1000, 237, 341, 30, 30 + 298, 0, 0, 20, false}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.Name); });

TEST_F(PreviewTest, KeysScrollByTenthsAndPagesOfTheClientArea) {
  Mode(smScale);
  Key(Qt::Key_Down);
  EXPECT_EQ(pv.ScrollPosY(), 40);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(pv.ScrollPosY(), 440);
  Key(Qt::Key_Up);
  EXPECT_EQ(pv.ScrollPosY(), 400);
  Key(Qt::Key_PageUp);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(pv.ScrollPosY(), 0) << "clamped at the top";
  for (int i = 0; i < 5; ++i) Key(Qt::Key_PageDown);
  EXPECT_EQ(pv.ScrollPosY(), pv.MaxScrollY()) << "clamped at the bottom";

  Key(Qt::Key_Right);
  EXPECT_EQ(pv.ScrollPosX(), 66);
  Key(Qt::Key_End);
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX());
  Key(Qt::Key_Left);
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX() - 66);
  Key(Qt::Key_Home, Qt::AltModifier);
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX() - 66) << "Alt+Home is not ours";
  Key(Qt::Key_Home);
  EXPECT_EQ(pv.ScrollPosX(), 0);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(pv.ScrollPosY(), pv.MaxScrollY()) << "Ctrl+Down is not ours";

  EXPECT_TRUE(changes.empty());
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(pv.Page(), 4);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(pv.Page(), 1);
  EXPECT_EQ(changes, (std::vector<int32_t>{4, 1}));
}

TEST_F(PreviewTest, WholePageKeysTurnPagesAndHomeEndWithoutCtrlDoNothing) {
  Mode(smWholePage);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Down);
  EXPECT_EQ(pv.Page(), 3);
  Key(Qt::Key_Up);
  EXPECT_EQ(pv.Page(), 2);
  Key(Qt::Key_End);
  Key(Qt::Key_Right);
  EXPECT_EQ(pv.Page(), 2);
  EXPECT_EQ(pv.ScrollPosX(), 0);
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_Down);
  EXPECT_EQ(pv.Page(), 4);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 3, 2, 4, 3}));
  EXPECT_EQ(pv.verticalScrollBar()->value(), 3) << "the bar scrolls through pages";
  EXPECT_EQ(pv.PrintData().PreviewPage, 3);
}

TEST_F(PreviewTest, WheelCountsWholeNotches) {
  Mode(smScale);
  Key(Qt::Key_PageDown);
  ASSERT_EQ(pv.ScrollPosY(), 400);
  Wheel(pv.viewport(), 60);
  EXPECT_EQ(pv.ScrollPosY(), 400) << "half a notch waits";
  EXPECT_EQ(pv.MouseWheelRemainder(), 60);
  Wheel(pv.viewport(), 60);
  EXPECT_EQ(pv.ScrollPosY(), 360) << "a notch away from the user scrolls up a tenth";
  EXPECT_EQ(pv.MouseWheelRemainder(), 0);
  Wheel(pv.viewport(), -120);
  EXPECT_EQ(pv.ScrollPosY(), 400);
  Wheel(pv.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(pv.ScrollPosY(), 800) << "with Ctrl a whole client height";
  Wheel(pv.viewport(), -150);
  EXPECT_EQ(pv.ScrollPosY(), 840);
  EXPECT_EQ(pv.MouseWheelRemainder(), -30) << "the remainder keeps its sign";

  Mode(smWholePage);
  Wheel(pv.viewport(), -120);
  EXPECT_EQ(pv.Page(), 2) << "-30 - 120 is one notch";
  Wheel(pv.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(pv.Page(), 4) << "ten pages, clamped";
}

TEST_F(PreviewTest, ScrollBarStepsByTenthsOrPages) {
  Mode(smScale);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(pv.ScrollPosY(), 40);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(pv.ScrollPosY(), 440);
  pv.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX());
  EXPECT_EQ(pv.horizontalScrollBar()->value(), pv.MaxScrollX());
  EXPECT_TRUE(pv.hasFocus()) << "using a bar focuses the preview";
  // The bar's "Scroll here" sets its value without an action.
  pv.verticalScrollBar()->setValue(200);
  EXPECT_EQ(pv.ScrollPosY(), 200);
  pv.horizontalScrollBar()->setValue(10);
  EXPECT_EQ(pv.ScrollPosX(), 10);

  Mode(smWholePage);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(pv.Page(), 2);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(pv.Page(), 4);
  pv.verticalScrollBar()->setValue(3);
  EXPECT_EQ(pv.Page(), 3);
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 4, 3}));
}

TEST_F(PreviewTest, DraggedSheetFollowsTheHandUntilAnEdge) {
  Mode(smScale);
  QWidget* vp = pv.viewport();
  EXPECT_EQ(pv.CursorAt({100, 100}), Qt::OpenHandCursor);
  EXPECT_EQ(pv.CursorAt({10, 10}), Qt::ArrowCursor) << "outside the sheet";

  QTest::mousePress(vp, Qt::LeftButton, {}, {300, 300});
  ASSERT_TRUE(pv.Dragging());
  EXPECT_EQ(vp->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseMove(vp, {200, 250});
  EXPECT_EQ(pv.ScrollPosX(), 100);
  EXPECT_EQ(pv.ScrollPosY(), 50);
  // Far past the right and bottom limits: the sheet stops there.
  QTest::mouseMove(vp, {-2000, -2000});
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX());
  EXPECT_EQ(pv.ScrollPosY(), pv.MaxScrollY());
  // The hand holds the sheet where it stopped: coming back, the sheet moves
  // only once the hand passes that point again.
  QTest::mouseMove(vp, {-1990, -2000});
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX());
  const int32_t heldAt = 200 - (pv.MaxScrollX() - 100);
  QTest::mouseMove(vp, {heldAt + 10, -2000});
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX() - 10);
  EXPECT_EQ(pv.ScrollPosY(), pv.MaxScrollY());

  QTest::mouseRelease(vp, Qt::LeftButton, {}, {heldAt + 10, -2000});
  EXPECT_FALSE(pv.Dragging());
  QTest::mouseMove(vp, {300, 300});
  EXPECT_EQ(pv.ScrollPosX(), pv.MaxScrollX() - 10) << "no drag after the release";
  EXPECT_EQ(vp->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(PreviewTest, WholePageSheetIsNotDragged) {
  Mode(smWholePage);
  const TRect r = pv.GetPageRect();
  const QPoint inside(r.Left + 10, r.Top + 10);
  EXPECT_EQ(pv.CursorAt(inside), Qt::ArrowCursor);
  QTest::mousePress(pv.viewport(), Qt::LeftButton, {}, inside);
  EXPECT_FALSE(pv.Dragging());
  EXPECT_TRUE(pv.hasFocus()) << "a click focuses the preview";
}

TEST_F(PreviewTest, PageIsClampedAndOnlyChangesAreReported) {
  for (TKPreviewScaleMode mode : {smPageWidth, smWholePage}) {
    Mode(mode);
    changes.clear();
    pv.SetPage(0);
    EXPECT_EQ(pv.Page(), 1);
    pv.SetPage(99);
    EXPECT_EQ(pv.Page(), 4);
    pv.SetPage(4);
    pv.NextPage();
    pv.PreviousPage();
    pv.FirstPage();
    EXPECT_EQ(changes, (std::vector<int32_t>{4, 3, 1})) << int(mode);
  }

  // A smaller range takes effect at the next SetPage.
  pv.SetPage(4);
  pd.Range = eprRange;
  pd.StartPage = 2;
  pd.EndPage = 3;
  pv.UpdatePrintData(pd);
  pv.SetPage(pv.Page());
  EXPECT_EQ(pv.Page(), 3);
  pv.SetPage(1);
  EXPECT_EQ(pv.Page(), 2);
}

TEST_F(PreviewTest, PaintsSheetBorderShadowAndThePageInPrinterPixels) {
  Mode(smWholePage);
  const QColor gray(0x80, 0x80, 0x80);
  pv.SetColorBkGnd(gray);
  pv.SetColorBorder(Qt::red);
  pv.SetColorBorderSel(Qt::yellow);
  pv.SetPage(2);
  ed.Mappings.clear();
  ed.PaintCalls.clear();
  const QImage img = pv.viewport()->grab().toImage();
  const TRect r = pv.GetPageRect();
  auto at = [&](int x, int y) { return img.pixelColor(x, y); };
  EXPECT_EQ(at(5, 5), gray);
  EXPECT_EQ(at(r.Left, r.Top + 10), QColor(Qt::red)) << "border";
  EXPECT_EQ(at(r.Right - 1, r.Bottom - 1), QColor(Qt::red));
  EXPECT_EQ(at(r.Right + 1, r.Top + 10), QColor(Qt::red)) << "shadow";
  EXPECT_EQ(at(r.Right + 1, r.Top + 1), gray) << "the shadow's corner is cut";
  EXPECT_EQ(at(r.Left + 1, r.Bottom + 1), gray);
  EXPECT_EQ(at(r.Right + 3, r.Top + 10), gray);

  // The row painter got page 2 mapped onto the sheet inside its border.
  ASSERT_FALSE(ed.PaintCalls.empty());
  EXPECT_EQ(ed.PaintCalls.back().PaintData.TopLine, pv.Settings().LinesPerPage);
  ASSERT_FALSE(ed.Mappings.empty());
  const QTransform m = ed.Mappings.back();
  // Whole page at 234 x 337: the height limits the scale.
  const double s = std::min(234.0 / 2360, 337.0 / 3400);
  EXPECT_NEAR(m.m11(), s, 1e-9);
  EXPECT_NEAR(m.m22(), s, 1e-9) << "the same scale both ways";
  EXPECT_EQ(m.map(QPointF(0, 0)), QPointF(r.Left + 1, r.Top + 1));

  ASSERT_TRUE(GiveFocus(&pv));
  const QImage focused = pv.viewport()->grab().toImage();
  EXPECT_EQ(focused.pixelColor(r.Left, r.Top + 10), QColor(Qt::yellow));
}

TEST_F(PreviewTest, EditorGoingAwayLeavesTheBackground) {
  auto* other = new TPrintTestEditor(150);
  other->SetBytes("abc");
  pv.SetHexEditor(other);
  pv.UpdatePrintData(pd);
  EXPECT_EQ(pv.EndPage(), 1);
  delete other;
  EXPECT_EQ(pv.HexEditor(), nullptr);
  EXPECT_FALSE(pv.verticalScrollBar()->isVisible());
  EXPECT_FALSE(pv.CanPrint());
  EXPECT_FALSE(pv.PrintOut());
  pv.SetScale(77);
  EXPECT_EQ(pv.CurrentScale(), 77);
  // The background follows the palette until it is given a colour.
  auto middle = [&] {
    const QImage img = pv.viewport()->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
  };
  QPalette pal = pv.palette();
  pal.setColor(QPalette::Active, QPalette::Dark, QColor(0x12, 0x34, 0x56));
  pv.setPalette(pal);
  EXPECT_EQ(middle(), QColor(0x12, 0x34, 0x56));
  pv.SetColorBkGnd(QColor(0x80, 0x00, 0x00));
  EXPECT_EQ(middle(), QColor(0x80, 0x00, 0x00));
  pv.UpdatePrintData(pd);  // ignored without an editor
  EXPECT_EQ(pv.EndPage(), 1);
}

TEST_F(PreviewTest, PrintOutMeasuresForThePrinter) {
  EXPECT_TRUE(pv.CanPrint()) << "the editor accepts the command without a printer";
  EXPECT_FALSE(pv.PrintOut());

  QTemporaryDir dir;
  const QString pdf = dir.filePath("preview.pdf");
  auto* printer = new TLoggingPdfPrinter(pdf, QPageSize(QPageSize::A4), 300);
  TPrinterScope scope{std::unique_ptr<TPrinter>(printer)};
  pd.Title = QStringLiteral("from preview");
  pv.UpdatePrintData(pd);
  const int32_t pages = pv.EndPage();
  EXPECT_TRUE(pv.PrintOut());
  EXPECT_EQ(printer->Log.substr(0, 16), "B(from preview) ");
  EXPECT_EQ(PdfPageCount(pdf), pages);
}

}  // namespace
