// Platform value types: rectangles, sets, fonts and colours.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Types.h"
#include "support/ColorPrinter.h"

namespace {

TEST(PlatformTypes, RectanglesExcludeRightAndBottom) {
  const TRect r{10, 20, 30, 25};
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_TRUE(r.Contains({29, 24}));
  EXPECT_FALSE(r.Contains({30, 24}));
  EXPECT_FALSE(r.Contains({29, 25}));
  EXPECT_EQ(r.ToQRect(), QRect(10, 20, 20, 5));
  EXPECT_EQ(TRect::FromQRect(r.ToQRect()), r);
}

enum TFruit : uint8_t { fApple, fPear, fPlum };
using TFruits = TSet<TFruit>;

TEST(PlatformTypes, SetsUseTheOrdinalsAsBits) {
  TFruits s{fApple, fPlum};
  EXPECT_EQ(s.ToBits(), (1u << fApple) | (1u << fPlum));
  EXPECT_TRUE(s.Contains(fPlum));
  EXPECT_FALSE(s.Contains(fPear));
  EXPECT_EQ(s - TFruits{fPlum}, TFruits{fApple});
  EXPECT_NE(s, TFruits{fApple});
}

TEST(PlatformTypes, FontPointsAndPixels) {
  TFont font;
  ASSERT_EQ(font.PixelsPerInch(), 96);  // the offscreen platform's logical resolution
  font.SetSize(11);
  EXPECT_EQ(font.Height(), -15);
  font.SetHeight(-11);
  EXPECT_EQ(font.Size(), 8);
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  font.SetHeight(-11);
  EXPECT_EQ(changes, 0);
  font.SetStyle({fsBold});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.ToQFont().pixelSize(), 11);
  EXPECT_TRUE(font.ToQFont().bold());
}

// A role is looked up in the palette it is given; a fixed colour ignores it.
TEST(PlatformTypes, ColorSettingResolvesRolesInThePalette) {
  QPalette pal;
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
