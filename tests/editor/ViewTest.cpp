// The caret, the scroll range and bars, the wheel, the mouse and the focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Caret.h"
#include "support/TestEditor.h"

namespace {

// Builds a wheel event at viewport point (100, 100) whose vertical angle delta is `delta`, with no
// pixel delta, and sends it straight to the viewport, so the editor has handled it before this
// returns. The wheel cases show that a positive delta scrolls toward the start.
void wheel(HexView& hex, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF pos(100, 100);
  QWheelEvent e(pos, hex.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(hex.viewport(), &e);
}

// A 1000-byte buffer (63 rows) in a view of 20 rows: topLine runs 0 .. 44.
struct TallEditor : TestHexEditor {
  TallEditor() : TestHexEditor(800, 400) { setBytes(std::string(1000, 'x')); }
};

// ------------------------------------------------------------------- caret

TEST(Caret, SizeFollowsModeFontAndLines) {
  // A negative fontHeight is a pixel height. Each case gives the caret width and height expected
  // for that mix of font, line height, overwrite mode and horizontal lines.
  struct Case {
    const char* name;
    int32_t fontHeight;
    int32_t lineHeight;
    bool overwrite;
    bool horzLines;
    int32_t width, height;
  };
  const Case cases[] = {
      {"insert, font 15", -15, 20, false, false, 2, 20}, {"insert, font 40", -40, 20, false, false, 3, 20},
      {"overwrite", -15, 20, true, false, 10, 20},       {"lines, 19 high", -15, 19, false, true, 2, 18},
      {"lines, 60 high", -15, 60, true, true, 10, 58},
  };
  for (const Case& c : cases) {
    TestHexEditor hex;
    hex.fixedLineHeight = c.lineHeight;
    // Applies the fixed line height before the focus creates the caret, so the caret's height
    // comes from that line height.
    hex.applyMetrics();
    // The focus comes first, so each later change must resize a caret that already exists.
    ASSERT_TRUE(giveFocus(&hex));
    hex.viewFont().setHeight(c.fontHeight);
    if (c.overwrite) hex.setOverwriteMode(true);
    if (c.horzLines) hex.setDrawStyles(hex.drawStyles() | DrawStyles{edHorzLines});
    ASSERT_TRUE(hex.caret().created()) << c.name;
    EXPECT_EQ(hex.caret().rect().width(), c.width) << c.name;
    EXPECT_EQ(hex.caret().rect().height(), c.height) << c.name;
  }
}

TEST(Caret, LifeAcrossFocusAreaEnabledAndVisibility) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new TestHexEditor(800, 400);
  auto* other = new QLineEdit(&window);
  layout->addWidget(hex);
  layout->addWidget(other);
  window.resize(900, 600);
  window.show();
  hex->setState("00 11 2|2 33");
  // Both the editor's flag and the platform caret must agree, so a caret that is destroyed while
  // the flag stays set still fails.
  auto created = [&] { return hex->states().testFlag(esCaretCreated) && hex->caret().created(); };
  EXPECT_FALSE(created()) << "no caret without the focus";

  ASSERT_TRUE(giveFocus(hex));
  EXPECT_TRUE(created());
  EXPECT_TRUE(hex->caret().visible());
  // In "2|2" the caret sits between the two digits of byte 2, which is position {2, 1} in the
  // digits column.
  EXPECT_EQ(hex->caret().rect().left, hex->selToPoint({2, 1}, eaDigits).x());

  // A click on the address column: no caret there.
  QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, QPoint(50, 5));
  // A click on the address column moves the edit area there and destroys the caret.
  EXPECT_EQ(hex->editArea(), eaAddress);
  EXPECT_FALSE(created());
  QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, QPoint(545, 5));
  EXPECT_EQ(hex->editArea(), eaText);
  EXPECT_TRUE(created());
  EXPECT_EQ(hex->caret().rect().left, 550) << "the text cell of byte 2";

  ASSERT_TRUE(giveFocus(other));
  EXPECT_FALSE(created());
  ASSERT_TRUE(giveFocus(hex));
  EXPECT_TRUE(created());

  // A disabled editor loses its caret. After it is enabled again, it needs the focus back before
  // the caret returns.
  hex->setEnabled(false);
  EXPECT_FALSE(created());
  hex->setEnabled(true);
  ASSERT_TRUE(giveFocus(hex));
  EXPECT_TRUE(created());

  // Hidden while focused: the focus and the caret go, although no command
  // runs on a hidden control.
  hex->hide();
  EXPECT_FALSE(created());
  EXPECT_FALSE(hex->caret().visible());
}

