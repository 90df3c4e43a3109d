#pragma once
// The print settings a user chose last (margins and their unit, scale,
// options, copies), kept between runs. The page range and the title belong
// to one document and are not kept.

#include "print/PrintData.h"

class QSettings;

void savePrintSettings(QSettings& settings, const PrintData& data);
// Takes the stored values into data; a value that is missing or out of its
// range leaves the field as it was.
void loadPrintSettings(const QSettings& settings, PrintData& data);
