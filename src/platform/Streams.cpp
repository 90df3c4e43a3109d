#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Errors.h"

namespace {

// Linux moves at most about 2 GiB per call; stay well below.
constexpr size_t MaxChunk = size_t(1) << 30;

std::string Encode(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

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
  const std::string path = Encode(fileName);
  // Not blocking: opening a named pipe would otherwise wait for a writer
  // with the whole program frozen.
  FHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    const ssize_t n = ::read(FHandle, buffer, std::min(count, MaxChunk));
    if (n >= 0) return size_t(n);
    if (errno != EINTR) {
      throw EStreamError(QStringLiteral("Cannot read %1. %2").arg(Describe(), SystemErrorText(errno)));
    }
  }
}

size_t TFileStream::Write(const void*, size_t) {
  throw EStreamError(QStringLiteral("Cannot write %1. It is open for reading only.").arg(Describe()));
}

// ---------------------------------------------------------- TAtomicFileStream

namespace {

// The file a path finally names, following symbolic links (also dangling
// ones, so saving through a link to a missing file creates that file).
QString ResolveTarget(const QString& fileName) {
  QString path = QFileInfo(fileName).absoluteFilePath();
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo info(path);
    if (!info.isSymLink()) break;
    const QString next = info.symLinkTarget();
    if (next.isEmpty()) break;
    path = next;
  }
  return path;
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const QString& fileName) : FFileName(fileName) {
  FTarget = ResolveTarget(fileName);
  // Still a link after every hop: the links go round in a circle. Saving
  // must not break the circle by putting a file in place of one of them.
  if (QFileInfo(FTarget).isSymLink()) throw EFCreateError(fileName, SystemErrorText(ELOOP));
  const std::string target = Encode(FTarget);

  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw EFCreateError(fileName, SystemErrorText(EISDIR));
  if (exists && !S_ISREG(st.st_mode)) {
    throw EFCreateError(fileName, QStringLiteral("It is not a regular file."));
  }
  // An existing file we may not write stays as it is, as an in-place write
  // would leave it.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    throw EFCreateError(fileName, SystemErrorText(errno));
  }

  const QFileInfo info(FTarget);
  const std::string dir = Encode(info.absolutePath());
  const std::string base = Encode(info.fileName());
  std::random_device rd;
  std::mt19937_64 rng(rd());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
    FTempPath = dir + "/." + base + ".byteloom-" + suffix;
    // 0666 less the umask: what a newly created file would get.
    FHandle = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle >= 0 || errno != EEXIST) break;
  }
  if (FHandle < 0) {
    const int err = errno;
    FTempPath.clear();
    throw EFCreateError(fileName, SystemErrorText(err));
  }
  if (exists) {
    // Keep the target's permission bits and, where allowed, its owner.
    if (fchown(FHandle, st.st_uid, st.st_gid) != 0) {
      // Only root may give files away; the file then belongs to the saver.
    }
    fchmod(FHandle, st.st_mode & 07777);
  }
}

TAtomicFileStream::~TAtomicFileStream() { Discard(); }

void TAtomicFileStream::Discard() {
  if (FHandle >= 0) {
    ::close(FHandle);
    FHandle = -1;
  }
  if (!FTempPath.empty()) {
    ::unlink(FTempPath.c_str());
    FTempPath.clear();
  }
}

QString TAtomicFileStream::Describe() const { return QStringLiteral("file \"%1\"").arg(FFileName); }

int64_t TAtomicFileStream::Size() {
  struct stat st;
  return fstat(FHandle, &st) == 0 ? int64_t(st.st_size) : 0;
}

int64_t TAtomicFileStream::Position() {
  const off_t pos = lseek(FHandle, 0, SEEK_CUR);
  return pos < 0 ? 0 : int64_t(pos);
}

void TAtomicFileStream::Seek(int64_t position) { lseek(FHandle, off_t(position), SEEK_SET); }

size_t TAtomicFileStream::Read(void*, size_t) {
  throw EStreamError(QStringLiteral("Cannot read %1. It is open for writing only.").arg(Describe()));
}

size_t TAtomicFileStream::Write(const void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::write(FHandle, buffer, std::min(count, MaxChunk));
    if (n > 0) return size_t(n);
    if (n < 0 && errno == EINTR) continue;
    const int err = n < 0 ? errno : ENOSPC;
    throw EStreamError(QStringLiteral("Cannot write %1. %2").arg(Describe(), SystemErrorText(err)));
  }
}

void TAtomicFileStream::Commit() {
  auto fail = [this](int err) {
    const QString text = QStringLiteral("Cannot write %1. %2").arg(Describe(), SystemErrorText(err));
    Discard();
    throw EStreamError(text);
  };
  if (fsync(FHandle) != 0) fail(errno);
  if (::close(FHandle) != 0) {
    FHandle = -1;
    fail(errno);
  }
  FHandle = -1;
  const std::string target = Encode(FTarget);
  if (::rename(FTempPath.c_str(), target.c_str()) != 0) fail(errno);
  FTempPath.clear();
  // Make the rename itself durable.
  const std::string dir = Encode(QFileInfo(FTarget).absolutePath());
  const int dirHandle = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirHandle >= 0) {
    fsync(dirHandle);
    ::close(dirHandle);
  }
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
