/*
 * Implements the sources that pieces point into, and the helpers that walk a list of pieces.
 * Memory blocks are created record first and then filled from the front. newBytesBlock sizes each
 * new block from the one before it. Reads across a piece list find the starting piece by binary
 * search over the running ends, then copy one piece at a time.
 */
#include "storage/Sources.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "storage/MappedFile.h"

namespace {

// New bytes go into blocks that grow from this size up to MaxBlock; an
// append of MaxBlock or more gets a block of its own.
constexpr qint64 FirstBlock = qint64(64) << 10;
constexpr qint64 MaxBlock = qint64(4) << 20;

}  // namespace

void reservePieces(PieceVector& pieces, size_t more) {
  if (pieces.capacity() - pieces.size() >= more) return;
  // Growing to at least twice the capacity keeps repeated single appends cheap: with capacity 8,
  // size 8 and more 1, room for 16 is reserved.
  pieces.reserve(std::max(pieces.size() + more, 2 * pieces.capacity()));
}

void throwMappedFault(const PieceVector& pieces) {
  // A file that became shorter is the likeliest cause of the fault, so it is tried first, before
  // the first piece that comes from any file.
  if (const MappedFile* file = shrunkFileAmong(pieces)) file->throwChanged();
  for (const Piece& p : pieces) {
    if (const MappedFile* file = p.source->file()) file->throwChanged();
  }
  throw MappedReadFault();
}

bool needsOwnBlock(qint64 length) { return length >= MaxBlock; }

std::shared_ptr<MemoryBlock> newBytesBlock(const std::shared_ptr<MemoryBlock>& current, qint64 needed) {
  if (needsOwnBlock(needed)) return MemoryBlock::create(needed);
  // Each block doubles the capacity of the last one, capped at MaxBlock: after a 64 KiB block
  // comes a 128 KiB one, and a larger need still gets a block that fits it.
  const qint64 grown = current ? std::min(MaxBlock, 2 * (current->used() + current->room())) : FirstBlock;
  return MemoryBlock::create(std::max(grown, needed));
}

std::shared_ptr<MemoryBlock> MemoryBlock::create(qint64 capacity) {
  // The block's own record first: if its bytes can't be had, nothing leaks.
  auto block = std::allocate_shared<MemoryBlock>(StorageAllocator<MemoryBlock>(), nullptr, 0, 0);
  block->m_data = allocateStorageBytes(size_t(capacity));
  block->m_capacity = capacity;
  return block;
}

MemoryBlock::~MemoryBlock() { freeStorageBytes(m_data, size_t(m_capacity)); }

qint64 MemoryBlock::append(const uint8_t* bytes, qint64 length) {
  Q_ASSERT(length <= room());
  const qint64 at = m_used;
  // Skipping the copy for zero bytes keeps this valid for an empty block whose data is null.
  if (length > 0) std::memcpy(m_data + at, bytes, size_t(length));
  m_used += length;
  return at;
}

namespace {
// Not const: a const array would be stored in the program's file.
alignas(4096) uint8_t g_zeroBytes[zeroBytesLength];
}  // namespace

const uint8_t* zeroBytes() { return g_zeroBytes; }

ChunkView ZeroSource::span(qint64, qint64 maxLength) const {
  // The offset is ignored because every byte is zero; at most zeroBytesLength bytes come back, so
  // longer reads take several spans.
  return {zeroBytes(), std::min(maxLength, zeroBytesLength)};
}

ChunkView ZeroSource::spanBefore(qint64, qint64 maxLength) const {
  return {zeroBytes(), std::min(maxLength, zeroBytesLength)};
}

void ZeroSource::copy(qint64, uint8_t* dest, qint64 length) const { std::memset(dest, 0, size_t(length)); }

ChunkView MemoryBlock::span(qint64 offset, qint64 maxLength) const {
  return {m_data + offset, std::min(maxLength, m_used - offset)};
}

ChunkView MemoryBlock::spanBefore(qint64 end, qint64 maxLength) const {
  // With end 100 and maxLength 30, the view covers bytes 70 to 100; with end 10 it is cut to bytes
  // 0 to 10.
  const qint64 length = std::min(maxLength, end);
  return {m_data + end - length, length};
}

void MemoryBlock::copy(qint64 offset, uint8_t* dest, qint64 length) const {
  std::memcpy(dest, m_data + offset, size_t(length));
}

size_t pieceAt(const OffsetVector& ends, qint64 offset) {
  // Finds the first end above offset: with ends {10, 25}, offset 10 falls in piece 1, since piece
  // 0 covers bytes 0 to 9.
  return size_t(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
}

void copyFromPieces(const PieceVector& pieces, const OffsetVector& ends, qint64 offset, uint8_t* dest, qint64 length) {
  size_t i = pieceAt(ends, offset);
  while (length > 0) {
    const Piece& p = pieces[i];
    // A piece starts at its end minus its length: with ends {10, 25}, offset 12 lies 2 bytes into
    // piece 1.
    const qint64 within = offset - (ends[i] - p.length);
    const qint64 n = std::min(length, p.length - within);
    p.source->copy(p.start + within, dest, n);
    dest += n;
    offset += n;
    length -= n;
    ++i;
  }
}

const MappedFile* shrunkFileAmong(const PieceVector& pieces) {
  const MappedFile* checked = nullptr;
  for (const Piece& p : pieces) {
    const MappedFile* file = p.source->file();
    if (!file || file == checked) continue;
    if (file->hasShrunk()) return file;
    checked = file;
  }
  return nullptr;
}

void checkRange(qint64 offset, qint64 length, qint64 size) {
  // The last test subtracts instead of adding, so offset plus length cannot overflow.
  if (offset < 0 || length < 0 || offset > size || length > size - offset) {
    throw std::out_of_range("byte range " + std::to_string(offset) + " + " + std::to_string(length) + " outside 0 .. " +
                            std::to_string(size));
  }
}
