/*
 * Implements the parts of the storage layer that all storages share: copying any ByteSource into a
 * QByteArray, the Fragment as a list of pieces, and FragmentBuilder, which gathers pieces in order
 * and turns them into a Fragment. A Fragment keeps m_ends[i] as the end of piece i within the
 * fragment. pieceAt over m_ends finds the piece that holds an offset, and the offset inside that
 * piece is the offset minus the piece's start, which is m_ends[i] minus its length. The builder
 * copies new bytes into blocks of its own and shares pieces of fragments, and finish() computes
 * the ends and hands the pieces over.
 */
#include "storage/ByteStorage.h"

#include <algorithm>
#include <new>

#include "storage/MappedFile.h"

// ------------------------------------------------------------ ByteSource

QByteArray ByteSource::bytes(qint64 offset, qint64 length) const {
  // The range is checked before anything is allocated, so a bad range costs no memory.
  checkRange(offset, length, size());
  QByteArray out;
  try {
    out = QByteArray(qsizetype(length), Qt::Uninitialized);
  } catch (const std::bad_alloc&) {
    // Allocation failure is reported as the storage layer's own OutOfMemoryError rather than
    // std::bad_alloc.
    throw OutOfMemoryError();
  }
  read(offset, {reinterpret_cast<uint8_t*>(out.data()), size_t(length)});
  return out;
}

// -------------------------------------------------------------- Fragment

Fragment::Fragment(PieceVector&& pieces, OffsetVector&& ends) noexcept
    : m_pieces(std::move(pieces)), m_ends(std::move(ends)), m_size(m_ends.empty() ? 0 : m_ends.back()) {}

Fragment::Fragment(Fragment&& other) noexcept
    : m_pieces(std::move(other.m_pieces)), m_ends(std::move(other.m_ends)), m_size(other.m_size) {
  // A moved-from vector is left in an unspecified state, so the source is cleared, which also
  // makes its size 0 to match.
  other.clear();
}

Fragment& Fragment::operator=(Fragment&& other) noexcept {
  if (this != &other) {
    m_pieces = std::move(other.m_pieces);
    m_ends = std::move(other.m_ends);
    m_size = other.m_size;
    other.clear();
  }
  return *this;
}

void Fragment::clear() noexcept {
  m_pieces.clear();
  m_ends.clear();
  m_size = 0;
}

void Fragment::read(qint64 offset, std::span<uint8_t> dest) const {
  checkRange(offset, qint64(dest.size()), m_size);
  copyFromPieces(m_pieces, m_ends, offset, dest.data(), qint64(dest.size()));
}

ChunkView Fragment::chunk(qint64 offset) const {
  checkRange(offset, 1, m_size);
  const size_t i = pieceAt(m_ends, offset);
  // With pieces of lengths 5 and 3, m_ends is {5, 8}; offset 6 lies in piece 1, which starts at 8
  // - 3 = 5, so that piece is asked for its chunk at 1.
  return m_pieces[i].chunk(offset - (m_ends[i] - m_pieces[i].length));
}

ChunkView Fragment::chunkBefore(qint64 end) const {
  checkRange(end - 1, 1, m_size);
  // The piece is the one holding byte end - 1, so an end on a piece boundary picks the earlier
  // piece: with m_ends {5, 8} and end 5, piece 0 is asked for its chunk before 5.
  const size_t i = pieceAt(m_ends, end - 1);
  return m_pieces[i].chunkBefore(end - (m_ends[i] - m_pieces[i].length));
}

ChunkView Fragment::origin(qint64 offset) const {
  checkRange(offset, 1, m_size);
  const size_t i = pieceAt(m_ends, offset);
  return m_pieces[i].origin(offset - (m_ends[i] - m_pieces[i].length));
}

void Fragment::access(const std::function<void()>& body) const {
  try {
    runGuarded(body);
  } catch (const MappedReadFault&) {
    // A fault in mapped bytes is turned into an error by throwMappedFault, working from this
    // fragment's pieces.
    throwMappedFault(m_pieces);
  }
}

