#pragma once
// Colours: an RGB value 0x00BBGGRR or a system colour 0xFF0000nn that stands
// for the desktop's current colour of index nn (taken from the Qt palette).

#include <cstdint>

#include <QColor>

using TColor = uint32_t;

constexpr TColor SystemColorFlag = 0xFF000000u;

enum : uint32_t {
  COLOR_BTNFACE = 0x0F,
  COLOR_WINDOW = 0x05,
  COLOR_WINDOWTEXT = 0x08,
  COLOR_HIGHLIGHT = 0x0D,
  COLOR_HIGHLIGHTTEXT = 0x0E,
  COLOR_GRAYTEXT = 0x11,
  COLOR_APPWORKSPACE = 0x0C,
  COLOR_BTNTEXT = 0x12,
  COLOR_BTNSHADOW = 0x10,
};

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clWindow = SystemColorFlag | COLOR_WINDOW;
constexpr TColor clWindowText = SystemColorFlag | COLOR_WINDOWTEXT;
constexpr TColor clHighlight = SystemColorFlag | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = SystemColorFlag | COLOR_HIGHLIGHTTEXT;
constexpr TColor clGrayText = SystemColorFlag | COLOR_GRAYTEXT;
constexpr TColor clBtnFace = SystemColorFlag | COLOR_BTNFACE;
constexpr TColor clBtnText = SystemColorFlag | COLOR_BTNTEXT;
constexpr TColor clBtnShadow = SystemColorFlag | COLOR_BTNSHADOW;
constexpr TColor clAppWorkSpace = SystemColorFlag | COLOR_APPWORKSPACE;

constexpr bool IsSystemColor(TColor c) { return (c & SystemColorFlag) == SystemColorFlag; }
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t(c >> 16); }

// The current RGB value of a colour; system colours come from the
// application palette, RGB colours return themselves.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
