/*
 * Converts file names between the bytes the system uses and QString. Valid UTF-8 is decoded, and
 * each byte of anything else becomes one character from U+DC80 to U+DCFF, which encodeFileName
 * turns back into that byte; decoding and then encoding therefore gives back the same bytes.
 * absoluteFileName builds on decodeFileName to make a path absolute from the current folder.
 */
#include "platform/FileNames.h"

#include <unistd.h>

#include <cerrno>
#include <QStringList>

namespace {

// Added to a raw byte. Only bytes 0x80 and up are ever escaped, which gives lone low surrogates
// that valid UTF-8 can't produce.
constexpr char16_t escapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when there is
// none. Overlong forms, encoded surrogates and values past U+10FFFF are not
// valid, so their bytes are escaped one by one.
int validSequence(const unsigned char* p, qsizetype n, char32_t& value) {
  const unsigned char b = p[0];
  int length;
  char32_t min;
  if (b < 0x80) {
    value = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2, min = 0x80, value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, min = 0x800, value = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, min = 0x10000, value = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the name is not valid.
  if (n < length) return 0;
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  // For C3 A9 the value is (0x03 << 6) | 0x29 = 0xE9, which is above the minimum 0x80, so the
  // length is 2. E0 80 80 gives 0, which is below 0x800, so it is escaped.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

void appendUtf8(QByteArray& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

QString decodeFileName(const QByteArray& name) {
  QString out;
  out.reserve(name.size());
  const auto* p = reinterpret_cast<const unsigned char*>(name.constData());
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n;) {
    char32_t c = 0;
    const int length = validSequence(p + i, n - i, c);
    if (length == 0) {
      out += QChar(char16_t(escapeBase + p[i]));
      ++i;
      continue;
    }
    // Characters past U+FFFF take a surrogate pair in QString.
    if (c >= 0x10000) {
      out += QChar(QChar::highSurrogate(c));
      out += QChar(QChar::lowSurrogate(c));
    } else {
      out += QChar(char16_t(c));
    }
    i += length;
  }
  return out;
}

QByteArray encodeFileName(const QString& name) {
  QByteArray out;
  out.reserve(name.size());
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = name.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
      appendUtf8(out, QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
      ++i;
    } else if (u >= escapeBase + 0x80 && u <= escapeBase + 0xFF) {
      out += char(u - escapeBase);
    } else if (QChar::isSurrogate(u)) {
      // No name decoded here holds one; Qt writes U+FFFD for it too.
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

QString absoluteFileName(const QString& name) {
  QString path = name;
  if (!path.startsWith(QLatin1Char('/'))) {
    QByteArray folder(256, '\0');
    // The buffer doubles while getcwd reports ERANGE; any other failure returns the name as given.
    while (!getcwd(folder.data(), size_t(folder.size()))) {
      if (errno != ERANGE) return name;
      folder.resize(folder.size() * 2);
    }
    path = decodeFileName(QByteArray(folder.constData())) + QLatin1Char('/') + name;
  }
  QStringList parts = path.split(QLatin1Char('/'));
  // Empty and "." parts drop out, so "a/./b//c" inside the folder "/home/u" gives "/home/u/a/b/c".
  // ".." parts stay as they are.
  parts.removeIf([](const QString& part) { return part.isEmpty() || part == QLatin1String("."); });
  const bool folderName = name.endsWith(QLatin1Char('/'));
  // A folder name keeps its trailing slash, but "/" alone stays "/" rather than becoming "//".
  return QLatin1Char('/') + parts.join(QLatin1Char('/')) + (folderName && !parts.isEmpty() ? QStringLiteral("/") : QString());
}
