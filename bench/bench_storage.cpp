// The storage under large files, beside plain system calls doing the same
// work in the same run:
//  - open a file and read its first 4 KiB (what a first paint needs): a
//    1 GiB file of real data and a 64 GiB sparse one, against open + mmap +
//    touching the first page;
//  - insert a byte at 0 of the 64 GiB file and take it out again, against a
//    64 MiB block moved by one byte and back (and the same on one block
//    through ContiguousStorage);
//  - search 1 GiB of a cached file for an absent 6- and 16-byte pattern, in
//    one piece and in a few thousand, against the same scanner over the same
//    bytes in one malloc'd buffer;
//  - save 1 GiB after a one-byte insert at 0 (writeAll + fsync) against a
//    kernel copy of the file (copy_file_range, as cp does) + fsync, and
//    against the same copy one byte further on in the new file.
// Open, search and save run through HexDocument as well, for 1 GiB (the
// document takes no file past 2 GiB).
//
// The files live in a temporary folder under /tmp: the 1 GiB one holds random
// bytes, written once; the 64 GiB one is all hole (ftruncate). Every case
// checks what it read, found or wrote.

#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "document/HexDocument.h"
#include "document/SearchScan.h"
#include "storage/ContiguousStorage.h"
#include "storage/PieceTableStorage.h"
#include "storage/StorageSearch.h"
#include "storage/StorageWriter.h"

namespace {

constexpr int64_t miB = int64_t(1) << 20;
constexpr int64_t dataSize = 1024 * miB;
constexpr int64_t sparseSize = 64 * 1024 * miB;
constexpr size_t firstPaint = 4096;

QTemporaryDir* folder() {
  static QTemporaryDir dir("/tmp/byteloom-bench-storage-XXXXXX");
  return &dir;
}

std::string pathIn(const char* name) { return folder()->filePath(name).toStdString(); }

// The 1 GiB of random bytes, kept in memory as well for the references.
const std::vector<uint8_t>& randomBytes() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(size_t(dataSize), 0);
    std::mt19937_64 rng(7);
    for (size_t i = 0; i < d.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(d.data() + i, &v, 8);
    }
    return d;
  }();
  return data;
}

const std::string& dataFile() {
  static const std::string path = [] {
    const std::string p = pathIn("random-1g.bin");
    const auto& d = randomBytes();
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < d.size();) {
      const ssize_t n = ::write(fd, d.data() + done, d.size() - done);
      if (n <= 0) std::abort();
      done += size_t(n);
    }
    // Written back now, not while the cases run.
    if (::fsync(fd) != 0) std::abort();
    ::close(fd);
    return p;
  }();
  return path;
}

const std::string& sparseFile() {
  static const std::string path = [] {
    const std::string p = pathIn("sparse-64g.bin");
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, sparseSize) != 0) std::abort();
    ::close(fd);
    return p;
  }();
  return path;
}

const std::string& fileOfSize(int64_t size) { return size == sparseSize ? sparseFile() : dataFile(); }

// What the first 4 KiB of each file must read as.
bool firstPageMatches(int64_t size, const uint8_t* page) {
  if (size == sparseSize) {
    for (size_t i = 0; i < firstPaint; ++i)
      if (page[i] != 0) return false;
    return true;
  }
  return std::memcmp(page, randomBytes().data(), firstPaint) == 0;
}

// ------------------------------------------------------------------- open

void BM_OpenReference(benchmark::State& state) {
  const int64_t size = state.range(0);
  const std::string& path = fileOfSize(size);
  uint8_t page[firstPaint];
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    void* map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (fd < 0 || map == MAP_FAILED) {
      state.SkipWithError("open or mmap failed");
      break;
    }
    std::memcpy(page, map, firstPaint);
    ::munmap(map, size_t(size));
    ::close(fd);
    benchmark::DoNotOptimize(page);
    if (!firstPageMatches(size, page)) state.SkipWithError("the first page reads wrong");
  }
}

void BM_OpenStorage(benchmark::State& state) {
  const int64_t size = state.range(0);
  const QString path = QString::fromStdString(fileOfSize(size));
  uint8_t page[firstPaint];
  for (auto _ : state) {
    auto storage = PieceTableStorage::open(path);
    storage->read(0, {page, firstPaint});
    if (storage->size() != size || !storage->isMapped()) state.SkipWithError("not the whole file, mapped");
    benchmark::DoNotOptimize(page);
    if (!firstPageMatches(size, page)) state.SkipWithError("the first page reads wrong");
  }
}

// The document over the file (it refuses files past 2 GiB, so 1 GiB only).
void BM_OpenDocument(benchmark::State& state) {
  const int64_t size = state.range(0);
  const QString path = QString::fromStdString(fileOfSize(size));
  uint8_t page[firstPaint];
  for (auto _ : state) {
    HexDocument document;
    document.openFile(path);
    document.read(0, {page, firstPaint});
    if (document.size() != size || document.data() != nullptr) state.SkipWithError("not the whole file, in pieces");
    benchmark::DoNotOptimize(page);
    if (!firstPageMatches(size, page)) state.SkipWithError("the first page reads wrong");
  }
}

