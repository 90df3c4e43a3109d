#pragma once
// The bytes of a document, behind the narrow interface the document edits
// them through. Offsets and lengths are qint64 throughout.
//
// Two implementations: ContiguousStorage (one block in memory: every edit
// resizes it and moves what follows) and PieceTableStorage (pieces over the
// original file, mapped or read in pages, and blocks of new bytes: an edit
// costs in proportion to the pieces it touches, not to the file).
//
// Edits move bytes as fragments. replace() removes a range and hands it back
// as a Fragment while it puts another fragment in its place; undo and redo
// keep the fragments and move them back and forth, so undoing the deletion
// of 10 GiB moves a few pieces and copies nothing. A fragment stays valid and
// readable however the storage changes later (it shares the sources of its
// bytes), and can be put into the storage it came from or any other.
// FragmentBuilder makes one fragment from new bytes and parts of the storage
// and of other fragments, copying no stored bytes where the implementation
// can: Replace All builds its whole result in one pass with it, in memory in
// proportion to the replacements (piece table), and puts it in with one
// replace().
//
// Failure: every operation either completes or raises and leaves the
// storage, the fragments it was given and the builder as they were. What it
// needs is allocated before anything changes; OutOfMemoryError is an ordinary
// outcome. Reading raises FileChangedError when a file under the storage
// became shorter (another program truncated it) or can't be read.
//
// Reading at memory speed: chunk() gives the contiguous bytes from an offset
// on (a whole piece, up to gigabytes when mapped); chunkBefore() those that
// end at an offset. Chunk bytes may be mapped from a file: touch them only
// inside access(), which turns a truncated file into FileChangedError
// instead of a crash. A chunk's bytes stay valid until the next call on the
// same storage or fragment; nothing here is safe to call from two threads
// at once.
//
// Saving (see StorageWriter.h): a save over the file a PieceTableStorage
// reads must never read the parts of that file it is overwriting.
//  - The usual way: write every byte to a new temporary file (writeAll),
//    flush it and rename it over the file. The storage keeps reading the old
//    file, which lives on unnamed while it is open; nothing else to do.
//  - In place, when the file must keep its identity: ranges = changedRanges();
//    prepareOverwrite(ranges) copies what the file holds there (it may raise
//    OutOfMemoryError: then save through a temporary instead); writeRanges(ranges);
//    flush; overwriteDone(). Until overwriteDone() the storage reads the old
//    bytes from the copies, so a write that fails part way loses nothing the
//    storage holds.

#include <cstdint>
#include <functional>
#include <span>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "storage/Sources.h"
#include "storage/StorageErrors.h"

class ByteStorage;

// Bytes that can be read: a storage or a fragment.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual qint64 size() const = 0;
  // Copies dest.size() bytes from offset (the range must lie within).
  virtual void read(qint64 offset, std::span<uint8_t> dest) const = 0;
  // The contiguous bytes from offset on; offset < size(); never empty.
  virtual ChunkView chunk(qint64 offset) const = 0;
  // The contiguous bytes that end at end; 0 < end <= size(); never empty.
  virtual ChunkView chunkBefore(qint64 end) const = 0;
  // Like chunk(), but bytes that lie in a file come with their place in it
  // only (data null), unread: for copying them between files.
  virtual ChunkView origin(qint64 offset) const { return chunk(offset); }
  // Runs body, which may touch chunk bytes. A mapped file that became
  // shorter ends body early with FileChangedError. Body must not hold
  // objects that need destroying while it touches those bytes (they would
  // be skipped); it may call anything between touches.
  virtual void access(const std::function<void()>& body) const = 0;

  // length bytes at offset as a QByteArray (OutOfMemoryError when it can't be had).
  QByteArray bytes(qint64 offset, qint64 length) const;
};

// Bytes taken out of a storage, or made to be put into one. Moved, never
// copied.
class Fragment final : public ByteSource {
 public:
  Fragment() noexcept = default;
  Fragment(Fragment&& other) noexcept;
  Fragment& operator=(Fragment&& other) noexcept;
  Fragment(const Fragment&) = delete;
  Fragment& operator=(const Fragment&) = delete;

  qint64 size() const override { return m_size; }
  bool isEmpty() const { return m_size == 0; }
  void read(qint64 offset, std::span<uint8_t> dest) const override;
  ChunkView chunk(qint64 offset) const override;
  ChunkView chunkBefore(qint64 end) const override;
  ChunkView origin(qint64 offset) const override;
  void access(const std::function<void()>& body) const override;
  // How many pieces the bytes lie in (for tests and measurements).
  qint64 pieceCount() const { return qint64(m_pieces.size()); }

 private:
  friend class ByteStorage;
  friend class FragmentBuilder;
  // ends[i] is where pieces[i] ends within the fragment.
  Fragment(PieceVector&& pieces, OffsetVector&& ends) noexcept;
  void clear() noexcept;

