#pragma once
// What a file on disk looked like when the editor last read or wrote it:
// enough to tell that another program has since rewritten, replaced or
// removed it.

#include <QString>
#include <QtGlobal>

struct DiskFileState {
  // A regular file stands at the path (a folder or nothing there: false).
  bool exists = false;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  quint64 inode = 0;
  quint64 device = 0;

  // The state of the file at path now; links are followed.
  static DiskFileState of(const QString& path);

  friend bool operator==(const DiskFileState&, const DiskFileState&) = default;
};
