#include "app/Rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A new file of mode 0600 holding the bytes, or nothing at all. Returns 0,
// or the errno value of the step that failed.
int WriteNewPrivateFile(const QByteArray& Path, const uint8_t* Data, size_t Size) {
  const int fd = open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  for (size_t done = 0; error == 0 && done < Size;) {
    const ssize_t n = write(fd, Data + done, Size - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0) {
      error = EIO;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) unlink(Path.constData());
  return error;
}

}  // namespace

QString WriteRescueCopy(const uint8_t* Data, size_t Size, const QString& FileName) {
  const QFileInfo file(FileName);
  const QString name = (FileName.isEmpty() ? QStringLiteral("Untitled") : file.fileName()) + QStringLiteral(".rescued-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QStringList folders;
  if (!FileName.isEmpty()) folders << file.absolutePath();
  folders << QDir::homePath();
  for (const QString& folder : folders) {
    for (int n = 1; n <= 9; ++n) {
      const QString path = QDir(folder).filePath(n == 1 ? name : name + QStringLiteral("-%1").arg(n));
      const int error = WriteNewPrivateFile(QFile::encodeName(path), Data, Size);
      if (error == 0) return path;
      // Another name only when this one is taken; any other failure tries
      // the next folder.
      if (error != EEXIST) break;
    }
  }
  return {};
}
