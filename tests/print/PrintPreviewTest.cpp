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

#include "print/PrintPreview.h"
#include "print/PrintSupport.h"

namespace {

// Keeps the painter's mapping seen by the row painter.
class MappingEditor : public PrintTestEditor {
 public:
  using PrintTestEditor::PrintTestEditor;
  // One world transform per paintLines call that had a painter, in call order; the paint test
  // reads the last one, which comes from the latest grab.
  std::vector<QTransform> mappings;
  void paintLines(const RowPaintData& paintData) override {
    // Records only when the canvas carries a painter, then always calls the base so the base
    // editor still logs its paintCalls, which the paint test also reads.
    if (QPainter* p = paintData.canvas->painter()) mappings.push_back(p->worldTransform());
    PrintTestEditor::paintLines(paintData);
  }
};

// Resizes the control until its client area has the given size (the bars
// it shows depend on the mode only).
void setClientSize(PrintPreview& pv, int w, int h) {
  // Each pass grows the widget by the gap between the wanted and actual client size. It repeats
  // because showing or hiding a bar can change the client area again. It stops after four tries,
  // and the caller's asserts catch a size never reached.
  for (int i = 0; i < 4 && (pv.clientWidth() != w || pv.clientHeight() != h); ++i) {
    pv.resize(pv.width() + w - pv.clientWidth(), pv.height() + h - pv.clientHeight());
  }
}

void wheel(QWidget* target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF pos(10, 10);
  // Only the vertical angle delta is set; 120 is one standard wheel notch, so 60 is half of one
  // and -150 is one notch and a quarter.
  QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                false);
  // sendEvent delivers at once, so the scroll position can be checked as soon as this returns.
  QApplication::sendEvent(target, &e);
}

// No printer: the default page of 2360 x 3400 pixels at 300 ppi on a
// 150-ppi screen, so the page is 1180 x 1700 screen pixels at 100 %.
// 5000 bytes in 40-pixel rows make four pages of 79 rows.
class PreviewTest : public testing::Test {
 protected:
  // The sizes in the class comment hold only with these 5000 bytes and the options cleared in pd;
  // SetUp asserts the resulting four pages.
  PreviewTest() {
    ed.setBytes(std::string(5000, 'x'));
    pd.options = {};
    pv.setFrame(false);
    pv.show();
    QApplication::setActiveWindow(&pv);
    // Activation may hand the focus to the control; clicks must earn it.
    pv.clearFocus();
    // The editor is linked before the print data is given: without an editor updatePrintData is
    // ignored, as the editor test shows.
    pv.setHexEditor(&ed);
    pv.updatePrintData(pd);
    // Logs every page the control reports, in order, so tests can check that a setPage landing on
    // the current page emits nothing.
    QObject::connect(&pv, &PrintPreview::pageChanged, [this](int page) { changes.push_back(page); });
  }

  // Every expected number below assumes pages 1..4. A failure here stops the test before its
  // checks run.
  void SetUp() override {
    ASSERT_EQ(pv.startPage(), 1);
    ASSERT_EQ(pv.endPage(), 4);
  }

  // The mode is set after the scale, and the client size last; the size is asserted because each
  // geometry number depends on the exact client area.
  void showInMode(PreviewScaleMode mode, int w = 663, int h = 400, int32_t scale = 100) {
    pv.setScale(scale);
    pv.setScaleMode(mode);
    setClientSize(pv, w, h);
    ASSERT_EQ(pv.clientWidth(), w);
    ASSERT_EQ(pv.clientHeight(), h);
  }

  // Sends a press and release straight to the control, whatever widget has the focus.
  void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&pv, Qt::Key(key), mods); }

  PrinterScope printer{std::make_unique<NoPrinter>()};
  MappingEditor ed{150};
  PrintData pd;
  PrintPreview pv;
  std::vector<int32_t> changes;
};