// ------------------------------------------------------- FragmentBuilder

void FragmentBuilder::append(QByteArrayView bytes) { appendCopy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

void FragmentBuilder::appendCopy(const uint8_t* bytes, qint64 length) {
  if (length <= 0) return;
  // Room for one more piece is reserved before any block is made or written to, so a failed
  // reservation leaves the builder as it was.
  reservePieces(m_pieces, 1);
  if (!m_block || m_block->room() < length) {
    auto block = newBytesBlock(m_block, length);
    // A length for which needsOwnBlock holds gets a block used by this append only; m_block keeps
    // pointing at the earlier block, whose leftover room later small appends go on using.
    if (!needsOwnBlock(length)) m_block = block;
    // block->append gives the position where the bytes landed, which becomes the start of the new
    // piece.
    appendJoined(m_pieces, {block, block->append(bytes, length), length});
  } else {
    appendJoined(m_pieces, {m_block, m_block->append(bytes, length), length});
  }
  m_size += length;
}

void FragmentBuilder::append(const Fragment& fragment, qint64 offset, qint64 length) {
  checkRange(offset, length, fragment.size());
  if (length == 0) return;
  const size_t first = pieceAt(fragment.m_ends, offset);
  // The last piece is the one holding the last byte, offset + length - 1. With m_ends {5, 8},
  // offset 3 and length 4, first is 0, last is 1 and skip is 3, so 2 bytes come from piece 0 and 2
  // from piece 1.
  const size_t last = pieceAt(fragment.m_ends, offset + length - 1);
  const qint64 skip = offset - (fragment.m_ends[first] - fragment.m_pieces[first].length);
  // Room for every piece that may be appended is reserved up front, so the loop in appendPieces
  // does not have to allocate part way through.
  reservePieces(m_pieces, last - first + 1);
  appendPieces(&fragment.m_pieces[first], &fragment.m_pieces[last] + 1, skip, length);
}

void FragmentBuilder::appendPieces(const Piece* from, const Piece* to, qint64 skip, qint64 length) {
  for (const Piece* p = from; p != to && length > 0; ++p) {
    // The rest of the piece after skip, capped at what is still wanted; only the first piece is
    // trimmed, because skip is reset after it.
    const qint64 n = std::min(p->length - skip, length);
    appendJoined(m_pieces, p->part(skip, n));
    m_size += n;
    length -= n;
    skip = 0;
  }
}

void FragmentBuilder::appendStored(qint64 offset, qint64 length) {
  checkRange(offset, length, m_storage->size());
  // The storage decides whether the bytes are shared as pieces or copied into the builder's
  // blocks.
  if (length > 0) m_storage->appendStored(*this, offset, length);
}

Fragment FragmentBuilder::finish() {
  OffsetVector ends;
  ends.reserve(m_pieces.size());
  qint64 end = 0;
  // The ends are running sums of the piece lengths: lengths 5 and 3 give {5, 8}.
  for (const Piece& p : m_pieces) ends.push_back(end += p.length);
  Fragment result(std::move(m_pieces), std::move(ends));
  // The moved-from vector is given a defined empty state, so the builder starts again. m_block is
  // kept, so later new bytes go on filling the same block.
  m_pieces = PieceVector();
  m_size = 0;
  return result;
}

// ----------------------------------------------------------- ByteStorage

Fragment ByteStorage::blockFragment(QByteArrayView bytes) {
  // Empty bytes give an empty fragment with no block behind it.
  if (bytes.isEmpty()) return {};
  PieceVector pieces;
  pieces.reserve(1);
  OffsetVector ends;
  ends.reserve(1);
  // The block is made with exactly the room for bytes, and the vectors are reserved before it, so
  // a failure part way leaves nothing half made.
  auto block = MemoryBlock::create(bytes.size());
  block->append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  pieces.push_back({std::move(block), 0, bytes.size()});
  ends.push_back(bytes.size());
  return Fragment(std::move(pieces), std::move(ends));
}
