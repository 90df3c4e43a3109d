#pragma once
// What the printing windows share: integer and decimal texts as the user
// types and reads them, and a file path shortened for a label.

#include <cstdint>
#include <optional>

#include <QString>

class QFontMetrics;
class QWidget;


// What the print dialog and the preview say when no row fits on a page.
QString noRowFitsText();

// A decimal integer: leading blanks and a sign are accepted; an empty text,
// anything after the digits or a value beyond 32 bits is not an integer.
std::optional<int32_t> textToInt(const QString& text);

// A number with the locale's decimal separator (no group separators);
// blanks around it are accepted.
std::optional<double> textToFloat(const QString& text);
// value with decimals decimals and the locale's decimal separator.
QString floatToText(double value, int decimals);

// path shortened to width pixels by leaving out leading folders
// (".../folder/name"), and the name itself elided when even that is too wide.
QString minimizeName(const QString& path, const QFontMetrics& metrics, int width);
