#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/FileNames.h"

void TStream::ReadBuffer(void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = Read(p, count);
    if (n == 0) {
      throw EStreamError(QStringLiteral("Cannot read %1. The data ended early.").arg(Describe()));
    }
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = Write(p, count);
    if (n == 0) {
      throw EStreamError(QStringLiteral("Cannot write %1. No data could be written.").arg(Describe()));
    }
    p += n;
    count -= n;
  }
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const QString& fileName) : FFileName(fileName) {
  const QByteArray path = encodeFileName(fileName);
  // Not blocking: opening a named pipe would otherwise wait for a writer
  // with the whole program frozen.
  FHandle = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (FHandle < 0) throw EFOpenError(fileName, SystemErrorText(errno));
  struct stat st;
  QString refused;
  if (fstat(FHandle, &st) != 0) {
    refused = SystemErrorText(errno);
  } else if (S_ISDIR(st.st_mode)) {
    refused = SystemErrorText(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    // Pipes and devices have no size to read up to: they would load
    // nothing, or never end.
    refused = QStringLiteral("It is not a regular file.");
  }
  if (refused.isEmpty()) {
    const int flags = fcntl(FHandle, F_GETFL);
    if (flags >= 0) fcntl(FHandle, F_SETFL, flags & ~O_NONBLOCK);
    return;
  }
  ::close(FHandle);
  FHandle = -1;
  throw EFOpenError(fileName, refused);
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

QString TFileStream::Describe() const { return QStringLiteral("file \"%1\"").arg(FFileName); }

int64_t TFileStream::Size() {
  struct stat st;
  if (fstat(FHandle, &st) != 0) {
    throw EStreamError(QStringLiteral("Cannot read %1. %2").arg(Describe(), SystemErrorText(errno)));
  }
  return int64_t(st.st_size);
}

int64_t TFileStream::Position() {
  const off_t pos = lseek(FHandle, 0, SEEK_CUR);
  return pos < 0 ? 0 : int64_t(pos);
}

void TFileStream::Seek(int64_t position) {
  if (lseek(FHandle, off_t(position), SEEK_SET) < 0) {
    throw EStreamError(QStringLiteral("Cannot read %1. %2").arg(Describe(), SystemErrorText(errno)));
  }
}

size_t TFileStream::Read(void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::read(FHandle, buffer, std::min(count, MaxTransfer));
    if (n >= 0) return size_t(n);
    if (errno != EINTR) {
      throw EStreamError(QStringLiteral("Cannot read %1. %2").arg(Describe(), SystemErrorText(errno)));
    }
  }
}

size_t TFileStream::Write(const void*, size_t) {
  throw EStreamError(QStringLiteral("Cannot write %1. It is open for reading only.").arg(Describe()));
}

// -------------------------------------------------------------- TMemoryStream

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (FPosition >= int64_t(FData.size())) return 0;
  const size_t n = std::min(count, FData.size() - size_t(FPosition));
  std::memcpy(buffer, FData.data() + FPosition, n);
  FPosition += int64_t(n);
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  const size_t end = size_t(FPosition) + count;
  if (end > FData.size()) FData.resize(end);
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition = int64_t(end);
  return count;
}