TEST(Caret, BlinksAtTheDesktopRate) {
  // The flash time is global application state. It is restored only after the block, so the editor
  // is already destroyed by then.
  const int saved = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(200);
  {
    TestHexEditor hex;
    ASSERT_TRUE(giveFocus(&hex));
    hex.setState("00 |11");  // moving the caret restarts the blink on
    ASSERT_TRUE(hex.caret().blinkOn());
    // With a 200 ms flash time, both the off phase and the on phase must come well inside the
    // one-second limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hex.caret().blinkOn(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hex.caret().blinkOn(); }, 1000));
  }
  QApplication::setCursorFlashTime(saved);
}

TEST(Caret, IsDrawnOverTheRows) {
  TestHexEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setState("00 |11");
  ASSERT_TRUE(hex.caret().visible() && hex.caret().blinkOn());
  const Rect r = hex.caret().rect();
  // Samples the caret's left column at half its height, a pixel that the caret surely covers.
  const QPoint inside(r.left, r.top + r.height() / 2);
  const QRgb withCaret = hex.viewport()->grab().toImage().pixel(inside);
  hex.caret().hide();
  const QRgb without = hex.viewport()->grab().toImage().pixel(inside);
  // XOR with 0x00FFFFFF flips the red, green and blue bytes and keeps alpha, so the pixel under
  // the caret must be the exact inverse of the pixel without it.
  EXPECT_EQ(withCaret, without ^ 0x00FFFFFFu) << "the caret inverts the cell under it";
}

// ------------------------------------------------------ scroll range and bars

TEST(ScrollBars, RangeAndPageFollowTheView) {
  TallEditor hex;
  hex.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  hex.resize(800, 400);
  // Flushes the posted events, so the range and the bar visibility are updated before they are
  // read.
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  QScrollBar* bar = hex.verticalScrollBar();
  ASSERT_EQ(hex.visibleLines(), 20);
  EXPECT_EQ(bar->minimum(), 0);
  // With 63 rows and 20 visible, 63 - 20 + 1 = 44.
  EXPECT_EQ(bar->maximum(), 44) << "63 rows, 20 visible, maximum - page + 1";
  EXPECT_EQ(bar->pageStep(), 20);
  EXPECT_TRUE(bar->isVisible());

  // 100 bytes fill 7 rows, which fit in 20, so the range collapses to 0 and the as-needed bar
  // hides.
  hex.setBytes(std::string(100, 'x'));
  QApplication::processEvents();
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_FALSE(bar->isVisible());
}

// A bar switched on later shows the view's range at once.
TEST(ScrollBars, BarSwitchedOnLaterHasTheRange) {
  TallEditor hex;
  hex.resize(800, 400);
  hex.show();
  QApplication::sendPostedEvents();
  // The policy changes only after the view is shown and sized, so the bar must take the range the
  // view already holds.
  hex.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QApplication::processEvents();
  EXPECT_EQ(hex.verticalScrollBar()->maximum(), 44);
  EXPECT_TRUE(hex.verticalScrollBar()->isVisible());
}

TEST(ScrollBars, ActionsMoveTheView) {
  TallEditor hex;
  hex.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  hex.resize(800, 400);
  QApplication::sendPostedEvents();
  QScrollBar* bar = hex.verticalScrollBar();
  // The state is saved so the test can check that none of the scroll actions below moves the
  // selection.
  const EditorState selection = hex.state();
  struct Step {
    QAbstractSlider::SliderAction action;
    int32_t topLine;
  };
  // Trace from 0: +1 gives 1, page steps give 21 and 41, and the third page step is clamped to 44
  // instead of 61. SliderToMinimum and SliderToMaximum leave the view where it is. A page back
  // gives 24, and a single step back gives 23.
  const Step steps[] = {
      {QAbstractSlider::SliderSingleStepAdd, 1}, {QAbstractSlider::SliderPageStepAdd, 21},
      {QAbstractSlider::SliderPageStepAdd, 41},  {QAbstractSlider::SliderPageStepAdd, 44},
      {QAbstractSlider::SliderToMinimum, 44},    {QAbstractSlider::SliderPageStepSub, 24},
      {QAbstractSlider::SliderToMaximum, 24},    {QAbstractSlider::SliderSingleStepSub, 23},
  };
  for (const Step& s : steps) {
    bar->triggerAction(s.action);
    EXPECT_EQ(hex.topLine(), s.topLine) << "action " << s.action;
    EXPECT_EQ(bar->value(), s.topLine) << "action " << s.action;
  }
  // The thumb dragged, and the bar's "Scroll here".
  bar->setSliderDown(true);
  bar->setSliderPosition(30);
  bar->setSliderDown(false);
  EXPECT_EQ(hex.topLine(), 30);
  bar->setValue(5);
  EXPECT_EQ(hex.topLine(), 5);
  EXPECT_EQ(hex.state(), selection) << "scrolling never moves the caret";
}