  PieceVector m_pieces;
  OffsetVector m_ends;
  qint64 m_size = 0;
};

// Makes one fragment from parts, in order. Parts of the storage are those it
// holds at the time of the append. Each append either completes or raises
// and leaves the builder as it was.
class FragmentBuilder {
 public:
  explicit FragmentBuilder(const ByteStorage& storage) : m_storage(&storage) {}
  FragmentBuilder(FragmentBuilder&&) noexcept = default;
  FragmentBuilder& operator=(FragmentBuilder&&) noexcept = default;

  // New bytes (copied into blocks of the builder's own).
  void append(QByteArrayView bytes);
  // length bytes at offset of a fragment (shared, not copied).
  void append(const Fragment& fragment, qint64 offset, qint64 length);
  void append(const Fragment& fragment) { append(fragment, 0, fragment.size()); }
  // length bytes at offset of the storage as it is now (shared where the
  // storage can, copied otherwise).
  void appendStored(qint64 offset, qint64 length);

  qint64 size() const { return m_size; }
  // The fragment made so far; the builder starts again empty.
  Fragment finish();

 private:
  friend class ContiguousStorage;
  friend class PieceTableStorage;
  // Appends pieces in [from, to) with the first trimmed by skip bytes and
  // length in all.
  void appendPieces(const Piece* from, const Piece* to, qint64 skip, qint64 length);
  void appendCopy(const uint8_t* bytes, qint64 length);

  const ByteStorage* m_storage;
  PieceVector m_pieces;
  std::shared_ptr<MemoryBlock> m_block;  // where new bytes go
  qint64 m_size = 0;
};

class ByteStorage : public ByteSource {
 public:
  // Puts with in place of length bytes at offset and returns the bytes that
  // were there. with is emptied only when this succeeds.
  virtual Fragment replace(qint64 offset, qint64 length, Fragment&& with) = 0;
  Fragment take(qint64 offset, qint64 length) { return replace(offset, length, Fragment()); }
  void put(qint64 offset, Fragment&& bytes) { replace(offset, 0, std::move(bytes)); }
  // A fragment of new bytes (copied).
  virtual Fragment fragment(QByteArrayView bytes) = 0;

  // Edits for callers that keep no fragment (they hold the bytes that go
  // themselves). An implementation may do them without one: a block in
  // memory inserts its copy of bytes once, and erases and writes without
  // allocating, so those two never fail there.
  virtual void insert(qint64 offset, QByteArrayView bytes) { put(offset, fragment(bytes)); }
  virtual void erase(qint64 offset, qint64 length) { take(offset, length); }
  // Writes bytes over those at offset (the range must lie within).
  virtual void write(qint64 offset, QByteArrayView bytes) { replace(offset, bytes.size(), fragment(bytes)); }
  FragmentBuilder builder() const { return FragmentBuilder(*this); }
  // Whether putting a fragment in copies its bytes (a block) rather than
  // sharing them (pieces): what undoing a deletion costs in memory.
  virtual bool copiesOnPut() const { return true; }

  // The ranges, in order and apart, outside which the storage holds what its
  // file holds at the same offsets (for a storage without a file: all of it
  // once it has been edited). Every byte past the file's end is in one.
  virtual QList<ByteRange> changedRanges() const = 0;
  // Before the storage's file is overwritten in ranges (in place): keeps
  // what the file holds there for the storage and its fragments. Raises
  // OutOfMemoryError or FileChangedError and then keeps nothing.
  virtual void prepareOverwrite(const QList<ByteRange>& ranges) = 0;
  // The file now holds exactly the storage's bytes.
  virtual void overwriteDone() = 0;
  // Whether the storage reads the file open as fd (the same file, by any
  // name): a save that writes into that file in place must prepare first.
  virtual bool readsFile(int fd) const { return false; }
  // Whether a file the storage reads has been made shorter since it was
  // opened, so that bytes past its new end can no longer be read.
  virtual bool lostFileBytes() const { return false; }

 protected:
  friend class FragmentBuilder;
  virtual void appendStored(FragmentBuilder& builder, qint64 offset, qint64 length) const = 0;

  static PieceVector& piecesOf(Fragment& fragment) { return fragment.m_pieces; }
  static const PieceVector& piecesOf(const Fragment& fragment) { return fragment.m_pieces; }
  static Fragment makeFragment(PieceVector&& pieces, OffsetVector&& ends) noexcept {
    return Fragment(std::move(pieces), std::move(ends));
  }
  static void clearFragment(Fragment& fragment) noexcept { fragment.clear(); }
  // A fragment of one piece of a fresh block holding bytes.
  static Fragment blockFragment(QByteArrayView bytes);
};
