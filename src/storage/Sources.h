#pragma once
// Where a storage's bytes live. A source is an unchanging run of bytes: a
// block of memory, or a file as it was at one moment (FileSource, in
// MappedFile.h). A piece is a stretch of one source; a storage and every
// fragment taken from it are lists of pieces, so moving bytes between them
// moves pieces, never bytes. Pieces share their source, which lives as long
// as any piece refers to it.

#include <cstdint>
#include <memory>
#include <vector>

#include <QtGlobal>

#include "storage/StorageMemory.h"

class MappedFile;

struct ByteRange {
  qint64 offset = 0;
  qint64 length = 0;
  qint64 end() const { return offset + length; }
  bool operator==(const ByteRange&) const = default;
};

// Contiguous bytes of a storage or a fragment. Bytes read from a mapped file
// may be touched only inside ByteSource::access.
struct ChunkView {
  const uint8_t* data = nullptr;
  qint64 size = 0;
  // The file that holds these bytes at fileOffset, for copying between
  // files in the kernel; null for bytes in memory.
  const MappedFile* file = nullptr;
  qint64 fileOffset = 0;
};

class Source {
 public:
  virtual ~Source() = default;
  // The contiguous bytes from offset on (at least one, at most maxLength).
  virtual ChunkView span(qint64 offset, qint64 maxLength) const = 0;
  // The contiguous bytes that end at end (at least one, at most maxLength).
  virtual ChunkView spanBefore(qint64 end, qint64 maxLength) const = 0;
  // Like span(), but bytes that lie in a file come with their place only
  // (data null): nothing is read.
  virtual ChunkView origin(qint64 offset, qint64 maxLength) const { return span(offset, maxLength); }
  virtual void copy(qint64 offset, uint8_t* dest, qint64 length) const = 0;
  // The file the bytes come from, if any.
  virtual const MappedFile* file() const { return nullptr; }
};

// Zero bytes to read from, never written: untouched memory that reading
// maps onto the system's one zero page, so it costs no memory.
const uint8_t* zeroBytes();
constexpr qint64 zeroBytesLength = qint64(16) << 20;

// Zero bytes with no memory behind them: a document of zeroes of any size.
class ZeroSource final : public Source {
 public:
  ChunkView span(qint64 offset, qint64 maxLength) const override;
  ChunkView spanBefore(qint64 end, qint64 maxLength) const override;
  void copy(qint64 offset, uint8_t* dest, qint64 length) const override;
};

// Bytes in memory. A block is filled from the front; what is filled never
// changes, so pieces may refer to it while more is added behind.
class MemoryBlock final : public Source {
 public:
  // Both raise OutOfMemoryError.
  static std::shared_ptr<MemoryBlock> create(qint64 capacity);
  MemoryBlock(uint8_t* data, qint64 used, qint64 capacity) : m_data(data), m_used(used), m_capacity(capacity) {}
  ~MemoryBlock() override;
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  qint64 used() const { return m_used; }
  qint64 room() const { return m_capacity - m_used; }
  // Adds bytes behind the filled ones (room() must hold them); returns where
  // they start.
  qint64 append(const uint8_t* bytes, qint64 length);
  uint8_t* data() const { return m_data; }
  // Counts length more bytes, written at data() + used(), as filled.
  void markFilled(qint64 length) { m_used += length; }
  // An empty block (made with no capacity) takes over a block of bytes.
  void adoptBytes(uint8_t* data, qint64 used, qint64 capacity) noexcept {
    m_data = data;
    m_used = used;
    m_capacity = capacity;
  }

  ChunkView span(qint64 offset, qint64 maxLength) const override;
  ChunkView spanBefore(qint64 end, qint64 maxLength) const override;
  void copy(qint64 offset, uint8_t* dest, qint64 length) const override;

 private:
  uint8_t* m_data;
  qint64 m_used;
  qint64 m_capacity;
};

struct Piece {
  std::shared_ptr<const Source> source;
  qint64 start = 0;
  qint64 length = 0;

  // Whether next continues this piece in the same source.
  bool joins(const Piece& next) const { return source == next.source && start + length == next.start; }
  // length bytes from offset within the piece.
  Piece part(qint64 offset, qint64 partLength) const { return {source, start + offset, partLength}; }
  ChunkView chunk(qint64 offset) const { return source->span(start + offset, length - offset); }
  ChunkView chunkBefore(qint64 end) const { return source->spanBefore(start + end, end); }
  ChunkView origin(qint64 offset) const { return source->origin(start + offset, length - offset); }
};

using PieceVector = std::vector<Piece, StorageAllocator<Piece>>;
using OffsetVector = std::vector<qint64, StorageAllocator<qint64>>;

// Adds a piece, joined to the last one where it continues it. The vector
// must have room for one more (reserved): then this never throws.
inline void appendJoined(PieceVector& pieces, const Piece& piece) {
  if (piece.length == 0) return;
  if (!pieces.empty() && pieces.back().joins(piece)) {
    pieces.back().length += piece.length;
  } else {
    pieces.push_back(piece);
  }
}

// Copies length bytes at offset of a list of pieces with ends[i] the end of
// pieces[i]; the range must lie within.
void copyFromPieces(const PieceVector& pieces, const OffsetVector& ends, qint64 offset, uint8_t* dest, qint64 length);
// The index of the piece that holds offset (ends[i] > offset).
size_t pieceAt(const OffsetVector& ends, qint64 offset);

// Room for more pieces, growing the vector geometrically.
void reservePieces(PieceVector& pieces, size_t more);

// A block for needed new bytes, after current (null at first): blocks for
// small appends grow up to a few MiB; a large append gets one of its own.
std::shared_ptr<MemoryBlock> newBytesBlock(const std::shared_ptr<MemoryBlock>& current, qint64 needed);
// Whether newBytesBlock gives a block of its own for this many bytes.
bool needsOwnBlock(qint64 length);

// Raises the error for a mapped read that faulted among the pieces: the
// file that became shorter (or, failing that, the first file) by name.
[[noreturn]] void throwMappedFault(const PieceVector& pieces);

// The file among the pieces' sources that has become shorter than it was
// when it was opened, or null.
const MappedFile* shrunkFileAmong(const PieceVector& pieces);

// Checks that [offset, offset + length) lies within [0, size); raises
// std::out_of_range otherwise (a caller's error, not a user's).
void checkRange(qint64 offset, qint64 length, qint64 size);
