/*
 * Turns the editor's colour values into RGB and into QColor. A system colour is looked up by its
 * low byte in the application's palette at each call, so it follows the current palette; any other
 * value passes through unchanged.
 */
#include "platform/Color.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Grey text is the Disabled group's text colour. An index with no case of its own gets the
// palette's window colour.
QColor PaletteColor(uint32_t index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case COLOR_WINDOW: return pal.color(QPalette::Active, QPalette::Base);
    case COLOR_WINDOWTEXT: return pal.color(QPalette::Active, QPalette::Text);
    case COLOR_HIGHLIGHT: return pal.color(QPalette::Active, QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_GRAYTEXT: return pal.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNFACE: return pal.color(QPalette::Active, QPalette::Button);
    case COLOR_BTNTEXT: return pal.color(QPalette::Active, QPalette::ButtonText);
    case COLOR_BTNSHADOW: return pal.color(QPalette::Active, QPalette::Mid);
    case COLOR_APPWORKSPACE: return pal.color(QPalette::Active, QPalette::Dark);
    default: return pal.color(QPalette::Active, QPalette::Window);
  }
}

}  // namespace

TColor FromQColor(const QColor& color) {
  // The alpha channel is dropped.
  return RGBColor(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}

TColor ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return FromQColor(PaletteColor(color & 0xFFu));
  return color;
}

QColor ToQColor(TColor color) {
  const TColor c = ColorToRGB(color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
