/*
 * Builds the text of platform errors and shows it. currentErrorText turns the exception being
 * handled into a message. reportErrors and its variants catch anything a handler throws and pass
 * the message to errorReporter, either directly or through showErrorLater when a box must not open
 * yet.
 */
#include "platform/Errors.h"

#include <cmath>
#include <cstring>
#include <exception>

#include <QApplication>
#include <QTimer>

#include "platform/Dialogs.h"

FileOpenError::FileOpenError(const QString& fileName, const QString& reason)
    : PlatformError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason)) {}

FileCreateError::FileCreateError(const QString& fileName, const QString& reason)
    : PlatformError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason)) {}

OutOfMemoryError::OutOfMemoryError(uint64_t size) : PlatformError(QStringLiteral("Out of memory")), m_size(size) {}

// Only this constructor marks the error as naming its action, so namingOutOfMemory lets it pass
// unchanged.
OutOfMemoryError::OutOfMemoryError(const QString& message) : PlatformError(message), m_namesAction(true) {}

QString systemErrorText(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  QString s = QString::fromLocal8Bit(text);
  // The full stop lets the text follow "Cannot open file \"...\". " as a sentence of its own.
  if (!s.endsWith(QLatin1Char('.'))) s += QLatin1Char('.');
  return s;
}

QString byteCountText(int64_t count) {
  return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

QString sizeText(uint64_t size) {
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  if (size < 1024) return byteCountText(int64_t(size));
  double value = double(size);
  // The value is divided by 1024 until it is below 1024 or the unit is TiB. 1536 gives 1.5 KiB;
  // 10200 gives 9.96, whose tenths round to 10.0, so it prints as "10 KiB".
  int unit = -1;
  while (unit < 3 && value >= 1024) value /= 1024, ++unit;
  // Rounded first, so that 9.96 KiB reads "10 KiB", not "10.0 KiB".
  const double tenths = std::round(value * 10) / 10;
  const QString number =
      tenths < 10 ? QString::number(tenths, 'f', 1) : QString::number(std::round(value), 'f', 0);
  return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString currentErrorText() {
  try {
    // Rethrows the exception being handled so the catches below can sort it. PlatformError and
    // std::bad_alloc come before std::exception, from which both derive.
    throw;
  } catch (const PlatformError& e) {
    return e.message();
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("An unexpected error occurred.");
  }
}

namespace {

void defaultReporter(const QString& message) {
  messageBox(QApplication::activeWindow(), message, QApplication::applicationName(), QMessageBox::Critical,
             QMessageBox::Ok);
}

}  // namespace

std::function<void(const QString&)> errorReporter = defaultReporter;

void showError(const QString& message) {
  if (errorReporter) errorReporter(message);
}

void showErrorLater(const QString& message) {
  static bool waiting = false;
  if (waiting) return;
  waiting = true;
  QTimer::singleShot(0, qApp, [message] {
    // The flag is cleared before the box opens, so an error raised while the box is shown can
    // queue the next one.
    waiting = false;
    // reportErrors keeps a reporter that throws from escaping the timer callback.
    reportErrors([&] { showError(message); });
  });
}

namespace {

bool reported(const std::function<void()>& handler, void (*show)(const QString&)) {
  QString message;
  try {
    handler();
    return true;
  } catch (...) {
    // The text is taken inside the catch, where the exception is still current for
    // currentErrorText.
    message = currentErrorText();
  }
  // Shown outside the catch block: the box runs an event loop of its own.
  show(message);
  return false;
}

}  // namespace

bool reportErrors(const std::function<void()>& handler) { return reported(handler, showError); }

bool reportErrorsLater(const std::function<void()>& handler) { return reported(handler, showErrorLater); }

bool reportEventErrors(bool painting, const std::function<void()>& handler) {
  return painting ? reportErrorsLater(handler) : reportErrors(handler);
}