struct GeometryCase {
  const char* name;
  PreviewScaleMode mode;
  int32_t scale;
  int clientW, clientH;
  // maxScroll is canvas minus client and goes negative when the client is bigger. For example, 864
  // + 63 - 400 = 527 for PageWidth. currentScale is the sheet width over 1180 as a rounded
  // percentage.
  int32_t extentX, extentY, offsetX, offsetY, maxScrollX, maxScrollY, currentScale;
  bool horzBar;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class PreviewGeometryTest : public PreviewTest, public testing::WithParamInterface<GeometryCase> {};

TEST_P(PreviewGeometryTest, SheetSizePlaceAndScrollRange) {
  const GeometryCase& c = GetParam();
  showInMode(c.mode, c.clientW, c.clientH, c.scale);
  EXPECT_EQ(pv.pageExtentX(), c.extentX);
  EXPECT_EQ(pv.pageExtentY(), c.extentY);
  // The canvas is the sheet plus a fixed 63-pixel margin, with 30 of it before the sheet, as the
  // offsets show.
  EXPECT_EQ(pv.canvasWidth(), c.extentX + 63);
  EXPECT_EQ(pv.canvasHeight(), c.extentY + 63);
  EXPECT_EQ(pv.pageOffsetX(), c.offsetX);
  EXPECT_EQ(pv.pageOffsetY(), c.offsetY);
  EXPECT_EQ(pv.maxScrollX(), c.maxScrollX);
  EXPECT_EQ(pv.maxScrollY(), c.maxScrollY);
  EXPECT_EQ(pv.currentScale(), c.currentScale);
  EXPECT_EQ(pv.getPageRect(), (Rect{c.offsetX, c.offsetY, c.offsetX + c.extentX, c.offsetY + c.extentY}));
  EXPECT_EQ(pv.horizontalScrollBar()->isVisible(), c.horzBar);
  EXPECT_TRUE(pv.verticalScrollBar()->isVisible());
  // In whole-page mode the vertical bar counts pages rather than pixels (see the whole-page keys
  // test), so its pixel range is not checked here.
  if (c.mode != smWholePage) {
    EXPECT_EQ(pv.verticalScrollBar()->isEnabled(), c.maxScrollY > 0) << "a bar not needed is shown disabled";
    // A negative scroll range shows as a bar with maximum 0.
    EXPECT_EQ(pv.verticalScrollBar()->maximum(), std::max(c.maxScrollY, 0));
    EXPECT_EQ(pv.verticalScrollBar()->pageStep(), c.clientH);
  }
}

// Worked numbers. PageWidthNeverBelow40: 80 - 63 = 17 is below 40, so the sheet is 40 x 58, the
// canvas is 121 high, it is centred at 30 + 139, and currentScale is 40/1180, about 3 %. Scale100:
// maxScroll is 1243 - 663 = 580 and 1763 - 400 = 1363. Scale50: the canvas is 653 x 913, centred
// by (1000 - 653) / 2 = 173 and 43. WholePageLow: 400 - 63 = 337 high, and x is 30 + (663 - 297) /
// 2 = 213. WholePageNarrow: 300 - 63 = 237 wide, y is 30 + 298, and currentScale is 237/1180,
// about 20 %.
INSTANTIATE_TEST_SUITE_P(
    Modes, PreviewGeometryTest,
    testing::Values(
        // 663 - 63 = 600 wide, 600 * 1700 / 1180 = 864.4 high.
        GeometryCase{"PageWidth", smPageWidth, 100, 663, 400, 600, 864, 30, 30, 0, 527, 51, false},
        GeometryCase{"PageWidthNeverBelow40", smPageWidth, 100, 80, 400, 40, 58, 30, 30 + (400 - 121) / 2, 0, -279, 3,
                     false},
        GeometryCase{"Scale100IsThePageOnThisScreen", smScale, 100, 663, 400, 1180, 1700, 30, 30, 580, 1363, 100, true},
        // A client larger than the canvas centres the sheet; nothing scrolls.
        GeometryCase{"Scale50Centred", smScale, 50, 1000, 1000, 590, 850, 30 + 173, 30 + 43, -347, -87, 50, true},
        // Limited by the height: 337 high, 337 * 1180 / 1700 = 233.9 wide.
        GeometryCase{"WholePageLow", smWholePage, 100, 663, 400, 234, 337, 30 + 183, 30, 0, 0, 20, false},
        // Limited by the width: 237 wide, 237 * 1700 / 1180 = 341.4 high.
        GeometryCase{"WholePageNarrow", smWholePage, 100, 300, 1000, 237, 341, 30, 30 + 298, 0, 0, 20, false}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// Arrows move a tenth of the client (400 / 10 = 40 down, 663 / 10 = 66 across, truncated) and Page
// keys move a whole client height. Plain scrolling never emits pageChanged; only Ctrl+Home and
// Ctrl+End turn pages here.
TEST_F(PreviewTest, KeysScrollByTenthsAndPagesOfTheClientArea) {
  showInMode(smScale);
  key(Qt::Key_Down);
  EXPECT_EQ(pv.scrollPosY(), 40);
  key(Qt::Key_PageDown);
  EXPECT_EQ(pv.scrollPosY(), 440);
  key(Qt::Key_Up);
  EXPECT_EQ(pv.scrollPosY(), 400);
  key(Qt::Key_PageUp);
  key(Qt::Key_PageUp);
  EXPECT_EQ(pv.scrollPosY(), 0) << "clamped at the top";
  for (int i = 0; i < 5; ++i) key(Qt::Key_PageDown);
  EXPECT_EQ(pv.scrollPosY(), pv.maxScrollY()) << "clamped at the bottom";

  key(Qt::Key_Right);
  EXPECT_EQ(pv.scrollPosX(), 66);
  key(Qt::Key_End);
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX());
  key(Qt::Key_Left);
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX() - 66);
  key(Qt::Key_Home, Qt::AltModifier);
  // Combinations the control does not claim leave the position as it was.
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX() - 66) << "Alt+Home is not ours";
  key(Qt::Key_Home);
  EXPECT_EQ(pv.scrollPosX(), 0);
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(pv.scrollPosY(), pv.maxScrollY()) << "Ctrl+Down is not ours";

