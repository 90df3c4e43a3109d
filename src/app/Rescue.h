#pragma once
// Rescue copies: what the editor holds, written when the program must end
// with unsaved changes.

#include <cstddef>
#include <cstdint>

#include <QString>

class HexDocument;

// Writes Size bytes to a new file beside fileName (in the home folder when
// there is no file or its folder takes no new file), named after it with
// ".rescued-" and the date and time. The file is new (an existing name, or a
// link put in its place, is never written through) and only its owner may
// read it. Returns its path; empty when no copy could be written (nothing
// is left behind then).
QString writeRescueFile(const uint8_t* data, size_t size, const QString& fileName);
// The same for the bytes of document, written run by run (no copy of them
// is made; a file under the document that can no longer be read gives no
// rescue copy).
QString writeRescueFile(const HexDocument& document, const QString& fileName);
