#include "app/Application.h"

#include <exception>

#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace {

void DefaultShowException(const QString& message) {
  MessageBox(QApplication::activeWindow(), message, TApplication::Title(), mtError, {mbOK});
}

}  // namespace

std::function<void(const QString&)> TApplication::ShowException = DefaultShowException;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// The name, not the display name: Qt appends a display name that was set to
// every window title, and the main window's caption must stay as built.
void TApplication::SetTitle(const QString& Title) { setApplicationName(Title); }

QString TApplication::Title() { return applicationName(); }

bool TApplication::Guard(const std::function<void()>& f) {
  QString message;
  try {
    f();
    return true;
  } catch (const EPlatformError& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    message = QString::fromLocal8Bit(e.what());
  } catch (...) {
    message = QStringLiteral("An unexpected error occurred.");
  }
  if (ShowException) ShowException(message);
  return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool result = false;
  Guard([&] { result = QApplication::notify(receiver, event); });
  return result;
}
