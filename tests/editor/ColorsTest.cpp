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
  QColor In;
  TKLightenMode Mode;
  float Amount;
  QColor Out;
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
        TLighten{QColor(0x00, 0x00, 0x00), lmOfRemainder, 0.5f, QColor(0x80, 0x80, 0x80)},  // 127.5 rounds to even
        TLighten{QColor(0xFF, 0x00, 0x00), lmOfRemainder, 0.5f, QColor(0xFF, 0x80, 0x80)},
        TLighten{QColor(0x80, 0x00, 0x00), lmOfRemainder, 0.5f, QColor(0xFF, 0x40, 0x40)},
        TLighten{QColor(0xFF, 0xFF, 0x00), lmOfRemainder, 0.5f, QColor(0xFF, 0xFF, 0x80)},
        TLighten{QColor(0xFF, 0xFF, 0xFF), lmOfRemainder, 0.5f, QColor(0xFF, 0xFF, 0xFF)},
        TLighten{QColor(0xFF, 0x00, 0x00, 0x7F), lmOfRemainder, 0.5f, QColor(0xFF, 0x80, 0x80, 0x7F)},  // alpha stays
        TLighten{QColor::fromHsv(0, 255, 255), lmOfRemainder, 0.5f, QColor(0xFF, 0x80, 0x80)},  // HSV in, RGB out
        // The other two modes scale the amount differently.
        TLighten{QColor(0x80, 0x80, 0x80), lmAbsolute, 0.25f, QColor(0xC0, 0xC0, 0xC0)},
        TLighten{QColor(0x80, 0x00, 0x00), lmOfLightness, 0.5f, QColor(0xC0, 0x00, 0x00)},
        // More than the remaining lightness ends at white.
        TLighten{QColor(0xFF, 0x00, 0x00), lmAbsolute, 2.0f, QColor(0xFF, 0xFF, 0xFF)}));

const ColorSetting GrayText(QPalette::Text, QPalette::Disabled);

TEST(Colors, NewSetHasTheDefaults) {
  TKHexEditorColors colors(nullptr);
  EXPECT_EQ(colors.AddressText(), ColorSetting(QPalette::Text));
  EXPECT_EQ(colors.BkGnd(), ColorSetting(QPalette::Base));
  EXPECT_EQ(colors.DigitTextEven(), ColorSetting(QColor(0x80, 0x00, 0x00)));
  EXPECT_EQ(colors.DigitTextOdd(), ColorSetting(Qt::red));
  EXPECT_EQ(colors.InactiveCaretText(), ColorSetting(Qt::yellow));
  EXPECT_EQ(colors.InactiveCaretBkGnd(), ColorSetting(Qt::black));
  EXPECT_EQ(colors.SelBkGnd(), GrayText);
  EXPECT_EQ(colors.SelBkGndFocused(), ColorSetting(QPalette::Highlight));
  EXPECT_EQ(colors.LinesHighLight(), ColorSetting(QPalette::HighlightedText));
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
      EXPECT_EQ(colors.GetColor(i), ColorSetting(background ? Qt::white : Qt::black)) << i;
      colors.ColorMode = ecmGrayed;
      EXPECT_EQ(colors.GetColor(i), background ? ColorSetting(QPalette::Base) : GrayText) << i;
    }
  }
}

TEST(Colors, EachModeAnswersForTheSameIndex) {
  TKHexEditorColors colors(nullptr);
  struct {
    TKHexEditorColorMode Mode;
    ColorSetting Odd;
    ColorSetting Focused;
  } const cases[] = {
      {ecmNormal, Qt::red, QPalette::Highlight},
      {ecmFaded, QColor(0xFF, 0x80, 0x80),
       LightenColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight), lmOfRemainder, 0.5f)},
      {ecmGrayed, GrayText, QPalette::Base},
      {ecmBlackWhite, Qt::black, Qt::white},
  };
  for (const auto& c : cases) {
    colors.ColorMode = c.Mode;
    EXPECT_EQ(colors.GetColor(ciDigitTextOdd), c.Odd) << int(c.Mode);
    EXPECT_EQ(colors.GetColor(ciSelBkGndFocused), c.Focused) << int(c.Mode);
  }
}

