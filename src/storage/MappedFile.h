#pragma once
// A file opened for reading by a storage: mapped read-only as a whole, or
// read with pread() through a one-page cache where it can't be mapped.
//
// Another program may cut the file short while it is mapped; touching a
// mapped page past the new end raises SIGBUS. Every touch of mapped bytes
// happens inside runGuarded(), which turns that signal into an exception;
// the storage turns it into FileChangedError naming the file.
//
// Saving in place: the file's bytes change while pieces (in the storage, and
// in fragments kept for undo) still refer to what they held. Before such a
// save the storage preserves in memory the ranges it will overwrite; every
// FileSource reads the file as it was in its own generation, from those
// copies where the file has changed since. After the save the storage reads
// the file through a source of the new generation.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QList>
#include <QString>

#include "storage/Sources.h"

// Raised by runGuarded when the body touched a mapped page that no longer
// exists in its file.
class MappedReadFault : public std::exception {
 public:
  const char* what() const noexcept override { return "a mapped file is shorter than its mapping"; }
};

// Runs body; a SIGBUS it raises by touching a mapped file ends it early and
// raises MappedReadFault. The body must not hold objects that need
// destroying while it touches mapped bytes: they would be skipped. Nests.
// The SIGBUS handler is installed at the first call; a fault outside any
// guarded body goes on to the handler that was there before it.
void runGuarded(const std::function<void()>& body);

class MappedFile : public std::enable_shared_from_this<MappedFile> {
 public:
  // Raises FileOpenError. Without mapping (or where the file can't be mapped)
  // the file is read in pages.
  static std::shared_ptr<MappedFile> open(const QString& fileName, bool allowMapping = true);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const QString& fileName() const { return m_fileName; }
  int fd() const { return m_fd; }
  // The size when it was opened: the extent of every source over it.
  qint64 size() const { return m_size; }
  bool isMapped() const { return m_map != nullptr; }
  bool isSameFile(int fd) const;

  // The file's bytes now (not those preserved), contiguous from offset on
  // or ending at end; at least one byte and at most maxLength.
  ChunkView fileSpan(qint64 offset, qint64 maxLength) const;
  ChunkView fileSpanBefore(qint64 end, qint64 maxLength) const;
  // How many of the n bytes from offset are a hole, and how many are data
  // before the next hole. Where the file system doesn't tell, all is data.
  // holeLength raises FileChangedError when the file is now shorter there.
  qint64 holeLength(qint64 offset, qint64 n) const;
  qint64 dataLength(qint64 offset, qint64 n) const;
  // Raises FileChangedError when the file is now shorter.
  void fileCopy(qint64 offset, uint8_t* dest, qint64 length) const;

  // Whether the file is now shorter than when it was opened.
  bool hasShrunk() const;
  // FileChangedError for this file.
  [[noreturn]] void throwChanged() const;

  // A source that reads the file as it is in the current generation, and
  // one for the generation that advanceGeneration() starts.
  std::shared_ptr<const Source> newSource();
  std::shared_ptr<const Source> nextSource();
  // Copies what the file holds in ranges into memory for the sources of
  // this generation and earlier, before the ranges are overwritten. Raises
  // OutOfMemoryError or FileChangedError and then keeps nothing new.
  void preserve(const QList<ByteRange>& ranges);
  // The file now holds new bytes, newSize of them: a new generation. Sources
  // of earlier generations read what changed from the copies preserve() made.
  void advanceGeneration(qint64 newSize);

 private:
  friend class FileSource;
  MappedFile(const QString& fileName, int fd, qint64 size, dev_t device, ino_t inode);
  void dropCache() const;
  void map();
  void loadPage(qint64 offset) const;
  [[noreturn]] void throwReadFailure(int errorNumber) const;

  // Bytes the file held in ranges, saved before a write in the given
  // generation changed them.
  struct Preserved {
    qint64 generation;
    std::vector<ByteRange> ranges;  // sorted, apart
    std::vector<std::shared_ptr<MemoryBlock>> blocks;
  };

  QString m_fileName;
  int m_fd = -1;
  qint64 m_size = 0;
  dev_t m_device = 0;
  ino_t m_inode = 0;
  uint8_t* m_map = nullptr;
  qint64 m_generation = 0;
  std::vector<Preserved> m_preserved;
  // The page last read when the file is not mapped.
  mutable uint8_t* m_page = nullptr;
  mutable qint64 m_pageStart = -1;
  mutable qint64 m_pageLength = 0;
  // A stretch of the mapped file last found to be data (not a hole), so
  // that a walk through it asks the file system once. Reading it through
  // the mapping is right even if it has become a hole since.
  mutable qint64 m_dataStart = 0;
  mutable qint64 m_dataEnd = 0;
};

// The file as it was in one generation.
class FileSource final : public Source {
 public:
  FileSource(std::shared_ptr<MappedFile> file, qint64 generation)
      : m_file(std::move(file)), m_generation(generation) {}
  ChunkView span(qint64 offset, qint64 maxLength) const override;
  ChunkView spanBefore(qint64 end, qint64 maxLength) const override;
  ChunkView origin(qint64 offset, qint64 maxLength) const override;
  void copy(qint64 offset, uint8_t* dest, qint64 length) const override;
  const MappedFile* file() const override { return m_file.get(); }

 private:
  // Where this generation's byte at offset is: in a preserved block (that
  // holds the bytes from blockStart on) or, with block null, in the file;
  // the same holds for every byte in [low, high).
  struct Place {
    const MemoryBlock* block = nullptr;
    qint64 blockStart = 0;
    qint64 low = 0;
    qint64 high = 0;
  };
  Place placeOf(qint64 offset) const;

  std::shared_ptr<MappedFile> m_file;
  qint64 m_generation;
};
