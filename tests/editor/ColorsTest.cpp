// The colour set: lookup modes, the single background, the faded-colour
// cache and the lightening arithmetic.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

#include "support/TestEditor.h"

namespace {

// Tests the editor's colour set: the lightenColor arithmetic, the defaults of a new HexColors,
// what getColor answers in each HexColorMode, the single-background redirection of the column
// backgrounds, and that faded colours follow changes to the set and to the application palette.
// Each Lighten row holds one input colour, mode and amount, plus the exact colour lightenColor
// must return. The HexColors tests change colorMode and singleBackground directly between calls,
// so each getColor result reflects the settings at the moment of the call. The last test checks
// that a changed colour repaints a live editor and an unchanged one does not.
struct Lighten {
  QColor in;
  LightenMode mode;
  float amount;
  QColor out;
};

// Each Lighten row becomes one test instance, compared with exact QColor equality, so the spec of
// the result counts as well as its channels: the HSV-built red must come back equal to the RGB
// colour (0xFF, 0x80, 0x80).
class LightenColorCases : public ::testing::TestWithParam<Lighten> {};

TEST_P(LightenColorCases, GivesTheListedColour) {
  const Lighten& c = GetParam();
  EXPECT_EQ(lightenColor(c.in, c.mode, c.amount), c.out);
}

// The rows fit a change of HSL lightness: lmOfLightness 0.5 on (0x80,0,0) raises lightness 64 by
// half to 96, and at full saturation the top channel is 2×96 = 0xC0; lmAbsolute 0.25 on gray 0x80
// adds 0.25×255 to 128, giving about 192 = 0xC0; lmOfRemainder 0.5 on (0x80,0,0) adds half of
// 255−64, giving 159.5, so the top channel is 0xFF and the low ones 2×159.5−255 = 0x40.
INSTANTIATE_TEST_SUITE_P(
    , LightenColorCases,
    ::testing::Values(
        // Half the remainder, as the faded mode uses it.
        Lighten{QColor(0x00, 0x00, 0x00), lmOfRemainder, 0.5f, QColor(0x80, 0x80, 0x80)},  // 127.5 rounds to even
        Lighten{QColor(0xFF, 0x00, 0x00), lmOfRemainder, 0.5f, QColor(0xFF, 0x80, 0x80)},
        Lighten{QColor(0x80, 0x00, 0x00), lmOfRemainder, 0.5f, QColor(0xFF, 0x40, 0x40)},
        Lighten{QColor(0xFF, 0xFF, 0x00), lmOfRemainder, 0.5f, QColor(0xFF, 0xFF, 0x80)},
        Lighten{QColor(0xFF, 0xFF, 0xFF), lmOfRemainder, 0.5f, QColor(0xFF, 0xFF, 0xFF)},
        Lighten{QColor(0xFF, 0x00, 0x00, 0x7F), lmOfRemainder, 0.5f, QColor(0xFF, 0x80, 0x80, 0x7F)},  // alpha stays
        Lighten{QColor::fromHsv(0, 255, 255), lmOfRemainder, 0.5f, QColor(0xFF, 0x80, 0x80)},  // HSV in, RGB out
        // The other two modes scale the amount differently.
        Lighten{QColor(0x80, 0x80, 0x80), lmAbsolute, 0.25f, QColor(0xC0, 0xC0, 0xC0)},
        Lighten{QColor(0x80, 0x00, 0x00), lmOfLightness, 0.5f, QColor(0xC0, 0x00, 0x00)},
        // More than the remaining lightness ends at white.
        Lighten{QColor(0xFF, 0x00, 0x00), lmAbsolute, 2.0f, QColor(0xFF, 0xFF, 0xFF)}));

// The disabled-group Text role, which the tests expect both as the default selection background
// and as the foreground of every non-background colour in ecmGrayed mode.
const ColorSetting grayText(QPalette::Text, QPalette::Disabled);

// HexColors takes a null pointer here and the tests only read it, so no editor is involved.
TEST(Colors, NewSetHasTheDefaults) {
  HexColors colors(nullptr);
  EXPECT_EQ(colors.addressText(), ColorSetting(QPalette::Text));
  EXPECT_EQ(colors.background(), ColorSetting(QPalette::Base));
  EXPECT_EQ(colors.digitTextEven(), ColorSetting(QColor(0x80, 0x00, 0x00)));
  EXPECT_EQ(colors.digitTextOdd(), ColorSetting(Qt::red));
  EXPECT_EQ(colors.inactiveCaretText(), ColorSetting(Qt::yellow));
  EXPECT_EQ(colors.inactiveCaretBackground(), ColorSetting(Qt::black));
  EXPECT_EQ(colors.selBackground(), grayText);
  EXPECT_EQ(colors.selBackgroundFocused(), ColorSetting(QPalette::Highlight));
  EXPECT_EQ(colors.linesHighLight(), ColorSetting(QPalette::HighlightedText));
  // Every index, from 0 up to HexColorCount, must start at the default that colorSpecs lists for
  // it and carry a non-empty display name.
  for (int i = 0; i < HexColorCount; ++i) {
    EXPECT_EQ(colors.storedColor(i), colorSpecs()[size_t(i)].defaultColor) << i;
    EXPECT_FALSE(colorSpecs()[size_t(i)].displayName.isEmpty()) << i;
  }
  EXPECT_EQ(colorSpecs()[ciSelBackgroundFocused].displayName, "Focused selection background");
}

// Backgrounds turn white or window-coloured, everything else black or gray.
TEST(Colors, MonochromeAndGrayedModesSplitBackgroundsFromTheRest) {
  HexColors colors(nullptr);
  // These eight indices count as backgrounds; any index not in this list must come back black in
  // ecmBlackWhite and as disabled text in ecmGrayed.
  const HexColorIndex backgrounds[] = {
      ciAddressBackground,          ciBackground,    ciDigitBackground,      ciInactiveCaretBackground,
      ciInactiveCaretSelBackground, ciSelBackground, ciSelBackgroundFocused, ciTextBackground};
  // Both singleBackground settings are tried, so redirecting the column backgrounds must not
  // change what these two modes answer.
  for (bool single : {false, true}) {
    colors.singleBackground = single;
    for (int i = 0; i < HexColorCount; ++i) {
      const bool background = std::find(std::begin(backgrounds), std::end(backgrounds), i) != std::end(backgrounds);
      colors.colorMode = ecmBlackWhite;
      EXPECT_EQ(colors.getColor(i), ColorSetting(background ? Qt::white : Qt::black)) << i;
      colors.colorMode = ecmGrayed;
      EXPECT_EQ(colors.getColor(i), background ? ColorSetting(QPalette::Base) : grayText) << i;
    }
  }
}

// One text colour and one background are read in all four modes. In ecmFaded the focused selection
// background is the active Highlight of the application palette lightened by half its remainder,
// and the red odd digits become (0xFF,0x80,0x80).
TEST(Colors, EachModeAnswersForTheSameIndex) {
  HexColors colors(nullptr);
  struct {
    HexColorMode mode;
    ColorSetting odd;
    ColorSetting focused;
  } const cases[] = {
      {ecmNormal, Qt::red, QPalette::Highlight},
      {ecmFaded, QColor(0xFF, 0x80, 0x80),
       lightenColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight), lmOfRemainder, 0.5f)},
      {ecmGrayed, grayText, QPalette::Base},
      {ecmBlackWhite, Qt::black, Qt::white},
  };
  for (const auto& c : cases) {
    colors.colorMode = c.mode;
    EXPECT_EQ(colors.getColor(ciDigitTextOdd), c.odd) << int(c.mode);
    EXPECT_EQ(colors.getColor(ciSelBackgroundFocused), c.focused) << int(c.mode);
  }
}

