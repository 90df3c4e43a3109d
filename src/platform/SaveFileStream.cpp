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
constexpr char TempPrefix[] = ".byteloom-";
constexpr char TempSuffix[] = ".tmp";
constexpr size_t TempDigits = 16;
constexpr size_t TempNameLength = sizeof TempPrefix - 1 + TempDigits + sizeof TempSuffix - 1;

// Temporaries older than this program and locked by no one were left by a
// save that never ended.
const timespec ProgramStart = [] {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}();

QByteArray RandomTempName() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
    std::random_device device;
    value = (uint64_t(device()) << 32) ^ device();
  }
  char name[TempNameLength + 1];
  snprintf(name, sizeof name, "%s%016llx%s", TempPrefix, static_cast<unsigned long long>(value), TempSuffix);
  return QByteArray(name);
}

bool IsTempName(const char* name) {
  const size_t prefix = sizeof TempPrefix - 1;
  if (strlen(name) != TempNameLength || memcmp(name, TempPrefix, prefix) != 0 ||
      strcmp(name + prefix + TempDigits, TempSuffix) != 0) {
    return false;
  }
  return std::all_of(name + prefix, name + prefix + TempDigits,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// ------------------------------------------------------ extended attributes

// ACLs are among them (system.posix_acl_access), so copying the attributes
// copies the ACL, and the kernel keeps the mode's group bits as its mask.
using TAttributes = std::map<QByteArray, QByteArray>;

bool ReadAttribute(int fd, const QByteArray& name, QByteArray& value) {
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
bool ReadAttributes(int fd, TAttributes& attributes) {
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
      if (ReadAttribute(fd, name, value)) {
        attributes[name] = value;
      } else if (errno != ENODATA) {  // ENODATA: removed meanwhile
        return false;
      }
    }
    return true;
  }
  return false;
}

bool SetAttributes(int fd, const TAttributes& wanted) {
  TAttributes present;
  if (!ReadAttributes(fd, present)) return false;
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
bool MakeLike(int temp, int target, const struct stat& st) {
  TAttributes attributes;
  if (!ReadAttributes(target, attributes)) return false;
  // The owner first: changing it clears set-id bits and file capabilities.
  if (fchown(temp, st.st_uid, st.st_gid) != 0) return false;
  if (!SetAttributes(temp, attributes)) return false;
  // The mode last: with an ACL its group bits are the ACL's mask.
  if (fchmod(temp, st.st_mode & 07777) != 0) return false;
  struct stat now;
  TAttributes result;
  return fstat(temp, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid &&
         (now.st_mode & 07777) == (st.st_mode & 07777) && ReadAttributes(temp, result) && result == attributes;
}

// A file mounted onto another (a bind mount) can't be replaced by a rename.
bool IsMountPoint(int fd, const struct stat& st, int folder) {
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
int64_t FreeBytes(int fd) {
  struct statvfs vfs;
  if (fstatvfs(fd, &vfs) != 0 || vfs.f_blocks == 0) return -1;
  // Root may use the blocks kept in reserve.
  const auto blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  return int64_t(blocks) * int64_t(vfs.f_frsize);
}

QString ByteCount(int64_t bytes) {
  const QString count = QStringLiteral("%1 bytes").arg(bytes);
  if (bytes < 1024) return count;
  return QStringLiteral("%1 (%2)").arg(count, QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat));
}

}  // namespace

// ------------------------------------------------------------------ opening

TSaveFileStream::TSaveFileStream(const QString& fileName, int64_t size) : FFileName(fileName), FSize(size) {
  OpenTarget();
  try {
    FindFolder();
    CreateTemp();
    CheckRoom();
  } catch (...) {
    Discard();
    throw;
  }
}

TSaveFileStream::~TSaveFileStream() { Discard(); }

void TSaveFileStream::OpenTarget() {
  const QByteArray path = encodeFileName(FFileName);
  if (path.isEmpty()) throw EFCreateError(FFileName, SystemErrorText(ENOENT));
  // Never truncating: the old bytes stay until the new ones are safe. Not
  // blocking, so that a named pipe without a reader can't freeze the
  // program.
  constexpr int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  FTarget = ::open(path.constData(), flags | O_EXCL, 0666);
  FCreated = FTarget >= 0;
  if (FTarget < 0 && errno == EEXIST) {
    // It exists, or is a link. The kernel follows the link with its own
    // rules (fs.protected_symlinks, fs.protected_regular), as for a shell
    // redirection; a dangling link makes the file it names.
    struct stat st;
    const bool existed = ::stat(path.constData(), &st) == 0;
    FTarget = ::open(path.constData(), flags, 0666);
    FCreated = FTarget >= 0 && !existed;
  }
  if (FTarget < 0) {
    // ENXIO: a named pipe with no reader, or a socket.
    const int err = errno;
    throw EFCreateError(FFileName,
                        err == ENXIO ? QStringLiteral("It is not a regular file.") : SystemErrorText(err));
  }
  struct stat st;
  QString refused;
  if (fstat(FTarget, &st) != 0) {
    refused = SystemErrorText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refused = QStringLiteral("It is not a regular file.");
  }
  if (!refused.isEmpty()) {
    ::close(FTarget);
    FTarget = -1;
    throw EFCreateError(FFileName, refused);
  }
  fcntl(FTarget, F_SETFL, fcntl(FTarget, F_GETFL) & ~O_NONBLOCK);
  FOldSize = st.st_size;
  FOldAllocated = int64_t(st.st_blocks) * 512;
  FFolderName = QFileInfo(FFileName).absolutePath();
}

// The folder that holds the file the kernel opened: the file's path as the
// kernel reports it, confirmed by finding the same file under that name.
// Left unknown when it can't be confirmed; the save then goes in place.
void TSaveFileStream::FindFolder() {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", FTarget);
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
      fstat(FTarget, &opened) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    ::close(handle);
    return;
  }
  FFolder = handle;
  FName = name;
  FFolderName = decodeFileName(folder);
}

// A new file beside the target, readable by its owner alone from the
// start and locked while it is written. It is kept only when it can be
// made like the target in everything; otherwise the save goes in place.
void TSaveFileStream::CreateTemp() {
  struct stat st;
  if (FFolder < 0 || fstat(FTarget, &st) != 0) return;
  // Other names would keep the old bytes, and a rename can't replace a
  // mount point.
  if (st.st_nlink != 1 || IsMountPoint(FTarget, st, FFolder)) return;
  for (int attempt = 0; attempt < 16 && FTemp < 0; ++attempt) {
    const QByteArray name = RandomTempName();
    FTemp = ::openat(FFolder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (FTemp >= 0) {
      FTempName = name;
    } else if (errno != EEXIST) {
      return;  // the folder takes no new file
    }
  }
  if (FTemp < 0) return;
  // Another instance that cleans up leaves a locked temporary alone. A lock
  // that can't be had (some network filesystems) only loses that.
  flock(FTemp, LOCK_EX | LOCK_NB);
  if (!MakeLike(FTemp, FTarget, st)) RemoveTemp();
}

// Refuses a save that can't fit before anything is written, and reserves
// the space of an in-place write, so that a full disk can't leave the
// file half written.
void TSaveFileStream::CheckRoom() {
  if (FSize <= 0) return;
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && uint64_t(FSize) > limit.rlim_cur) {
    throw EStreamError(QStringLiteral("Cannot write %1. %2 It needs %3; this program may write at most %4.")
                           .arg(Describe(), SystemErrorText(EFBIG), ByteCount(FSize),
                                ByteCount(int64_t(limit.rlim_cur))));
  }
  const int64_t needed = Needed();
  const int64_t free = FreeBytes(FTarget);
  if (free >= 0 && needed > free) throw EStreamError(NoRoomText(ENOSPC, needed, free));
  if (FTemp >= 0) return;
  if (fallocate(FTarget, FALLOC_FL_KEEP_SIZE, 0, FSize) == 0) return;
  const int err = errno;
  if (err == EOPNOTSUPP || err == ENOSYS) return;  // the check above must do
  // Give back the blocks taken past the end before the failure.
  if (ftruncate(FTarget, FOldSize) != 0) {
    // They stay reserved to the file then; the save fails either way.
  }
  if (err == ENOSPC || err == EDQUOT) throw EStreamError(NoRoomText(err, needed, FreeBytes(FTarget)));
  throw EStreamError(QStringLiteral("Cannot write %1. %2").arg(Describe(), SystemErrorText(err)));
}

// A new file needs room for all of it, as the old one stays until the
// rename; in place, only what the file grows by.
int64_t TSaveFileStream::Needed() const {
  return FTemp >= 0 ? FSize : std::max<int64_t>(0, FSize - FOldAllocated);
}

QString TSaveFileStream::NoRoomText(int err, int64_t needed, int64_t free) const {
  QString text = QStringLiteral("Cannot write %1. %2 Saving it needs %3 more in \"%4\"")
                     .arg(Describe(), SystemErrorText(err), ByteCount(needed), FFolderName);
  if (err == ENOSPC && free >= 0) text += QStringLiteral(", where %1 are free").arg(ByteCount(free));
  return text + QLatin1Char('.');
}

// ------------------------------------------------------------------ writing

QString TSaveFileStream::Describe() const { return QStringLiteral("file \"%1\"").arg(FFileName); }

int64_t TSaveFileStream::Size() {
  struct stat st;
  return fstat(Out(), &st) == 0 ? int64_t(st.st_size) : 0;
}

size_t TSaveFileStream::Read(void*, size_t) {
  throw EStreamError(QStringLiteral("Cannot read %1. It is open for writing only.").arg(Describe()));
}

size_t TSaveFileStream::Write(const void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::pwrite(Out(), buffer, std::min(count, MaxTransfer), off_t(FPosition));
    if (n > 0) {
      if (InPlace()) FTouched = true;
      FPosition += n;
      FEnd = std::max(FEnd, FPosition);
      return size_t(n);
    }
    if (n < 0 && errno == EINTR) continue;
    Fail(n < 0 ? errno : ENOSPC);
  }
}

