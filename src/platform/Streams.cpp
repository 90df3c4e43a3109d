/*
 * Implements the exact-length read and write loops shared by all streams, a read-only file stream
 * over a POSIX descriptor, and a stream over an in-memory string. readBuffer and writeBuffer call
 * the virtual read and write until count bytes have moved, and raise StreamError on a zero-length
 * transfer. FileStream opens without blocking, refuses anything but a regular file, then blocks
 * again. MemoryStream grows its string when written past its end.
 */
#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/FileNames.h"

void Stream::readBuffer(void* buffer, size_t count) {
  // Short transfers are normal: asking for 10 bytes may bring 6 and then 4, so the pointer and
  // count advance by each result until count is zero.
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = read(p, count);
    if (n == 0) {
      throw StreamError(QStringLiteral("Cannot read %1. The data ended early.").arg(describe()));
    }
    p += n;
    count -= n;
  }
}

void Stream::writeBuffer(const void* buffer, size_t count) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    // A write that moves nothing would repeat forever, so it is raised as an error instead.
    const size_t n = write(p, count);
    if (n == 0) {
      throw StreamError(QStringLiteral("Cannot write %1. No data could be written.").arg(describe()));
    }
    p += n;
    count -= n;
  }
}

// ---------------------------------------------------------------- FileStream

FileStream::FileStream(const QString& fileName) : m_fileName(fileName) {
  const QByteArray path = encodeFileName(fileName);
  // Not blocking: opening a named pipe would otherwise wait for a writer
  // with the whole program frozen.
  m_handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (m_handle < 0) throw FileOpenError(fileName, systemErrorText(errno));
  struct stat st;
  QString refused;
  if (fstat(m_handle, &st) != 0) {
    refused = systemErrorText(errno);
  } else if (S_ISDIR(st.st_mode)) {
    refused = systemErrorText(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    // Pipes and devices have no size to read up to: they would load
    // nothing, or never end.
    refused = QStringLiteral("It is not a regular file.");
  }
  // O_NONBLOCK is cleared only after the type check, so reads of the regular file wait as usual;
  // if F_GETFL fails, the flags stay as opened.
  if (refused.isEmpty()) {
    const int flags = fcntl(m_handle, F_GETFL);
    if (flags >= 0) fcntl(m_handle, F_SETFL, flags & ~O_NONBLOCK);
    return;
  }
  ::close(m_handle);
  m_handle = -1;
  throw FileOpenError(fileName, refused);
}

FileStream::~FileStream() {
  if (m_handle >= 0) ::close(m_handle);
}

QString FileStream::describe() const { return QStringLiteral("file \"%1\"").arg(m_fileName); }

int64_t FileStream::size() {
  struct stat st;
  if (fstat(m_handle, &st) != 0) {
    throw StreamError(QStringLiteral("Cannot read %1. %2").arg(describe(), systemErrorText(errno)));
  }
  return int64_t(st.st_size);
}

int64_t FileStream::position() {
  const off_t pos = lseek(m_handle, 0, SEEK_CUR);
  // A failed lseek reports position 0 rather than raising.
  return pos < 0 ? 0 : int64_t(pos);
}

void FileStream::seek(int64_t position) {
  if (lseek(m_handle, off_t(position), SEEK_SET) < 0) {
    throw StreamError(QStringLiteral("Cannot read %1. %2").arg(describe(), systemErrorText(errno)));
  }
}

size_t FileStream::read(void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::read(m_handle, buffer, std::min(count, maxTransfer));
    // 0 means end of file; EINTR only retries the read.
    if (n >= 0) return size_t(n);
    if (errno != EINTR) {
      throw StreamError(QStringLiteral("Cannot read %1. %2").arg(describe(), systemErrorText(errno)));
    }
  }
}

size_t FileStream::write(const void*, size_t) {
  throw StreamError(QStringLiteral("Cannot write %1. It is open for reading only.").arg(describe()));
}

// -------------------------------------------------------------- MemoryStream

size_t MemoryStream::read(void* buffer, size_t count) {
  // A position at or past the end, as after a seek beyond the size, reads nothing.
  if (m_position >= int64_t(m_data.size())) return 0;
  const size_t n = std::min(count, m_data.size() - size_t(m_position));
  std::memcpy(buffer, m_data.data() + m_position, n);
  m_position += int64_t(n);
  return n;
}

size_t MemoryStream::write(const void* buffer, size_t count) {
  const size_t end = size_t(m_position) + count;
  // Growing fills any gap with zero bytes: with 4 bytes held, position 6 and 2 bytes written, the
  // string becomes 8 bytes with bytes 4 and 5 zero.
  if (end > m_data.size()) m_data.resize(end);
  std::memcpy(m_data.data() + m_position, buffer, count);
  m_position = int64_t(end);
  return count;
}
