#include "platform/Errors.h"

#include <cstring>

EFOpenError::EFOpenError(const QString& fileName, const QString& reason)
    : EPlatformError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason)) {}

EFCreateError::EFCreateError(const QString& fileName, const QString& reason)
    : EPlatformError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason)) {}

EOutOfMemory::EOutOfMemory() : EPlatformError(QStringLiteral("Out of memory")) {}

QString SystemErrorText(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  QString s = QString::fromLocal8Bit(text);
  if (!s.endsWith(QLatin1Char('.'))) s += QLatin1Char('.');
  return s;
}
