#include "document/ReplaceChange.h"

#include <cstring>
#include <utility>

ReplaceChange ReplaceChange::pieces(std::vector<int64_t> offsets, int64_t removedLength, std::string bytes,
                                    int64_t insertedLength) {
  ReplaceChange c;
  c.m_offsets = std::move(offsets);
  c.m_removedLength = removedLength;
  c.m_insertedLength = insertedLength;
  c.m_bytes = std::move(bytes);
  return c;
}

ReplaceChange ReplaceChange::whole(ByteBlock buffer) {
  ReplaceChange c;
  c.m_whole = std::move(buffer);
  c.m_isWhole = true;
  return c;
}

size_t ReplaceChange::heldBytes() const {
  return m_isWhole ? m_whole.size() : m_offsets.capacity() * sizeof(int64_t) + m_bytes.capacity();
}

uint64_t ReplaceChange::growth() const {
  if (m_isWhole || m_insertedLength <= m_removedLength) return 0;
  return uint64_t(m_offsets.size()) * uint64_t(m_insertedLength - m_removedLength);
}

ReplaceChange ReplaceChange::applyTo(uint8_t*& buffer, int64_t& size) {
  if (m_isWhole) {
    ByteBlock old(buffer, size_t(size));
    size = int64_t(m_whole.size());
    buffer = m_whole.release();
    return whole(std::move(old));
  }
  const size_t k = m_offsets.size();
  if (k == 0) return {};
  const size_t a = size_t(m_removedLength), b = size_t(m_insertedLength);
  const int64_t d = int64_t(b) - int64_t(a);
  const size_t newSize = size_t(int64_t(size) + int64_t(k) * d);

  // The way back first: where the pieces will stand and the bytes they
  // hold now (once when they are all alike).
  checkBlock(k * sizeof(int64_t));
  std::vector<int64_t> back(k);
  for (size_t i = 0; i < k; ++i) back[i] = m_offsets[i] + int64_t(i) * d;
  // Empty pieces take nothing back, and their buffer may be empty, so null.
  bool alike = true;
  for (size_t i = 1; a > 0 && i < k && alike; ++i)
    alike = std::memcmp(buffer + m_offsets[i], buffer + m_offsets[0], a) == 0;
  std::string removed = newByteString(alike ? a : k * a);
  for (size_t i = 0; a > 0 && i < (alike ? 1 : k); ++i)
    removed.append(reinterpret_cast<const char*>(buffer + m_offsets[i]), a);
  // Growing is the last step that can fail.
  if (d > 0) buffer = reallocBytes(buffer, newSize);

  uint8_t* const buf = buffer;
  auto segmentEnd = [&](size_t i) { return i + 1 < k ? size_t(m_offsets[i + 1]) : size_t(size); };
  if (d > 0) {
    // From the last piece down, so that nothing is moved onto bytes still
    // to be moved.
    for (size_t i = k; i-- > 0;) {
      const size_t from = size_t(m_offsets[i]) + a;
      std::memmove(buf + from + size_t(int64_t(i + 1) * d), buf + from, segmentEnd(i) - from);
      std::memcpy(buf + size_t(back[i]), insertedBytes(i), b);
    }
  } else {
    for (size_t i = 0; i < k; ++i) {
      const size_t from = size_t(m_offsets[i]) + a;
      if (b > 0) std::memcpy(buf + size_t(back[i]), insertedBytes(i), b);
      if (d != 0) std::memmove(buf + size_t(int64_t(from) + int64_t(i + 1) * d), buf + from, segmentEnd(i) - from);
    }
    if (d < 0) buffer = shrinkBytes(buffer, newSize);
  }
  size = int64_t(newSize);
  return pieces(std::move(back), m_insertedLength, std::move(removed), m_removedLength);
}
