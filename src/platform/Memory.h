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

// A new block of this size or more is mapped; a heap block that grows to it
// becomes mapped.
constexpr size_t MappedBlockSize = size_t(1) << 20;
// A mapped block that shrinks below this goes back to the heap.
constexpr size_t HeapBlockSize = MappedBlockSize / 4;

// All of them raise EOutOfMemory when the memory can't be had, leaving the
// block they were given as it was; a size of 0 gives (or frees to) a null
// pointer.
// A block to be filled right away: a large one comes with its pages.
uint8_t* AllocBytes(size_t size);
// A block that reads as zeros; a large one costs memory only where written.
uint8_t* AllocZeroedBytes(size_t size);
// Grows or shrinks a block, keeping its first min(old, new) bytes; the block
// may move.
uint8_t* ReallocBytes(uint8_t* block, size_t newSize);
// Shrinks a block and never fails: when no smaller block can be had the
// block stays as large as it was. A size of 0 frees it (null is returned).
uint8_t* ShrinkBytes(uint8_t* block, size_t newSize) noexcept;
void FreeBytes(uint8_t* block) noexcept;
// Whether a block is mapped (for tests of the kinds).
bool IsMappedBlock(const uint8_t* block);

// Asks for transparent huge pages for the whole 2 MiB pages inside a block
// that has not been touched yet (for large strings and other temporaries).
void AdviseHugePages(const void* block, size_t size);

// A block of the memory layer with its size, owned: freed with its owner,
// moved and never copied.
class ByteBlock {
 public:
  ByteBlock() = default;
  // Adopts a block from AllocBytes (or null with size 0).
  ByteBlock(uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  static ByteBlock allocate(size_t size) { return ByteBlock(AllocBytes(size), size); }
  ~ByteBlock() { FreeBytes(m_data); }
  ByteBlock(ByteBlock&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
  }
  ByteBlock& operator=(ByteBlock&& other) noexcept {
    if (this != &other) {
      FreeBytes(m_data);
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
    m_data = ShrinkBytes(m_data, size);
    m_size = size;
  }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
