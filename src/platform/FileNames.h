#pragma once
// File names as the system keeps them: bytes, which need not be UTF-8.
//
// Qt decodes a name's bytes as UTF-8 and replaces what is not valid, so a
// name like "\xff\xfe.bin" comes back from QFile::encodeName as other bytes
// and can be neither opened nor saved. These two functions keep every byte:
// a byte that is not part of a valid UTF-8 sequence travels in the QString
// as a lone surrogate U+DC80..U+DCFF (the "surrogateescape" scheme), and
// goes back to the same byte. For valid UTF-8 they agree with Qt.

#include <QByteArray>
#include <QString>

QString decodeFileName(const QByteArray& name);
QByteArray encodeFileName(const QString& name);

// name made absolute against the current folder (whose bytes are kept as
// well), with "." parts and doubled slashes left out. ".." stays: what it
// leads to depends on links, and the kernel follows those.
QString absoluteFileName(const QString& name);
