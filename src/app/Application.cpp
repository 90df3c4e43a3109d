#include "app/Application.h"

#include <cstdlib>
#include <exception>

#include "platform/Errors.h"

std::function<QString()> TApplication::Rescue;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { EndOnTerminate(); }

// The name, not the display name: Qt appends a display name that was set to
// every window title, and the main window's caption must stay as built.
void TApplication::SetTitle(const QString& Title) { setApplicationName(Title); }

QString TApplication::Title() { return applicationName(); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    EndAfterError(CurrentErrorText());
  }
}

void TApplication::EndAfterError(const QString& Message) {
  // The message box runs events of its own; an error among them ends at once.
  static bool ending = false;
  if (ending) std::_Exit(EXIT_FAILURE);
  ending = true;
  QString where;
  try {
    if (Rescue) where = Rescue();
  } catch (...) {
    where.clear();
  }
  QString text = QStringLiteral("Byteloom met an error it can't recover from and must close:\n%1").arg(Message);
  if (!where.isEmpty()) text += QStringLiteral("\n\nYour unsaved changes were saved to \"%1\".").arg(where);
  try {
    ShowError(text);
  } catch (...) {
  }
  std::_Exit(EXIT_FAILURE);
}

void TApplication::EndOnTerminate() {
  std::set_terminate([] {
    QString message = QStringLiteral("An unexpected error occurred.");
    if (const std::exception_ptr error = std::current_exception()) {
      try {
        std::rethrow_exception(error);
      } catch (...) {
        message = CurrentErrorText();
      }
    }
    EndAfterError(message);
  });
}
