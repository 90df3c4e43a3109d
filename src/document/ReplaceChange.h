#pragma once
// What one run of Replace changed, as its one undo record holds it.
//
// Either equal pieces: at ascending offsets of the buffer it applies to,
// pieces of one length are each replaced by bytes of another length; or,
// where pieces would take more memory than the buffer itself, the whole
// buffer to put in place of the one it applies to. Applying a change gives
// the change that takes it back, so undo and redo move one change between
// the lists: it owns its bytes and is never copied.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Memory.h"

class ReplaceChange {
 public:
  // Changes nothing.
  ReplaceChange() = default;

  // Pieces of RemovedLength bytes at Offsets (ascending, apart from each
  // other), each replaced by InsertedLength bytes: the pieces' bytes one
  // after the other in Bytes, or one piece's bytes for all of them.
  static ReplaceChange pieces(std::vector<int64_t> offsets, int64_t removedLength, std::string bytes,
                              int64_t insertedLength);
  // Buffer (a block of the memory layer with its size) in place of the one
  // the change applies to.
  static ReplaceChange whole(ByteBlock buffer);

  bool isWhole() const { return m_isWhole; }
  const std::vector<int64_t>& offsets() const { return m_offsets; }
  int64_t removedLength() const { return m_removedLength; }
  int64_t insertedLength() const { return m_insertedLength; }
  // The bytes that piece I puts in.
  const char* insertedBytes(size_t i) const { return m_bytes.data() + (uniform() ? 0 : i * size_t(m_insertedLength)); }
  bool uniform() const { return m_bytes.size() == size_t(m_insertedLength); }
  // Memory the change holds beyond its own object.
  size_t heldBytes() const;
  // How much applying the change grows the buffer.
  uint64_t growth() const;

  // Makes the change in Buffer (Size bytes, a block of the memory layer,
  // null when empty) and returns the change that takes it back. Everything
  // it needs is had first: when memory runs short it raises OutOfMemoryError
  // and the buffer is as it was. A whole buffer moves into Buffer, and the
  // old one into the returned change.
  ReplaceChange applyTo(uint8_t*& buffer, int64_t& size);

 private:
  std::vector<int64_t> m_offsets;
  int64_t m_removedLength = 0;
  int64_t m_insertedLength = 0;
  std::string m_bytes;
  ByteBlock m_whole;
  bool m_isWhole = false;
};