  EXPECT_TRUE(changes.empty());
  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(pv.page(), 4);
  key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(pv.page(), 1);
  EXPECT_EQ(changes, (std::vector<int32_t>{4, 1}));
}

// Each page key moves one page: 1 → 2 → 3 → 2. Down at the last page changes nothing and is not
// reported, so the log is {2, 3, 2, 4, 3}.
TEST_F(PreviewTest, WholePageKeysTurnPagesAndHomeEndWithoutCtrlDoNothing) {
  showInMode(smWholePage);
  key(Qt::Key_PageDown);
  key(Qt::Key_Down);
  EXPECT_EQ(pv.page(), 3);
  key(Qt::Key_Up);
  EXPECT_EQ(pv.page(), 2);
  key(Qt::Key_End);
  key(Qt::Key_Right);
  EXPECT_EQ(pv.page(), 2);
  EXPECT_EQ(pv.scrollPosX(), 0);
  key(Qt::Key_End, Qt::ControlModifier);
  key(Qt::Key_Down);
  EXPECT_EQ(pv.page(), 4);
  key(Qt::Key_PageUp);
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 3, 2, 4, 3}));
  // The bar value and printData().previewPage both track the page.
  EXPECT_EQ(pv.verticalScrollBar()->value(), 3) << "the bar scrolls through pages";
  EXPECT_EQ(pv.printData().previewPage, 3);
}

