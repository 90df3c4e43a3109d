/*
 * Holds the twenty colour settings of a hex view and resolves the one painting asks for. Each
 * HexColors keeps one stored setting per index, seeded from colorSpecs. getColor maps the stored
 * setting through the lookup mode: black and white, the palette's base and disabled text, a
 * lightened copy cached in m_fadedColors, or the stored value itself. singleBackground folds the
 * three column backgrounds into the editor background. Changes through setColor or assign drop
 * cached faded colours and ask the owning view to repaint.
 */
#include "editor/HexViewColors.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>

#include "editor/HexView.h"

namespace {

// What the desktop calls text that cannot be used.
const ColorSetting grayText(QPalette::Text, QPalette::Disabled);

// The indexes painted behind text. In black-and-white and grayed modes these become white or the
// palette base, and every other index becomes black or gray text.
bool isBackground(int index) {
  switch (index) {
    case ciAddressBackground:
    case ciBackground:
    case ciDigitBackground:
    case ciInactiveCaretBackground:
    case ciInactiveCaretSelBackground:
    case ciSelBackground:
    case ciSelBackgroundFocused:
    case ciTextBackground:
      return true;
    default:
      return false;
  }
}

// The three per-column backgrounds that singleBackground replaces with ciBackground.
bool isColumnBackground(int index) {
  return index == ciAddressBackground || index == ciDigitBackground || index == ciTextBackground;
}

}  // namespace

const std::array<HexColorSpec, HexColorCount>& colorSpecs() {
  // Built once, on the first call. Entries follow HexColorIndex order, so a colour index is also
  // its position here. Entries given as palette roles stay roles until resolved against a palette,
  // as the faded mode does.
  static const std::array<HexColorSpec, HexColorCount> table = {{
      {QPalette::Text, QStringLiteral("Address area text")},
      {QPalette::Base, QStringLiteral("Address area background")},
      {QPalette::Base, QStringLiteral("Editor background")},
      {QColor(0x80, 0x00, 0x00), QStringLiteral("Digit area even column")},
      {QColor(0xFF, 0x00, 0x00), QStringLiteral("Digit area odd column")},
      {QPalette::Base, QStringLiteral("Digit area background")},
      {QPalette::Text, QStringLiteral("Horizontal lines")},
      {QColor(0x00, 0x00, 0x00), QStringLiteral("Inactive caret background")},
      {QColor(0x00, 0x00, 0x00), QStringLiteral("Selected inactive caret background")},
      {QColor(0xFF, 0xFF, 0x00), QStringLiteral("Selected inactive caret text")},
      {QColor(0xFF, 0xFF, 0x00), QStringLiteral("Inactive caret text")},
      {QPalette::HighlightedText, QStringLiteral("Lines highlight")},
      {grayText, QStringLiteral("Selection background")},
      {QPalette::Highlight, QStringLiteral("Focused selection background")},
      {QPalette::HighlightedText, QStringLiteral("Selection text")},
      {QPalette::HighlightedText, QStringLiteral("Focused selection text")},
      {QPalette::Text, QStringLiteral("Area separating lines")},
      {QPalette::Text, QStringLiteral("Text area text")},
      {QPalette::Base, QStringLiteral("Text area background")},
      {QPalette::Text, QStringLiteral("Vertical lines")},
  }};
  return table;
}

