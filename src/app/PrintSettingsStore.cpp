/*
 * Writes the print settings as plain numbers under the Print/ group and reads each back through
 * readNumber. Every stored value is first taken as a double, so integer and real fields share one
 * finiteness and range check before conversion to the field's type. The units, margins, option
 * bits, scale and copies are each accepted or skipped on their own, so one bad entry never spoils
 * the rest.
 */
#include "app/PrintSettingsStore.h"

#include <cmath>

#include <QSettings>

namespace {

const QString group = QStringLiteral("Print/");

// The value under key when it is a number in lo..hi.
template <typename T>
bool readNumber(const QSettings& settings, const QString& key, T lo, T hi, T& out) {
  const QVariant v = settings.value(group + key);
  if (!v.isValid()) return false;
  bool ok = false;
  const double d = v.toDouble(&ok);
  // NaN and infinity fail isfinite, and the range is tested in double before the cast, so T(d)
  // never sees a value outside lo..hi. For an integer T the cast truncates: a stored Copies of 2.7
  // becomes 2.
  if (!ok || !std::isfinite(d) || d < double(lo) || d > double(hi)) return false;
  out = T(d);
  return true;
}

}  // namespace

void savePrintSettings(QSettings& settings, const PrintData& data) {
  settings.setValue(group + QStringLiteral("MarginUnits"), int(data.marginUnits));
  settings.setValue(group + QStringLiteral("MarginLeft"), data.margins.left);
  settings.setValue(group + QStringLiteral("MarginTop"), data.margins.top);
  settings.setValue(group + QStringLiteral("MarginRight"), data.margins.right);
  settings.setValue(group + QStringLiteral("MarginBottom"), data.margins.bottom);
  settings.setValue(group + QStringLiteral("Options"), uint(data.options.toInt()));
  settings.setValue(group + QStringLiteral("Scale"), data.scale);
  settings.setValue(group + QStringLiteral("Copies"), data.copies);
}

void loadPrintSettings(const QSettings& settings, PrintData& data) {
  int units = 0;
  // Any enum value from emuMillimeters through emuHundredthsOfInch passes; a number outside them
  // keeps the current unit.
  if (readNumber(settings, QStringLiteral("MarginUnits"), int(emuMillimeters), int(emuHundredthsOfInch), units)) {
    data.marginUnits = MarginUnits(units);
  }
  // Margins are checked again when a page is measured; here only that they
  // are numbers a page could have (a metre at most).
  constexpr double maxMargin = 100000;
  readNumber(settings, QStringLiteral("MarginLeft"), 0.0, maxMargin, data.margins.left);
  readNumber(settings, QStringLiteral("MarginTop"), 0.0, maxMargin, data.margins.top);
  readNumber(settings, QStringLiteral("MarginRight"), 0.0, maxMargin, data.margins.right);
  readNumber(settings, QStringLiteral("MarginBottom"), 0.0, maxMargin, data.margins.bottom);
  uint options = 0;
  // Sets every bit from 0 up to and including the bit of epoUseColor, so a stored value with any
  // higher bit set is refused whole.
  constexpr uint allOptions = (1u << (int(epoUseColor) + 1)) - 1;
  if (readNumber(settings, QStringLiteral("Options"), 0u, allOptions, options)) {
    data.options = PrintOptions::fromInt(decltype(data.options.toInt())(options));
  }
  // Scale accepts 10 through 500 and Copies 1 through 100; a stored 0 copies leaves data.copies
  // unchanged.
  readNumber(settings, QStringLiteral("Scale"), 10, 500, data.scale);
  readNumber(settings, QStringLiteral("Copies"), 1, 100, data.copies);
}
