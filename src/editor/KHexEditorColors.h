/*
 * Declares the colour indexes, the lookup modes, the default table and the lightening helper, plus
 * TKHexEditorColors, which keeps the colours of one editor. The index values 0..19 are positions
 * in ColorSpecs, FColorValues and FFadedColors alike. A macro generates one getter and setter per
 * index that forward to GetColor and SetColor, so named reads honour ColorMode and SingleBkGnd and
 * named writes repaint the owner.
 */
#pragma once
// The twenty colours of the hex-editor control and how painting looks them up.

#include <array>
#include <cstdint>

#include <QString>

#include "platform/Color.h"

class TKCustomHexEditor;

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
// This must match the number of enumerators above and the rows of ColorSpecs, because all the
// arrays are sized by it.
constexpr int KHexEditorColorCount = 20;

// ecmNormal returns stored colours. The other modes replace them on read without changing what is
// stored.
enum TKHexEditorColorMode : uint8_t { ecmNormal, ecmBlackWhite, ecmGrayed, ecmFaded };

struct TKHexEditorColorSpec {
  TColor DefaultColor;
  QString DisplayName;
};

// Defaults and display names, in index order.
const std::array<TKHexEditorColorSpec, KHexEditorColorCount>& ColorSpecs();

// Selects how LightenColor turns Amount into added lightness: as given, as a share of the current
// lightness, or as a share of what is left up to white.
enum TKLightenMode : uint8_t { lmAbsolute, lmOfLightness, lmOfRemainder };

// Moves a colour towards white in HSL lightness, keeping its hue.
TColor LightenColor(TColor Color, TKLightenMode Mode, float Amount);

class TKHexEditorColors {
 public:
  explicit TKHexEditorColors(TKCustomHexEditor* Owner);
  // Copying is disabled because each instance is tied to its owner; Assign copies the colour
  // values instead.
  TKHexEditorColors(const TKHexEditorColors&) = delete;
  TKHexEditorColors& operator=(const TKHexEditorColors&) = delete;

  // Indexes outside 0..19 read as black and are not stored.
  TColor GetColor(int Index);
  // Out-of-range indexes are ignored. A changed value resets that index's faded cache and repaints
  // the owner.
  void SetColor(int Index, TColor Value);
  // The stored colour, whatever the lookup mode.
  TColor StoredColor(int Index) const {
    return Index >= 0 && Index < KHexEditorColorCount ? FColorValues[size_t(Index)] : clBlack;
  }
  void Assign(const TKHexEditorColors& Source);
  // Every faded value is recomputed on its next read.
  void ClearFadedColors();

  // These are plain fields: changing them neither repaints nor clears the faded cache.
  TKHexEditorColorMode ColorMode = ecmNormal;
  bool SingleBkGnd = false;

// For each name this gives Name() and SetName(Value) on index ciName.
#define KHEX_COLOR_PROPERTY(Name)                                 \
  TColor Name() { return GetColor(ci##Name); }                    \
  void Set##Name(TColor Value) { SetColor(ci##Name, Value); }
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
  // Not owned here, and may be null.
  TKCustomHexEditor* FOwner;
  std::array<TColor, KHexEditorColorCount> FColorValues{};
  // Faded colours, one slot per index, each holding a value or NotComputed.
  std::array<TColor, KHexEditorColorCount> FFadedColors{};
};
