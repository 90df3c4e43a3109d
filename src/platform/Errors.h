#pragma once
// Errors raised by the platform layer. Their messages are what the user sees
// in the error box.

#include <stdexcept>
#include <string>

#include <QString>

class EPlatformError : public std::runtime_error {
 public:
  explicit EPlatformError(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// "Cannot open file \"%s\". %s"
class EFOpenError : public EPlatformError {
 public:
  EFOpenError(const QString& fileName, const QString& reason);
};

// "Cannot create file \"%s\". %s"
class EFCreateError : public EPlatformError {
 public:
  EFCreateError(const QString& fileName, const QString& reason);
};

// A read or write that failed or moved fewer bytes than asked.
class EStreamError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// "Out of memory"
class EOutOfMemory : public EPlatformError {
 public:
  EOutOfMemory();
};

// Raised where an assignment between unrelated classes is attempted.
class EConvertError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// The system's text for an errno value.
QString SystemErrorText(int errnum);