void TSaveFileStream::Commit() {
  if (FTemp >= 0) {
    if (fsync(FTemp) != 0) Fail(errno);
    if (renameat(FFolder, FTempName.constData(), FFolder, FName.constData()) != 0) Fail(errno);
    FTempName.clear();  // it is the target now
  } else {
    if (ftruncate(FTarget, FEnd) != 0 || fsync(FTarget) != 0) Fail(errno);
  }
  FCreated = false;
  // Make the rename, or a new name, durable. A folder opened only as a
  // path can't be flushed.
  if (FFolder >= 0) fsync(FFolder);
  RemoveStaleTemps();
  Discard();
}

void TSaveFileStream::Fail(int err) {
  const int64_t needed = Needed();
  // The space a new file took is free again before the message counts it.
  RemoveTemp();
  QString text = err == ENOSPC || err == EDQUOT
                     ? NoRoomText(err, needed, FreeBytes(FTarget))
                     : QStringLiteral("Cannot write %1. %2").arg(Describe(), SystemErrorText(err));
  if (FTouched && !FCreated) {
    text += QStringLiteral(
        " The file was being written in place and now holds only part of the new content; the editor still "
        "has all of it: save it again when the cause is mended, or save it under another name.");
  }
  Discard();
  throw EStreamError(text);
}

