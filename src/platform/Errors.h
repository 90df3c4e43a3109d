#pragma once
// Errors raised by the platform layer. Their messages are what the user sees
// in the error box.

#include <cstdint>
#include <functional>
#include <new>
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

// Memory that can't be had. Raised low down it says "Out of memory" and
// knows only the size asked for; the command that ran raises it again with
// a message that names what the user was doing ("Not enough memory to paste
// 409 MiB.").
class EOutOfMemory : public EPlatformError {
 public:
  explicit EOutOfMemory(uint64_t Size = 0);
  explicit EOutOfMemory(const QString& Message);
  uint64_t Size() const { return FSize; }
  bool NamesAction() const { return FNamesAction; }

 private:
  uint64_t FSize = 0;
  bool FNamesAction = false;
};

// Runs Body. A lack of memory in it that names no action yet (std::bad_alloc
// included) is raised again as EOutOfMemory(Message()).
template <typename TMessage, typename TBody>
decltype(auto) NamingOutOfMemory(TMessage&& Message, TBody&& Body) {
  try {
    return Body();
  } catch (const EOutOfMemory& e) {
    if (e.NamesAction()) throw;
    throw EOutOfMemory(Message());
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(Message());
  }
}

// The system's text for an errno value.
QString SystemErrorText(int errnum);

// A count of bytes in words: "1 byte", "4096 bytes".
QString ByteCountText(int64_t Count);
// A size for messages, in the largest binary unit that keeps it at 1 or
// more, with one decimal below 10: "1 byte", "980 bytes", "12 KiB",
// "409 MiB", "1.9 GiB".
QString SizeText(uint64_t Size);

// The text the user is shown for the error being handled (call inside a
// catch block).
QString CurrentErrorText();

// Shows an error in a message box captioned with the application's name.
// Tests replace it to collect the messages.
extern std::function<void(const QString& Message)> ErrorReporter;
void ShowError(const QString& Message);

// Shows an error once the event loop is free again, for handlers that must
// not open a message box (painting: the box would make the window paint
// again). While one waits to be shown, later ones are dropped.
void ShowErrorLater(const QString& Message);

// The boundary of every handler that Qt calls (events, slots, dialogs): runs
// Handler and shows an error it raises, which goes no further. Returns
// whether Handler ran cleanly.
bool ReportErrors(const std::function<void()>& Handler);
// The same, showing the error with ShowErrorLater.
bool ReportErrorsLater(const std::function<void()>& Handler);
// The boundary of a view's events: ReportErrors, or ReportErrorsLater for
// painting.
bool ReportEventErrors(bool Painting, const std::function<void()>& Handler);

// Handler (taking no arguments) wrapped by ReportErrors, for connecting to
// a signal.
template <typename THandler>
auto Reporting(THandler Handler) {
  return [Handler = std::move(Handler)] { ReportErrors(Handler); };
}
