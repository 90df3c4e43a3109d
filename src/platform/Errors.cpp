#include "platform/Errors.h"

#include <cmath>
#include <cstring>
#include <exception>

#include <QApplication>
#include <QTimer>

#include "platform/Dialogs.h"

EFOpenError::EFOpenError(const QString& fileName, const QString& reason)
    : EPlatformError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason)) {}

EFCreateError::EFCreateError(const QString& fileName, const QString& reason)
    : EPlatformError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason)) {}

EOutOfMemory::EOutOfMemory(uint64_t Size) : EPlatformError(QStringLiteral("Out of memory")), FSize(Size) {}

EOutOfMemory::EOutOfMemory(const QString& Message) : EPlatformError(Message), FNamesAction(true) {}

QString SystemErrorText(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  QString s = QString::fromLocal8Bit(text);
  if (!s.endsWith(QLatin1Char('.'))) s += QLatin1Char('.');
  return s;
}

QString ByteCountText(int64_t Count) {
  return Count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(Count);
}

QString SizeText(uint64_t Size) {
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  if (Size < 1024) return ByteCountText(int64_t(Size));
  double value = double(Size);
  int unit = -1;
  while (unit < 3 && value >= 1024) value /= 1024, ++unit;
  // Rounded first, so that 9.96 KiB reads "10 KiB", not "10.0 KiB".
  const double tenths = std::round(value * 10) / 10;
  const QString number =
      tenths < 10 ? QString::number(tenths, 'f', 1) : QString::number(std::round(value), 'f', 0);
  return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString CurrentErrorText() {
  try {
    throw;
  } catch (const EPlatformError& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("An unexpected error occurred.");
  }
}

namespace {

void DefaultReporter(const QString& Message) {
  MessageBox(QApplication::activeWindow(), Message, QApplication::applicationName(), QMessageBox::Critical, QMessageBox::Ok);
}

}  // namespace

std::function<void(const QString&)> ErrorReporter = DefaultReporter;

void ShowError(const QString& Message) {
  if (ErrorReporter) ErrorReporter(Message);
}

void ShowErrorLater(const QString& Message) {
  static bool waiting = false;
  if (waiting) return;
  waiting = true;
  QTimer::singleShot(0, qApp, [Message] {
    waiting = false;
    ReportErrors([&] { ShowError(Message); });
  });
}

namespace {

bool Reported(const std::function<void()>& Handler, void (*Show)(const QString&)) {
  QString message;
  try {
    Handler();
    return true;
  } catch (...) {
    message = CurrentErrorText();
  }
  // Shown outside the catch block: the box runs an event loop of its own.
  Show(message);
  return false;
}

}  // namespace

bool ReportErrors(const std::function<void()>& Handler) { return Reported(Handler, ShowError); }

bool ReportErrorsLater(const std::function<void()>& Handler) { return Reported(Handler, ShowErrorLater); }

bool ReportEventErrors(bool Painting, const std::function<void()>& Handler) {
  return Painting ? ReportErrorsLater(Handler) : ReportErrors(Handler);
}