TEST(ScrollBars, ClickOnABarFocusesTheEditor) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new TallEditor;
  auto* other = new QLineEdit(&window);
  layout->addWidget(hex);
  layout->addWidget(other);
  window.resize(700, 500);
  window.show();
  hex->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  hex->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ASSERT_TRUE(giveFocus(other));
  // The action is triggered while the line edit has the focus. The editor must take the focus and
  // still scroll one row.
  hex->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(hex->hasFocus());
  EXPECT_EQ(hex->topLine(), 1);
}

// More rows than an int counts: the thumb maps onto the rows in proportion,
// and the steps still move by rows.
TEST(ScrollBars, ThumbReachesEveryPartOfTheLargestBuffer) {
  TestHexEditor hex(800, 400);
  // With one byte per row the largest buffer has more rows than INT32_MAX, so the bar cannot count
  // rows one to one.
  hex.setLineSize(1);
  hex.adoptZeroBuffer(HexMaxSize);
  hex.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  hex.resize(800, 400);
  QApplication::sendPostedEvents();
  QScrollBar* bar = hex.verticalScrollBar();
  const int64_t maxTop = hex.getMaxTopLine(0);
  ASSERT_GT(maxTop, INT32_MAX);
  const int steps = bar->maximum();
  ASSERT_GT(steps, 1000);
  const auto dragTo = [&](int value) {
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
    bar->setSliderDown(false);
  };
  // Each bar value covers about maxTop / steps rows. The +1 rounds that up, and the result is the
  // tolerance for where a mid-range drag lands.
  const int64_t rowsPerStep = maxTop / steps + 1;
  dragTo(steps / 2);
  EXPECT_LE(std::abs(hex.topLine() - maxTop / 2), rowsPerStep);
  dragTo(steps);
  // A drag to the bar's end must land exactly on the last topLine, not only near it.
  EXPECT_EQ(hex.topLine(), maxTop);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // The single step moves one row, while the bar value stays at its maximum because one row is
  // less than a bar step.
  EXPECT_EQ(hex.topLine(), maxTop - 1);
  EXPECT_EQ(bar->value(), steps);
  dragTo(0);
  EXPECT_EQ(hex.topLine(), 0);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(hex.topLine(), 1);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // A page step moves by visibleLines rows, not by a scaled bar step.
  EXPECT_EQ(hex.topLine(), 1 + hex.visibleLines());
  // Keys reach the last row, and the thumb follows.
  ASSERT_TRUE(hex.moveToEnd());
  // moveToEnd leaves topLine one short of getMaxTopLine, and the thumb still shows the end.
  EXPECT_EQ(hex.topLine(), maxTop - 1);
  EXPECT_EQ(bar->value(), steps);
}

// A buffer whose rows fit the bar's range is scrolled row by row.
TEST(ScrollBars, ThumbCountsRowsOfABufferThatFits) {
  TestHexEditor hex(800, 400);
  hex.setLineSize(1);
  // 2^29 rows fit in an int, so the bar maximum equals maxTop and each drag position below is a
  // row number as it stands.
  hex.adoptZeroBuffer(int64_t(1) << 29);
  hex.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  hex.resize(800, 400);
  QApplication::sendPostedEvents();
  QScrollBar* bar = hex.verticalScrollBar();
  const int64_t maxTop = hex.getMaxTopLine(0);
  ASSERT_EQ(bar->maximum(), maxTop);
  for (int row : {int(maxTop), 123456789, 65537, int(maxTop) - 1}) {
    bar->setSliderDown(true);
    bar->setSliderPosition(row);
    bar->setSliderDown(false);
    EXPECT_EQ(hex.topLine(), row);
  }
}

TEST(ScrollBars, RangeClampsTheScrollPosition) {
  TallEditor hex;
  hex.scrollBy(0, 40, true);
  EXPECT_EQ(hex.topLine(), 40);
  // At 600 pixels there are 30 rows, so topLine 40 is clamped to 63 - 30 + 1 = 34.
  hex.setClientSize(800, 600);  // 30 rows: the largest topLine is 34
  EXPECT_EQ(hex.topLine(), 34);
  hex.scrollBy(0, -100, true);
  EXPECT_EQ(hex.topLine(), 0);
}

