// Print records and margin units.

#include "print/PrintData.h"

#include <utility>

// ------------------------------------------------------------ print record

QString printJobTitle(const QString& title) { return title.mid(title.lastIndexOf(QLatin1Char('/')) + 1); }

// A default-constructed record is filled with the one field to keep and then move-assigned over
// the old one, so every other field takes its default from PrintData: centimetre margins of 1.0,
// fit-to-page with page numbers, all pages, one copy, scale 100 and an empty title.
void initPrintData(PrintData& printData) {
  PrintData fresh;
  fresh.previewPage = printData.previewPage;
  printData = std::move(fresh);
}

// The constants are taken in extended precision, as written.
double valueToHundredths(MarginUnits units, double value) {
  // One hundredth of an inch is 0.254 mm, so millimetres are divided by 0.254: 10 mm gives about
  // 39.37. Centimetres are divided by 0.0254: 1 cm gives the same 39.37. emuHundredthsOfInch and
  // any other unit value pass through unchanged.
  switch (units) {
    case emuMillimeters:
      return double(static_cast<long double>(value) / 0.254L);
    case emuCentimeters:
      return double(static_cast<long double>(value) / 0.0254L);
    case emuInches:
      return double(static_cast<long double>(value) * 100.0L);
    default:
      return value;
  }
}

// The exact inverse of valueToHundredths: 39.37 hundredths in millimetres is 39.37 × 0.254, about
// 10.
double hundredthsToValue(MarginUnits units, double value) {
  switch (units) {
    case emuMillimeters:
      return double(static_cast<long double>(value) * 0.254L);
    case emuCentimeters:
      return double(static_cast<long double>(value) * 0.0254L);
    case emuInches:
      return double(static_cast<long double>(value) / 100.0L);
    default:
      return value;
  }
}

// Converts all four margins in place with the same unit. Calling it twice converts twice.
void marginsToHundredths(MarginUnits units, PrintMargins& margins) {
  margins.left = valueToHundredths(units, margins.left);
  margins.top = valueToHundredths(units, margins.top);
  margins.right = valueToHundredths(units, margins.right);
  margins.bottom = valueToHundredths(units, margins.bottom);
}

void hundredthsToMargins(MarginUnits units, PrintMargins& margins) {
  margins.left = hundredthsToValue(units, margins.left);
  margins.top = hundredthsToValue(units, margins.top);
  margins.right = hundredthsToValue(units, margins.right);
  margins.bottom = hundredthsToValue(units, margins.bottom);
}