// The wheel keeps a signed remainder of the angle delta and scrolls one tenth of the client height
// per whole 120. Positive deltas scroll up. With Ctrl a notch scrolls a full client height.
TEST_F(PreviewTest, WheelCountsWholeNotches) {
  showInMode(smScale);
  key(Qt::Key_PageDown);
  ASSERT_EQ(pv.scrollPosY(), 400);
  wheel(pv.viewport(), 60);
  EXPECT_EQ(pv.scrollPosY(), 400) << "half a notch waits";
  EXPECT_EQ(pv.mouseWheelRemainder(), 60);
  wheel(pv.viewport(), 60);
  EXPECT_EQ(pv.scrollPosY(), 360) << "a notch away from the user scrolls up a tenth";
  EXPECT_EQ(pv.mouseWheelRemainder(), 0);
  wheel(pv.viewport(), -120);
  EXPECT_EQ(pv.scrollPosY(), 400);
  wheel(pv.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(pv.scrollPosY(), 800) << "with Ctrl a whole client height";
  wheel(pv.viewport(), -150);
  EXPECT_EQ(pv.scrollPosY(), 840);
  EXPECT_EQ(pv.mouseWheelRemainder(), -30) << "the remainder keeps its sign";

  // The -30 remainder survives the mode change and joins the next -120 to make one notch, turning
  // page 1 to 2.
  showInMode(smWholePage);
  wheel(pv.viewport(), -120);
  EXPECT_EQ(pv.page(), 2) << "-30 - 120 is one notch";
  wheel(pv.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(pv.page(), 4) << "ten pages, clamped";
}

// Bar actions scroll by the same tenths and client heights as the keys, and using a bar takes the
// focus.
TEST_F(PreviewTest, ScrollBarStepsByTenthsOrPages) {
  showInMode(smScale);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(pv.scrollPosY(), 40);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(pv.scrollPosY(), 440);
  pv.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX());
  EXPECT_EQ(pv.horizontalScrollBar()->value(), pv.maxScrollX());
  EXPECT_TRUE(pv.hasFocus()) << "using a bar focuses the preview";
  // The bar's "Scroll here" sets its value without an action.
  pv.verticalScrollBar()->setValue(200);
  EXPECT_EQ(pv.scrollPosY(), 200);
  pv.horizontalScrollBar()->setValue(10);
  EXPECT_EQ(pv.scrollPosX(), 10);

  // In whole-page mode the bar's steps and values are page numbers.
  showInMode(smWholePage);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(pv.page(), 2);
  pv.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(pv.page(), 4);
  pv.verticalScrollBar()->setValue(3);
  EXPECT_EQ(pv.page(), 3);
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 4, 3}));
}

// Dragging moves the scroll by the opposite of the hand's movement. A press at (300, 300) and a
// move to (200, 250) give a scroll of (100, 50). The cursor is an open hand over the sheet and a
// closed hand while dragging.
TEST_F(PreviewTest, DraggedSheetFollowsTheHandUntilAnEdge) {
  showInMode(smScale);
  QWidget* vp = pv.viewport();
  EXPECT_EQ(pv.cursorAt({100, 100}), Qt::OpenHandCursor);
  EXPECT_EQ(pv.cursorAt({10, 10}), Qt::ArrowCursor) << "outside the sheet";

  QTest::mousePress(vp, Qt::LeftButton, {}, {300, 300});
  ASSERT_TRUE(pv.dragging());
  EXPECT_EQ(vp->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseMove(vp, {200, 250});
  EXPECT_EQ(pv.scrollPosX(), 100);
  EXPECT_EQ(pv.scrollPosY(), 50);
  // Far past the right and bottom limits: the sheet stops there.
  QTest::mouseMove(vp, {-2000, -2000});
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX());
  EXPECT_EQ(pv.scrollPosY(), pv.maxScrollY());
  // The hand holds the sheet where it stopped: coming back, the sheet moves
  // only once the hand passes that point again.
  QTest::mouseMove(vp, {-1990, -2000});
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX());
  // Past the limit the hand's anchor is rebased where the sheet stopped. With maxScrollX 580,
  // heldAt is 200 - 480 = -280, and moving to -270 gives 570.
  const int32_t heldAt = 200 - (pv.maxScrollX() - 100);
  QTest::mouseMove(vp, {heldAt + 10, -2000});
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX() - 10);
  EXPECT_EQ(pv.scrollPosY(), pv.maxScrollY());

  QTest::mouseRelease(vp, Qt::LeftButton, {}, {heldAt + 10, -2000});
  EXPECT_FALSE(pv.dragging());
  QTest::mouseMove(vp, {300, 300});
  EXPECT_EQ(pv.scrollPosX(), pv.maxScrollX() - 10) << "no drag after the release";
  EXPECT_EQ(vp->cursor().shape(), Qt::OpenHandCursor);
}