// Every step is evaluated wide and stored as a single-precision value.
QColor lightenColor(const QColor& color, LightenMode mode, float amount) {
  using W = long double;
  const QColor C = color.toRgb();
  float c[3] = {float(W(C.red()) / 255), float(W(C.green()) / 255), float(W(C.blue()) / 255)};
  // HSL lightness is the mean of the largest and the smallest channel.
  float l = float((W(std::max({c[0], c[1], c[2]})) + W(std::min({c[0], c[1], c[2]}))) / 2);
  if (l >= 1) return C;
  float a = amount;
  // The amount is absolute, a share of the lightness, or a share of what is left to white. It is
  // then capped so lightness never passes 1.
  if (mode == lmOfLightness) a = float(W(a) * W(l));
  if (mode == lmOfRemainder) a = float(W(a) * (1 - W(l)));
  a = std::min(a, float(1 - W(l)));
  // Black has no hue to keep, so every channel rises by the same amount, giving a gray.
  if (l == 0) {
    for (float& ch : c) ch = float(W(ch) + W(a));
  } else {
    // x is how far the target lightness l + a goes past 0.5; the work splits at that point.
    const float x = float(W(l) + W(a) - W(0.5));
    // Below 0.5, lightness grows by scaling every channel by one factor, which keeps hue and
    // saturation, and stops at 0.5.
    if (l < 0.5f) {
      a = std::min(a, float(W(0.5) - W(l)));
      for (float& ch : c) ch = float((W(l) + W(a)) * W(ch) / W(l));
      l = 0.5f;
    }
    // Above 0.5, each channel moves towards 1 in proportion to its distance from 1. Example:
    // (128,0,0) in lmOfRemainder with 0.5 gives l = 0.251, a = 0.375 and x = 0.125. Scaling gives
    // (1,0,0), then 1 - 0.749 * (1 - ch) gives (255,64,64), with lightness 0.625.
    if (x > 0) {
      for (float& ch : c) ch = float(1 - (W(0.5) - W(x)) * (1 - W(ch)) / (1 - W(l)));
    }
  }
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    // Halves go to the even neighbour (the default rounding mode).
    channels[i] = int(std::clamp(std::lrint(W(c[i]) * 255), 0L, 255L));
  }
  return QColor(channels[0], channels[1], channels[2], C.alpha());
}

HexColors::HexColors(HexView* owner) : m_owner(owner) {
  for (int i = 0; i < HexColorCount; ++i) m_colorValues[size_t(i)] = colorSpecs()[size_t(i)].defaultColor;
  clearFadedColors();
}

void HexColors::clearFadedColors() { m_fadedColors.fill(QColor()); }

// With no owner, roles resolve against the application palette.
QPalette HexColors::palette() const { return m_owner ? m_owner->palette() : QGuiApplication::palette(); }

ColorSetting HexColors::getColor(int index) {
  if (index < 0 || index >= HexColorCount) return Qt::black;
  switch (colorMode) {
    case ecmBlackWhite:
      return isBackground(index) ? Qt::white : Qt::black;
    case ecmGrayed:
      // Grayed mode uses the palette's base role for backgrounds and its disabled text role for
      // everything else.
      return isBackground(index) ? ColorSetting(QPalette::Base) : grayText;
    case ecmFaded: {
      const int i = singleBackground && isColumnBackground(index) ? int(ciBackground) : index;
      QColor& faded = m_fadedColors[size_t(i)];
      // A faded colour is computed from the palette of the moment and stays fixed until its cache
      // entry is cleared.
      if (!faded.isValid()) faded = lightenColor(m_colorValues[size_t(i)].resolved(palette()), lmOfRemainder, 0.5f);
      return faded;
    }
    case ecmNormal:
    default:
      if (singleBackground && isColumnBackground(index)) return m_colorValues[ciBackground];
      return m_colorValues[size_t(index)];
  }
}

void HexColors::setColor(int index, const ColorSetting& value) {
  if (index < 0 || index >= HexColorCount) return;
  // An equal value changes nothing and causes no repaint.
  if (m_colorValues[size_t(index)] == value) return;
  m_colorValues[size_t(index)] = value;
  // Only this index's faded copy is dropped; it is recomputed from the new value on its next faded
  // lookup.
  m_fadedColors[size_t(index)] = QColor();
  ownerRepaint();
}

void HexColors::assign(const HexColors& source) {
  if (&source == this) return;
  // Only the stored settings are copied; colorMode and singleBackground keep their own values.
  m_colorValues = source.m_colorValues;
  clearFadedColors();
  ownerRepaint();
}

void HexColors::ownerRepaint() {
  if (m_owner) m_owner->invalidate();
}
