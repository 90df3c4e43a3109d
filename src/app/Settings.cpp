#include "app/Settings.h"

#include <QFile>
#include <QSettings>

void syncPrivately(QSettings& settings) {
  settings.sync();
  if (QFile::exists(settings.fileName())) {
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}
