#pragma once
// Errors raised by the platform layer. Their messages are what the user sees
// in the error box.

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <QString>

class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

// "Cannot open file \"%s\". %s"
class FileOpenError : public PlatformError {
 public:
  FileOpenError(const QString& fileName, const QString& reason);
};

// "Cannot create file \"%s\". %s"
class FileCreateError : public PlatformError {
 public:
  FileCreateError(const QString& fileName, const QString& reason);
};

// A read or write that failed or moved fewer bytes than asked.
class StreamError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// Memory that can't be had. Raised low down it says "Out of memory" and
// knows only the size asked for; the command that ran raises it again with
// a message that names what the user was doing ("Not enough memory to paste
// 409 miB.").
class OutOfMemoryError : public PlatformError {
 public:
  explicit OutOfMemoryError(uint64_t size = 0);
  explicit OutOfMemoryError(const QString& message);
  uint64_t size() const { return m_size; }
  bool namesAction() const { return m_namesAction; }

 private:
  uint64_t m_size = 0;
  bool m_namesAction = false;
};

// Runs Body. A lack of memory in it that names no action yet (std::bad_alloc
// included) is raised again as OutOfMemoryError(Message()).
template <typename Message, typename Body>
decltype(auto) namingOutOfMemory(Message&& message, Body&& body) {
  try {
    return body();
  } catch (const OutOfMemoryError& e) {
    if (e.namesAction()) throw;
    throw OutOfMemoryError(message());
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(message());
  }
}

// The system's text for an errno value.
QString systemErrorText(int errnum);

// A count of bytes in words: "1 byte", "4096 bytes".
QString byteCountText(int64_t count);
// A size for messages, in the largest binary unit that keeps it at 1 or
// more, with one decimal below 10: "1 byte", "980 bytes", "12 KiB",
// "409 miB", "1.9 GiB".
QString sizeText(uint64_t size);

// The text the user is shown for the error being handled (call inside a
// catch block).
QString currentErrorText();

// Shows an error in a message box captioned with the application's name.
// Tests replace it to collect the messages.
extern std::function<void(const QString& message)> errorReporter;
void showError(const QString& message);

// Shows an error once the event loop is free again, for handlers that must
// not open a message box (painting: the box would make the window paint
// again). While one waits to be shown, later ones are dropped.
void showErrorLater(const QString& message);

// The boundary of every handler that Qt calls (events, slots, dialogs): runs
// Handler and shows an error it raises, which goes no further. Returns
// whether Handler ran cleanly.
bool reportErrors(const std::function<void()>& handler);
// The same, showing the error with showErrorLater.
bool reportErrorsLater(const std::function<void()>& handler);
// The boundary of a view's events: reportErrors, or reportErrorsLater for
// painting.
bool reportEventErrors(bool painting, const std::function<void()>& handler);

// Handler (taking no arguments) wrapped by reportErrors, for connecting to
// a signal.
template <typename Handler>
auto reporting(Handler handler) {
  return [handler = std::move(handler)] { reportErrors(handler); };
}
