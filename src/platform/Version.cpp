#include "platform/Version.h"

#include <utility>

TVersionInfo::TVersionInfo()
    : FValues{
          {QStringLiteral("ProductName"), QStringLiteral(BYTELOOM_PRODUCT_NAME)},
          {QStringLiteral("FileVersion"), QStringLiteral(BYTELOOM_FILE_VERSION)},
          {QStringLiteral("LegalCopyright"), QStringLiteral(BYTELOOM_LEGAL_COPYRIGHT)},
          {QStringLiteral("Website"), QStringLiteral(BYTELOOM_WEBSITE)},
          {QStringLiteral("License"), QStringLiteral(BYTELOOM_LICENSE)},
          {QStringLiteral("AppId"), QStringLiteral(BYTELOOM_APP_ID)},
      } {}

TVersionInfo::TVersionInfo(std::map<QString, QString> values) : FValues(std::move(values)) {}

QString TVersionInfo::Value(const QString& Key) const {
  const auto it = FValues.find(Key);
  return it == FValues.end() ? QString() : it->second;
}
