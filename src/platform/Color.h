#pragma once
// A colour setting: a fixed colour, or a role of the palette. A role follows
// the desktop: it is looked up in the widget's palette when painting, so a
// palette change shows at the next paint.

#include <QColor>
#include <QPalette>

class ColorSetting {
 public:
  // No colour: an invalid fixed colour.
  ColorSetting() = default;
  // Implicit, so that a setter takes a colour or a role alike.
  ColorSetting(const QColor& color) : m_color(color) {}  // NOLINT(google-explicit-constructor)
  ColorSetting(Qt::GlobalColor color) : m_color(color) {}  // NOLINT(google-explicit-constructor)
  ColorSetting(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)  // NOLINT
      : m_role(role), m_group(group) {}

  bool followsPalette() const { return m_role != QPalette::NoRole; }
  QPalette::ColorRole role() const { return m_role; }
  QPalette::ColorGroup group() const { return m_group; }
  // The fixed colour; invalid for a role.
  QColor color() const { return m_color; }

  QColor resolved(const QPalette& palette) const {
    return followsPalette() ? palette.color(m_group, m_role) : m_color;
  }

  friend bool operator==(const ColorSetting&, const ColorSetting&) = default;

 private:
  QColor m_color;
  QPalette::ColorRole m_role = QPalette::NoRole;
  QPalette::ColorGroup m_group = QPalette::Active;
};
