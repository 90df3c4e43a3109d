// Print records and margin units.

#include "print/KHexEditorPrint.h"

#include <utility>

// ------------------------------------------------------------ print record

QString PrintJobTitle(const QString& Title) { return Title.mid(Title.lastIndexOf(QLatin1Char('/')) + 1); }

void InitPrintData(TKHexEditorPrintData& PrintData) {
  TKHexEditorPrintData fresh;
  fresh.PreviewPage = PrintData.PreviewPage;
  PrintData = std::move(fresh);
}

// The constants are taken in extended precision, as written.
double ValueToHundredths(TKHexEditorMarginUnits Units, double Value) {
  switch (Units) {
    case emuMillimeters: return double(static_cast<long double>(Value) / 0.254L);
    case emuCentimeters: return double(static_cast<long double>(Value) / 0.0254L);
    case emuInches: return double(static_cast<long double>(Value) * 100.0L);
    default: return Value;
  }
}

double HundredthsToValue(TKHexEditorMarginUnits Units, double Value) {
  switch (Units) {
    case emuMillimeters: return double(static_cast<long double>(Value) * 0.254L);
    case emuCentimeters: return double(static_cast<long double>(Value) * 0.0254L);
    case emuInches: return double(static_cast<long double>(Value) / 100.0L);
    default: return Value;
  }
}

void MarginsToHundredths(TKHexEditorMarginUnits Units, TKHexEditorMargins& Margins) {
  Margins.Left = ValueToHundredths(Units, Margins.Left);
  Margins.Top = ValueToHundredths(Units, Margins.Top);
  Margins.Right = ValueToHundredths(Units, Margins.Right);
  Margins.Bottom = ValueToHundredths(Units, Margins.Bottom);
}

void HundredthsToMargins(TKHexEditorMarginUnits Units, TKHexEditorMargins& Margins) {
  Margins.Left = HundredthsToValue(Units, Margins.Left);
  Margins.Top = HundredthsToValue(Units, Margins.Top);
  Margins.Right = HundredthsToValue(Units, Margins.Right);
  Margins.Bottom = HundredthsToValue(Units, Margins.Bottom);
}
