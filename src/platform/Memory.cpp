#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Errors.h"

namespace {

constexpr size_t HugePage = size_t(2) << 20;

// Every block starts with this, just before the bytes handed out; the
// 64 bytes keep the bytes of a mapped block on a cache-line boundary.
enum class Kind : uint32_t { Heap = 0x68656170, Mapped = 0x6d617070 };
struct Header {
  size_t Capacity;  // bytes usable after the header
  Kind BlockKind;
};
constexpr size_t HeaderSize = 64;
static_assert(sizeof(Header) <= HeaderSize);

// Sizes beyond this can't be had in any case; they must not overflow the
// arithmetic below.
constexpr size_t MaxBlockSize = SIZE_MAX / 2;

Header* HeaderOf(const uint8_t* block) {
  return reinterpret_cast<Header*>(const_cast<uint8_t*>(block) - HeaderSize);
}

size_t PageRound(size_t n) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) & ~(page - 1);
}

size_t MappedLength(size_t size) { return PageRound(size + HeaderSize); }

uint8_t* Finish(void* base, size_t capacity, Kind kind) {
  auto* h = static_cast<Header*>(base);
  h->Capacity = capacity;
  h->BlockKind = kind;
  return static_cast<uint8_t*>(base) + HeaderSize;
}

// Faults on the pages of a block that is about to be filled, taken in one
// call instead of inside the copy that fills it: for a 1 GiB load that cut
// the median CPU time from 0.82 s to 0.28 s on the development machine
// (docs/PERFORMANCE.md).
void Populate(void* block, size_t len) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it
#endif
  // A refusal (an older kernel, or no memory for it now) leaves the pages to
  // the faults of the first writes, as before.
  madvise(block, len, MADV_POPULATE_WRITE);
}

uint8_t* MapLarge(size_t size, bool filledNext) {
  if (size > MaxBlockSize) throw EOutOfMemory();
  const size_t len = MappedLength(size);
  // Over-map by one huge page so the block can start on a huge-page boundary.
  const size_t total = len + HugePage;
  void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw EOutOfMemory();
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + total;
  if (end > aligned + len) munmap(reinterpret_cast<void*>(aligned + len), end - (aligned + len));
  madvise(reinterpret_cast<void*>(aligned), len, MADV_HUGEPAGE);
  if (filledNext) Populate(reinterpret_cast<void*>(aligned), len);
  return Finish(reinterpret_cast<void*>(aligned), len - HeaderSize, Kind::Mapped);
}

uint8_t* HeapBlock(size_t size, bool zeroed) {
  if (size > MaxBlockSize) throw EOutOfMemory();
  void* p = zeroed ? std::calloc(1, size + HeaderSize) : std::malloc(size + HeaderSize);
  if (!p) throw EOutOfMemory();
  return Finish(p, size, Kind::Heap);
}

void Release(uint8_t* block) {
  Header* h = HeaderOf(block);
  if (h->BlockKind == Kind::Mapped) {
    munmap(h, h->Capacity + HeaderSize);
  } else {
    std::free(h);
  }
}

// A mapped block resized in place or remapped; null when the kernel
// refuses (the block is then as it was).
uint8_t* Remap(uint8_t* block, size_t newSize, bool mayMove) {
  Header* h = HeaderOf(block);
  const size_t oldLen = h->Capacity + HeaderSize, newLen = MappedLength(newSize);
  if (oldLen == newLen) return block;
  void* p = mremap(h, oldLen, newLen, mayMove ? MREMAP_MAYMOVE : 0);
  if (p == MAP_FAILED) return nullptr;
  return Finish(p, newLen - HeaderSize, Kind::Mapped);
}

// The block's first Keep bytes in a fresh block of the other kind.
uint8_t* Moved(uint8_t* block, size_t newSize, size_t keep, bool toMapped) {
  uint8_t* fresh = toMapped ? MapLarge(newSize, true) : HeapBlock(newSize, false);
  std::memcpy(fresh, block, keep);
  Release(block);
  return fresh;
}

}  // namespace

uint8_t* AllocBytes(size_t size) {
  if (size == 0) return nullptr;
  if (size >= MappedBlockSize) return MapLarge(size, true);
  return HeapBlock(size, false);
}

uint8_t* AllocZeroedBytes(size_t size) {
  if (size == 0) return nullptr;
  if (size >= MappedBlockSize) return MapLarge(size, false);  // fresh anonymous pages are zero
  return HeapBlock(size, true);
}

void FreeBytes(uint8_t* block) noexcept {
  if (block) Release(block);
}

bool IsMappedBlock(const uint8_t* block) { return block && HeaderOf(block)->BlockKind == Kind::Mapped; }

uint8_t* ShrinkBytes(uint8_t* block, size_t newSize) noexcept {
  if (!block) return nullptr;
  if (newSize == 0) {
    Release(block);
    return nullptr;
  }
  Header* h = HeaderOf(block);
  if (newSize >= h->Capacity) return block;
  if (h->BlockKind == Kind::Mapped) {
    if (newSize < HeapBlockSize) {
      try {
        return Moved(block, newSize, newSize, false);
      } catch (...) {
        // Stays mapped.
      }
    }
    uint8_t* p = Remap(block, newSize, false);
    return p ? p : block;
  }
  void* p = std::realloc(h, newSize + HeaderSize);
  if (!p) return block;
  return Finish(p, newSize, Kind::Heap);
}

uint8_t* ReallocBytes(uint8_t* block, size_t newSize) {
  if (!block) return AllocBytes(newSize);
  Header* h = HeaderOf(block);
  if (newSize <= h->Capacity) return ShrinkBytes(block, newSize);
  if (newSize > MaxBlockSize) throw EOutOfMemory();
  if (h->BlockKind == Kind::Mapped) {
    uint8_t* p = Remap(block, newSize, true);
    if (!p) throw EOutOfMemory();
    return p;
  }
  if (newSize >= MappedBlockSize) return Moved(block, newSize, h->Capacity, true);
  void* p = std::realloc(h, newSize + HeaderSize);
  if (!p) throw EOutOfMemory();
  return Finish(p, newSize, Kind::Heap);
}

void AdviseHugePages(const void* block, size_t size) {
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(uintptr_t(HugePage) - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
