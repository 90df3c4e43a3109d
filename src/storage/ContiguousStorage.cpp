/*
 * Keeps all the bytes in one buffer obtained from allocateStorageBytes. m_capacity is tracked
 * alongside m_size because resizeStorageBytes and freeStorageBytes are given it. Edits move the
 * bytes that follow with memmove, and replace() grows the buffer before any byte moves, so that a
 * failed allocation leaves the storage as it was. replace() returns a copy of the removed range in
 * a fresh block, except when the whole content goes: then the buffer itself is handed to the
 * returned fragment. m_changed records any edit since construction or the last overwriteDone(),
 * and changedRanges() then reports the whole content as one range.
 */
#include "storage/ContiguousStorage.h"

#include <cstring>

ContiguousStorage::ContiguousStorage(QByteArrayView bytes) {
  m_data = allocateStorageBytes(size_t(bytes.size()));
  m_capacity = size_t(bytes.size());
  m_size = bytes.size();
  // When there are no bytes the copy is skipped, because the buffer may then be null.
  if (m_size > 0) std::memcpy(m_data, bytes.data(), size_t(m_size));
}

ContiguousStorage::ContiguousStorage(uint8_t* block, qint64 size) noexcept
    : m_data(block), m_capacity(block ? size_t(size) : 0), m_size(block ? size : 0) {}

void ContiguousStorage::insert(qint64 offset, QByteArrayView bytes) {
  checkRange(offset, 0, m_size);
  const qint64 count = bytes.size();
  if (count == 0) return;
  // Grown first: when that fails nothing has changed.
  m_data = resizeStorageBytes(m_data, m_capacity, size_t(m_size + count));
  // With size 10, inserting 3 bytes at 4 moves bytes 4..9 to 7..12, and then the new bytes fill
  // 4..6.
  std::memmove(m_data + offset + count, m_data + offset, size_t(m_size - offset));
  std::memcpy(m_data + offset, bytes.data(), size_t(count));
  m_size += count;
  m_changed = true;
}

void ContiguousStorage::erase(qint64 offset, qint64 length) {
  checkRange(offset, length, m_size);
  if (length == 0) return;
  const qint64 newSize = m_size - length;
  // The tail is moved down before the buffer is shrunk, because the shrink drops everything past
  // newSize.
  std::memmove(m_data + offset, m_data + offset + length, size_t(newSize - offset));
  m_data = resizeStorageBytes(m_data, m_capacity, size_t(newSize));
  m_size = newSize;
  m_changed = true;
}

void ContiguousStorage::write(qint64 offset, QByteArrayView bytes) {
  checkRange(offset, bytes.size(), m_size);
  if (bytes.isEmpty()) return;
  std::memcpy(m_data + offset, bytes.data(), size_t(bytes.size()));
  m_changed = true;
}

ContiguousStorage::~ContiguousStorage() { freeStorageBytes(m_data, m_capacity); }

void ContiguousStorage::read(qint64 offset, std::span<uint8_t> dest) const {
  checkRange(offset, qint64(dest.size()), m_size);
  if (!dest.empty()) std::memcpy(dest.data(), m_data + offset, dest.size());
}

ChunkView ContiguousStorage::chunk(qint64 offset) const {
  checkRange(offset, 1, m_size);
  // There is one buffer, so the chunk runs from offset to the end of the content.
  return {m_data + offset, m_size - offset};
}

ChunkView ContiguousStorage::chunkBefore(qint64 end) const {
  checkRange(end - 1, 1, m_size);
  // The chunk before end runs from the start of the buffer.
  return {m_data, end};
}

Fragment ContiguousStorage::replace(qint64 offset, qint64 length, Fragment&& with) {
  checkRange(offset, length, m_size);
  const qint64 inserted = with.size();
  if (length == 0 && inserted == 0) return {};

  // The case where the whole content is replaced.
  if (length == m_size && length > 0) {
    // Everything goes: the block itself becomes the fragment, uncopied.
    PieceVector pieces;
    pieces.reserve(1);
    OffsetVector ends;
    ends.reserve(1);
    // The block is made with no room and is then given the old buffer by adoptBytes, so the
    // removed bytes are never copied.
    auto old = MemoryBlock::create(0);
    size_t capacity = size_t(inserted);
    uint8_t* fresh = allocateStorageBytes(capacity);
    try {
      // The new bytes are read into the fresh buffer before the old buffer is given away, so a
      // failed read leaves the storage owning its content unchanged.
      with.read(0, {fresh, size_t(inserted)});
    } catch (...) {
      freeStorageBytes(fresh, capacity);
      throw;
    }
    old->adoptBytes(m_data, m_size, qint64(m_capacity));
    pieces.push_back({std::move(old), 0, m_size});
    ends.push_back(m_size);
    m_data = fresh;
    m_capacity = capacity;
    m_size = inserted;
    m_changed = true;
    // with is emptied only once the replacement has succeeded.
    clearFragment(with);
    return makeFragment(std::move(pieces), std::move(ends));
  }

  // The removed range is copied out before anything moves, so a failed allocation here changes
  // nothing.
  Fragment removed = length > 0 ? blockFragment({m_data + offset, length}) : Fragment();
  const qint64 newSize = m_size - length + inserted;
  // The buffer grows before the move only when more bytes go in than come out.
  if (inserted > length) m_data = resizeStorageBytes(m_data, m_capacity, size_t(newSize));
  const qint64 tail = m_size - offset - length;
  // With size 10, offset 2, length 3 and 5 bytes inserted, the tail of 5 bytes moves from 5..9 to
  // 7..11, and the new bytes are read into 2..6.
  std::memmove(m_data + offset + inserted, m_data + offset + length, size_t(tail));
  try {
    with.read(0, {m_data + offset, size_t(inserted)});
  } catch (...) {
    // On a failed read the tail is moved back and the removed bytes are restored from their copy,
    // so the content is as it was; m_size has not been changed yet.
    std::memmove(m_data + offset + length, m_data + offset + inserted, size_t(tail));
    if (removed.size() > 0) removed.read(0, {m_data + offset, size_t(length)});
    throw;
  }
  m_size = newSize;
  // The buffer shrinks only after the read has succeeded, so the restore path above still has the
  // room it needs.
  if (inserted < length) m_data = resizeStorageBytes(m_data, m_capacity, size_t(newSize));
  m_changed = true;
  clearFragment(with);
  return removed;
}

QList<ByteRange> ContiguousStorage::changedRanges() const {
  // After any edit the whole content counts as changed; an empty storage reports nothing.
  if (!m_changed || m_size == 0) return {};
  return {{0, m_size}};
}

void ContiguousStorage::appendStored(FragmentBuilder& builder, qint64 offset, qint64 length) const {
  // The bytes are copied into the builder's blocks, because later edits move bytes within this
  // buffer and may replace it.
  builder.appendCopy(m_data + offset, length);
}
