/*
 * Keeps the bytes as pieces over the file's current source, a ZeroSource or blocks of new bytes,
 * grouped in leaves whose end offsets m_leafEnds holds in rising order; no leaf is ever empty, and
 * a storage of size zero has no leaves. Reads find their first piece with locate(), which tries
 * the last place found (m_last) and its neighbours before a binary search, and then step forward
 * with next(). replace() builds the rebuilt leaves in new vectors, then moves them in and shifts
 * every later end by the size change. Each change to the leaves clears m_lastValid, since m_last
 * holds leaf and piece indexes. A save in place calls prepareOverwrite(), writes the file, then
 * calls overwriteDone().
 */
#include "storage/PieceTableStorage.h"

#include <algorithm>
#include <iterator>

#include "storage/MappedFile.h"

std::unique_ptr<PieceTableStorage> PieceTableStorage::open(const QString& fileName, const Options& options) {
  auto storage = std::make_unique<PieceTableStorage>(options);
  storage->m_file = MappedFile::open(fileName, options.allowMapping);
  // The source must exist before resetToFile(), which puts it in the one piece.
  storage->m_fileSource = storage->m_file->newSource();
  storage->resetToFile();
  return storage;
}

std::unique_ptr<PieceTableStorage> PieceTableStorage::zeroes(qint64 size) {
  auto storage = std::make_unique<PieceTableStorage>();
  if (size > 0) {
    PieceVector pieces;
    // However large size is, it is one piece over a ZeroSource, so no memory grows with it.
    pieces.push_back({std::make_shared<ZeroSource>(), 0, size});
    OffsetVector ends;
    ends.push_back(size);
    storage->put(0, makeFragment(std::move(pieces), std::move(ends)));
  }
  return storage;
}

PieceTableStorage::PieceTableStorage(const Options& options) : m_options(options) {
  // At least 4 keeps capacity / 4 in replace() at least 1 and the leaf count's division by
  // capacity away from zero.
  m_options.leafCapacity = std::max(m_options.leafCapacity, 4);
}

PieceTableStorage::~PieceTableStorage() = default;

void PieceTableStorage::resetToFile() {
  LeafVector leaves;
  OffsetVector ends;
  const qint64 size = m_file->size();
  if (size > 0) {
    PieceVector leaf;
    leaf.reserve(1);
    leaf.push_back({m_fileSource, 0, size});
    leaves.reserve(1);
    leaves.push_back(std::move(leaf));
    ends.reserve(1);
    ends.push_back(size);
  }
  // Built aside and swapped in; an empty file leaves no leaves at all.
  m_leaves.swap(leaves);
  m_leafEnds.swap(ends);
  m_size = size;
  m_lastValid = false;
}

bool PieceTableStorage::isMapped() const { return m_file && m_file->isMapped(); }

qint64 PieceTableStorage::pieceCount() const {
  qint64 count = 0;
  for (const PieceVector& leaf : m_leaves) count += qint64(leaf.size());
  return count;
}

// ------------------------------------------------------------- finding

PieceTableStorage::Place PieceTableStorage::find(qint64 offset) const {
  Place place;
  // The first leaf whose end is past offset holds it: with ends {10, 25}, offset 10 gives leaf 1,
  // starting at 10. offset must be below m_size, or the index is past the last leaf.
  place.leaf = size_t(std::upper_bound(m_leafEnds.begin(), m_leafEnds.end(), offset) - m_leafEnds.begin());
  place.start = leafStart(place.leaf);
  const PieceVector& leaf = m_leaves[place.leaf];
  while (place.start + leaf[place.index].length <= offset) place.start += leaf[place.index++].length;
  return place;
}

bool PieceTableStorage::next(Place& place) const {
  // At the last piece it returns false and leaves place as it was.
  const qint64 end = place.start + pieceAt(place).length;
  if (place.index + 1 < m_leaves[place.leaf].size()) {
    ++place.index;
  } else if (place.leaf + 1 < m_leaves.size()) {
    ++place.leaf;
    place.index = 0;
  } else {
    return false;
  }
  place.start = end;
  return true;
}

PieceTableStorage::Place PieceTableStorage::locate(qint64 offset) const {
  if (m_lastValid) {
    Place place = m_last;
    if (offset >= place.start) {
      // The same piece or the next: a walk forward.
      if (offset < place.start + pieceAt(place).length) return place;
      if (next(place) && offset < place.start + pieceAt(place).length) return m_last = place;
    } else if (place.index > 0 || place.leaf > 0) {
      // The piece before: a walk backward.
      if (place.index > 0) {
        --place.index;
      } else {
        --place.leaf;
        place.index = m_leaves[place.leaf].size() - 1;
      }
      place.start -= pieceAt(place).length;
      // Otherwise offset is further back, and the full search below finds it.
      if (offset >= place.start) return m_last = place;
    }
  }
  m_lastValid = true;
  return m_last = find(offset);
}