// --------------------------------------------------------------- cleaning up

void TSaveFileStream::RemoveTemp() {
  if (FTemp < 0) return;
  if (!FTempName.isEmpty()) unlinkat(FFolder, FTempName.constData(), 0);
  FTempName.clear();
  ::close(FTemp);
  FTemp = -1;
}

void TSaveFileStream::Discard() {
  RemoveTemp();
  if (FCreated && FFolder >= 0) {
    // A file this save made and could not fill goes again, if the name
    // still holds it.
    struct stat named, opened;
    if (fstatat(FFolder, FName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(FTarget, &opened) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlinkat(FFolder, FName.constData(), 0);
    }
  }
  FCreated = false;
  if (FTarget >= 0) ::close(FTarget);
  FTarget = -1;
  if (FFolder >= 0) ::close(FFolder);
  FFolder = -1;
}

// Removes the temporaries beside the file that saves which never ended left:
// Byteloom's by their name, older than this program, and locked by no one
// (a save of another instance holds its lock until it ends).
void TSaveFileStream::RemoveStaleTemps() {
  if (FFolder < 0) return;
  const int listing = ::openat(FFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    if (!IsTempName(entry->d_name)) continue;
    const int fd = ::openat(FFolder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && Earlier(opened.st_mtim, ProgramStart) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(FFolder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      unlinkat(FFolder, entry->d_name, 0);
    }
    ::close(fd);
  }
  closedir(dir);
}
