#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

void syncPrivately(QSettings& settings) {
  // A folder only the owner can enter: the file is private from its first
  // write on, before the permissions below are set.
  const QString folder = QFileInfo(settings.fileName()).absolutePath();
  if (!QFileInfo::exists(folder)) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  settings.sync();
  if (QFile::exists(settings.fileName())) {
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}
