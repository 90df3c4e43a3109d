#pragma once
// The program's version values (product name, file version, legal notice,
// web address, licence, the desktop's application id). They come from the
// build; a key that is not known reads as an empty value.

#include <map>

#include <QString>

class VersionInfo {
 public:
  // The values of this program, as the build set them.
  VersionInfo();
  // A given table, for tools and tests.
  explicit VersionInfo(std::map<QString, QString> values);

  // The value stored under Key ("ProductName", "FileVersion",
  // "LegalCopyright", "Website", "License", "AppId"); empty when there is
  // none.
  QString value(const QString& key) const;

 private:
  std::map<QString, QString> m_values;
};