// ----------------------------------------------------------------- insert

// A one-byte insert at 0 and its removal on one block of memory: everything
// behind moves by one byte, twice.
void BM_MoveReference(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  std::vector<uint8_t> block(size + 1, 0x5a);
  for (auto _ : state) {
    std::memmove(block.data() + 1, block.data(), size);
    block[0] = 'x';
    std::memmove(block.data(), block.data() + 1, size);
    benchmark::DoNotOptimize(block.data());
  }
  if (block[0] != 0x5a || block[size - 1] != 0x5a) state.SkipWithError("the block changed");
}

void BM_InsertContiguous(benchmark::State& state) {
  const int64_t size = state.range(0);
  ContiguousStorage storage(QByteArray(qsizetype(size), 0x5a));
  for (auto _ : state) {
    storage.insert(0, "x");
    if (storage.size() != size + 1) state.SkipWithError("the insert did not grow the bytes");
    storage.erase(0, 1);
  }
  if (storage.size() != size || storage.data()[0] != 0x5a) state.SkipWithError("the bytes changed");
}

void BM_InsertPieces(benchmark::State& state) {
  const int64_t size = state.range(0);
  auto storage = PieceTableStorage::open(QString::fromStdString(fileOfSize(size)));
  if (storage->size() != size) state.SkipWithError("not the whole file");
  for (auto _ : state) {
    storage->insert(0, "x");
    if (storage->size() != size + 1) state.SkipWithError("the insert did not grow the bytes");
    storage->erase(0, 1);
  }
  uint8_t first[2];
  storage->read(0, {first, 2});
  if (storage->size() != size || first[0] != 0 || first[1] != 0) state.SkipWithError("the bytes changed");
  state.counters["pieces"] = double(storage->pieceCount());
}

// Deleting 10 GiB of a 64 GiB file and undoing it: the undo record holds the
// deleted bytes as pieces of the file, so both steps move pieces.
void BM_DeleteUndoPieces(benchmark::State& state) {
  const int64_t size = state.range(0);
  const int64_t at = int64_t(1) << 30, length = int64_t(10) << 30;
  HexDocument doc;
  doc.openFile(QString::fromStdString(fileOfSize(size)));
  if (doc.size() != size) state.SkipWithError("not the whole file");
  for (auto _ : state) {
    doc.removeRecorded(at, length);
    if (doc.size() != size - length) state.SkipWithError("the delete did not shrink the bytes");
    if (!doc.undo()) state.SkipWithError("nothing to undo");
  }
  if (doc.size() != size || doc.byteAt(at + length - 1) != 0) state.SkipWithError("the bytes changed");
}

// ----------------------------------------------------------------- search

// A pattern of random bytes from another sequence than the data's: absent
// from 1 GiB but for odds of about 1 in 250 000 at 6 bytes, which the
// reference would show (it must find nothing).
std::string absentPattern(int64_t length) {
  std::mt19937 rng(1234);
  std::string p(size_t(length), '\0');
  for (auto& c : p) c = char(rng() & 0xff);
  return p;
}

// The file's bytes read into one malloc'd buffer: the same bytes the storage
// reads from the page cache.
const uint8_t* bufferedData() {
  static uint8_t* data = [] {
    auto* d = static_cast<uint8_t*>(std::malloc(size_t(dataSize)));
    const int fd = ::open(dataFile().c_str(), O_RDONLY);
    if (!d || fd < 0) std::abort();
    for (size_t done = 0; done < size_t(dataSize);) {
      const ssize_t n = ::read(fd, d + done, size_t(dataSize) - done);
      if (n <= 0) std::abort();
      done += size_t(n);
    }
    ::close(fd);
    return d;
  }();
  return data;
}

void BM_SearchReference(benchmark::State& state) {
  const uint8_t* data = bufferedData();
  const SearchPattern pattern(absentPattern(state.range(0)), false);
  // Untimed, as the storage's first pass: the first run over the fresh
  // buffer took 1.7 s where later ones take 40 ms.
  if (pattern.Find(data, size_t(dataSize), false) != -1) state.SkipWithError("the pattern is in the data");
  for (auto _ : state) {
    const int64_t at = pattern.Find(data, size_t(dataSize), false);
    if (at != -1) state.SkipWithError("the pattern is in the data");
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * dataSize);
}

// Arguments: pattern length, one-byte inserts spread evenly that split the
// storage (0: one piece over the file).
void BM_SearchStorage(benchmark::State& state) {
  const int64_t length = state.range(0);
  const int64_t inserts = state.range(1);
  bufferedData();  // the file in the page cache, as for the reference
  auto storage = PieceTableStorage::open(QString::fromStdString(dataFile()));
  for (int64_t i = 0; i < inserts; ++i) storage->insert(dataSize / (inserts + 1) * (i + 1) + i, "~");
  const SearchPattern pattern(absentPattern(length), false);
  const SpanFinder scan = [&](const uint8_t* bytes, size_t count, bool back) {
    return qint64(pattern.Find(bytes, count, back));
  };
  const ByteRange all{0, storage->size()};
  // Untimed: maps the file's pages into the process, as the buffer's are.
  if (findFirst(*storage, all, length, false, scan).offset != -1) state.SkipWithError("the pattern is in the data");
  for (auto _ : state) {
    const FindResult r = findFirst(*storage, all, length, false, scan);
    if (r.offset != -1 || r.cancelled) state.SkipWithError("found something that is not there");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * dataSize);
  state.counters["pieces"] = double(storage->pieceCount());
}

