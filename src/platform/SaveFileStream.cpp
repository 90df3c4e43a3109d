// Saving a file: the choice between a new file renamed into place and a
// write into the existing file, the private temporary file, and the removal
// of temporaries that a crashed save left behind.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include <QFileInfo>
#include <QLocale>

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"

namespace {

// Temporaries are named ".byteloom-" + 16 random hexadecimal digits +
// ".tmp": hidden, of one length whatever the target's name (a name of 255
// bytes can still be saved), and recognisable when a crash left one.
constexpr char tempPrefix[] = ".byteloom-";
constexpr char tempSuffix[] = ".tmp";
constexpr size_t tempDigits = 16;
constexpr size_t tempNameLength = sizeof tempPrefix - 1 + tempDigits + sizeof tempSuffix - 1;

// Temporaries older than this program and locked by no one were left by a
// save that never ended.
const timespec programStart = [] {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}();

QByteArray randomTempName() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
    std::random_device device;
    value = (uint64_t(device()) << 32) ^ device();
  }
  char name[tempNameLength + 1];
  snprintf(name, sizeof name, "%s%016llx%s", tempPrefix, static_cast<unsigned long long>(value), tempSuffix);
  return QByteArray(name);
}

bool isTempName(const char* name) {
  const size_t prefix = sizeof tempPrefix - 1;
  if (strlen(name) != tempNameLength || memcmp(name, tempPrefix, prefix) != 0 ||
      strcmp(name + prefix + tempDigits, tempSuffix) != 0) {
    return false;
  }
  return std::all_of(name + prefix, name + prefix + tempDigits,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// ------------------------------------------------------ extended attributes

// ACLs are among them (system.posix_acl_access), so copying the attributes
// copies the ACL, and the kernel keeps the mode's group bits as its mask.
using Attributes = std::map<QByteArray, QByteArray>;

bool readAttribute(int fd, const QByteArray& name, QByteArray& value) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = fgetxattr(fd, name.constData(), nullptr, 0);
    if (size < 0) return false;
    value.resize(size);
    const ssize_t got = fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
    if (got >= 0) {
      value.resize(got);
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  return false;
}

// All attributes of an open file; false when they can't be read, and so
// can't be kept.
bool readAttributes(int fd, Attributes& attributes) {
  attributes.clear();
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a filesystem without them
    QByteArray names(size, '\0');
    size = flistxattr(fd, names.data(), size_t(names.size()));
    if (size < 0) {
      if (errno == ERANGE) continue;
      return false;
    }
    names.truncate(size);
    for (const QByteArray& name : names.split('\0')) {
      if (name.isEmpty()) continue;
      QByteArray value;
      if (readAttribute(fd, name, value)) {
        attributes[name] = value;
      } else if (errno != ENODATA) {  // ENODATA: removed meanwhile
        return false;
      }
    }
    return true;
  }
  return false;
}

bool setAttributes(int fd, const Attributes& wanted) {
  Attributes present;
  if (!readAttributes(fd, present)) return false;
  // A new file may have been given some (a folder's default ACL).
  for (const auto& [name, value] : present) {
    if (!wanted.count(name) && fremovexattr(fd, name.constData()) != 0) return false;
  }
  for (const auto& [name, value] : wanted) {
    const auto it = present.find(name);
    if (it != present.end() && it->second == value) continue;
    if (fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0) return false;
  }
  return true;
}

// Gives the new file everything the target has besides its bytes: owner,
// group, mode, ACLs and extended attributes. False when any of them can't
// be had, as when another user owns the target; then nothing but an
// in-place write keeps them.
bool makeLike(int temp, int target, const struct stat& st) {
  Attributes attributes;
  if (!readAttributes(target, attributes)) return false;
  // The owner first: changing it clears set-id bits and file capabilities.
  if (fchown(temp, st.st_uid, st.st_gid) != 0) return false;
  if (!setAttributes(temp, attributes)) return false;
  // The mode last: with an ACL its group bits are the ACL's mask.
  if (fchmod(temp, st.st_mode & 07777) != 0) return false;
  struct stat now;
  Attributes result;
  return fstat(temp, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid &&
         (now.st_mode & 07777) == (st.st_mode & 07777) && readAttributes(temp, result) && result == attributes;
}

// A file mounted onto another (a bind mount) can't be replaced by a rename.
bool isMountPoint(int fd, const struct stat& st, int folder) {
  struct stat folderStat;
  if (fstat(folder, &folderStat) == 0 && folderStat.st_dev != st.st_dev) return true;
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, 0, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
#endif
  return false;
}

// Free bytes on the filesystem of fd for this user; -1 when unknown.
int64_t freeBytes(int fd) {
  struct statvfs vfs;
  if (fstatvfs(fd, &vfs) != 0 || vfs.f_blocks == 0) return -1;
  // Root may use the blocks kept in reserve.
  const auto blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  return int64_t(blocks) * int64_t(vfs.f_frsize);
}

QString byteCount(int64_t bytes) {
  const QString count = QStringLiteral("%1 bytes").arg(bytes);
  if (bytes < 1024) return count;
  return QStringLiteral("%1 (%2)").arg(count, QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat));
}

}  // namespace

