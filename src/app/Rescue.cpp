#include "app/Rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/HexDocument.h"

namespace {

// Writes size bytes to fd. Returns 0, or the errno value of the failure.
int writeAll(int fd, const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Fills the new file; returns 0 or an errno value.
using FileFiller = std::function<int(int fd)>;

// A new file of mode 0600 holding the bytes, or nothing at all. Returns 0,
// or the errno value of the step that failed.
int writeNewPrivateFile(const QByteArray& path, const FileFiller& fill) {
  const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = fill(fd);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) unlink(path.constData());
  return error;
}

QString writeRescue(const FileFiller& fill, const QString& fileName) {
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
      const int error = writeNewPrivateFile(QFile::encodeName(path), fill);
      if (error == 0) return path;
      // Another name only when this one is taken; any other failure tries
      // the next folder.
      if (error != EEXIST) break;
    }
  }
  return {};
}

}  // namespace

QString writeRescueFile(const uint8_t* data, size_t size, const QString& fileName) {
  return writeRescue([&](int fd) { return writeAll(fd, data, size); }, fileName);
}

QString writeRescueFile(const HexDocument& document, const QString& fileName) {
  return writeRescue(
      [&](int fd) {
        int error = 0;
        try {
          document.visit(0, document.size(), [&](qint64, const uint8_t* bytes, qint64 count) {
            if (error == 0) error = writeAll(fd, bytes, size_t(count));
          });
        } catch (...) {
          error = EIO;  // the file under the document can't be read
        }
        return error;
      },
      fileName);
}