// The same through HexDocument::find, the inserts made by the document.
void BM_FindDocument(benchmark::State& state) {
  const int64_t length = state.range(0);
  const int64_t inserts = state.range(1);
  bufferedData();
  HexDocument document;
  document.openFile(QString::fromStdString(dataFile()));
  for (int64_t i = 0; i < inserts; ++i) document.insert(dataSize / (inserts + 1) * (i + 1) + i, "~");
  const SearchPattern pattern(absentPattern(length), false);
  if (document.find(pattern, 0, document.size(), false) != -1) state.SkipWithError("the pattern is in the data");
  for (auto _ : state) {
    if (document.find(pattern, 0, document.size(), false) != -1)
      state.SkipWithError("found something that is not there");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * dataSize);
}

// ------------------------------------------------------------------- save

void syncAndClose(benchmark::State& state, int fd) {
  if (::fsync(fd) != 0) state.SkipWithError("fsync failed");
  ::close(fd);
}

bool hasSize(const std::string& path, int64_t size) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_size == size;
}

// Argument: 0 copies the file as it is; 1 writes the inserted byte first and
// copies the file behind it, one byte off its pages, as the save must.
void BM_SaveReference(benchmark::State& state) {
  const bool shifted = state.range(0) == 1;
  const std::string& source = dataFile();
  const std::string target = pathIn("copy.bin");
  for (auto _ : state) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (shifted && ::write(out, "x", 1) != 1) state.SkipWithError("write failed");
    int64_t left = dataSize;
    while (left > 0) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
      if (n <= 0) break;
      left -= n;
    }
    ::close(in);
    syncAndClose(state, out);
    state.PauseTiming();
    if (left != 0 || !hasSize(target, dataSize + (shifted ? 1 : 0))) state.SkipWithError("the copy is not whole");
    ::unlink(target.c_str());
    state.ResumeTiming();
  }
}

void BM_SaveStorage(benchmark::State& state) {
  auto storage = PieceTableStorage::open(QString::fromStdString(dataFile()));
  storage->insert(0, "x");
  const std::string target = pathIn("saved.bin");
  for (auto _ : state) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const WriteOutcome outcome = writeAll(*storage, out);
    syncAndClose(state, out);
    state.PauseTiming();
    // The inserted byte, then the file's first and last bytes.
    uint8_t head[2] = {};
    uint8_t tail = 0;
    const int in = ::open(target.c_str(), O_RDONLY);
    const bool read = ::pread(in, head, 2, 0) == 2 && ::pread(in, &tail, 1, dataSize) == 1;
    ::close(in);
    if (outcome != WriteOutcome::Done || !hasSize(target, dataSize + 1) || !read || head[0] != 'x' ||
        head[1] != randomBytes()[0] || tail != randomBytes().back())
      state.SkipWithError("the saved file is not the storage's bytes");
    ::unlink(target.c_str());
    state.ResumeTiming();
  }
}

// saveToFile: a new file beside the target, flushed and renamed over it.
void BM_SaveDocument(benchmark::State& state) {
  HexDocument document;
  document.openFile(QString::fromStdString(dataFile()));
  document.insert(0, "x");
  const std::string target = pathIn("saved-document.bin");
  for (auto _ : state) {
    document.saveToFile(QString::fromStdString(target));
    state.PauseTiming();
    uint8_t head[2] = {};
    uint8_t tail = 0;
    const int in = ::open(target.c_str(), O_RDONLY);
    const bool read = ::pread(in, head, 2, 0) == 2 && ::pread(in, &tail, 1, dataSize) == 1;
    ::close(in);
    if (!hasSize(target, dataSize + 1) || !read || head[0] != 'x' || head[1] != randomBytes()[0] ||
        tail != randomBytes().back())
      state.SkipWithError("the saved file is not the document's bytes");
    ::unlink(target.c_str());
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_OpenReference)->Arg(dataSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenStorage)->Arg(dataSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenReference)->Arg(dataSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenDocument)->Arg(dataSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenReference)->Arg(sparseSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenStorage)->Arg(sparseSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

BENCHMARK(BM_MoveReference)->Arg(64 * miB)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_InsertContiguous)->Arg(64 * miB)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_InsertPieces)->Arg(sparseSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_DeleteUndoPieces)->Arg(sparseSize)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

BENCHMARK(BM_SearchReference)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchStorage)->Args({6, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchStorage)->Args({6, 2000})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchReference)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_FindDocument)->Args({6, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_FindDocument)->Args({6, 2000})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchReference)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchStorage)->Args({16, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchStorage)->Args({16, 2000})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_SearchReference)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_FindDocument)->Args({16, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_FindDocument)->Args({16, 2000})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

BENCHMARK(BM_SaveReference)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveReference)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveStorage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveReference)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