// With singleBackground on, the address, digit and text backgrounds read as the editor background,
// while the stored digit colour stays as it was set.
TEST(Colors, SingleBackgroundRedirectsTheThreeColumnBackgrounds) {
  HexColors colors(nullptr);
  const QColor editor(0x30, 0x20, 0x10), digits(0x60, 0x50, 0x40);
  colors.setBackground(editor);
  colors.setDigitBackground(digits);
  colors.singleBackground = true;
  EXPECT_EQ(colors.addressBackground(), ColorSetting(editor));
  EXPECT_EQ(colors.digitBackground(), ColorSetting(editor));
  EXPECT_EQ(colors.textBackground(), ColorSetting(editor));
  EXPECT_EQ(colors.inactiveCaretBackground(), ColorSetting(Qt::black));  // not a column background
  EXPECT_EQ(colors.storedColor(ciDigitBackground), ColorSetting(digits));
  // Faded, the redirected colour is the faded editor background, also when
  // the digit background's own faded form was never asked for.
  colors.colorMode = ecmFaded;
  EXPECT_EQ(colors.getColor(ciDigitBackground), ColorSetting(lightenColor(editor, lmOfRemainder, 0.5f)));
  // Turning the redirection off again must give the faded form of the digit colour itself, not the
  // editor background just read.
  colors.singleBackground = false;
  EXPECT_EQ(colors.getColor(ciDigitBackground), ColorSetting(lightenColor(digits, lmOfRemainder, 0.5f)));
}

