#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

int ClipboardFormatCount() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return 0;
  const QMimeData* mime = clipboard->mimeData();
  return mime ? int(mime->formats().size()) : 0;
}