// A whole-page sheet shows the arrow and ignores a drag, yet a click still focuses the control.
TEST_F(PreviewTest, WholePageSheetIsNotDragged) {
  showInMode(smWholePage);
  const Rect r = pv.getPageRect();
  const QPoint inside(r.left + 10, r.top + 10);
  EXPECT_EQ(pv.cursorAt(inside), Qt::ArrowCursor);
  QTest::mousePress(pv.viewport(), Qt::LeftButton, {}, inside);
  EXPECT_FALSE(pv.dragging());
  EXPECT_TRUE(pv.hasFocus()) << "a click focuses the preview";
}

// setPage clamps to 1..4 and reports only real changes. setPage(4) at page 4, and nextPage at the
// last page, add nothing, which leaves {4, 3, 1}. The previous loop ends on page 1, so the next
// mode's setPage(0) is silent.
TEST_F(PreviewTest, PageIsClampedAndOnlyChangesAreReported) {
  for (PreviewScaleMode mode : {smPageWidth, smWholePage}) {
    showInMode(mode);
    changes.clear();
    pv.setPage(0);
    EXPECT_EQ(pv.page(), 1);
    pv.setPage(99);
    EXPECT_EQ(pv.page(), 4);
    pv.setPage(4);
    pv.nextPage();
    pv.previousPage();
    pv.firstPage();
    EXPECT_EQ(changes, (std::vector<int32_t>{4, 3, 1})) << int(mode);
  }

  // A smaller range takes effect at the next setPage.
  pv.setPage(4);
  pd.range = eprRange;
  pd.startPage = 2;
  pd.endPage = 3;
  pv.updatePrintData(pd);
  // A narrower range leaves the current page until the next setPage: 4 clamps to 3, then 1 clamps
  // to 2.
  pv.setPage(pv.page());
  EXPECT_EQ(pv.page(), 3);
  pv.setPage(1);
  EXPECT_EQ(pv.page(), 2);
}

