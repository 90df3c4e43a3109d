// Platform value types: rectangles, sets, fonts and colours.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Types.h"
#include "support/ColorPrinter.h"

namespace {

// Rect is left, top, right, bottom with right and bottom excluded. For {10, 20, 30, 25}, x runs
// 10..29 and y 20..24, so the QRect has width 30 - 10 = 20 and height 25 - 20 = 5. Converting back
// gives the same Rect.
TEST(PlatformTypes, RectanglesExcludeRightAndBottom) {
  const Rect r{10, 20, 30, 25};
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_TRUE(r.contains({29, 24}));
  EXPECT_FALSE(r.contains({30, 24}));
  EXPECT_FALSE(r.contains({29, 25}));
  EXPECT_EQ(r.toQRect(), QRect(10, 20, 20, 5));
  EXPECT_EQ(Rect::fromQRect(r.toQRect()), r);
}

enum Fruit : uint8_t { fApple, fPear, fPlum };
using Fruits = Set<Fruit>;

// Ordinal n is bit 1 << n, so {fApple, fPlum} is bits 0 and 2, value 5. Subtracting {fPlum} leaves
// {fApple}.
TEST(PlatformTypes, SetsUseTheOrdinalsAsBits) {
  Fruits s{fApple, fPlum};
  EXPECT_EQ(s.toBits(), (1u << fApple) | (1u << fPlum));
  EXPECT_TRUE(s.contains(fPlum));
  EXPECT_FALSE(s.contains(fPear));
  EXPECT_EQ(s - Fruits{fPlum}, Fruits{fApple});
  EXPECT_NE(s, Fruits{fApple});
}

TEST(PlatformTypes, FontPointsAndPixels) {
  Font font;
  ASSERT_EQ(font.pixelsPerInch(), 96);  // the offscreen platform's logical resolution
  font.setSize(11);
  // 11 points at 96 ppi is 11 * 96 / 72 = 14.67 pixels, rounded to 15 and stored negative. Back
  // the other way, 11 pixels is 11 * 72 / 96 = 8.25 points, which gives 8.
  EXPECT_EQ(font.height(), -15);
  font.setHeight(-11);
  EXPECT_EQ(font.size(), 8);
  int changes = 0;
  font.onChange = [&] { ++changes; };
  // Setting the height it already has must not fire onChange; only the style change below counts.
  font.setHeight(-11);
  EXPECT_EQ(changes, 0);
  font.setStyle({fsBold});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.toQFont().pixelSize(), 11);
  EXPECT_TRUE(font.toQFont().bold());
}

// A role is looked up in the palette it is given; a fixed colour ignores it.
TEST(PlatformTypes, ColorSettingResolvesRolesInThePalette) {
  QPalette pal;
  // Active and Disabled Base differ, so the result shows which colour group ColorSetting passed to
  // the lookup.
  pal.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
  pal.setColor(QPalette::Disabled, QPalette::Base, QColor(4, 5, 6));
  EXPECT_EQ(ColorSetting(QPalette::Base).resolved(pal), QColor(1, 2, 3));
  EXPECT_EQ(ColorSetting(QPalette::Base, QPalette::Disabled).resolved(pal), QColor(4, 5, 6));
  EXPECT_EQ(ColorSetting(Qt::red).resolved(pal), QColor(255, 0, 0));
  EXPECT_TRUE(ColorSetting(QPalette::Base).followsPalette());
  EXPECT_FALSE(ColorSetting(QColor(1, 2, 3)).followsPalette());
  EXPECT_NE(ColorSetting(QPalette::Base), ColorSetting(QPalette::Base, QPalette::Disabled));
  EXPECT_NE(ColorSetting(QPalette::Base), ColorSetting(QColor(1, 2, 3)));
}

}  // namespace