template <typename Visit>
void PieceTableStorage::eachPart(qint64 offset, qint64 length, Visit&& visit) const {
  // Returning before locate() lets offset equal m_size when nothing is read.
  if (length == 0) return;
  Place place = locate(offset);
  qint64 skip = offset - place.start;
  for (;;) {
    const Piece& piece = pieceAt(place);
    // Only the first part skips: offset 7 in a piece [5, 15) of the storage gives skip 2 and at
    // most 8 bytes.
    const qint64 n = std::min(length, piece.length - skip);
    visit(piece, skip, n);
    length -= n;
    if (length == 0 || !next(place)) break;
    skip = 0;
  }
}

// ------------------------------------------------------------- reading

void PieceTableStorage::read(qint64 offset, std::span<uint8_t> dest) const {
  checkRange(offset, qint64(dest.size()), m_size);
  uint8_t* out = dest.data();
  eachPart(offset, qint64(dest.size()), [&](const Piece& piece, qint64 skip, qint64 n) {
    // Each piece's source copies its part; out moves on by the same count.
    piece.source->copy(piece.start + skip, out, n);
    out += n;
  });
}

ChunkView PieceTableStorage::chunk(qint64 offset) const {
  checkRange(offset, 1, m_size);
  const Place place = locate(offset);
  return pieceAt(place).chunk(offset - place.start);
}

ChunkView PieceTableStorage::chunkBefore(qint64 end) const {
  // end must be at least 1; the piece holding byte end - 1 gives the bytes ending at end, with end
  // taken relative to that piece's start.
  checkRange(end - 1, 1, m_size);
  const Place place = locate(end - 1);
  return pieceAt(place).chunkBefore(end - place.start);
}

ChunkView PieceTableStorage::origin(qint64 offset) const {
  checkRange(offset, 1, m_size);
  const Place place = locate(offset);
  return pieceAt(place).origin(offset - place.start);
}

void PieceTableStorage::access(const std::function<void()>& body) const {
  try {
    runGuarded(body);
  } catch (const MappedReadFault&) {
    // The storage's own file is named first, then any shrunk file among the pieces; throwChanged()
    // never returns, so the fault is raised again as it was only when there is no file to name.
    if (m_file && m_file->hasShrunk()) m_file->throwChanged();
    for (const PieceVector& leaf : m_leaves) {
      if (const MappedFile* file = shrunkFileAmong(leaf)) file->throwChanged();
    }
    if (m_file) m_file->throwChanged();
    throw;
  }
}

// ------------------------------------------------------------- editing

Fragment PieceTableStorage::fragment(QByteArrayView bytes) {
  // No block is made or touched for no bytes.
  if (bytes.isEmpty()) return {};
  const qint64 length = bytes.size();
  PieceVector pieces;
  pieces.reserve(1);
  OffsetVector ends;
  ends.reserve(1);
  std::shared_ptr<MemoryBlock> block = m_newBytes;
  if (!block || block->room() < length) block = newBytesBlock(m_newBytes, length);
  // Typed bytes follow each other in one block, so that their pieces join.
  const qint64 at = block->append(reinterpret_cast<const uint8_t*>(bytes.data()), length);
  // A block made for an insert too big to share is not kept as m_newBytes, so later bytes still go
  // to the block before it.
  if (!needsOwnBlock(length)) m_newBytes = block;
  pieces.push_back({std::move(block), at, length});
  ends.push_back(length);
  return makeFragment(std::move(pieces), std::move(ends));
}