// The viewport is grabbed with page 2 showing. The border lies on the page rect's edge pixels. The
// shadow starts right of and below it, but it is offset so that its top-right and bottom-left
// corners stay background. It does not reach right + 3.
TEST_F(PreviewTest, PaintsSheetBorderShadowAndThePageInPrinterPixels) {
  showInMode(smWholePage);
  const QColor gray(0x80, 0x80, 0x80);
  pv.setColorBackground(gray);
  pv.setColorBorder(Qt::red);
  pv.setColorBorderSel(Qt::yellow);
  pv.setPage(2);
  ed.mappings.clear();
  ed.paintCalls.clear();
  const QImage img = pv.viewport()->grab().toImage();
  const Rect r = pv.getPageRect();
  auto at = [&](int x, int y) { return img.pixelColor(x, y); };
  EXPECT_EQ(at(5, 5), gray);
  EXPECT_EQ(at(r.left, r.top + 10), QColor(Qt::red)) << "border";
  EXPECT_EQ(at(r.right - 1, r.bottom - 1), QColor(Qt::red));
  EXPECT_EQ(at(r.right + 1, r.top + 10), QColor(Qt::red)) << "shadow";
  EXPECT_EQ(at(r.right + 1, r.top + 1), gray) << "the shadow's corner is cut";
  EXPECT_EQ(at(r.left + 1, r.bottom + 1), gray);
  EXPECT_EQ(at(r.right + 3, r.top + 10), gray);

  // The row painter got page 2 mapped onto the sheet inside its border.
  ASSERT_FALSE(ed.paintCalls.empty());
  // Rows count from 0, so page 2 starts at row linesPerPage.
  EXPECT_EQ(ed.paintCalls.back().paintData.topLine, pv.settings().linesPerPage);
  ASSERT_FALSE(ed.mappings.empty());
  const QTransform m = ed.mappings.back();
  // Whole page at 234 x 337: the height limits the scale.
  const double s = std::min(234.0 / 2360, 337.0 / 3400);
  EXPECT_NEAR(m.m11(), s, 1e-9);
  EXPECT_NEAR(m.m22(), s, 1e-9) << "the same scale both ways";
  // The page origin maps one pixel inside the border.
  EXPECT_EQ(m.map(QPointF(0, 0)), QPointF(r.left + 1, r.top + 1));

  // With the focus, the border is drawn in the selection colour.
  ASSERT_TRUE(giveFocus(&pv));
  const QImage focused = pv.viewport()->grab().toImage();
  EXPECT_EQ(focused.pixelColor(r.left, r.top + 10), QColor(Qt::yellow));
}

// Deleting the linked editor clears the control's pointer, hides the bar and disables printing.
// Scale settings still apply.
TEST_F(PreviewTest, EditorGoingAwayLeavesTheBackground) {
  auto* other = new PrintTestEditor(150);
  other->setBytes("abc");
  pv.setHexEditor(other);
  pv.updatePrintData(pd);
  EXPECT_EQ(pv.endPage(), 1);
  delete other;
  EXPECT_EQ(pv.hexEditor(), nullptr);
  EXPECT_FALSE(pv.verticalScrollBar()->isVisible());
  EXPECT_FALSE(pv.canPrint());
  EXPECT_FALSE(pv.printOut());
  pv.setScale(77);
  EXPECT_EQ(pv.currentScale(), 77);
  // The background follows the palette until it is given a colour.
  auto middle = [&] {
    const QImage img = pv.viewport()->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
  };
  QPalette pal = pv.palette();
  pal.setColor(QPalette::Active, QPalette::Dark, QColor(0x12, 0x34, 0x56));
  pv.setPalette(pal);
  EXPECT_EQ(middle(), QColor(0x12, 0x34, 0x56));
  pv.setColorBackground(QColor(0x80, 0x00, 0x00));
  EXPECT_EQ(middle(), QColor(0x80, 0x00, 0x00));
  // Without an editor the page count keeps its last value.
  pv.updatePrintData(pd);  // ignored without an editor
  EXPECT_EQ(pv.endPage(), 1);
}

// With no printer, canPrint holds but printOut fails.
TEST_F(PreviewTest, PrintOutMeasuresForThePrinter) {
  EXPECT_TRUE(pv.canPrint()) << "the editor accepts the command without a printer";
  EXPECT_FALSE(pv.printOut());

  QTemporaryDir dir;
  const QString pdf = dir.filePath("preview.pdf");
  auto* printer = new LoggingPdfPrinter(pdf, QPageSize(QPageSize::A4), 300);
  PrinterScope scope{std::unique_ptr<Printer>(printer)};
  pd.title = QStringLiteral("from preview");
  // The page count is read after updatePrintData, with the PDF printer installed, so it reflects
  // that printer's A4 page at 300 ppi. The PDF must have exactly that many pages.
  pv.updatePrintData(pd);
  const int32_t pages = pv.endPage();
  EXPECT_TRUE(pv.printOut());
  // The printer log opens with the job begin and the title from pd.
  EXPECT_EQ(printer->log.substr(0, 16), "B(from preview) ");
  EXPECT_EQ(pdfPageCount(pdf), pages);
}

}  // namespace