// ------------------------------------------------------------------- wheel

TEST(Wheel, NotchesAndRemainders) {
  struct Case {
    const char* name;
    std::vector<int> deltas;
    Qt::KeyboardModifiers modifiers;
    std::vector<int32_t> topLines;  // after each delta, from topLine 20
  };
  const Case cases[] = {
      {"a notch away scrolls 3 rows up", {120}, Qt::NoModifier, {17}},
      {"a notch toward", {-120, -120}, Qt::NoModifier, {23, 26}},
      {"thirds of a notch", {40, 40, 40, 40, 40, 40}, Qt::NoModifier, {20, 20, 17, 17, 17, 14}},
      {"a touchpad's small steps", {15, 15, 15, 15, 15, 15, 15, 15}, Qt::NoModifier, {20, 20, 20, 20, 20, 20, 20, 17}},
      {"back and forth", {60, -90, -90}, Qt::NoModifier, {20, 20, 23}},
      {"Ctrl scrolls a page", {-120}, Qt::ControlModifier, {40}},
      {"stops at the end", {-240, -240, -240, -240}, Qt::NoModifier, {26, 32, 38, 44}},
  };
  // Each case starts at topLine 20 with a selection of one nibble. The check after the loop shows
  // that wheeling never moves the selection end.
  for (const Case& c : cases) {
    TallEditor hex;
    hex.scrollBy(0, 20, true);
    hex.setRawSelection({5, 0}, {5, 1});
    for (size_t i = 0; i < c.deltas.size(); ++i) {
      wheel(hex, c.deltas[i], c.modifiers);
      EXPECT_EQ(hex.topLine(), c.topLines[i]) << c.name << ", delta " << i;
    }
    EXPECT_EQ(hex.selEnd(), (HexPosition{5, 1})) << c.name;
  }
}

// 60 then -100 leaves a remainder of -40, the sum, not a reset on the change of sign. Another -80
// makes -120, a full notch: 3 rows down to 23, with nothing left over.
TEST(Wheel, RemainderKeepsTheSignOfTheSum) {
  TallEditor hex;
  hex.scrollBy(0, 20, true);
  wheel(hex, 60);
  wheel(hex, -100);
  EXPECT_EQ(hex.mouseWheelRemainder(), -40);
  wheel(hex, -80);
  EXPECT_EQ(hex.topLine(), 23);
  EXPECT_EQ(hex.mouseWheelRemainder(), 0);
}

TEST(Wheel, AtTheTopNothingChanges) {
  TallEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  QApplication::processEvents();
  const Rect caretBefore = hex.caret().rect();
  // A notch up at topLine 0 must change neither the view nor the caret rectangle.
  wheel(hex, 120);
  EXPECT_EQ(hex.topLine(), 0);
  EXPECT_EQ(hex.caret().rect(), caretBefore);
}

TEST(Wheel, CaretStaysAtItsByteWhenScrolledOutOfView) {
  TallEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  hex.setState("00 |11 22");
  hex.setBytes(std::string(1000, 'x'));
  hex.setRawSelection({17, 1}, {17, 1});
  // Two notches toward the end scroll 6 rows. Byte 17 is on row 1, so its caret top is (1 - 6) *
  // 20 = -100, above the viewport, and the caret is not destroyed.
  wheel(hex, -240);  // 6 rows toward the end
  EXPECT_EQ(hex.topLine(), 6);
  EXPECT_EQ(hex.selEnd(), (HexPosition{17, 1}));
  EXPECT_TRUE(hex.caret().created());
  EXPECT_EQ(hex.caret().rect().top, -100);
}

// ------------------------------------------------------------------- mouse