Fragment PieceTableStorage::replace(qint64 offset, qint64 length, Fragment&& with) {
  checkRange(offset, length, m_size);
  const PieceVector& insert = piecesOf(with);
  const qint64 delta = with.size() - length;
  // Nothing cut and nothing put in: the leaves stay as they are.
  if (length == 0 && with.size() == 0) return {};
  const size_t capacity = size_t(m_options.leafCapacity);
  const size_t leafCount = m_leaves.size();

  // The leaves [from, to) are rebuilt: those that hold the range, and the
  // one before it ends at offset, where an insert may join its last piece.
  size_t from = 0, to = 0;
  if (leafCount > 0) {
    const auto leafOf = [&](qint64 at) {
      return size_t(std::upper_bound(m_leafEnds.begin(), m_leafEnds.end(), at) - m_leafEnds.begin());
    };
    // With ends {10, 25}, offset 10 and length 0 give from 0 and to 1: leaf 0 is rebuilt so the
    // insert can join its last piece. With no leaves, from and to stay 0 and merged holds only the
    // insert.
    from = offset > 0 ? leafOf(offset - 1) : 0;
    to = (length > 0 ? leafOf(offset + length - 1) : from) + 1;
  }

  // Everything is allocated before anything changes: the new leaves hold
  // copies of the pieces, and the old ones stay until they are swapped out.
  size_t touched = 0;
  for (size_t i = from; i < to; ++i) touched += m_leaves[i].size();
  PieceVector merged;
  merged.reserve(touched + insert.size() + 1);
  PieceVector removed;
  if (length > 0) removed.reserve(touched);
  const qint64 cutEnd = offset + length;
  bool insertPlaced = false;
  const auto placeInsert = [&] {
    if (insertPlaced) return;
    for (const Piece& p : insert) appendJoined(merged, p);
    insertPlaced = true;
  };
  qint64 pos = leafStart(from);
  for (size_t i = from; i < to; ++i) {
    for (const Piece& p : m_leaves[i]) {
      const qint64 start = pos, end = pos + p.length;
      pos = end;
      // Each piece splits into the part before the cut, kept; the part inside, moved to removed;
      // and the part after, kept after the insert.
      if (start < offset) appendJoined(merged, p.part(0, std::min(end, offset) - start));
      const qint64 cutStart = std::max(start, offset), cutStop = std::min(end, cutEnd);
      if (cutStop > cutStart) appendJoined(removed, p.part(cutStart - start, cutStop - cutStart));
      const qint64 keep = std::max(start, cutEnd);
      if (end > keep) {
        placeInsert();
        appendJoined(merged, p.part(keep - start, end - keep));
      }
    }
  }
  // When no kept byte follows the cut within the rebuilt leaves, the insert goes at the end.
  placeInsert();

  // The neighbouring leaves are rebuilt too where a piece at the edge joins
  // theirs (so that undoing every edit gives one piece again), and where the
  // rebuilt leaf would be thin.
  const auto takeNext = [&] {
    merged.reserve(merged.size() + m_leaves[to].size());
    for (const Piece& p : m_leaves[to]) appendJoined(merged, p);
    ++to;
  };
  const auto takePrevious = [&] {
    PieceVector joined;
    joined.reserve(m_leaves[from - 1].size() + merged.size());
    for (const Piece& p : m_leaves[from - 1]) appendJoined(joined, p);
    for (const Piece& p : merged) appendJoined(joined, p);
    merged.swap(joined);
    --from;
  };
  // All rebuilt pieces were cut and nothing was put in: the two neighbours' edge pieces may now
  // join each other, so both neighbours are taken.
  if (merged.empty()) {
    if (from > 0 && to < leafCount && m_leaves[from - 1].back().joins(m_leaves[to].front())) {
      takeNext();
      takePrevious();
    }
  } else {
    if (to < leafCount && merged.back().joins(m_leaves[to].front())) takeNext();
    if (from > 0 && m_leaves[from - 1].back().joins(merged.front())) takePrevious();
  }
  // With capacity 256, fewer than 64 pieces count as thin; the next leaf is taken first, the one
  // before only when the next would overflow.
  if (merged.size() < capacity / 4) {
    if (to < leafCount && merged.size() + m_leaves[to].size() <= capacity) {
      takeNext();
    } else if (from > 0 && m_leaves[from - 1].size() + merged.size() <= capacity) {
      takePrevious();
    }
  }

  // Cut into leaves of equal share, none over capacity.
  const size_t pieceCount = merged.size();
  // Leaves share the pieces evenly: 601 pieces at capacity 256 make 3 leaves of 201, 200 and 200.
  // No pieces make no leaves.
  const size_t freshCount = (pieceCount + capacity - 1) / capacity;
  LeafVector fresh;
  fresh.reserve(freshCount);
  OffsetVector freshEnds;
  freshEnds.reserve(freshCount);
  // leafStart(from) reads an end before the rebuilt leaves, which no step above changed.
  qint64 end = leafStart(from);
  for (size_t i = 0, at = 0; i < freshCount; ++i) {
    const size_t count = pieceCount / freshCount + (i < pieceCount % freshCount ? 1 : 0);
    PieceVector leaf;
    leaf.reserve(count);
    for (size_t j = 0; j < count; ++j) {
      end += merged[at].length;
      leaf.push_back(std::move(merged[at++]));
    }
    fresh.push_back(std::move(leaf));
    freshEnds.push_back(end);
  }
  const size_t replaced = to - from;
  const size_t newLeafCount = leafCount - replaced + freshCount;
  // Reserving here lets the insert below add leaves without reallocating.
  m_leaves.reserve(newLeafCount);
  m_leafEnds.reserve(newLeafCount);
  OffsetVector removedEnds;
  removedEnds.reserve(removed.size());
  qint64 removedEnd = 0;
  // Running ends of the removed pieces: lengths 3 and 5 give {3, 8}.
  for (const Piece& p : removed) removedEnds.push_back(removedEnd += p.length);

  // Nothing below allocates or throws.
  const size_t common = std::min(replaced, freshCount);
  std::move(fresh.begin(), fresh.begin() + ptrdiff_t(common), m_leaves.begin() + ptrdiff_t(from));
  std::copy(freshEnds.begin(), freshEnds.begin() + ptrdiff_t(common), m_leafEnds.begin() + ptrdiff_t(from));
  const auto rest = ptrdiff_t(from + common);
  if (freshCount < replaced) {
    m_leaves.erase(m_leaves.begin() + rest, m_leaves.begin() + ptrdiff_t(to));
    m_leafEnds.erase(m_leafEnds.begin() + rest, m_leafEnds.begin() + ptrdiff_t(to));
  } else if (freshCount > replaced) {
    m_leaves.insert(m_leaves.begin() + rest, std::make_move_iterator(fresh.begin() + ptrdiff_t(common)),
                    std::make_move_iterator(fresh.end()));
    m_leafEnds.insert(m_leafEnds.begin() + rest, freshEnds.begin() + ptrdiff_t(common), freshEnds.end());
  }
  // The new leaves' ends are already right; only those after them move by delta.
  for (size_t i = from + freshCount; i < newLeafCount; ++i) m_leafEnds[i] += delta;
  m_size += delta;
  m_lastValid = false;
  // with is cleared only after every step that could fail, so a throw earlier leaves both the
  // storage and with as they were.
  clearFragment(with);
  return makeFragment(std::move(removed), std::move(removedEnds));
}

