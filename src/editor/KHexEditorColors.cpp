/*
 * Holds the editor's twenty colours with their defaults and display names, and turns a stored
 * colour into the one painting uses, according to the lookup mode. GetColor is the read path.
 * Black-and-white and grayed modes map each index to a fixed background or foreground colour.
 * Faded mode lightens the stored colour once and caches the result in FFadedColors. Normal mode
 * returns the stored value. With SingleBkGnd set, the three column backgrounds read the editor
 * background instead. SetColor and Assign write FColorValues, drop the cached faded values they
 * make stale, and ask the owning editor to repaint.
 */
#include "editor/KHexEditorColors.h"

#include <algorithm>
#include <cmath>

#include "editor/KHexEditor.h"

namespace {

// Marks a faded slot as not yet computed. GetColor fills the slot on first use, and SetColor,
// Assign and ClearFadedColors put this marker back.
constexpr TColor NotComputed = 0x1FFFFFFF;

// Background indexes read as white in black-and-white mode and as clWindow in grayed mode; every
// other index reads as text or line colour.
bool IsBackground(int index) {
  switch (index) {
    case ciAddressBkGnd:
    case ciBkGnd:
    case ciDigitBkGnd:
    case ciInactiveCaretBkGnd:
    case ciInactiveCaretSelBkGnd:
    case ciSelBkGnd:
    case ciSelBkGndFocused:
    case ciTextBkgnd:
      return true;
    default:
      return false;
  }
}

// These are the three area backgrounds that SingleBkGnd redirects to ciBkGnd.
bool IsColumnBackground(int index) {
  return index == ciAddressBkGnd || index == ciDigitBkGnd || index == ciTextBkgnd;
}

}  // namespace

const std::array<TKHexEditorColorSpec, KHexEditorColorCount>& ColorSpecs() {
  // The table is built once, on the first call. The constructor copies its rows by position, so
  // they must stay in TKHexEditorColorIndex order.
  static const std::array<TKHexEditorColorSpec, KHexEditorColorCount> table = {{
      {clWindowText, QStringLiteral("Address area text")},
      {clWindow, QStringLiteral("Address area background")},
      {clWindow, QStringLiteral("Editor background")},
      {0x000080, QStringLiteral("Digit area even column")},
      {0x0000FF, QStringLiteral("Digit area odd column")},
      {clWindow, QStringLiteral("Digit area background")},
      {clWindowText, QStringLiteral("Horizontal lines")},
      {0x000000, QStringLiteral("Inactive caret background")},
      {0x000000, QStringLiteral("Selected inactive caret background")},
      {0x00FFFF, QStringLiteral("Selected inactive caret text")},
      {0x00FFFF, QStringLiteral("Inactive caret text")},
      {clHighlightText, QStringLiteral("Lines highlight")},
      {clGrayText, QStringLiteral("Selection background")},
      {clHighlight, QStringLiteral("Focused selection background")},
      {clHighlightText, QStringLiteral("Selection text")},
      {clHighlightText, QStringLiteral("Focused selection text")},
      {clWindowText, QStringLiteral("Area separating lines")},
      {clWindowText, QStringLiteral("Text area text")},
      {clWindow, QStringLiteral("Text area background")},
      {clWindowText, QStringLiteral("Vertical lines")},
  }};
  return table;
}

