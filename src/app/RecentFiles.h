#pragma once
// The files opened or saved last, newest first, kept between runs.

#include <QStringList>

class QSettings;

class RecentFiles {
 public:
  static constexpr int maxCount = 10;

  // Reads the list from settings; entries beyond maxCount, empty ones and
  // repeats are dropped.
  void load(const QSettings& settings);
  void save(QSettings& settings) const;

  // Puts path first, removing an older entry of it.
  void add(const QString& path);
  void remove(const QString& path);
  void clear() { m_paths.clear(); }
  const QStringList& paths() const { return m_paths; }

 private:
  QStringList m_paths;
};
