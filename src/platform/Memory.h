#pragma once
// Byte blocks for the editor's buffer. Large blocks are mapped directly and
// advised onto transparent huge pages, which makes filling them much faster;
// resizing a large block remaps it instead of copying.
//
// A block remembers its kind: a mapped block stays mapped while it shrinks
// down to a quarter of the size that made it mapped, and a heap block stays
// on the heap until it reaches that size. Resizing to and fro around any one
// size therefore never copies the block each time.

#include <cstddef>
#include <cstdint>
#include <string>

// A new block of this size or more is mapped; a heap block that grows to it
// becomes mapped.
constexpr size_t mappedBlockSize = size_t(1) << 20;
// A mapped block that shrinks below this goes back to the heap.
constexpr size_t heapBlockSize = mappedBlockSize / 4;

// All of them raise OutOfMemoryError when the memory can't be had, leaving the
// block they were given as it was; a size of 0 gives (or frees to) a null
// pointer. Growing is checked as checkBlock checks the bytes added (or the
// whole block, when it moves to a mapped one).
// A block to be filled right away: a large one comes with its pages.
uint8_t* allocBytes(size_t size);
// A block that reads as zeros; a large one costs memory only where written,
// so it is not compared with the memory that is free.
uint8_t* allocZeroedBytes(size_t size);
// Grows or shrinks a block, keeping its first min(old, new) bytes; the block
// may move.
uint8_t* reallocBytes(uint8_t* block, size_t newSize);
// Shrinks a block and never fails: when no smaller block can be had the
// block stays as large as it was. A size of 0 frees it (null is returned).
uint8_t* shrinkBytes(uint8_t* block, size_t newSize) noexcept;
void freeBytes(uint8_t* block) noexcept;
// Whether a block is mapped (for tests of the kinds).
bool isMappedBlock(const uint8_t* block);
// Takes the pages of Size bytes from At, inside a mapped block that was
// taken unfilled, just before they are written (see allocBytes).
void fillNext(uint8_t* at, size_t size);

// Strings for data (undo records, clipboard texts), taken through checkBlock:
// an empty one with room for capacity bytes, and a copy.
std::string newByteString(size_t capacity);
std::string copyByteString(const void* data, size_t size);

// Every block of data is checked here before it is taken: raises
// OutOfMemoryError(size) when it does not fit in availableMemory with a reserve
// left for the rest of the program (as large as the block, 4 to 64 miB) - a
// block granted beyond that would only fail later, when the kernel's OOM
// killer ends the program as its pages are filled - or when a test's
// injected failure falls on it.
void checkBlock(size_t size);
// The same comparison for a need that several blocks make up together,
// before the first of them is taken; not counted as a block.
void checkAvailable(uint64_t size);

// While one lives, checkBlock and checkAvailable let blocks into the
// reserve: for giving back what a failed command took, which the reserve is
// kept for.
class UsingReserve {
 public:
  UsingReserve();
  ~UsingReserve();
  UsingReserve(const UsingReserve&) = delete;
  UsingReserve& operator=(const UsingReserve&) = delete;
};

// What more memory the process can take now: the least of the system's
// (MemAvailable and free swap), the room under its address-space limit, and
// the room in each memory cgroup (v2 or v1) it belongs to, counting the file
// cache the kernel can drop. INT64_MAX when nothing tells.
int64_t availableMemory();
// The same, reading /proc and /sys/fs/cgroup below root (for tests).
int64_t availableMemoryUnder(const std::string& root);

// For tests: the Nth block from now on (1: the next) of at least minSize
// bytes fails in checkBlock as if memory were short; 0 turns this off.
void failNthBlock(int64_t n, size_t minSize = 1);
// Whether the failure set by failNthBlock has happened.
bool injectedBlockFailureHappened();
// The blocks granted since failNthBlock, of at least its minSize, and
// their bytes.
int64_t blocksCounted();
uint64_t bytesCounted();

// Asks for transparent huge pages for the whole 2 miB pages inside a block
// that has not been touched yet (for large strings and other temporaries).
void adviseHugePages(const void* block, size_t size);

// A block of the memory layer with its size, owned: freed with its owner,
// moved and never copied.
class ByteBlock {
 public:
  ByteBlock() = default;
  // Adopts a block from allocBytes (or null with size 0).
  ByteBlock(uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  static ByteBlock allocate(size_t size) { return ByteBlock(allocBytes(size), size); }
  ~ByteBlock() { freeBytes(m_data); }
  ByteBlock(ByteBlock&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
  }
  ByteBlock& operator=(ByteBlock&& other) noexcept {
    if (this != &other) {
      freeBytes(m_data);
      m_data = other.m_data;
      m_size = other.m_size;
      other.m_data = nullptr;
      other.m_size = 0;
    }
    return *this;
  }
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;

  uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // Hands the block over; this one is empty afterwards.
  uint8_t* release() {
    uint8_t* d = m_data;
    m_data = nullptr;
    m_size = 0;
    return d;
  }
  void shrink(size_t size) {
    if (size >= m_size) return;
    m_data = shrinkBytes(m_data, size);
    m_size = size;
  }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
