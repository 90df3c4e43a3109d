/*
 * Routes every storage allocation through one check that can make the nth allocation fail for
 * tests. It then goes to the platform memory layer or operator new, and std::bad_alloc becomes
 * OutOfMemoryError.
 */
#include "storage/StorageMemory.h"

#include <atomic>
#include <new>

#include "platform/Errors.h"
#include "platform/Memory.h"

namespace {

std::atomic<int64_t> g_failCountdown{0};
std::atomic<bool> g_failed{false};

void checkAllocation() {
  if (g_failCountdown.load(std::memory_order_relaxed) <= 0) return;
  // fetch_sub returns the old value, so only the call that brings the count to zero throws; later
  // calls see zero and pass.
  if (g_failCountdown.fetch_sub(1) == 1) {
    g_failed = true;
    throw OutOfMemoryError();
  }
}

}  // namespace

uint8_t* allocateStorageBytes(size_t size) {
  if (size == 0) return nullptr;
  checkAllocation();
  return allocBytes(size);
}

uint8_t* resizeStorageBytes(uint8_t* block, size_t& capacity, size_t newSize) {
  if (newSize == capacity) return block;
  // Only growth counts toward the test countdown.
  if (newSize > capacity) checkAllocation();
  try {
    uint8_t* resized = reallocBytes(block, newSize);
    capacity = newSize;
    return resized;
  } catch (const OutOfMemoryError&) {
    // A failed shrink keeps the old block and leaves capacity unchanged.
    if (newSize > capacity) throw;
    return block;
  }
}

void freeStorageBytes(uint8_t* block, size_t size) noexcept { freeBytes(block); }

void* allocateStorageMemory(size_t size) {
  checkAllocation();
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError();
  }
}

void freeStorageMemory(void* p) noexcept { ::operator delete(p); }

void failStorageAllocation(int64_t nth) {
  g_failed = false;
  g_failCountdown = nth;
}

bool storageAllocationFailed() { return g_failed; }
