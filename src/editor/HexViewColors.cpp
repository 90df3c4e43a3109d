#include "editor/HexViewColors.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>

#include "editor/HexView.h"

namespace {

// What the desktop calls text that cannot be used.
const ColorSetting GrayText(QPalette::Text, QPalette::Disabled);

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

bool IsColumnBackground(int index) {
  return index == ciAddressBkGnd || index == ciDigitBkGnd || index == ciTextBkgnd;
}

}  // namespace

const std::array<TKHexEditorColorSpec, KHexEditorColorCount>& ColorSpecs() {
  static const std::array<TKHexEditorColorSpec, KHexEditorColorCount> table = {{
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
      {GrayText, QStringLiteral("Selection background")},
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
QColor LightenColor(const QColor& Color, TKLightenMode Mode, float Amount) {
  using W = long double;
  const QColor C = Color.toRgb();
  float c[3] = {float(W(C.red()) / 255), float(W(C.green()) / 255), float(W(C.blue()) / 255)};
  float L = float((W(std::max({c[0], c[1], c[2]})) + W(std::min({c[0], c[1], c[2]}))) / 2);
  if (L >= 1) return C;
  float A = Amount;
  if (Mode == lmOfLightness) A = float(W(A) * W(L));
  if (Mode == lmOfRemainder) A = float(W(A) * (1 - W(L)));
  A = std::min(A, float(1 - W(L)));
  if (L == 0) {
    for (float& ch : c) ch = float(W(ch) + W(A));
  } else {
    const float X = float(W(L) + W(A) - W(0.5));
    if (L < 0.5f) {
      A = std::min(A, float(W(0.5) - W(L)));
      for (float& ch : c) ch = float((W(L) + W(A)) * W(ch) / W(L));
      L = 0.5f;
    }
    if (X > 0) {
      for (float& ch : c) ch = float(1 - (W(0.5) - W(X)) * (1 - W(ch)) / (1 - W(L)));
    }
  }
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    // Halves go to the even neighbour (the default rounding mode).
    channels[i] = int(std::clamp(std::lrint(W(c[i]) * 255), 0L, 255L));
  }
  return QColor(channels[0], channels[1], channels[2], C.alpha());
}

TKHexEditorColors::TKHexEditorColors(HexView* Owner) : FOwner(Owner) {
  for (int i = 0; i < KHexEditorColorCount; ++i) FColorValues[size_t(i)] = ColorSpecs()[size_t(i)].DefaultColor;
  ClearFadedColors();
}

void TKHexEditorColors::ClearFadedColors() { FFadedColors.fill(QColor()); }

QPalette TKHexEditorColors::Palette() const { return FOwner ? FOwner->palette() : QGuiApplication::palette(); }

ColorSetting TKHexEditorColors::GetColor(int Index) {
  if (Index < 0 || Index >= KHexEditorColorCount) return Qt::black;
  switch (ColorMode) {
    case ecmBlackWhite:
      return IsBackground(Index) ? Qt::white : Qt::black;
    case ecmGrayed:
      return IsBackground(Index) ? ColorSetting(QPalette::Base) : GrayText;
    case ecmFaded: {
      const int i = SingleBkGnd && IsColumnBackground(Index) ? int(ciBkGnd) : Index;
      QColor& faded = FFadedColors[size_t(i)];
      if (!faded.isValid()) faded = LightenColor(FColorValues[size_t(i)].resolved(Palette()), lmOfRemainder, 0.5f);
      return faded;
    }
    case ecmNormal:
    default:
      if (SingleBkGnd && IsColumnBackground(Index)) return FColorValues[ciBkGnd];
      return FColorValues[size_t(Index)];
  }
}

void TKHexEditorColors::SetColor(int Index, const ColorSetting& Value) {
  if (Index < 0 || Index >= KHexEditorColorCount) return;
  if (FColorValues[size_t(Index)] == Value) return;
  FColorValues[size_t(Index)] = Value;
  FFadedColors[size_t(Index)] = QColor();
  OwnerRepaint();
}

void TKHexEditorColors::Assign(const TKHexEditorColors& Source) {
  if (&Source == this) return;
  FColorValues = Source.FColorValues;
  ClearFadedColors();
  OwnerRepaint();
}

void TKHexEditorColors::OwnerRepaint() {
  if (FOwner) FOwner->Invalidate();
}