TEST(Mouse, ClicksPlaceTheCaret) {
  TallEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  QWidget* v = hex.viewport();
  // y 25 is on row 1 (20-pixel rows), and with 16 bytes to a row the byte there is 16 + 5 = 21, on
  // its second digit.
  QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(245, 25));
  EXPECT_EQ(hex.selEnd(), (HexPosition{21, 1}));
  EXPECT_EQ(hex.selStart(), (HexPosition{21, 1}));

  // y 65 is on row 3, so the byte there is 48 + 5 = 53, on its first digit. The anchor stays at
  // 21.
  QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, QPoint(241, 65));
  EXPECT_EQ(hex.selStart(), (HexPosition{21, 1})) << "Shift-click extends from the anchor";
  EXPECT_EQ(hex.selEnd(), (HexPosition{53, 0}));

  // A right click, a double click and a click past every column must all leave the selection and
  // the edit area as they were.
  QTest::mouseClick(v, Qt::RightButton, {}, QPoint(120, 5));
  QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(120, 5));
  QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(700, 5));  // right of every column
  EXPECT_EQ(hex.selStart(), (HexPosition{21, 1}));
  EXPECT_EQ(hex.selEnd(), (HexPosition{53, 0}));
  EXPECT_EQ(hex.editArea(), eaDigits);
}

TEST(Mouse, ClickFocusesTheEditor) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hex = new TallEditor;
  auto* other = new QLineEdit(&window);
  layout->addWidget(hex);
  layout->addWidget(other);
  window.show();
  ASSERT_TRUE(giveFocus(other));
  // A click on the viewport of an unfocused editor must give it the focus and create its caret.
  QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, QPoint(245, 25));
  EXPECT_TRUE(hex->hasFocus());
  EXPECT_TRUE(hex->states().testFlag(esCaretCreated));
}

TEST(Mouse, DragStaysInItsColumn) {
  TallEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  QWidget* v = hex.viewport();
  QTest::mousePress(v, Qt::LeftButton, {}, QPoint(141, 5));  // {1, 0}
  EXPECT_TRUE(hex.states().testFlag(esMouseSelecting));
  // Row 2, column 5, second digit: 32 + 5 = 37.
  QTest::mouseMove(v, QPoint(245, 45));
  EXPECT_EQ(hex.selEnd(), (HexPosition{37, 1}));
  // Over the text column the drag stays in the digits column and clamps to 48 = 3 * 16, the first
  // byte of the next row.
  QTest::mouseMove(v, QPoint(600, 45));  // over the text column
  EXPECT_EQ(hex.selEnd(), (HexPosition{48, 0})) << "the start of the next row";
  EXPECT_EQ(hex.editArea(), eaDigits);
  QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(600, 45));
  EXPECT_FALSE(hex.states().testFlag(esMouseSelecting));
  EXPECT_EQ(hex.selStart(), (HexPosition{1, 0}));

  // A press over no column starts no drag.
  QTest::mousePress(v, Qt::LeftButton, {}, QPoint(750, 5));
  EXPECT_FALSE(hex.states().testFlag(esMouseSelecting));
  QTest::mouseMove(v, QPoint(245, 45));
  QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(245, 45));
  EXPECT_EQ(hex.selEnd(), (HexPosition{48, 0}));
}

TEST(Mouse, AutoScrollStepGrowsWithTheDistance) {
  struct Case {
    const char* name;
    int y;
    int32_t step;
  };
  const Case cases[] = {
      {"5 pixels below", 405, 1},
      {"45 pixels below", 445, 3},
      {"45 pixels above", -45, -3},
  };
  for (const Case& c : cases) {
    TallEditor hex;
    // scrollSpeed is the timer interval in milliseconds, and the test checks it against
    // interval().
    hex.setScrollSpeed(100);
    hex.scrollBy(0, 20, true);
    ASSERT_TRUE(giveFocus(&hex));
    QWidget* v = hex.viewport();
    // Presses on row 20 + 205 / 20 = 30, at the byte in column 1: 30 * 16 + 1 = 481. That byte
    // stays the anchor.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(141, 205));
    const QPoint outside(300, c.y);
    // Both the real pointer and the synthetic move are placed outside the viewport, so they agree
    // on where the pointer is.
    QCursor::setPos(v->mapToGlobal(outside));
    QTest::mouseMove(v, outside);
    EXPECT_EQ(hex.scrollDeltaY(), c.step) << c.name;
    EXPECT_EQ(hex.topLine(), 20 + c.step) << c.name << ": the first step is taken at once";
    EXPECT_TRUE(hex.scrollTimer()->isActive()) << c.name;
    EXPECT_EQ(hex.scrollTimer()->interval(), 100) << c.name;
    EXPECT_TRUE(hex.caretInView()) << c.name;

    // Calls the tick handler directly, so one step is taken without waiting on the timer.
    hex.scrollTimerTick();
    EXPECT_EQ(hex.topLine(), 20 + 2 * c.step) << c.name;
    EXPECT_TRUE(hex.caretInView()) << c.name;
    // Moves outside the view do nothing while the timer runs.
    QTest::mouseMove(v, QPoint(300, c.y + (c.y > 0 ? 100 : -100)));
    EXPECT_EQ(hex.topLine(), 20 + 2 * c.step) << c.name;

    // The timer does the work at scrollSpeed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hex.topLine() == 20 + 3 * c.step; }, 1000)) << c.name;
    QTest::mouseRelease(v, Qt::LeftButton, {}, outside);
    // The tick after the release stops the timer and adds no fourth step.
    hex.scrollTimerTick();
    EXPECT_FALSE(hex.scrollTimer()->isActive()) << c.name << ": the tick after the release stops it";
    EXPECT_EQ(hex.topLine(), 20 + 3 * c.step) << c.name;
    EXPECT_EQ(hex.selStart(), (HexPosition{481, 0})) << c.name;
  }
}

