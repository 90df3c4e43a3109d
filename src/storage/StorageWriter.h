#pragma once
// Writing a storage's bytes to a file, in large steps with progress and
// Cancel. Bytes that lie in a file are copied by the kernel (copy_file_range)
// where it can, from memory otherwise; nothing is read twice.
//
// The rule for saving over the file a storage reads (ByteStorage.h): never
// read a part of it that is being overwritten. writeAll goes to a new,
// empty file (a temporary that is renamed over the old one afterwards);
// writeRanges writes in place only after prepareOverwrite has preserved
// what those ranges held.
//
// The caller flushes (fsync) and closes the file. A write that fails or is
// cancelled leaves the file part written: remove a temporary; a file
// written in place holds a mixture until it is saved again (the storage
// still holds every byte).

#include <functional>

#include <QList>

#include "storage/ByteStorage.h"

struct WriteControl {
  std::function<void(qint64 done, qint64 total)> progress;
  std::function<bool()> cancelled;
  // The most written between two calls of progress and cancelled.
  qint64 step = qint64(64) << 20;
};

enum class WriteOutcome { Done, Cancelled };

// Writes all of bytes to fd, which must be an empty file open for writing,
// from its offset 0. Stretches that are holes in the file they come from
// are left as holes. Raises StorageWriteError, FileChangedError.
WriteOutcome writeAll(const ByteSource& bytes, int fd, const WriteControl& control = {});

// Writes the bytes in ranges at the same offsets of fd and gives fd the
// size of bytes.
WriteOutcome writeRanges(const ByteSource& bytes, const QList<ByteRange>& ranges, int fd,
                         const WriteControl& control = {});