// Every step is evaluated wide and stored as a single-precision value.
TColor LightenColor(TColor Color, TKLightenMode Mode, float Amount) {
  using W = long double;
  // System colour constants are resolved to real RGB before the channels are read.
  const TColor C = ColorToRGB(Color);
  float c[3] = {float(W(GetRValue(C)) / 255), float(W(GetGValue(C)) / 255),
                float(W(GetBValue(C)) / 255)};
  // HSL lightness is the mean of the largest and smallest channel, in 0..1; for example, RGB
  // (0,0,255) gives c = (0,0,1) and L = 0.5.
  float L = float((W(std::max({c[0], c[1], c[2]})) + W(std::min({c[0], c[1], c[2]}))) / 2);
  // White cannot get lighter, so the resolved colour comes back unchanged.
  if (L >= 1) return C;
  float A = Amount;
  // lmAbsolute uses Amount as given; lmOfLightness scales it by L, and lmOfRemainder scales it by
  // the distance to white.
  if (Mode == lmOfLightness) A = float(W(A) * W(L));
  if (Mode == lmOfRemainder) A = float(W(A) * (1 - W(L)));
  // The cap keeps the target lightness L + A at or below 1.
  A = std::min(A, float(1 - W(L)));
  // Black has no hue to scale, so every channel rises by A, which gives a grey of lightness A.
  if (L == 0) {
    for (float& ch : c) ch = float(W(ch) + W(A));
  } else {
    // X is how far the target lightness lies above one half. It is taken before A is capped below,
    // so the second stage still aims at the full target.
    const float X = float(W(L) + W(A) - W(0.5));
    // Darker than mid-grey: the channels are scaled so that lightness climbs to at most 0.5, which
    // keeps their ratios. The second stage then continues from 0.5.
    if (L < 0.5f) {
      A = std::min(A, float(W(0.5) - W(L)));
      for (float& ch : c) ch = float((W(L) + W(A)) * W(ch) / W(L));
      L = 0.5f;
    }
    // Each channel is blended towards 1. Worked through with (0,0,1), L = 0.5 and X = 0.25:
    // channel = 1 - 0.25*(1-channel)/0.5, which gives (0.5,0.5,1). That is the faded mode's result
    // for pure blue.
    if (X > 0) {
      for (float& ch : c) ch = float(1 - (W(0.5) - W(X)) * (1 - W(ch)) / (1 - W(L)));
    }
  }
  uint8_t bytes[3];
  for (int i = 0; i < 3; ++i) {
    // Halves go to the even neighbour (the default rounding mode).
    const long v = std::lrint(W(c[i]) * 255);
    // The clamp keeps a float overshoot inside a byte. For example, 0.5*255 = 127.5 rounds to 128.
    bytes[i] = uint8_t(std::clamp(v, 0L, 255L));
  }
  // The top byte of the resolved colour is kept; only the RGB bytes are replaced.
  return (C & 0xFF000000u) | RGBColor(bytes[0], bytes[1], bytes[2]);
}

// The owner may be null; OwnerRepaint checks for that.
TKHexEditorColors::TKHexEditorColors(TKCustomHexEditor* Owner) : FOwner(Owner) {
  for (int i = 0; i < KHexEditorColorCount; ++i) FColorValues[size_t(i)] = ColorSpecs()[size_t(i)].DefaultColor;
  ClearFadedColors();
}

void TKHexEditorColors::ClearFadedColors() { FFadedColors.fill(NotComputed); }

// Only faded mode caches results. The other modes are computed on every call from the fields
// ColorMode and SingleBkGnd.
TColor TKHexEditorColors::GetColor(int Index) {
  if (Index < 0 || Index >= KHexEditorColorCount) return clBlack;
  switch (ColorMode) {
    case ecmBlackWhite:
      return IsBackground(Index) ? clWhite : clBlack;
    case ecmGrayed:
      return IsBackground(Index) ? clWindow : clGrayText;
    case ecmFaded: {
      // The redirect happens before the cache is read, so the three column backgrounds share
      // ciBkGnd's cached slot while SingleBkGnd is set.
      const int i = SingleBkGnd && IsColumnBackground(Index) ? int(ciBkGnd) : Index;
      TColor& faded = FFadedColors[size_t(i)];
      if (faded == NotComputed) faded = LightenColor(FColorValues[size_t(i)], lmOfRemainder, 0.5f);
      return faded;
    }
    case ecmNormal:
    default:
      if (SingleBkGnd && IsColumnBackground(Index)) return FColorValues[ciBkGnd];
      return FColorValues[size_t(Index)];
  }
}

void TKHexEditorColors::SetColor(int Index, TColor Value) {
  if (Index < 0 || Index >= KHexEditorColorCount) return;
  // Writing an equal value changes nothing: the cache stays and no repaint is requested.
  if (FColorValues[size_t(Index)] == Value) return;
  FColorValues[size_t(Index)] = Value;
  // Only this index's faded value is now stale.
  FFadedColors[size_t(Index)] = NotComputed;
  OwnerRepaint();
}

// Only the stored colours are copied; ColorMode and SingleBkGnd of this object stay as they were.
// Assigning to itself does nothing.
void TKHexEditorColors::Assign(const TKHexEditorColors& Source) {
  if (&Source == this) return;
  FColorValues = Source.FColorValues;
  // Any of the copied colours may differ, so every cached faded value is dropped.
  ClearFadedColors();
  OwnerRepaint();
}

void TKHexEditorColors::OwnerRepaint() {
  if (FOwner) FOwner->Invalidate();
}