// ------------------------------------------------------------------ opening

SaveFileStream::SaveFileStream(const QString& fileName, int64_t size) : m_fileName(fileName), m_size(size) {
  openTarget();
  try {
    findFolder();
    createTemp();
    checkRoom();
  } catch (...) {
    discard();
    throw;
  }
}

SaveFileStream::~SaveFileStream() { discard(); }

void SaveFileStream::openTarget() {
  const QByteArray path = encodeFileName(m_fileName);
  if (path.isEmpty()) throw FileCreateError(m_fileName, systemErrorText(ENOENT));
  // Never truncating: the old bytes stay until the new ones are safe. Not
  // blocking, so that a named pipe without a reader can't freeze the
  // program.
  constexpr int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  m_target = ::open(path.constData(), flags | O_EXCL, 0666);
  m_created = m_target >= 0;
  if (m_target < 0 && errno == EEXIST) {
    // It exists, or is a link. The kernel follows the link with its own
    // rules (fs.protected_symlinks, fs.protected_regular), as for a shell
    // redirection; a dangling link makes the file it names.
    struct stat st;
    const bool existed = ::stat(path.constData(), &st) == 0;
    m_target = ::open(path.constData(), flags, 0666);
    m_created = m_target >= 0 && !existed;
  }
  if (m_target < 0) {
    // ENXIO: a named pipe with no reader, or a socket.
    const int err = errno;
    throw FileCreateError(m_fileName,
                          err == ENXIO ? QStringLiteral("It is not a regular file.") : systemErrorText(err));
  }
  struct stat st;
  QString refused;
  if (fstat(m_target, &st) != 0) {
    refused = systemErrorText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refused = QStringLiteral("It is not a regular file.");
  }
  if (!refused.isEmpty()) {
    ::close(m_target);
    m_target = -1;
    throw FileCreateError(m_fileName, refused);
  }
  fcntl(m_target, F_SETFL, fcntl(m_target, F_GETFL) & ~O_NONBLOCK);
  m_oldSize = st.st_size;
  m_oldAllocated = int64_t(st.st_blocks) * 512;
  m_folderName = QFileInfo(m_fileName).absolutePath();
}

// The folder that holds the file the kernel opened: the file's path as the
// kernel reports it, confirmed by finding the same file under that name.
// Left unknown when it can't be confirmed; the save then goes in place.
void SaveFileStream::findFolder() {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", m_target);
  QByteArray path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(self, path.data(), size_t(path.size()));
    if (n < 0) return;
    if (n < path.size()) {
      path.truncate(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  if (!path.startsWith('/')) return;
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
  const QByteArray name = path.mid(slash + 1);
  int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) handle = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  struct stat named, opened;
  if (name.isEmpty() || fstatat(handle, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      fstat(m_target, &opened) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    ::close(handle);
    return;
  }
  m_folder = handle;
  m_name = name;
  m_folderName = decodeFileName(folder);
}

// A new file beside the target, readable by its owner alone from the
// start and locked while it is written. It is kept only when it can be
// made like the target in everything; otherwise the save goes in place.
void SaveFileStream::createTemp() {
  struct stat st;
  if (m_folder < 0 || fstat(m_target, &st) != 0) return;
  // Other names would keep the old bytes, and a rename can't replace a
  // mount point.
  if (st.st_nlink != 1 || isMountPoint(m_target, st, m_folder)) return;
  for (int attempt = 0; attempt < 16 && m_temp < 0; ++attempt) {
    const QByteArray name = randomTempName();
    m_temp = ::openat(m_folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_temp >= 0) {
      m_tempName = name;
    } else if (errno != EEXIST) {
      return;  // the folder takes no new file
    }
  }
  if (m_temp < 0) return;
  // Another instance that cleans up leaves a locked temporary alone. A lock
  // that can't be had (some network filesystems) only loses that.
  flock(m_temp, LOCK_EX | LOCK_NB);
  if (!makeLike(m_temp, m_target, st)) removeTemp();
}

// Refuses a save that can't fit before anything is written, and reserves
// the space of an in-place write, so that a full disk can't leave the
// file half written.
void SaveFileStream::checkRoom() {
  if (m_size <= 0) return;
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && uint64_t(m_size) > limit.rlim_cur) {
    throw StreamError(
        QStringLiteral("Cannot write %1. %2 It needs %3; this program may write at most %4.")
            .arg(describe(), systemErrorText(EFBIG), byteCount(m_size), byteCount(int64_t(limit.rlim_cur))));
  }
  const int64_t needed = bytesNeeded();
  const int64_t free = freeBytes(m_target);
  if (free >= 0 && needed > free) throw StreamError(noRoomText(ENOSPC, needed, free));
  if (m_temp >= 0) return;
  if (fallocate(m_target, FALLOC_FL_KEEP_SIZE, 0, m_size) == 0) return;
  const int err = errno;
  if (err == EOPNOTSUPP || err == ENOSYS) return;  // the check above must do
  // Give back the blocks taken past the end before the failure.
  if (ftruncate(m_target, m_oldSize) != 0) {
    // They stay reserved to the file then; the save fails either way.
  }
  if (err == ENOSPC || err == EDQUOT) throw StreamError(noRoomText(err, needed, freeBytes(m_target)));
  throw StreamError(QStringLiteral("Cannot write %1. %2").arg(describe(), systemErrorText(err)));
}

// A new file needs room for all of it, as the old one stays until the
// rename; in place, only what the file grows by.
int64_t SaveFileStream::bytesNeeded() const {
  return m_temp >= 0 ? m_size : std::max<int64_t>(0, m_size - m_oldAllocated);
}

QString SaveFileStream::noRoomText(int err, int64_t needed, int64_t free) const {
  QString text = QStringLiteral("Cannot write %1. %2 Saving it needs %3 more in \"%4\"")
                     .arg(describe(), systemErrorText(err), byteCount(needed), m_folderName);
  if (err == ENOSPC && free >= 0) text += QStringLiteral(", where %1 are free").arg(byteCount(free));
  return text + QLatin1Char('.');
}

// ------------------------------------------------------------------ writing

QString SaveFileStream::describe() const { return QStringLiteral("file \"%1\"").arg(m_fileName); }

int64_t SaveFileStream::size() {
  struct stat st;
  return fstat(out(), &st) == 0 ? int64_t(st.st_size) : 0;
}

size_t SaveFileStream::read(void*, size_t) {
  throw StreamError(QStringLiteral("Cannot read %1. It is open for writing only.").arg(describe()));
}

size_t SaveFileStream::write(const void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::pwrite(out(), buffer, std::min(count, maxTransfer), off_t(m_position));
    if (n > 0) {
      if (inPlace()) m_touched = true;
      m_position += n;
      m_end = std::max(m_end, m_position);
      return size_t(n);
    }
    if (n < 0 && errno == EINTR) continue;
    fail(n < 0 ? errno : ENOSPC);
  }
}

