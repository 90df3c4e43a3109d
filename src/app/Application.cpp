#include "app/Application.h"

#include <cstdlib>
#include <exception>

#include "platform/Errors.h"

std::function<QString()> Application::rescue;

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { endOnTerminate(); }

// The name, not the display name: Qt appends a display name that was set to
// every window title, and the main window's caption must stay as built.
void Application::setTitle(const QString& title) { setApplicationName(title); }

QString Application::title() { return applicationName(); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    endAfterError(currentErrorText());
  }
}

void Application::endAfterError(const QString& message) {
  // The message box runs events of its own; an error among them ends at once.
  static bool ending = false;
  if (ending) std::_Exit(EXIT_FAILURE);
  ending = true;
  QString where;
  try {
    if (rescue) where = rescue();
  } catch (...) {
    where.clear();
  }
  QString text = tr("Byteloom met an error it can't recover from and must close:\n%1").arg(message);
  if (!where.isEmpty()) text += tr("\n\nYour unsaved changes were saved to \"%1\".").arg(where);
  try {
    showError(text);
  } catch (...) {
  }
  std::_Exit(EXIT_FAILURE);
}

void Application::endOnTerminate() {
  std::set_terminate([] {
    QString message = tr("An unexpected error occurred.");
    if (const std::exception_ptr error = std::current_exception()) {
      try {
        std::rethrow_exception(error);
      } catch (...) {
        message = currentErrorText();
      }
    }
    endAfterError(message);
  });
}
