#pragma once
// All bytes in one block of memory, sized exactly: an edit resizes the block
// and moves the bytes behind the edit, a fragment taken out is a copy. The
// simplest storage, for small files and as the model in tests.

#include "storage/ByteStorage.h"

class ContiguousStorage final : public ByteStorage {
 public:
  ContiguousStorage() = default;
  // Raises OutOfMemoryError.
  explicit ContiguousStorage(QByteArrayView bytes);
  // Takes block (size bytes from the memory layer, null when empty) as its
  // bytes.
  ContiguousStorage(uint8_t* block, qint64 size) noexcept;
  ~ContiguousStorage() override;
  ContiguousStorage(const ContiguousStorage&) = delete;
  ContiguousStorage& operator=(const ContiguousStorage&) = delete;

  qint64 size() const override { return m_size; }
  void read(qint64 offset, std::span<uint8_t> dest) const override;
  ChunkView chunk(qint64 offset) const override;
  ChunkView chunkBefore(qint64 end) const override;
  void access(const std::function<void()>& body) const override { body(); }

  Fragment replace(qint64 offset, qint64 length, Fragment&& with) override;
  Fragment fragment(QByteArrayView bytes) override { return blockFragment(bytes); }
  void insert(qint64 offset, QByteArrayView bytes) override;
  void erase(qint64 offset, qint64 length) override;
  void write(qint64 offset, QByteArrayView bytes) override;

  // The bytes in one piece (null when empty).
  const uint8_t* data() const { return m_data; }
  // Runs edit on the block and its size, which it may replace or resize
  // through the memory layer; it must leave a block that holds size bytes,
  // and when it raises, the block as it was.
  template <typename Edit>
  auto editBlock(Edit edit) {
    auto result = edit(m_data, m_size);
    m_capacity = size_t(m_size);
    m_changed = true;
    return result;
  }
  QList<ByteRange> changedRanges() const override;
  void prepareOverwrite(const QList<ByteRange>&) override {}
  void overwriteDone() override { m_changed = false; }

 protected:
  void appendStored(FragmentBuilder& builder, qint64 offset, qint64 length) const override;

 private:
  uint8_t* m_data = nullptr;
  size_t m_capacity = 0;
  qint64 m_size = 0;
  bool m_changed = false;
};