TEST(Mouse, AutoScrollStopsWhenThePointerReturns) {
  TallEditor hex;
  ASSERT_TRUE(giveFocus(&hex));
  QWidget* v = hex.viewport();
  QTest::mousePress(v, Qt::LeftButton, {}, QPoint(141, 205));
  // The pointer goes 20 pixels below the 400-pixel view, which starts auto-scroll.
  QCursor::setPos(v->mapToGlobal(QPoint(141, 420)));
  QTest::mouseMove(v, QPoint(141, 420));
  ASSERT_TRUE(hex.scrollTimer()->isActive());
  QCursor::setPos(v->mapToGlobal(QPoint(141, 300)));
  QTest::mouseMove(v, QPoint(141, 300));
  // Back inside the view, the next tick stops the timer, while the mouse selection goes on until
  // the release.
  hex.scrollTimerTick();
  EXPECT_FALSE(hex.scrollTimer()->isActive());
  EXPECT_TRUE(hex.states().testFlag(esMouseSelecting));
  QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(141, 300));
}

TEST(Mouse, AutoScrollOntoTheLastRowRepaintsAndPlacesTheCaret) {
  // Regression: at the end of the data the view scrolls by one more row
  // while the moving end stays on the last row; nothing repainted the view
  // or moved the caret then.
  TallEditor hex;
  hex.scrollBy(0, 43, true);  // rows 43 .. 62 visible, 62 the last one
  ASSERT_TRUE(giveFocus(&hex));
  QWidget* v = hex.viewport();
  // y 385 is on row 43 + 19 = 62, the last row, so the press lands at 62 * 16 + 1 = 993.
  QTest::mousePress(v, Qt::LeftButton, {}, QPoint(141, 385));
  ASSERT_EQ(hex.selEnd(), (HexPosition{993, 0}));
  QApplication::processEvents();
  int paints = 0;
  // Counts only paint events at least 400 pixels high, which here means repaints of the whole
  // viewport.
  struct Counter : QObject {
    int& n;
    explicit Counter(int& n) : n(n) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && static_cast<QPaintEvent*>(e)->rect().height() >= 400) ++n;
      return false;
    }
  } counter(paints);
  v->installEventFilter(&counter);
  QCursor::setPos(v->mapToGlobal(QPoint(141, 405)));
  QTest::mouseMove(v, QPoint(141, 405));
  QApplication::processEvents();
  EXPECT_EQ(hex.topLine(), 44);
  EXPECT_EQ(hex.selEnd(), (HexPosition{993, 0}));
  // With topLine 44, row 62 is 18 rows down: 18 * 20 = 360.
  EXPECT_EQ(hex.caret().rect().top, 360);
  // Exactly one full repaint must come from the one-row scroll.
  EXPECT_EQ(paints, 1);
  QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(141, 405));
}

TEST(Mouse, CursorShowsTheColumn) {
  TallEditor hex;
  // The address column uses the cursor set here. Both data columns show an I-beam, and space past
  // the columns shows an arrow.
  hex.setAddressCursor(Qt::CrossCursor);
  struct Case {
    QPoint at;
    Qt::CursorShape shape;
  };
  const Case cases[] = {
      {{50, 5}, Qt::CrossCursor},
      {{245, 5}, Qt::IBeamCursor},
      {{585, 5}, Qt::IBeamCursor},
      {{750, 5}, Qt::ArrowCursor},
  };
  for (const Case& c : cases) {
    QTest::mouseMove(hex.viewport(), c.at);
    EXPECT_EQ(hex.viewport()->cursor().shape(), c.shape) << c.at.x();
  }
}

}  // namespace
