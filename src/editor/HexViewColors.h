#pragma once
// The twenty colours of the hex-editor control and how painting looks them up.

#include <array>
#include <cstdint>

#include <QColor>
#include <QPalette>
#include <QString>

#include "platform/Color.h"

class HexView;

enum TKHexEditorColorIndex : uint8_t {
  ciAddressText = 0,
  ciAddressBkGnd = 1,
  ciBkGnd = 2,
  ciDigitTextEven = 3,
  ciDigitTextOdd = 4,
  ciDigitBkGnd = 5,
  ciHorzLines = 6,
  ciInactiveCaretBkGnd = 7,
  ciInactiveCaretSelBkGnd = 8,
  ciInactiveCaretSelText = 9,
  ciInactiveCaretText = 10,
  ciLinesHighLight = 11,
  ciSelBkGnd = 12,
  ciSelBkGndFocused = 13,
  ciSelText = 14,
  ciSelTextFocused = 15,
  ciSeparators = 16,
  ciTextText = 17,
  ciTextBkgnd = 18,
  ciVertLines = 19,
};
constexpr int KHexEditorColorCount = 20;

enum TKHexEditorColorMode : uint8_t { ecmNormal, ecmBlackWhite, ecmGrayed, ecmFaded };

struct TKHexEditorColorSpec {
  ColorSetting DefaultColor;
  QString DisplayName;
};

// Defaults and display names, in index order.
const std::array<TKHexEditorColorSpec, KHexEditorColorCount>& ColorSpecs();

enum TKLightenMode : uint8_t { lmAbsolute, lmOfLightness, lmOfRemainder };

// Moves a colour towards white in HSL lightness, keeping its hue and alpha.
QColor LightenColor(const QColor& Color, TKLightenMode Mode, float Amount);

class TKHexEditorColors {
 public:
  explicit TKHexEditorColors(HexView* Owner);
  TKHexEditorColors(const TKHexEditorColors&) = delete;
  TKHexEditorColors& operator=(const TKHexEditorColors&) = delete;

  // The colour painting uses in the current mode (a faded colour is a fixed
  // colour made from the palette's). Indexes outside 0..19 read as black and
  // are not stored.
  ColorSetting GetColor(int Index);
  void SetColor(int Index, const ColorSetting& Value);
  // The stored colour, whatever the lookup mode.
  ColorSetting StoredColor(int Index) const {
    return Index >= 0 && Index < KHexEditorColorCount ? FColorValues[size_t(Index)] : ColorSetting(Qt::black);
  }
  // The palette roles are looked up in: the owner's, or the application's.
  QPalette Palette() const;
  void Assign(const TKHexEditorColors& Source);
  void ClearFadedColors();

  TKHexEditorColorMode ColorMode = ecmNormal;
  bool SingleBkGnd = false;

#define KHEX_COLOR_PROPERTY(Name)                                 \
  ColorSetting Name() { return GetColor(ci##Name); }              \
  void Set##Name(const ColorSetting& Value) { SetColor(ci##Name, Value); }
  KHEX_COLOR_PROPERTY(AddressText)
  KHEX_COLOR_PROPERTY(AddressBkGnd)
  KHEX_COLOR_PROPERTY(BkGnd)
  KHEX_COLOR_PROPERTY(DigitTextEven)
  KHEX_COLOR_PROPERTY(DigitTextOdd)
  KHEX_COLOR_PROPERTY(DigitBkGnd)
  KHEX_COLOR_PROPERTY(HorzLines)
  KHEX_COLOR_PROPERTY(InactiveCaretBkGnd)
  KHEX_COLOR_PROPERTY(InactiveCaretSelBkGnd)
  KHEX_COLOR_PROPERTY(InactiveCaretSelText)
  KHEX_COLOR_PROPERTY(InactiveCaretText)
  KHEX_COLOR_PROPERTY(LinesHighLight)
  KHEX_COLOR_PROPERTY(SelBkGnd)
  KHEX_COLOR_PROPERTY(SelBkGndFocused)
  KHEX_COLOR_PROPERTY(SelText)
  KHEX_COLOR_PROPERTY(SelTextFocused)
  KHEX_COLOR_PROPERTY(Separators)
  KHEX_COLOR_PROPERTY(TextText)
  KHEX_COLOR_PROPERTY(TextBkgnd)
  KHEX_COLOR_PROPERTY(VertLines)
#undef KHEX_COLOR_PROPERTY

 private:
  void OwnerRepaint();
  HexView* FOwner;
  std::array<ColorSetting, KHexEditorColorCount> FColorValues{};
  // Invalid until computed.
  std::array<QColor, KHexEditorColorCount> FFadedColors{};
};
