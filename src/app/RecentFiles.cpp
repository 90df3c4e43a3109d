/*
 * Keeps recent paths as one string list under the RecentFiles key; load and add both hold it to
 * unique, non-empty entries, at most maxCount.
 */
#include "app/RecentFiles.h"

#include <QSettings>

namespace {

const QString key = QStringLiteral("RecentFiles");

}  // namespace

void RecentFiles::load(const QSettings& settings) {
  m_paths.clear();
  const QStringList stored = settings.value(key).toStringList();
  for (const QString& path : stored) {
    if (path.isEmpty() || m_paths.contains(path)) continue;
    m_paths << path;
    if (m_paths.size() == maxCount) break;
  }
}

void RecentFiles::save(QSettings& settings) const { settings.setValue(key, m_paths); }

void RecentFiles::add(const QString& path) {
  if (path.isEmpty()) return;
  // Removing first moves a repeated path to the front instead of listing it twice.
  m_paths.removeAll(path);
  m_paths.prepend(path);
  while (m_paths.size() > maxCount) m_paths.removeLast();
}

void RecentFiles::remove(const QString& path) { m_paths.removeAll(path); }
