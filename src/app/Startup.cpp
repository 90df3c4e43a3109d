#include "app/Startup.h"

#include <QGuiApplication>
#include <QIcon>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "platform/Version.h"

// Outside any namespace, as the resource's initialiser is.
static void initResources() { Q_INIT_RESOURCE(resources); }

void prepareApplication() {
  initResources();
  Application::setTitle(QStringLiteral("Byteloom"));
  // Where QSettings keeps what the program remembers.
  QCoreApplication::setOrganizationName(QStringLiteral("Byteloom"));
  // The desktop finds the icon and the .desktop file by this name.
  const VersionInfo version;
  QGuiApplication::setDesktopFileName(version.value(QStringLiteral("AppId")));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/byteloom.svg")));
}

void rescueFrom(const MainWindow* window) {
  if (!window) {
    Application::rescue = nullptr;
    return;
  }
  Application::rescue = [window] { return window->writeRescueCopy(); };
}
