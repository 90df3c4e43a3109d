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
int writeNewPrivateFile(const QByteArray& path, const uint8_t* data, size_t size) {
  const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  for (size_t done = 0; error == 0 && done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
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
  if (error != 0) unlink(path.constData());
  return error;
}

}  // namespace

QString writeRescueFile(const uint8_t* data, size_t size, const QString& fileName) {
  const QFileInfo file(fileName);
  const QString name = (fileName.isEmpty() ? QStringLiteral("Untitled") : file.fileName()) +
                       QStringLiteral(".rescued-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QStringList folders;
  if (!fileName.isEmpty()) folders << file.absolutePath();
  folders << QDir::homePath();
  for (const QString& folder : folders) {
    for (int n = 1; n <= 9; ++n) {
      const QString path = QDir(folder).filePath(n == 1 ? name : name + QStringLiteral("-%1").arg(n));
      const int error = writeNewPrivateFile(QFile::encodeName(path), data, size);
      if (error == 0) return path;
      // Another name only when this one is taken; any other failure tries
      // the next folder.
      if (error != EEXIST) break;
    }
  }
  return {};
}
