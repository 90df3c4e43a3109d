#pragma once
// Bytes as a list of pieces over the original file (mapped read-only, or
// read in pages where it can't be mapped) and blocks of new bytes. Opening
// costs the same for any size of file; an edit costs in proportion to the
// pieces it touches.
//
// The pieces are kept in leaves of at most leafCapacity pieces, and the
// leaves in one vector with the offset at which each ends. An edit rebuilds
// the leaves it touches (splitting a full one, joining a thin one to its
// neighbour) and then counts the following leaves' ends again: O(capacity +
// pieces touched + leaves), with the leaves a few hundred times fewer than
// the pieces. A walk through the chunks in order (search, save) steps from
// piece to piece without looking each one up again.

#include <memory>

#include <QString>

#include "storage/ByteStorage.h"

class MappedFile;

class PieceTableStorage final : public ByteStorage {
 public:
  struct Options {
    // Off: the file is read in pages with pread() (as where it can't be
    // mapped).
    bool allowMapping = true;
    int leafCapacity = 256;
  };

  // Raises FileOpenError.
  static std::unique_ptr<PieceTableStorage> open(const QString& fileName, const Options& options);
  static std::unique_ptr<PieceTableStorage> open(const QString& fileName) { return open(fileName, Options()); }
  // size zero bytes, without a file and without memory for them.
  static std::unique_ptr<PieceTableStorage> zeroes(qint64 size);
  // Empty, without a file.
  explicit PieceTableStorage(const Options& options);
  PieceTableStorage() : PieceTableStorage(Options()) {}
  ~PieceTableStorage() override;
  PieceTableStorage(const PieceTableStorage&) = delete;
  PieceTableStorage& operator=(const PieceTableStorage&) = delete;

  qint64 size() const override { return m_size; }
  void read(qint64 offset, std::span<uint8_t> dest) const override;
  ChunkView chunk(qint64 offset) const override;
  ChunkView chunkBefore(qint64 end) const override;
  ChunkView origin(qint64 offset) const override;
  void access(const std::function<void()>& body) const override;

  Fragment replace(qint64 offset, qint64 length, Fragment&& with) override;
  Fragment fragment(QByteArrayView bytes) override;
  bool copiesOnPut() const override { return false; }
  QList<ByteRange> changedRanges() const override;
  void prepareOverwrite(const QList<ByteRange>& ranges) override;
  void overwriteDone() override;
  bool readsFile(int fd) const override;
  bool lostFileBytes() const override;

  // Whether the file is mapped (rather than read in pages).
  bool isMapped() const;
  qint64 pieceCount() const;
  qint64 leafCount() const { return qint64(m_leaves.size()); }

 protected:
  void appendStored(FragmentBuilder& builder, qint64 offset, qint64 length) const override;

 private:
  using LeafVector = std::vector<PieceVector, StorageAllocator<PieceVector>>;

  // A piece's place: its leaf, its index there and the offset it starts at.
  struct Place {
    size_t leaf = 0;
    size_t index = 0;
    qint64 start = 0;
  };
  qint64 leafStart(size_t leaf) const { return leaf == 0 ? 0 : m_leafEnds[leaf - 1]; }
  const Piece& pieceAt(const Place& place) const { return m_leaves[place.leaf][place.index]; }
  // The piece that holds offset (< size), found from the last place looked
  // up when it is that piece or a neighbour.
  Place locate(qint64 offset) const;
  Place find(qint64 offset) const;
  bool next(Place& place) const;
  // Calls visit(piece, skip, length) for the parts of the pieces that make
  // up [offset, offset + length), in order.
  template <typename Visit>
  void eachPart(qint64 offset, qint64 length, Visit&& visit) const;
  // Starts again with the whole of the file's current source.
  void resetToFile();

  Options m_options;
  std::shared_ptr<MappedFile> m_file;
  std::shared_ptr<const Source> m_fileSource;
  std::shared_ptr<MemoryBlock> m_newBytes;
  LeafVector m_leaves;
  OffsetVector m_leafEnds;
  qint64 m_size = 0;
  mutable Place m_last;
  mutable bool m_lastValid = false;
};
