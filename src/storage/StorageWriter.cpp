#include "storage/StorageWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "storage/MappedFile.h"

namespace {

constexpr qint64 MaxTransfer = qint64(1) << 30;

struct Writer {
  const ByteSource& bytes;
  const int fd;
  const WriteControl& control;
  // Into a new file, where a hole needs no writing.
  const bool keepHoles;
  const qint64 total;
  qint64 done = 0;
  bool kernelCopy = true;

  // Writes bytes [offset, offset + length) at the same offset of fd; false
  // when cancelled.
  bool write(qint64 offset, qint64 length) {
    const qint64 step = std::max<qint64>(control.step, 1);
    while (length > 0) {
      if (control.cancelled && control.cancelled()) return false;
      // Where the bytes are, unread: those in a file may need no reading.
      const ChunkView c = bytes.origin(offset);
      qint64 n = std::min({c.size, length, step});
      if (c.file && keepHoles) {
        const qint64 hole = c.file->holeLength(c.fileOffset, n);
        if (hole > 0) {
          n = hole;
        } else {
          n = c.file->dataLength(c.fileOffset, n);
          copy(c, offset, n);
        }
      } else {
        copy(c, offset, n);
      }
      offset += n;
      length -= n;
      done += n;
      if (control.progress) control.progress(done, total);
    }
    return true;
  }

  void copy(const ChunkView& c, qint64 offset, qint64 n) {
    const qint64 copied = c.file && kernelCopy ? copyInKernel(c, offset, n) : 0;
    if (!c.file) {
      writeFromMemory(c, copied, offset + copied, n - copied);
      return;
    }
    // The rest read from the file: mapped, or a page at a time.
    for (qint64 pos = offset + copied; pos < offset + n;) {
      const ChunkView read = bytes.chunk(pos);
      const qint64 k = std::min(read.size, offset + n - pos);
      writeFromMemory(read, 0, pos, k);
      pos += k;
    }
  }

  // Copies from the chunk's file in the kernel; returns how much was copied
  // before the kernel declined (then the rest goes through memory).
  qint64 copyInKernel(const ChunkView& c, qint64 offset, qint64 n) {
    loff_t in = c.fileOffset, out = offset;
    qint64 copied = 0;
    while (copied < n) {
      const ssize_t k = copy_file_range(c.file->fd(), &in, fd, &out, size_t(std::min(n - copied, MaxTransfer)), 0);
      if (k > 0) {
        copied += k;
        continue;
      }
      if (k == 0) c.file->throwChanged();  // the file ended early
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
          errno == ETXTBSY || errno == EPERM) {
        // Not between these files (other file systems, older kernels, the
        // same file overlapping): through memory from here on.
        kernelCopy = false;
        return copied;
      }
      if (errno == EIO && c.file->hasShrunk()) c.file->throwChanged();
      throw StorageWriteError(errno);
    }
    return copied;
  }

  void writeFromMemory(const ChunkView& c, qint64 skip, qint64 offset, qint64 n) {
    const uint8_t* p = c.data + skip;
    while (n > 0) {
      // Reading a mapped page that its file lost fails here with EFAULT:
      // the kernel does not raise SIGBUS for it.
      const ssize_t k = pwrite(fd, p, size_t(std::min(n, MaxTransfer)), off_t(offset));
      if (k > 0) {
        p += k;
        offset += k;
        n -= k;
        continue;
      }
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && errno == EFAULT && c.file) c.file->throwChanged();
      throw StorageWriteError(k < 0 ? errno : ENOSPC);
    }
  }
};

void setSize(int fd, qint64 size) {
  struct stat st;
  if (fstat(fd, &st) != 0) throw StorageWriteError(errno);
  if (qint64(st.st_size) == size) return;
  if (ftruncate(fd, off_t(size)) != 0) throw StorageWriteError(errno);
}

}  // namespace

WriteOutcome writeAll(const ByteSource& bytes, int fd, const WriteControl& control) {
  struct stat st;
  if (fstat(fd, &st) != 0) throw StorageWriteError(errno);
  if (st.st_size != 0) throw std::invalid_argument("writeAll needs an empty file");
  Writer writer{bytes, fd, control, true, bytes.size()};
  if (!writer.write(0, bytes.size())) return WriteOutcome::Cancelled;
  setSize(fd, bytes.size());
  return WriteOutcome::Done;
}

WriteOutcome writeRanges(const ByteSource& bytes, const QList<ByteRange>& ranges, int fd,
                         const WriteControl& control) {
  qint64 total = 0;
  for (const ByteRange& r : ranges) {
    checkRange(r.offset, r.length, bytes.size());
    total += r.length;
  }
  Writer writer{bytes, fd, control, false, total};
  for (const ByteRange& r : ranges) {
    if (!writer.write(r.offset, r.length)) return WriteOutcome::Cancelled;
  }
  setSize(fd, bytes.size());
  return WriteOutcome::Done;
}
