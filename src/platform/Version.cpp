/*
 * Holds the program's named version strings in an ordered map from key to value. The default
 * constructor fills six entries from build-time macros, and the other constructor takes any table.
 * value looks up a key and gives an empty string when the key is absent.
 */
#include "platform/Version.h"

#include <utility>

VersionInfo::VersionInfo()
    : m_values{
          {QStringLiteral("ProductName"), QStringLiteral(BYTELOOM_PRODUCT_NAME)},
          {QStringLiteral("FileVersion"), QStringLiteral(BYTELOOM_FILE_VERSION)},
          {QStringLiteral("LegalCopyright"), QStringLiteral(BYTELOOM_LEGAL_COPYRIGHT)},
          {QStringLiteral("Website"), QStringLiteral(BYTELOOM_WEBSITE)},
          {QStringLiteral("License"), QStringLiteral(BYTELOOM_LICENSE)},
          {QStringLiteral("AppId"), QStringLiteral(BYTELOOM_APP_ID)},
      } {}

VersionInfo::VersionInfo(std::map<QString, QString> values) : m_values(std::move(values)) {}

QString VersionInfo::value(const QString& key) const {
  const auto it = m_values.find(key);
  return it == m_values.end() ? QString() : it->second;
}
