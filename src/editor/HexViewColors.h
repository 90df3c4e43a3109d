#pragma once
// The twenty colours of the hex-editor control and how painting looks them up.

#include <array>
#include <cstdint>

#include <QColor>
#include <QPalette>
#include <QString>

#include "platform/Color.h"

class HexView;

enum HexColorIndex : uint8_t {
  ciAddressText = 0,
  ciAddressBackground = 1,
  ciBackground = 2,
  ciDigitTextEven = 3,
  ciDigitTextOdd = 4,
  ciDigitBackground = 5,
  ciHorzLines = 6,
  ciInactiveCaretBackground = 7,
  ciInactiveCaretSelBackground = 8,
  ciInactiveCaretSelText = 9,
  ciInactiveCaretText = 10,
  ciLinesHighLight = 11,
  ciSelBackground = 12,
  ciSelBackgroundFocused = 13,
  ciSelText = 14,
  ciSelTextFocused = 15,
  ciSeparators = 16,
  ciTextText = 17,
  ciTextBackground = 18,
  ciVertLines = 19,
};
constexpr int HexColorCount = 20;

enum HexColorMode : uint8_t { ecmNormal, ecmBlackWhite, ecmGrayed, ecmFaded };

struct HexColorSpec {
  ColorSetting defaultColor;
  QString displayName;
};

// Defaults and display names, in index order.
const std::array<HexColorSpec, HexColorCount>& colorSpecs();

enum LightenMode : uint8_t { lmAbsolute, lmOfLightness, lmOfRemainder };

// Moves a colour towards white in HSL lightness, keeping its hue and alpha.
QColor lightenColor(const QColor& color, LightenMode mode, float amount);

class HexColors {
 public:
  explicit HexColors(HexView* owner);
  HexColors(const HexColors&) = delete;
  HexColors& operator=(const HexColors&) = delete;

  // The colour painting uses in the current mode (a faded colour is a fixed
  // colour made from the palette's). Indexes outside 0..19 read as black and
  // are not stored.
  ColorSetting getColor(int index);
  void setColor(int index, const ColorSetting& value);
  // The stored colour, whatever the lookup mode.
  ColorSetting storedColor(int index) const {
    return index >= 0 && index < HexColorCount ? m_colorValues[size_t(index)] : ColorSetting(Qt::black);
  }
  // The palette roles are looked up in: the owner's, or the application's.
  QPalette palette() const;
  void assign(const HexColors& source);
  void clearFadedColors();

  HexColorMode colorMode = ecmNormal;
  bool singleBackground = false;

#define HEX_COLOR_PROPERTY(name, Name)               \
  ColorSetting name() { return getColor(ci##Name); } \
  void set##Name(const ColorSetting& value) { setColor(ci##Name, value); }
  HEX_COLOR_PROPERTY(addressText, AddressText)
  HEX_COLOR_PROPERTY(addressBackground, AddressBackground)
  HEX_COLOR_PROPERTY(background, Background)
  HEX_COLOR_PROPERTY(digitTextEven, DigitTextEven)
  HEX_COLOR_PROPERTY(digitTextOdd, DigitTextOdd)
  HEX_COLOR_PROPERTY(digitBackground, DigitBackground)
  HEX_COLOR_PROPERTY(horzLines, HorzLines)
  HEX_COLOR_PROPERTY(inactiveCaretBackground, InactiveCaretBackground)
  HEX_COLOR_PROPERTY(inactiveCaretSelBackground, InactiveCaretSelBackground)
  HEX_COLOR_PROPERTY(inactiveCaretSelText, InactiveCaretSelText)
  HEX_COLOR_PROPERTY(inactiveCaretText, InactiveCaretText)
  HEX_COLOR_PROPERTY(linesHighLight, LinesHighLight)
  HEX_COLOR_PROPERTY(selBackground, SelBackground)
  HEX_COLOR_PROPERTY(selBackgroundFocused, SelBackgroundFocused)
  HEX_COLOR_PROPERTY(selText, SelText)
  HEX_COLOR_PROPERTY(selTextFocused, SelTextFocused)
  HEX_COLOR_PROPERTY(separators, Separators)
  HEX_COLOR_PROPERTY(textText, TextText)
  HEX_COLOR_PROPERTY(textBackground, TextBackground)
  HEX_COLOR_PROPERTY(vertLines, VertLines)
#undef HEX_COLOR_PROPERTY

 private:
  void ownerRepaint();
  HexView* m_owner;
  std::array<ColorSetting, HexColorCount> m_colorValues{};
  // Invalid until computed.
  std::array<QColor, HexColorCount> m_fadedColors{};
};
