#pragma once
// Byte blocks for the editor's buffer. Large blocks are mapped directly and
// advised onto transparent huge pages, which makes filling them much faster;
// resizing a large block remaps it instead of copying.

#include <cstddef>
#include <cstdint>

// Blocks of this size and more are mapped and shrink in place.
constexpr size_t MappedBlockSize = size_t(1) << 20;

// All of them raise EOutOfMemory when the memory can't be had; a size of 0
// gives (or frees to) a null pointer.
// A block to be filled right away: a large one comes with its pages.
uint8_t* AllocBytes(size_t size);
// A block that reads as zeros; a large one costs memory only where written.
uint8_t* AllocZeroedBytes(size_t size);
uint8_t* ReallocBytes(uint8_t* block, size_t oldSize, size_t newSize);
void FreeBytes(uint8_t* block, size_t size);

// Asks for transparent huge pages for the whole 2 MiB pages inside a block
// that has not been touched yet (for large strings and other temporaries).
void AdviseHugePages(const void* block, size_t size);
