/*
 * Provides the helpers the printing windows share: parsing typed integers and decimals, formatting
 * decimals, fitting a path into a pixel width, and centring a window. Integers are parsed by hand
 * with fixed rules for blanks, sign and 32-bit range. Decimals use the current locale with group
 * separators switched off in both directions, so text written by FloatToText reads back through
 * TextToFloat.
 */
#include "print/PrintForms.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QWidget>

// Only spaces are skipped, and any character after the digits rejects the whole text, so "7 " is
// not a number.
std::optional<int32_t> TextToInt(const QString& Text) {
  qsizetype i = 0;
  const qsizetype n = Text.size();
  while (i < n && Text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
    negative = Text[i] == QLatin1Char('-');
    ++i;
  }
  // No digit after the blanks and sign, as in "", " " or "-", gives no value.
  if (i == n) return std::nullopt;
  int64_t value = 0;
  for (; i < n; ++i) {
    const QChar c = Text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    // The cap at INT32_MAX + 1 keeps the 64-bit accumulator from overflowing and still allows
    // "-2147483648". Its positive twin is rejected after the sign is applied.
    if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return int32_t(value);
}

namespace {

// The default locale, with group separators omitted when formatting and rejected when parsing.
QLocale NumberLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

}  // namespace

// Text.trimmed() removes any whitespace around the number, not only spaces.
std::optional<double> TextToFloat(const QString& Text) {
  bool ok = false;
  const double v = NumberLocale().toDouble(Text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return v;
}

QString FloatToText(double Value, int Decimals) { return NumberLocale().toString(Value, 'f', Decimals); }

// Drops leading path parts until the rest fits: "/x/y/name.txt" tries ".../x/y/name.txt", then
// ".../y/name.txt", then ".../name.txt". If nothing fits, only the last part is elided in its
// middle.
QString MinimizeName(const QString& Path, const QFontMetrics& Metrics, int Width) {
  if (Metrics.horizontalAdvance(Path) <= Width) return Path;
  const QStringList parts = Path.split(QLatin1Char('/'));
  const QString ellipsis = QStringLiteral("...");
  for (qsizetype k = 1; k < parts.size(); ++k) {
    const QString candidate = ellipsis + QLatin1Char('/') + parts.mid(k).join(QLatin1Char('/'));
    if (Metrics.horizontalAdvance(candidate) <= Width) return candidate;
  }
  return Metrics.elidedText(parts.constLast(), Qt::ElideMiddle, Width);
}

// A window not yet placed on a screen uses the primary screen. Without any screen the window stays
// where it is.
void CenterOnScreen(QWidget* Window) {
  QScreen* screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The available geometry leaves out areas the desktop reserves, and the frame size is used so
  // that the title bar is centred too. For example, a 1920×1040 area at 0,0 and an 800×600 frame
  // give a position of (560, 220).
  const QRect area = screen->availableGeometry();
  const QSize size = Window->frameGeometry().size();
  Window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}