void SaveFileStream::wroteTo(int64_t end) {
  if (inPlace()) m_touched = true;
  m_position = end;
  m_end = end;
}

void SaveFileStream::commit() {
  if (m_temp >= 0) {
    if (fsync(m_temp) != 0) fail(errno);
    if (renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) != 0) fail(errno);
    m_tempName.clear();  // it is the target now
  } else {
    if (ftruncate(m_target, m_end) != 0 || fsync(m_target) != 0) fail(errno);
  }
  m_created = false;
  // Make the rename, or a new name, durable. A folder opened only as a
  // path can't be flushed.
  if (m_folder >= 0) fsync(m_folder);
  removeStaleTemps();
  discard();
}

void SaveFileStream::fail(int err) {
  const int64_t needed = bytesNeeded();
  // The space a new file took is free again before the message counts it.
  removeTemp();
  QString text = err == ENOSPC || err == EDQUOT
                     ? noRoomText(err, needed, freeBytes(m_target))
                     : QStringLiteral("Cannot write %1. %2").arg(describe(), systemErrorText(err));
  if (m_touched && !m_created) {
    text += QStringLiteral(
        " The file was being written in place and now holds only part of the new content; the editor still "
        "has all of it: save it again when the cause is mended, or save it under another name.");
  }
  discard();
  throw StreamError(text);
}

// --------------------------------------------------------------- cleaning up

void SaveFileStream::removeTemp() {
  if (m_temp < 0) return;
  if (!m_tempName.isEmpty()) unlinkat(m_folder, m_tempName.constData(), 0);
  m_tempName.clear();
  ::close(m_temp);
  m_temp = -1;
}

void SaveFileStream::discard() {
  removeTemp();
  if (m_created && m_folder >= 0) {
    // A file this save made and could not fill goes again, if the name
    // still holds it.
    struct stat named, opened;
    if (fstatat(m_folder, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(m_target, &opened) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlinkat(m_folder, m_name.constData(), 0);
    }
  }
  m_created = false;
  if (m_target >= 0) ::close(m_target);
  m_target = -1;
  if (m_folder >= 0) ::close(m_folder);
  m_folder = -1;
}

// Removes the temporaries beside the file that saves which never ended left:
// Byteloom's by their name, older than this program, and locked by no one
// (a save of another instance holds its lock until it ends).
void SaveFileStream::removeStaleTemps() {
  if (m_folder < 0) return;
  const int listing = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    if (!isTempName(entry->d_name)) continue;
    const int fd = ::openat(m_folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && earlier(opened.st_mtim, programStart) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(m_folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlinkat(m_folder, entry->d_name, 0);
    }
    ::close(fd);
  }
  closedir(dir);
}
