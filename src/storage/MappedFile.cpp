/*
 * Reads a file for the storage, either through a read-only shared mapping when mmap succeeds or
 * through one cached 1 MiB page filled with pread. Mapped reads are guarded against SIGBUS: a
 * handler installed once per process jumps back into runGuarded when a mapped page is no longer
 * backed by the file, and runGuarded then raises MappedReadFault. The holes of sparse files are
 * found with SEEK_DATA and SEEK_HOLE and served as zero bytes, with the last known stretch of data
 * cached in m_dataStart and m_dataEnd. Before a save in place, preserve() copies the ranges about
 * to be overwritten into memory blocks tagged with the current generation. advanceGeneration()
 * then moves on to the next generation and maps the file again when its size changed. Each
 * FileSource reads as of its own generation, through the preserved copies that cover it, and reads
 * the file itself elsewhere.
 */
#include "storage/MappedFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#include <QCoreApplication>

#include "platform/FileNames.h"
#include "storage/StorageErrors.h"

// ------------------------------------------------------------ SIGBUS guard

namespace {

// The SIGBUS action that was installed before ours; every signal onBus does not handle is passed
// on to it.
struct sigaction g_previousBusAction;
std::once_flag g_busHandlerInstalled;
// Read by the signal handler: initial-exec keeps the access free of calls.
__thread sigjmp_buf* t_busJump __attribute__((tls_model("initial-exec"))) = nullptr;

void passOnBus(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = g_previousBusAction;
  // SA_SIGINFO tells which of the two handler fields the earlier action uses.
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
    previous.sa_sigaction(signal, info, context);
  } else if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
             previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // The default action (a fault can't be ignored): end the process with
    // the signal, as it would have ended without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The default action is put back before raising, so the raised signal ends the process instead
    // of coming back to onBus.
    sigaction(SIGBUS, &fallback, nullptr);
    raise(SIGBUS);
  }
}

void onBus(int signal, siginfo_t* info, void* context) {
  // BUS_ADRERR: a page of a mapping that its file no longer backs.
  sigjmp_buf* jump = t_busJump;
  // The handler jumps back only when this thread is inside runGuarded and the fault is BUS_ADRERR;
  // any other SIGBUS goes on to the earlier handler.
  if (jump && info && info->si_code == BUS_ADRERR) siglongjmp(*jump, 1);
  passOnBus(signal, info, context);
}

void installBusHandler() {
  struct sigaction action {};
  action.sa_sigaction = onBus;
  // Not deferred: the handler leaves by siglongjmp without restoring a
  // mask, so SIGBUS must not be blocked while it runs.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // SA_ONSTACK makes the handler run on the thread's alternate signal stack when one has been set
  // up.
  sigaction(SIGBUS, &action, &g_previousBusAction);
}

// Pages are aligned by masking, which needs a power of two: offset 0x123456 lies in the page that
// starts at 0x100000.
constexpr qint64 PageSize = qint64(1) << 20;

}  // namespace

void runGuarded(const std::function<void()>& body) {
  // The handler is installed on first use, once for the whole process.
  std::call_once(g_busHandlerInstalled, installBusHandler);
  sigjmp_buf jump;
  // The enclosing jump target is saved, so a nested runGuarded hands faults back to the outer one
  // once it returns; volatile keeps the saved value reliable after siglongjmp.
  sigjmp_buf* volatile outer = t_busJump;
  // The signal mask is not saved, which relies on SA_NODEFER leaving SIGBUS unblocked while the
  // handler runs.
  if (sigsetjmp(jump, 0) != 0) {
    t_busJump = outer;
    throw MappedReadFault();
  }
  t_busJump = &jump;
  try {
    body();
  } catch (...) {
    // An exception from body also restores the enclosing target before it propagates.
    t_busJump = outer;
    throw;
  }
  t_busJump = outer;
}

// --------------------------------------------------------------- the file

MappedFile::MappedFile(const QString& fileName, int fd, qint64 size, dev_t device, ino_t inode)
    : m_fileName(fileName), m_fd(fd), m_size(size), m_device(device), m_inode(inode) {}

MappedFile::~MappedFile() {
  // The mapping covers m_size bytes, which advanceGeneration keeps equal to the mapped length by
  // mapping again whenever the size changes.
  if (m_map) munmap(m_map, size_t(m_size));
  if (m_page) freeStorageBytes(m_page, size_t(PageSize));
  if (m_fd >= 0) ::close(m_fd);
}

