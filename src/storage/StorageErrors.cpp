/*
 * Builds the messages the user sees for storage errors, translated in the ByteStorage context. A
 * file that became shorter gets a fixed explanation; any other unreadable file gets the given
 * reason after its name.
 */
#include "storage/StorageErrors.h"

#include <QCoreApplication>

namespace {

QString changedText(const QString& fileName, bool shorter, const QString& reason) {
  if (shorter) {
    return QCoreApplication::translate("ByteStorage",
                                       "The file \"%1\" changed on disk: it is now shorter. The bytes past its "
                                       "new end can no longer be read, shown or saved; open the file again to see "
                                       "what it holds now.")
        .arg(fileName);
  }
  return QCoreApplication::translate("ByteStorage", "The file \"%1\" can no longer be read. %2").arg(fileName, reason);
}

}  // namespace

FileChangedError::FileChangedError(const QString& fileName, bool shorter, const QString& reason)
    : StorageError(changedText(fileName, shorter, reason)), m_fileName(fileName) {}

// The system's text for errorNumber follows the fixed sentence, and the number itself is kept for
// callers.
StorageWriteError::StorageWriteError(int errorNumber)
    : StorageError(QCoreApplication::translate("ByteStorage", "Cannot write the file. %1")
                       .arg(systemErrorText(errorNumber))),
      m_errorNumber(errorNumber) {}
