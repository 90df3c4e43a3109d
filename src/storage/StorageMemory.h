#pragma once
// Every allocation the storage makes goes through here: byte blocks through
// the memory layer, and the piece lists through StorageAllocator. A failure
// raises OutOfMemoryError, never std::bad_alloc, and always comes before the
// storage changes anything.

#include <cstddef>
#include <cstdint>

uint8_t* allocateStorageBytes(size_t size);
// Makes a block of capacity bytes hold newSize, keeping its first bytes;
// the block may move, and capacity becomes its new size. Shrinking never
// fails: when the block can't be had smaller it stays as it was.
uint8_t* resizeStorageBytes(uint8_t* block, size_t& capacity, size_t newSize);
void freeStorageBytes(uint8_t* block, size_t size) noexcept;

void* allocateStorageMemory(size_t size);
void freeStorageMemory(void* p) noexcept;

// For tests: the nth allocation from now on (1: the next) fails as if memory
// were short; 0 turns this off.
void failStorageAllocation(int64_t nth);
// Whether the failure set by failStorageAllocation has happened.
bool storageAllocationFailed();

template <typename T>
struct StorageAllocator {
  using value_type = T;
  StorageAllocator() noexcept = default;
  template <typename U>
  StorageAllocator(const StorageAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(allocateStorageMemory(n * sizeof(T))); }
  void deallocate(T* p, size_t) noexcept { freeStorageMemory(p); }
  template <typename U>
  bool operator==(const StorageAllocator<U>&) const noexcept {
    return true;
  }
};