void PieceTableStorage::appendStored(FragmentBuilder& builder, qint64 offset, qint64 length) const {
  size_t count = 0;
  // One pass counts the parts so the pieces are reserved once; the second pass finds its first
  // piece again from m_last.
  eachPart(offset, length, [&](const Piece&, qint64, qint64) { ++count; });
  reservePieces(builder.m_pieces, count);
  eachPart(offset, length,
           [&](const Piece& piece, qint64 skip, qint64 n) { builder.appendPieces(&piece, &piece + 1, skip, n); });
}

// -------------------------------------------------------------- saving

QList<ByteRange> PieceTableStorage::changedRanges() const {
  QList<ByteRange> ranges;
  qint64 pos = 0;
  for (const PieceVector& leaf : m_leaves) {
    for (const Piece& p : leaf) {
      // A piece is unchanged only when it comes from the current file source at the offset it has
      // in the storage. File [0, 10), 3 new bytes, file [10, 20) give {10, 3} for the new bytes,
      // and then {10, 13}, since file offset 10 now sits at 13.
      if (p.source != m_fileSource || p.start != pos) {
        if (!ranges.isEmpty() && ranges.back().end() == pos) {
          ranges.back().length += p.length;
        } else {
          ranges.append({pos, p.length});
        }
      }
      pos += p.length;
    }
  }
  return ranges;
}

void PieceTableStorage::prepareOverwrite(const QList<ByteRange>& ranges) {
  if (!m_file) return;
  QList<ByteRange> overwritten = ranges;
  // A shorter file loses its tail, which pieces may still show.
  if (m_size < m_file->size()) overwritten.append({m_size, m_file->size() - m_size});
  m_file->preserve(overwritten);
  m_lastValid = false;
}

void PieceTableStorage::overwriteDone() {
  if (!m_file) return;
  // The new source and the vectors are made before the generation advances, so that nothing after
  // it allocates.
  auto source = m_file->nextSource();
  PieceVector leaf;
  LeafVector leaves;
  OffsetVector ends;
  if (m_size > 0) {
    leaf.reserve(1);
    leaves.reserve(1);
    ends.reserve(1);
  }
  m_file->advanceGeneration(m_size);
  m_fileSource = std::move(source);
  if (m_size > 0) {
    // After the save the whole storage is one piece over the new file, m_size bytes long.
    leaf.push_back({m_fileSource, 0, m_size});
    leaves.push_back(std::move(leaf));
    ends.push_back(m_size);
  }
  m_leaves.swap(leaves);
  m_leafEnds.swap(ends);
  m_lastValid = false;
}

bool PieceTableStorage::readsFile(int fd) const { return m_file && m_file->isSameFile(fd); }

bool PieceTableStorage::lostFileBytes() const {
  return std::any_of(m_leaves.begin(), m_leaves.end(),
                     [](const PieceVector& leaf) { return shrunkFileAmong(leaf) != nullptr; });
}
