/*
 * Counts a PDF's page objects by a regex over the whole file; -1 when it can't be opened.
 */
#include "support/PrintFixtures.h"

#include <QFile>
#include <QRegularExpression>

int pdfPageCount(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // Latin-1 keeps one character per byte.
  const QString text = QString::fromLatin1(f.readAll());
  // Page objects, not the page tree ("/Type /Pages").
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
  int n = 0;
  for (auto it = page.globalMatch(text); it.hasNext(); it.next()) ++n;
  return n;
}
