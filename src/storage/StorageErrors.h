#pragma once
// Errors of the storage; their messages are what the user sees.

#include <QString>

#include "platform/Errors.h"

class StorageError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// A file the storage reads became shorter (or unreadable) under it.
class FileChangedError : public StorageError {
 public:
  // shorter: the file is now shorter than when it was opened; otherwise it
  // could not be read for reason.
  FileChangedError(const QString& fileName, bool shorter, const QString& reason = {});
  const QString& fileName() const { return m_fileName; }

 private:
  QString m_fileName;
};

// Writing the bytes out failed; errorNumber() is the system's errno.
class StorageWriteError : public StorageError {
 public:
  explicit StorageWriteError(int errorNumber);
  int errorNumber() const { return m_errorNumber; }

 private:
  int m_errorNumber;
};
