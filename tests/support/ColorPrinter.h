#pragma once
// Colours and colour settings in test failure messages, as #rrggbb or a
// palette role.

#include <ostream>

#include <QColor>
#include <QMetaEnum>

#include "platform/Color.h"

inline void PrintTo(const QColor& c, std::ostream* os) {
  if (!c.isValid()) {
    *os << "(no colour)";
    return;
  }
  *os << c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toStdString();
}

inline void PrintTo(const ColorSetting& c, std::ostream* os) {
  if (!c.followsPalette()) return PrintTo(c.color(), os);
  const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
  const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
  *os << "palette " << groups.valueToKey(c.group()) << ' ' << roles.valueToKey(c.role());
}