std::shared_ptr<MappedFile> MappedFile::open(const QString& fileName, bool allowMapping) {
  const QByteArray path = encodeFileName(fileName);
  // Not blocking: opening a named pipe would wait for a writer.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileOpenError(fileName, systemErrorText(errno));
  // Every refusal closes the descriptor before it throws.
  const auto refuse = [&](const QString& reason) {
    ::close(fd);
    throw FileOpenError(fileName, reason);
  };
  struct stat st;
  if (fstat(fd, &st) != 0) refuse(systemErrorText(errno));
  qint64 size = 0;
  if (S_ISREG(st.st_mode)) {
    size = st.st_size;
  } else if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    // The size of a block device is asked from the device itself.
    if (ioctl(fd, BLKGETSIZE64, &bytes) != 0) refuse(systemErrorText(errno));
    size = qint64(bytes);
  } else if (S_ISDIR(st.st_mode)) {
    refuse(systemErrorText(EISDIR));
  } else {
    // Pipes and character devices have no size to show.
    refuse(QCoreApplication::translate("ByteStorage", "It is not a regular file."));
  }
  const int flags = fcntl(fd, F_GETFL);
  // Non-blocking mode was needed only for the open, so it is cleared and later reads wait as
  // usual.
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  std::shared_ptr<MappedFile> file;
  try {
    file.reset(new MappedFile(fileName, fd, size, st.st_dev, st.st_ino));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    throw OutOfMemoryError();
  }
  // Mapping is optional: when it fails, m_map stays null and every read goes through the page.
  if (allowMapping) file->map();
  return file;
}

void MappedFile::map() {
  // A file of zero bytes can't be mapped, and there is nothing to read.
  if (m_size == 0) return;
  // Shared and read-only: the mapping shows what the file holds now, also
  // after a save in place, and costs no memory of its own. Where the file
  // can't be mapped it is read in pages.
  void* p = mmap(nullptr, size_t(m_size), PROT_READ, MAP_SHARED, m_fd, 0);
  if (p != MAP_FAILED) m_map = static_cast<uint8_t*>(p);
}

