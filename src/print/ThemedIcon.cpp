#include "print/ThemedIcon.h"

#include <QImage>
#include <QPixmap>

// Outside any namespace, as the resource's initialiser is.
static void initPrintIcons() { Q_INIT_RESOURCE(printIcons); }

bool iconShows(const QIcon& icon, QSize size) {
  if (icon.isNull()) return false;
  const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) return true;
    }
  }
  return false;
}

QIcon themedIcon(const QStringList& names, const QString& fallback) {
  // The pictures of this library live in a static library's resources,
  // which register only when asked to.
  static const bool registered = (initPrintIcons(), true);
  Q_UNUSED(registered);
  for (const QString& name : names) {
    const QIcon icon = QIcon::fromTheme(name);
    if (iconShows(icon, QSize(24, 24))) return icon;
  }
  return QIcon(fallback);
}
