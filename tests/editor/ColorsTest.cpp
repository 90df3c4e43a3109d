// The colour set: lookup modes, the single background, the faded-colour
// cache and the lightening arithmetic.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

#include "support/TestEditor.h"

namespace {

struct TLighten {
  TColor In;
  TKLightenMode Mode;
  float Amount;
  TColor Out;
};

class LightenColorCases : public ::testing::TestWithParam<TLighten> {};

TEST_P(LightenColorCases, GivesTheListedColour) {
  const TLighten& c = GetParam();
  EXPECT_EQ(LightenColor(c.In, c.Mode, c.Amount), c.Out);
}

INSTANTIATE_TEST_SUITE_P(
    , LightenColorCases,
    ::testing::Values(
        // Half the remainder, as the faded mode uses it.
        TLighten{0x000000, lmOfRemainder, 0.5f, 0x808080},  // 127.5 rounds to the even 128
        TLighten{0x0000FF, lmOfRemainder, 0.5f, 0x8080FF},
        TLighten{0x000080, lmOfRemainder, 0.5f, 0x4040FF},
        TLighten{0x00FFFF, lmOfRemainder, 0.5f, 0x80FFFF},
        TLighten{0xFFFFFF, lmOfRemainder, 0.5f, 0xFFFFFF},
        TLighten{0x7F0000FF, lmOfRemainder, 0.5f, 0x7F8080FF},  // the top byte stays
        // The other two modes scale the amount differently.
        TLighten{0x808080, lmAbsolute, 0.25f, 0xC0C0C0},
        TLighten{0x000080, lmOfLightness, 0.5f, 0x0000C0},
        // More than the remaining lightness ends at white.
        TLighten{0x0000FF, lmAbsolute, 2.0f, 0xFFFFFF}));

TEST(Colors, NewSetHasTheDefaults) {
  TKHexEditorColors colors(nullptr);
  EXPECT_EQ(colors.AddressText(), clWindowText);
  EXPECT_EQ(colors.DigitTextEven(), 0x000080u);
  EXPECT_EQ(colors.DigitTextOdd(), 0x0000FFu);
  EXPECT_EQ(colors.InactiveCaretText(), 0x00FFFFu);
  EXPECT_EQ(colors.SelBkGnd(), clGrayText);
  EXPECT_EQ(colors.SelBkGndFocused(), clHighlight);
  EXPECT_EQ(colors.LinesHighLight(), clHighlightText);
  for (int i = 0; i < KHexEditorColorCount; ++i) {
    EXPECT_EQ(colors.StoredColor(i), ColorSpecs()[size_t(i)].DefaultColor) << i;
    EXPECT_FALSE(ColorSpecs()[size_t(i)].DisplayName.isEmpty()) << i;
  }
  EXPECT_EQ(ColorSpecs()[ciSelBkGndFocused].DisplayName, "Focused selection background");
}

// Backgrounds turn white or window-coloured, everything else black or gray.
TEST(Colors, MonochromeAndGrayedModesSplitBackgroundsFromTheRest) {
  TKHexEditorColors colors(nullptr);
  const TKHexEditorColorIndex backgrounds[] = {ciAddressBkGnd,        ciBkGnd,          ciDigitBkGnd,
                                               ciInactiveCaretBkGnd,  ciInactiveCaretSelBkGnd,
                                               ciSelBkGnd,            ciSelBkGndFocused, ciTextBkgnd};
  for (bool single : {false, true}) {
    colors.SingleBkGnd = single;
    for (int i = 0; i < KHexEditorColorCount; ++i) {
      const bool background = std::find(std::begin(backgrounds), std::end(backgrounds), i) != std::end(backgrounds);
      colors.ColorMode = ecmBlackWhite;
      EXPECT_EQ(colors.GetColor(i), background ? clWhite : clBlack) << i;
      colors.ColorMode = ecmGrayed;
      EXPECT_EQ(colors.GetColor(i), background ? clWindow : clGrayText) << i;
    }
  }
}

TEST(Colors, EachModeAnswersForTheSameIndex) {
  TKHexEditorColors colors(nullptr);
  struct {
    TKHexEditorColorMode Mode;
    TColor Odd;
    TColor Focused;
  } const cases[] = {
      {ecmNormal, 0x0000FF, clHighlight},
      {ecmFaded, 0x8080FF, LightenColor(ColorToRGB(clHighlight), lmOfRemainder, 0.5f)},
      {ecmGrayed, clGrayText, clWindow},
      {ecmBlackWhite, 0x000000, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    colors.ColorMode = c.Mode;
    EXPECT_EQ(colors.GetColor(ciDigitTextOdd), c.Odd) << int(c.Mode);
    EXPECT_EQ(colors.GetColor(ciSelBkGndFocused), c.Focused) << int(c.Mode);
  }
}

TEST(Colors, SingleBackgroundRedirectsTheThreeColumnBackgrounds) {
  TKHexEditorColors colors(nullptr);
  colors.SetBkGnd(0x102030);
  colors.SetDigitBkGnd(0x405060);
  colors.SingleBkGnd = true;
  EXPECT_EQ(colors.AddressBkGnd(), 0x102030u);
  EXPECT_EQ(colors.DigitBkGnd(), 0x102030u);
  EXPECT_EQ(colors.TextBkgnd(), 0x102030u);
  EXPECT_EQ(colors.InactiveCaretBkGnd(), 0x000000u);  // not a column background
  EXPECT_EQ(colors.StoredColor(ciDigitBkGnd), 0x405060u);
  // Faded, the redirected colour is the faded editor background, also when
  // the digit background's own faded form was never asked for.
  colors.ColorMode = ecmFaded;
  EXPECT_EQ(colors.GetColor(ciDigitBkGnd), LightenColor(0x102030, lmOfRemainder, 0.5f));
  colors.SingleBkGnd = false;
  EXPECT_EQ(colors.GetColor(ciDigitBkGnd), LightenColor(0x405060, lmOfRemainder, 0.5f));
}

TEST(Colors, FadedCacheFollowsChanges) {
  TKHexEditorColors colors(nullptr);
  colors.ColorMode = ecmFaded;
  EXPECT_EQ(colors.GetColor(ciDigitTextOdd), 0x8080FFu);
  colors.SetDigitTextOdd(0x000000);
  EXPECT_EQ(colors.GetColor(ciDigitTextOdd), 0x808080u);

  TKHexEditorColors other(nullptr);
  other.SetDigitTextOdd(0x00FFFF);
  colors.Assign(other);
  EXPECT_EQ(colors.GetColor(ciDigitTextOdd), 0x80FFFFu);
  colors.ColorMode = ecmNormal;
  EXPECT_EQ(colors.DigitTextOdd(), 0x00FFFFu);
}

// A desktop palette change reaches the faded colours of system colours.
TEST(Colors, PaletteChangeRecomputesFadedSystemColours) {
  TTestHexEditor hex;
  const QPalette saved = QGuiApplication::palette();
  auto fadedWindow = [&] {
    hex.Colors().ColorMode = ecmFaded;
    const TColor c = hex.Colors().GetColor(ciDigitBkGnd);
    hex.Colors().ColorMode = ecmNormal;
    return c;
  };
  QPalette pal = saved;
  pal.setColor(QPalette::Active, QPalette::Base, QColor(0x20, 0x20, 0x20));
  QGuiApplication::setPalette(pal);
  QApplication::processEvents();
  EXPECT_EQ(fadedWindow(), LightenColor(0x202020, lmOfRemainder, 0.5f));
  pal.setColor(QPalette::Active, QPalette::Base, QColor(0x00, 0x00, 0x80));
  QGuiApplication::setPalette(pal);
  QApplication::processEvents();
  EXPECT_EQ(fadedWindow(), 0xFF4040u);
  QGuiApplication::setPalette(saved);
}

TEST(Colors, ColourChangeRepaintsTheEditor) {
  TTestHexEditor hex;
  int paints = 0;
  hex.SetData({reinterpret_cast<const uint8_t*>("ab"), 2});
  QApplication::processEvents();
  struct Counter : QObject {
    int& n;
    explicit Counter(int& c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n;
      return false;
    }
  } counter(paints);
  hex.viewport()->installEventFilter(&counter);
  hex.Colors().SetDigitBkGnd(0x123456);
  QApplication::processEvents();
  EXPECT_GT(paints, 0);
  paints = 0;
  hex.Colors().SetDigitBkGnd(0x123456);  // unchanged: no repaint
  QApplication::processEvents();
  EXPECT_EQ(paints, 0);
}

}  // namespace