TEST(Colors, SingleBackgroundRedirectsTheThreeColumnBackgrounds) {
  TKHexEditorColors colors(nullptr);
  const QColor editor(0x30, 0x20, 0x10), digits(0x60, 0x50, 0x40);
  colors.SetBkGnd(editor);
  colors.SetDigitBkGnd(digits);
  colors.SingleBkGnd = true;
  EXPECT_EQ(colors.AddressBkGnd(), ColorSetting(editor));
  EXPECT_EQ(colors.DigitBkGnd(), ColorSetting(editor));
  EXPECT_EQ(colors.TextBkgnd(), ColorSetting(editor));
  EXPECT_EQ(colors.InactiveCaretBkGnd(), ColorSetting(Qt::black));  // not a column background
  EXPECT_EQ(colors.StoredColor(ciDigitBkGnd), ColorSetting(digits));
  // Faded, the redirected colour is the faded editor background, also when
  // the digit background's own faded form was never asked for.
  colors.ColorMode = ecmFaded;
  EXPECT_EQ(colors.GetColor(ciDigitBkGnd), ColorSetting(LightenColor(editor, lmOfRemainder, 0.5f)));
  colors.SingleBkGnd = false;
  EXPECT_EQ(colors.GetColor(ciDigitBkGnd), ColorSetting(LightenColor(digits, lmOfRemainder, 0.5f)));
}

TEST(Colors, FadedCacheFollowsChanges) {
  TKHexEditorColors colors(nullptr);
  colors.ColorMode = ecmFaded;
  EXPECT_EQ(colors.GetColor(ciDigitTextOdd), ColorSetting(QColor(0xFF, 0x80, 0x80)));
  colors.SetDigitTextOdd(Qt::black);
  EXPECT_EQ(colors.GetColor(ciDigitTextOdd), ColorSetting(QColor(0x80, 0x80, 0x80)));

  TKHexEditorColors other(nullptr);
  other.SetDigitTextOdd(Qt::yellow);
  colors.Assign(other);
  EXPECT_EQ(colors.GetColor(ciDigitTextOdd), ColorSetting(QColor(0xFF, 0xFF, 0x80)));
  colors.ColorMode = ecmNormal;
  EXPECT_EQ(colors.DigitTextOdd(), ColorSetting(Qt::yellow));
}

// A desktop palette change reaches the faded forms of palette roles.
TEST(Colors, PaletteChangeRecomputesFadedSystemColours) {
  TTestHexEditor hex;
  const QPalette saved = QGuiApplication::palette();
  auto fadedWindow = [&] {
    hex.Colors().ColorMode = ecmFaded;
    const ColorSetting c = hex.Colors().GetColor(ciDigitBkGnd);
    hex.Colors().ColorMode = ecmNormal;
    return c;
  };
  QPalette pal = saved;
  pal.setColor(QPalette::Active, QPalette::Base, QColor(0x20, 0x20, 0x20));
  QGuiApplication::setPalette(pal);
  QApplication::processEvents();
  EXPECT_EQ(fadedWindow(), ColorSetting(LightenColor(QColor(0x20, 0x20, 0x20), lmOfRemainder, 0.5f)));
  pal.setColor(QPalette::Active, QPalette::Base, QColor(0x00, 0x00, 0x80));
  QGuiApplication::setPalette(pal);
  QApplication::processEvents();
  EXPECT_EQ(fadedWindow(), ColorSetting(QColor(0x40, 0x40, 0xFF)));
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
  hex.Colors().SetDigitBkGnd(QColor(0x56, 0x34, 0x12));
  QApplication::processEvents();
  EXPECT_GT(paints, 0);
  paints = 0;
  hex.Colors().SetDigitBkGnd(QColor(0x56, 0x34, 0x12));  // unchanged: no repaint
  QApplication::processEvents();
  EXPECT_EQ(paints, 0);
}

}  // namespace
