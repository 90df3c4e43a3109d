#pragma once
// Byte blocks for the editor's buffer. Large blocks are mapped directly and
// advised onto transparent huge pages, which makes filling them much faster;
// resizing a large block remaps it instead of copying.

#include <cstddef>
#include <cstdint>
#include <string>

// Blocks of this size and more are mapped and shrink in place.
constexpr size_t MappedBlockSize = size_t(1) << 20;

// All of them raise EOutOfMemory when the memory can't be had; a size of 0
// gives (or frees to) a null pointer. Growing is checked as CheckBlock
// checks the bytes added; shrinking never raises.
uint8_t* AllocBytes(size_t size);
// A block that reads as zeros; a large one costs memory only where written,
// so it is not compared with the memory that is free.
uint8_t* AllocZeroedBytes(size_t size);
uint8_t* ReallocBytes(uint8_t* block, size_t oldSize, size_t newSize);
void FreeBytes(uint8_t* block, size_t size);

// Strings for data (undo records, clipboard texts), taken through CheckBlock:
// an empty one with room for capacity bytes, and a copy.
std::string NewByteString(size_t capacity);
std::string CopyByteString(const void* data, size_t size);

// Every block of data is checked here before it is taken: raises
// EOutOfMemory(size) when it does not fit in AvailableMemory with a reserve
// left for the rest of the program (as large as the block, 4 to 64 MiB) - a
// block granted beyond that would only fail later, when the kernel's OOM
// killer ends the program as its pages are filled - or when a test's
// injected failure falls on it.
void CheckBlock(size_t size);
// The same comparison for a need that several blocks make up together,
// before the first of them is taken; not counted as a block.
void CheckAvailable(uint64_t size);

// While one lives, CheckBlock and CheckAvailable let blocks into the
// reserve: for giving back what a failed command took, which the reserve is
// kept for.
class TUsingReserve {
 public:
  TUsingReserve();
  ~TUsingReserve();
  TUsingReserve(const TUsingReserve&) = delete;
  TUsingReserve& operator=(const TUsingReserve&) = delete;
};

// What more memory the process can take now: the least of the system's
// (MemAvailable and free swap), the room under its address-space limit, and
// the room in each memory cgroup (v2 or v1) it belongs to, counting the file
// cache the kernel can drop. INT64_MAX when nothing tells.
int64_t AvailableMemory();
// The same, reading /proc and /sys/fs/cgroup below root (for tests).
int64_t AvailableMemoryUnder(const std::string& root);

// For tests: the Nth block from now on (1: the next) of at least minSize
// bytes fails in CheckBlock as if memory were short; 0 turns this off.
void FailNthBlock(int64_t n, size_t minSize = 1);
// Whether the failure set by FailNthBlock has happened.
bool InjectedBlockFailureHappened();
// The blocks granted since FailNthBlock, of at least its minSize, and
// their bytes.
int64_t BlocksCounted();
uint64_t BytesCounted();

// Asks for transparent huge pages for the whole 2 MiB pages inside a block
// that has not been touched yet (for large strings and other temporaries).
void AdviseHugePages(const void* block, size_t size);