bool MappedFile::isSameFile(int fd) const {
  struct stat st;
  // Device and inode identify the file whatever name or descriptor reaches it.
  return fstat(fd, &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

bool MappedFile::hasShrunk() const {
  struct stat st;
  // Only a regular file is checked for having shrunk below the size it had when opened.
  return fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && qint64(st.st_size) < m_size;
}

void MappedFile::throwChanged() const { throwReadFailure(EIO); }

void MappedFile::throwReadFailure(int errorNumber) const {
  // A file that has shrunk is reported as such; any other failure carries the system's text for
  // the error.
  if (hasShrunk()) throw FileChangedError(m_fileName, true);
  throw FileChangedError(m_fileName, false, systemErrorText(errorNumber));
}

void MappedFile::dropCache() const {
  // The cached page and the cached data stretch are both forgotten, so the next read asks the file
  // again.
  m_pageStart = -1;
  m_dataStart = m_dataEnd = 0;
}

void MappedFile::loadPage(qint64 offset) const {
  const qint64 start = offset & ~(PageSize - 1);
  if (start == m_pageStart) return;
  if (!m_page) m_page = allocateStorageBytes(size_t(PageSize));
  // The page counts as invalid while it is being filled, so a read that fails part way leaves no
  // half-read page in use.
  m_pageStart = -1;
  // The last page may be short: with a file of 2.5 MiB, the page at 2 MiB holds 0.5 MiB.
  const qint64 length = std::min(PageSize, m_size - start);
  qint64 done = 0;
  while (done < length) {
    const ssize_t n = pread(m_fd, m_page + done, size_t(length - done), off_t(start + done));
    if (n < 0 && errno == EINTR) continue;
    // End of file before the page is full is reported as EIO, and throwReadFailure then checks
    // whether the file shrank.
    if (n <= 0) throwReadFailure(n < 0 ? errno : EIO);
    done += n;
  }
  m_pageStart = start;
  m_pageLength = length;
}

qint64 MappedFile::holeLength(qint64 offset, qint64 n) const {
  // SEEK_DATA gives the next data at or after offset, so data - offset is the length of the hole
  // there; it is 0 when offset is already in data.
  const off_t data = lseek(m_fd, off_t(offset), SEEK_DATA);
  if (data >= 0) return std::min<qint64>(data - offset, n);
  if (errno != ENXIO) return 0;  // holes unknown here: all data
  // No data after offset: a hole to the end, or a file cut short before it.
  if (hasShrunk()) throwChanged();
  return n;
}

qint64 MappedFile::dataLength(qint64 offset, qint64 n) const {
  const off_t hole = lseek(m_fd, off_t(offset), SEEK_HOLE);
  // SEEK_HOLE gives the next hole at or after offset; a failure, or a hole at offset itself,
  // counts the whole n as data.
  return hole > offset ? std::min<qint64>(hole - offset, n) : n;
}

// The holes of a sparse file are read as zero bytes without touching the
// mapping: a walk through a disk image of mostly holes neither faults in
// nor keeps a page per 4 KiB of it.
ChunkView MappedFile::fileSpan(qint64 offset, qint64 maxLength) const {
  maxLength = std::min(maxLength, m_size - offset);
  if (m_map) {
    // Outside the cached data stretch the file is asked whether offset lies in a hole.
    if (offset < m_dataStart || offset >= m_dataEnd) {
      const qint64 hole = holeLength(offset, maxLength);
      // A hole is served from the shared zero bytes, at most zeroBytesLength at a time, without
      // touching the mapping.
      if (hole > 0) return {zeroBytes(), std::min(hole, zeroBytesLength), this, offset};
      m_dataStart = offset;
      // The data stretch from here to the next hole is cached, so later reads within it skip the
      // lseek calls.
      m_dataEnd = offset + dataLength(offset, m_size - offset);
    }
    // The chunk stops at the end of the data stretch, so a hole that follows is not read through
    // the mapping.
    return {m_map + offset, std::min(maxLength, m_dataEnd - offset), this, offset};
  }
  loadPage(offset);
  // Without a mapping, the chunk is the rest of the cached page, up to maxLength.
  return {m_page + (offset - m_pageStart), std::min(maxLength, m_pageStart + m_pageLength - offset), this, offset};
}

ChunkView MappedFile::fileSpanBefore(qint64 end, qint64 maxLength) const {
  maxLength = std::min(maxLength, end);
  if (m_map) {
    // Backward only a stretch that is a hole throughout is told apart.
    const qint64 length = std::min(maxLength, zeroBytesLength);
    const bool knownData = end - length >= m_dataStart && end <= m_dataEnd;
    // Only a stretch that is a hole throughout is served as zero bytes; a mixed stretch comes from
    // the mapping.
    if (!knownData && holeLength(end - length, length) == length) return {zeroBytes(), length, this, end - length};
    return {m_map + end - length, length, this, end - length};
  }
  loadPage(end - 1);
  // The page holding end - 1 is loaded, and the chunk runs back at most to that page's start.
  const qint64 length = std::min(maxLength, end - m_pageStart);
  return {m_page + (end - length - m_pageStart), length, this, end - length};
}

void MappedFile::fileCopy(qint64 offset, uint8_t* dest, qint64 length) const {
  if (m_map) {
    try {
      // A mapped copy from a file that has shrunk ends in the guard and becomes FileChangedError.
      runGuarded([&] { std::memcpy(dest, m_map + offset, size_t(length)); });
    } catch (const MappedReadFault&) {
      throwChanged();
    }
    return;
  }
  while (length > 0) {
    // Each pread asks for at most 1 GiB, and short reads continue from where they stopped.
    const ssize_t n = pread(m_fd, dest, size_t(std::min<qint64>(length, qint64(1) << 30)), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throwReadFailure(n < 0 ? errno : EIO);
    dest += n;
    offset += n;
    length -= n;
  }
}

std::shared_ptr<const Source> MappedFile::newSource() {
  // A source of the current generation reads the file as it is now.
  return std::allocate_shared<FileSource>(StorageAllocator<FileSource>(), shared_from_this(), m_generation);
}

std::shared_ptr<const Source> MappedFile::nextSource() {
  // A source of the next generation skips the records preserved now, so it reads the file as the
  // overwrite leaves it.
  return std::allocate_shared<FileSource>(StorageAllocator<FileSource>(), shared_from_this(), m_generation + 1);
}

void MappedFile::preserve(const QList<ByteRange>& ranges) {
  std::vector<ByteRange> wanted;
  for (const ByteRange& r : ranges) {
    // Ranges are clamped to the file; parts past its end hold nothing to keep.
    const qint64 begin = std::max<qint64>(r.offset, 0), end = std::min(r.end(), m_size);
    if (begin < end) wanted.push_back({begin, end - begin});
  }
  // Ranges are sorted, and those that overlap or touch are merged: {0,10}, {5,10} and {15,5}
  // become {0,20}.
  std::sort(wanted.begin(), wanted.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
  Preserved record{m_generation, {}, {}};
  for (const ByteRange& r : wanted) {
    if (!record.ranges.empty() && r.offset <= record.ranges.back().end()) {
      ByteRange& last = record.ranges.back();
      last.length = std::max(last.end(), r.end()) - last.offset;
    } else {
      record.ranges.push_back(r);
    }
  }
  // With nothing of the file to keep, no record is added.
  if (record.ranges.empty()) return;
  // The cached page and data stretch are forgotten, so later reads go to the file again.
  dropCache();
  record.blocks.reserve(record.ranges.size());
  for (const ByteRange& r : record.ranges) {
    auto block = MemoryBlock::create(r.length);
    // fileCopy may raise; the record is added only at the end, so a failure keeps nothing.
    fileCopy(r.offset, block->data(), r.length);
    block->markFilled(r.length);
    record.blocks.push_back(std::move(block));
  }
  m_preserved.push_back(std::move(record));
}

void MappedFile::advanceGeneration(qint64 newSize) {
  // Sources made earlier keep their generation and read the preserved copies that belong to it.
  ++m_generation;
  dropCache();
  // At the same size the shared mapping stays valid and shows the new content.
  if (newSize == m_size) return;
  // Bytes past the new end were preserved before they went; the file below
  // it is mapped anew.
  const bool wasMapped = m_map != nullptr;
  if (m_map) munmap(m_map, size_t(m_size));
  m_map = nullptr;
  m_size = newSize;
  // The file is mapped again only if it was mapped before; a new size of 0 leaves it unmapped.
  if (wasMapped) map();
}

// ------------------------------------------------------- one generation

FileSource::Place FileSource::placeOf(qint64 offset) const {
  // No block and the range [0, LLONG_MAX); low and high are narrowed to the stretch around offset
  // for which the answer holds.
  Place place{nullptr, 0, 0, LLONG_MAX};
  for (const MappedFile::Preserved& record : m_file->m_preserved) {
    // Records are looked at oldest first. The first record from this source's generation on that
    // covers offset holds the bytes as this generation saw them; older records were taken before
    // this source's generation began.
    if (record.generation < m_generation) continue;
    const auto& ranges = record.ranges;
    // The first range that ends after offset.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), offset,
                                     [](qint64 value, const ByteRange& r) { return value < r.end(); });
    if (it != ranges.end() && it->offset <= offset) {
      place.block = record.blocks[size_t(it - ranges.begin())].get();
      place.blockStart = it->offset;
      place.low = std::max(place.low, it->offset);
      place.high = std::min(place.high, it->end());
      return place;
    }
    // A record that does not cover offset still bounds the stretch: with ranges {10,5} and {30,5}
    // and offset 20, low becomes 15 and high becomes 30.
    if (it != ranges.begin()) place.low = std::max(place.low, std::prev(it)->end());
    if (it != ranges.end()) place.high = std::min(place.high, it->offset);
  }
  return place;
}

ChunkView FileSource::span(qint64 offset, qint64 maxLength) const {
  // With nothing preserved, every source reads the file directly.
  if (m_file->m_preserved.empty()) return m_file->fileSpan(offset, maxLength);
  const Place place = placeOf(offset);
  // The chunk is cut short where a preserved range begins, so it never runs from the file into
  // bytes that are kept elsewhere.
  maxLength = std::min(maxLength, place.high - offset);
  if (place.block) return place.block->span(offset - place.blockStart, maxLength);
  return m_file->fileSpan(offset, maxLength);
}

ChunkView FileSource::spanBefore(qint64 end, qint64 maxLength) const {
  if (m_file->m_preserved.empty()) return m_file->fileSpanBefore(end, maxLength);
  const Place place = placeOf(end - 1);
  maxLength = std::min(maxLength, end - place.low);
  if (place.block) return place.block->spanBefore(end - place.blockStart, maxLength);
  return m_file->fileSpanBefore(end, maxLength);
}

ChunkView FileSource::origin(qint64 offset, qint64 maxLength) const {
  maxLength = std::min(maxLength, m_file->m_size - offset);
  // A null data pointer means the bytes are still in the file at this place; preserved bytes come
  // with their data instead.
  if (m_file->m_preserved.empty()) return {nullptr, maxLength, m_file.get(), offset};
  const Place place = placeOf(offset);
  maxLength = std::min(maxLength, place.high - offset);
  if (place.block) return place.block->span(offset - place.blockStart, maxLength);
  return {nullptr, maxLength, m_file.get(), offset};
}

void FileSource::copy(qint64 offset, uint8_t* dest, qint64 length) const {
  if (m_file->m_preserved.empty()) return m_file->fileCopy(offset, dest, length);
  // A copy may cross from preserved blocks to the file and back, so it goes one stretch at a time,
  // each bounded by placeOf.
  while (length > 0) {
    const Place place = placeOf(offset);
    const qint64 n = std::min(length, place.high - offset);
    if (place.block) {
      place.block->copy(offset - place.blockStart, dest, n);
    } else {
      m_file->fileCopy(offset, dest, n);
    }
    dest += n;
    offset += n;
    length -= n;
  }
}
