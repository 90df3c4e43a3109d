#pragma once
// What the printing windows share: their font, integer and decimal texts
// as the user types and reads them, and a file path shortened for a label.

#include <cstdint>
#include <optional>

#include <QFont>
#include <QString>
#include "platform/Dialogs.h"

class QFontMetrics;
class QWidget;


// What the print dialog and the preview say when no row fits on a page.
inline const QString NoRowFitsText =
    QStringLiteral("No row fits on the page with these margins and this scale.");

// A decimal integer: leading blanks and a sign are accepted; an empty text,
// anything after the digits or a value beyond 32 bits is not an integer.
std::optional<int32_t> TextToInt(const QString& Text);

// A number with the locale's decimal separator (no group separators);
// blanks around it are accepted.
std::optional<double> TextToFloat(const QString& Text);
// Value with Decimals decimals and the locale's decimal separator.
QString FloatToText(double Value, int Decimals);

// Path shortened to Width pixels by leaving out leading folders
// (".../folder/name"), and the name itself elided when even that is too wide.
QString MinimizeName(const QString& Path, const QFontMetrics& Metrics, int Width);

// Places a window of its current size in the middle of its screen.
void CenterOnScreen(QWidget* Window);