// The faded forms must be recomputed after a setter and after assign; black lightened by half its
// remainder is 127.5, read as 0x80, and yellow becomes (0xFF,0xFF,0x80).
TEST(Colors, FadedCacheFollowsChanges) {
  HexColors colors(nullptr);
  colors.colorMode = ecmFaded;
  EXPECT_EQ(colors.getColor(ciDigitTextOdd), ColorSetting(QColor(0xFF, 0x80, 0x80)));
  colors.setDigitTextOdd(Qt::black);
  EXPECT_EQ(colors.getColor(ciDigitTextOdd), ColorSetting(QColor(0x80, 0x80, 0x80)));

  HexColors other(nullptr);
  other.setDigitTextOdd(Qt::yellow);
  colors.assign(other);
  EXPECT_EQ(colors.getColor(ciDigitTextOdd), ColorSetting(QColor(0xFF, 0xFF, 0x80)));
  colors.colorMode = ecmNormal;
  EXPECT_EQ(colors.digitTextOdd(), ColorSetting(Qt::yellow));
}

// A desktop palette change reaches the faded forms of palette roles.
TEST(Colors, PaletteChangeRecomputesFadedSystemColours) {
  // The digit background of a new editor follows the palette Base role, so its faded form must
  // change when the application palette does.
  TestHexEditor hex;
  const QPalette saved = QGuiApplication::palette();
  // Switches to ecmFaded only for the one read and back to ecmNormal, so the editor otherwise
  // stays in normal mode between palette changes.
  auto fadedWindow = [&] {
    hex.colors().colorMode = ecmFaded;
    const ColorSetting c = hex.colors().getColor(ciDigitBackground);
    hex.colors().colorMode = ecmNormal;
    return c;
  };
  QPalette pal = saved;
  pal.setColor(QPalette::Active, QPalette::Base, QColor(0x20, 0x20, 0x20));
  QGuiApplication::setPalette(pal);
  // Lets the palette change reach the editor before its colours are read.
  QApplication::processEvents();
  EXPECT_EQ(fadedWindow(), ColorSetting(lightenColor(QColor(0x20, 0x20, 0x20), lmOfRemainder, 0.5f)));
  pal.setColor(QPalette::Active, QPalette::Base, QColor(0x00, 0x00, 0x80));
  QGuiApplication::setPalette(pal);
  QApplication::processEvents();
  // Navy (0,0,0x80) has lightness 64; adding half of 255−64 gives 159.5, so at full saturation
  // blue is 0xFF and red and green 2×159.5−255 ≈ 0x40.
  EXPECT_EQ(fadedWindow(), ColorSetting(QColor(0x40, 0x40, 0xFF)));
  // The saved palette is put back so later tests start from the original colours.
  QGuiApplication::setPalette(saved);
}

// Counts the paint events of the viewport to check that setting a new digit background repaints
// and setting the same colour again does not.
TEST(Colors, ColourChangeRepaintsTheEditor) {
  TestHexEditor hex;
  int paints = 0;
  hex.setData({reinterpret_cast<const uint8_t*>("ab"), 2});
  // Lets the first paints finish before counting starts, so only paints caused by the colour
  // change are counted.
  QApplication::processEvents();
  // Returns false, so each paint still reaches the viewport after being counted.
  struct Counter : QObject {
    int& n;
    explicit Counter(int& c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n;
      return false;
    }
  } counter(paints);
  hex.viewport()->installEventFilter(&counter);
  hex.colors().setDigitBackground(QColor(0x56, 0x34, 0x12));
  QApplication::processEvents();
  EXPECT_GT(paints, 0);
  paints = 0;
  hex.colors().setDigitBackground(QColor(0x56, 0x34, 0x12));  // unchanged: no repaint
  QApplication::processEvents();
  EXPECT_EQ(paints, 0);
}

}  // namespace
