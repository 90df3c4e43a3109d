/*
 * Turns user-typed integers and decimals into numbers, formats decimals back into text, and
 * shortens file paths to fit a pixel width. Integers are parsed by hand so that blanks, sign and
 * 32-bit range follow fixed rules. Decimals go through the current locale with group separators
 * disabled, so reading and writing use the same form.
 */
#include "print/PrintFields.h"

#include <QFontMetrics>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

QString noRowFitsText() {
  return QCoreApplication::translate("PrintFields", "No row fits on the page with these margins and this scale.");
}

// Only spaces are skipped, not tabs, and nothing may follow the digits: "12 " is rejected.
std::optional<int32_t> textToInt(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  // An empty text, blanks alone or a lone sign reach here with nothing left and are not a number.
  if (i == n) return std::nullopt;
  int64_t value = 0;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    // Stopping at INT32_MAX + 1 keeps the 64-bit sum from overflowing on long digit runs, and
    // still admits "-2147483648".
    if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // The limit above lets "2147483648" through the loop. It is rejected here because it is
  // positive, while its negative form fits.
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return int32_t(value);
}

namespace {

// OmitGroupSeparator keeps separators out of formatted text, and RejectGroupSeparator makes
// parsing fail on them. In an English locale, "1,234" is therefore not a number.
QLocale numberLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

}  // namespace

std::optional<double> textToFloat(const QString& text) {
  bool ok = false;
  const double v = numberLocale().toDouble(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return v;
}

QString floatToText(double value, int decimals) { return numberLocale().toString(value, 'f', decimals); }

// Leading path parts are dropped one at a time. "/x/y/name.txt" splits into "", "x", "y",
// "name.txt" and tries ".../x/y/name.txt", then ".../y/name.txt", then ".../name.txt". If none of
// these fit, the last part is elided in its middle without the ".../" prefix. A path without '/'
// goes straight to that elision.
QString minimizeName(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const QStringList parts = path.split(QLatin1Char('/'));
  const QString ellipsis = QStringLiteral("...");
  for (qsizetype k = 1; k < parts.size(); ++k) {
    const QString candidate = ellipsis + QLatin1Char('/') + parts.mid(k).join(QLatin1Char('/'));
    if (metrics.horizontalAdvance(candidate) <= width) return candidate;
  }
  return metrics.elidedText(parts.constLast(), Qt::ElideMiddle, width);
}
