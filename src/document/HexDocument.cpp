#include "document/HexDocument.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QScopedValueRollback>

#include "document/SearchScan.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"
#include "storage/ContiguousStorage.h"
#include "storage/PieceTableStorage.h"
#include "storage/StorageSearch.h"
#include "storage/StorageWriter.h"

namespace {

QString tooLargeText(int64_t count) {
  return QStringLiteral("It holds %1 bytes; Byteloom edits at most %2 bytes (256 TiB).").arg(count).arg(HexMaxSize);
}

}  // namespace

void checkGrowth(qint64 size, qint64 count) {
  if (size + count <= HexMaxSize) return;
  throw PlatformError(QStringLiteral("Cannot insert %1 into %2 of data: Byteloom edits at most "
                                     "%3 bytes (256 TiB).")
                          .arg(byteCountText(count), byteCountText(size))
                          .arg(HexMaxSize));
}

HexDocument::HexDocument(QObject* parent) : QObject(parent), m_storage(std::make_unique<ContiguousStorage>()) {
  m_redoList = std::make_unique<UndoList>(this, nullptr);
  m_undoList = std::make_unique<UndoList>(this, m_redoList.get());
}

HexDocument::~HexDocument() {
  m_undoList.reset();
  m_redoList.reset();
}

// ------------------------------------------------------------------- bytes

const uint8_t* HexDocument::data() const {
  const auto* contiguous = dynamic_cast<const ContiguousStorage*>(m_storage.get());
  return contiguous ? contiguous->data() : nullptr;
}

uint8_t HexDocument::byteAt(qint64 offset) const {
  uint8_t b = 0;
  m_storage->read(offset, {&b, 1});
  return b;
}

void HexDocument::read(qint64 offset, std::span<uint8_t> dest) const { m_storage->read(offset, dest); }

std::string HexDocument::byteString(qint64 offset, qint64 count) const {
  if (count <= 0) return {};
  std::string s = newByteString(size_t(count));
  visit(offset, count,
        [&](qint64, const uint8_t* bytes, qint64 n) { s.append(reinterpret_cast<const char*>(bytes), size_t(n)); });
  return s;
}

void HexDocument::visit(qint64 offset, qint64 count, const ChunkVisitor& visitor) const {
  const qint64 end = offset + count;
  m_storage->access([&] {
    for (qint64 at = offset; at < end;) {
      const ChunkView chunk = m_storage->chunk(at);
      const qint64 n = std::min(chunk.size, end - at);
      visitor(at, chunk.data, n);
      at += n;
    }
  });
}

void HexDocument::insert(qint64 offset, QByteArrayView bytes) {
  const qint64 count = bytes.size();
  if (offset < 0 || offset > size() || count <= 0) return;
  checkGrowth(size(), count);
  m_storage->insert(offset, bytes);
  emit changed(offset, 0, count);
}

void HexDocument::remove(qint64 offset, qint64 count) {
  if (count <= 0 || offset < 0 || offset > size() - count) return;
  // Never fails in a block: the bytes close up in place.
  m_storage->erase(offset, count);
  emit changed(offset, count, 0);
}

void HexDocument::overwrite(qint64 offset, QByteArrayView bytes) {
  if (offset < 0 || offset >= size()) return;
  const qint64 count = std::min<qint64>(bytes.size(), size() - offset);
  if (count <= 0) return;
  m_storage->write(offset, bytes.first(count));
  emit changed(offset, count, count);
}

Fragment HexDocument::copy(qint64 offset, qint64 count) const {
  if (count <= 0 || offset < 0 || offset > size() - count) return {};
  FragmentBuilder builder = m_storage->builder();
  builder.appendStored(offset, count);
  return builder.finish();
}

Fragment HexDocument::take(qint64 offset, qint64 count) {
  if (count <= 0 || offset < 0 || offset > size() - count) return {};
  Fragment taken = m_storage->take(offset, count);
  emit changed(offset, count, 0);
  return taken;
}

namespace {

// A second fragment over the same bytes (sharing them, not copying).
Fragment sharedCopy(const ByteStorage& storage, const Fragment& bytes, qint64 count) {
  FragmentBuilder builder = storage.builder();
  builder.append(bytes, 0, count);
  return builder.finish();
}

}  // namespace

void HexDocument::put(qint64 offset, const Fragment& bytes) {
  const qint64 count = bytes.size();
  if (offset < 0 || offset > size() || count <= 0) return;
  checkGrowth(size(), count);
  m_storage->put(offset, sharedCopy(*m_storage, bytes, count));
  emit changed(offset, 0, count);
}

void HexDocument::write(qint64 offset, const Fragment& bytes) {
  if (offset < 0 || offset >= size()) return;
  const qint64 count = std::min(bytes.size(), size() - offset);
  if (count <= 0) return;
  // Typed bytes go through the storage's own write, which a block makes in
  // place without allocating.
  std::array<uint8_t, 16> few;
  if (count <= qint64(few.size())) {
    bytes.read(0, {few.data(), size_t(count)});
    overwrite(offset, QByteArrayView(few.data(), count));
    return;
  }
  m_storage->replace(offset, count, sharedCopy(*m_storage, bytes, count));
  emit changed(offset, count, count);
}

ReplaceChange HexDocument::apply(ReplaceChange& change) {
  const qint64 before = size();
  qint64 first = 0;
  qint64 removed = before;
  if (!change.isWhole() && !change.offsets().empty()) {
    first = change.offsets().front();
    removed = change.offsets().back() + change.removedLength() - first;
  }
  auto* contiguous = dynamic_cast<ContiguousStorage*>(m_storage.get());
  ReplaceChange back = contiguous ? contiguous->editBlock([&](uint8_t*& bytes, qint64& blockSize) {
    int64_t n = blockSize;
    ReplaceChange made = change.applyTo(bytes, n);
    blockSize = n;
    return made;
  })
                                  : applyToPieces(change);
  emit changed(first, removed, removed + (size() - before));
  return back;
}

// The storage takes one fragment in place of the stretch from the first
// piece to the end of the last: the bytes between the pieces are shared, not
// copied, so the cost follows the number of pieces, not the size.
ReplaceChange HexDocument::applyToPieces(ReplaceChange& change) {
  // A whole buffer is made only by the block's own Replace All.
  if (change.isWhole()) throw std::logic_error("a whole-buffer change applied to pieces");
  const std::vector<int64_t>& offsets = change.offsets();
  const size_t k = offsets.size();
  if (k == 0) return {};
  const int64_t a = change.removedLength(), b = change.insertedLength(), d = b - a;
  // The way back first: where the pieces will stand and what they hold now
  // (once when they are all alike).
  std::vector<int64_t> back(k);
  for (size_t i = 0; i < k; ++i) back[i] = offsets[i] + int64_t(i) * d;
  std::string removed;
  if (a > 0) {
    const std::string first = byteString(offsets[0], a);
    bool alike = true;
    for (size_t i = 1; i < k && alike; ++i) alike = byteString(offsets[i], a) == first;
    removed = alike ? first : newByteString(k * size_t(a));
    for (size_t i = 0; !alike && i < k; ++i) removed.append(byteString(offsets[i], a));
  }
  FragmentBuilder builder = m_storage->builder();
  Fragment shared;
  if (change.uniform()) shared = m_storage->fragment(QByteArrayView(change.insertedBytes(0), b));
  int64_t at = offsets[0];
  for (size_t i = 0; i < k; ++i) {
    builder.appendStored(at, offsets[i] - at);
    if (change.uniform()) {
      builder.append(shared);
    } else {
      builder.append(QByteArrayView(change.insertedBytes(i), b));
    }
    at = offsets[i] + a;
  }
  m_storage->replace(offsets[0], at - offsets[0], builder.finish());
  return ReplaceChange::pieces(std::move(back), b, std::move(removed), a);
}

void HexDocument::resetHistory() {
  m_undoList->clear();
  m_redoList->clear();
  emit reset();
  emit edited();
  notifyModified();
}

void HexDocument::clear() {
  if (isEmpty()) return;
  m_storage = std::make_unique<ContiguousStorage>();
  resetHistory();
}

void HexDocument::insertRecorded(qint64 offset, QByteArrayView bytes) {
  if (offset < 0 || offset > size() || bytes.isEmpty()) return;
  checkGrowth(size(), bytes.size());
  UndoList::Item item = m_undoList->newItem(ecrInsertString, fragment(bytes), true);
  item->selStart = item->selEnd = {offset, 0};
  put(offset, item->data);
  m_undoList->add(std::move(item));
}

void HexDocument::removeRecorded(qint64 offset, qint64 count) {
  if (count <= 0 || offset < 0 || offset > size() - count) return;
  UndoList::Item item = m_undoList->newItem(ecrDeleteString, Fragment(), true);
  item->selStart = {offset, 0};
  item->selEnd = {offset + count, 0};
  item->data = take(offset, count);
  m_undoList->add(std::move(item));
}

void HexDocument::adopt(std::unique_ptr<ByteStorage> storage) {
  // Views see the old content go, then the new one come.
  clear();
  m_storage = std::move(storage);
  resetHistory();
}

namespace {

// A storage that takes block, which is freed when that fails.
std::unique_ptr<ByteStorage> blockStorage(ByteBlock block) {
  const qint64 size = qint64(block.size());
  auto storage = std::make_unique<ContiguousStorage>(block.data(), size);
  block.release();
  return storage;
}

}  // namespace

void HexDocument::setData(QByteArrayView bytes) {
  if (bytes.data() == reinterpret_cast<const char*>(data()) && bytes.size() == size()) return;
  if (!bytes.data()) {
    clear();
    return;
  }
  const qint64 n = bytes.size();
  if (n > HexMaxSize) throw OutOfMemoryError();
  // The copy is made before the old block goes: bytes may lie in it.
  ByteBlock block(n > 0 ? allocBytes(size_t(n)) : nullptr, size_t(n));
  if (n > 0) std::memcpy(block.data(), bytes.data(), size_t(n));
  adopt(blockStorage(std::move(block)));
}

void HexDocument::setZeroes(qint64 size) {
  if (size <= 0) {
    clear();
    return;
  }
  if (size > HexMaxSize) throw OutOfMemoryError(uint64_t(size));
  // Beyond a GiB the zeroes take no memory: pieces over nothing.
  if (size > (qint64(1) << 30)) {
    adopt(PieceTableStorage::zeroes(size));
    return;
  }
  adopt(blockStorage(ByteBlock(allocZeroedBytes(size_t(size)), size_t(size))));
}

void HexDocument::loadFromFile(const QString& fileName) {
  FileStream stream(fileName);
  const int64_t count = stream.size();
  if (count > HexMaxSize) throw FileOpenError(fileName, tooLargeText(count));
  stream.seek(0);
  try {
    loadFromStream(stream);
  } catch (const OutOfMemoryError&) {
    throw OutOfMemoryError(
        tr("Cannot open file \"%1\". Not enough memory to load its %2.").arg(fileName, sizeText(uint64_t(count))));
  }
}

void HexDocument::openFile(const QString& fileName) {
  std::unique_ptr<PieceTableStorage> storage = PieceTableStorage::open(fileName);
  if (storage->size() > HexMaxSize) throw FileOpenError(fileName, tooLargeText(storage->size()));
  adopt(std::move(storage));
}

void HexDocument::loadFromStream(Stream& stream) {
  const int64_t count = stream.size() - stream.position();
  if (count <= 0) return;
  // Refused before anything changes.
  if (count > HexMaxSize) throw StreamError(QStringLiteral("Cannot load the data. ") + tooLargeText(count));
  // The new bytes are in hand before the old ones go, so a failed
  // allocation or read leaves the content as it was.
  ByteBlock block =
      namingOutOfMemory([&] { return tr("Not enough memory to load %1.").arg(sizeText(uint64_t(count))); },
                        [&] { return ByteBlock::allocate(size_t(count)); });
  stream.readBuffer(block.data(), size_t(count));
  adopt(blockStorage(std::move(block)));
}

bool HexDocument::saveToFile(const QString& fileName, const WriteControl& control) {
  SaveFileStream stream(fileName, size());
  if (data() || isEmpty()) {
    saveToStream(stream);
    stream.commit();
    return true;
  }
  // Pieces: the kernel copies what lies in a file, and holes stay holes.
  // Written in place into the file the pieces read, only the changed
  // ranges are written, and what they held is kept aside first, so nothing
  // is read after it is overwritten.
  const bool overItself = stream.inPlace() && m_storage->readsFile(stream.target());
  const QList<ByteRange> ranges = overItself ? m_storage->changedRanges() : QList<ByteRange>{{0, size()}};
  if (overItself) m_storage->prepareOverwrite(ranges);
  WriteOutcome outcome = WriteOutcome::Done;
  try {
    if (stream.inPlace()) {
      WriteControl uninterrupted = control;
      uninterrupted.cancelled = nullptr;
      outcome = writeRanges(*m_storage, ranges, stream.handle(), uninterrupted);
    } else {
      outcome = writeAll(*m_storage, stream.handle(), control);
    }
  } catch (const StorageWriteError& e) {
    stream.writeFailed(e.errorNumber());
  }
  // Stopped: the new file goes with the stream, the old one stays.
  if (outcome == WriteOutcome::Cancelled) return false;
  stream.wroteTo(size());
  stream.commit();
  if (overItself) m_storage->overwriteDone();
  return true;
}

void HexDocument::saveToStream(Stream& stream) const {
  visit(0, size(), [&](qint64, const uint8_t* bytes, qint64 count) { stream.writeBuffer(bytes, size_t(count)); });
}

qint64 HexDocument::find(const SearchPattern& pattern, qint64 low, qint64 high, bool backward) const {
  const qint64 length = qint64(pattern.length());
  low = std::max<qint64>(low, 0);
  high = std::min(high, size() - length);
  if (length == 0 || low > high) return -1;
  const qint64 span = high - low + length;
  const auto scan = [&](const uint8_t* bytes, size_t count, bool back) {
    return qint64(pattern.Find(bytes, count, back));
  };
  // Bytes in one run are scanned in one call, the way the scanner is
  // fastest; across runs the seams are searched as well.
  bool oneRun = false;
  qint64 r = -1;
  m_storage->access([&] {
    const ChunkView chunk = m_storage->chunk(low);
    oneRun = chunk.size >= span;
    if (oneRun) r = scan(chunk.data, size_t(span), backward);
  });
  if (oneRun) return r < 0 ? -1 : low + r;
  return findFirst(*m_storage, {low, span}, length, backward, scan).offset;
}

// ----------------------------------------------------------------- history

void HexDocument::setUndoLimit(int limit) {
  limit = std::clamp(limit, 100, 10000);
  if (limit == m_undoList->limit()) return;
  m_undoList->setLimit(limit);
  m_redoList->setLimit(limit);
}

bool HexDocument::isModified() const { return m_markedModified || m_undoList->modified(); }

void HexDocument::setModified(bool modified) {
  if (modified == isModified()) return;
  m_markedModified = modified;
  if (!modified) {
    if (m_undoAfterSave) {
      m_undoList->setModified(false);
    } else {
      m_undoList->clear();
      m_redoList->clear();
    }
  }
  notifyModified();
}

void HexDocument::notifyModified() {
  const bool now = isModified();
  if (now == m_notifiedModified) return;
  m_notifiedModified = now;
  emit modifiedChanged(now);
}

void HexDocument::recorded(UndoList* list, UndoReason reason) {
  if (list != m_undoList.get()) return;
  if (reason != ecrCaretPos) emit edited();
  notifyModified();
}

// ---------------------------------------------------------- undo and redo

namespace {

// Whether an undo or redo step goes on with the record Next. Every run of
// Replace is a step of its own, even beside another one.
bool continuesStep(const UndoRecord& next, uint32_t group, uint8_t firstGroupReason, bool groupUndo) {
  if (next.reason == ecrReplace) return false;
  return (group != 0 && group == next.group) || (groupUndo && firstGroupReason == next.groupReason);
}

// The records one undo or redo step takes from the top of List, the bytes
// they hold, and how much the data grows on the way.
struct Step {
  int32_t records = 0;
  uint64_t bytes = 0;
  uint64_t growth = 0;
};

Step stepOf(const UndoList& list, bool groupUndo, bool redo) {
  Step step;
  int32_t i = list.index();
  if (i < 0) return step;
  const uint8_t firstGroupReason = list.item(i).groupReason;
  for (;;) {
    const UndoRecord& item = list.item(i);
    ++step.records;
    const uint64_t size = uint64_t(item.data.size());
    step.bytes += size;
    // Undone deletions come back; so do redone ones of inserted bytes.
    if (isDeletion(item.reason) && (!redo || item.inserted)) step.growth += size;
    // A replacement checks the bytes it keeps for the way back itself.
    if (item.replaced) {
      step.bytes += std::max<uint64_t>(item.replaced->heldBytes(), item.replaced->growth());
      step.growth += item.replaced->growth();
    }
    if (--i < 0 || !continuesStep(list.item(i), item.group, firstGroupReason, groupUndo)) break;
  }
  return step;
}

}  // namespace

HexCursor HexDocument::cursor() const {
  // Within a step each record takes the cursor the one before it left.
  if (m_inStep) return m_stepCursor;
  if (m_cursorSource) return m_cursorSource->currentCursor();
  return {noSelection, noSelection, eaNone};
}

std::optional<HexCursor> HexDocument::undo() {
  if (!m_undoList->canPop()) return std::nullopt;
  step(false);
  return m_stepCursor;
}

std::optional<HexCursor> HexDocument::redo() {
  if (!m_redoList->canPop()) return std::nullopt;
  step(true);
  return m_stepCursor;
}

void HexDocument::step(bool redo) {
  const Step step = stepOf(redo ? *m_redoList : *m_undoList, m_groupUndo, redo);
  if (step.records == 0) return;
  // One record forward, or back (the other way).
  const auto record = [this, redo](bool back) { redo != back ? redoRecord() : undoRecord(); };
  namingOutOfMemory(
      [&] {
        return (redo ? tr("Not enough memory to redo a change of %1.")
                     : tr("Not enough memory to undo a change of %1."))
            .arg(sizeText(step.bytes));
      },
      [&] {
        // Pieces take bytes back without copying them.
        checkAvailable(m_storage->copiesOnPut() ? step.growth : 0);
        m_stepCursor = cursor();
        const QScopedValueRollback inStep(m_inStep, true);
        int32_t done = 0;
        try {
          for (; done < step.records; ++done) record(false);
        } catch (...) {
          // Part of the step is made: taken back, nothing has changed.
          const UsingReserve reserve;
          while (done-- > 0) record(true);
          throw;
        }
      });
}

void HexDocument::moveReplacement(UndoRecord& from, UndoRecord* to) {
  if (!from.replaced) return;
  // Had before the change: handing the way back over can't fail.
  std::unique_ptr<ReplaceChange> back = to ? std::make_unique<ReplaceChange>() : nullptr;
  ReplaceChange made = apply(*from.replaced);
  from.replaced.reset();
  if (to) {
    *back = std::move(made);
    to->replaced = std::move(back);
  }
}

void HexDocument::takeBack(UndoRecord& item) {
  if (item.reason == ecrReplace) {
    moveReplacement(item, nullptr);
    return;
  }
  const qint64 at = changePosition(item);
  if (isInsertion(item.reason)) {
    if (item.inserted) {
      remove(at, item.data.size());
    } else {
      write(at, item.data);
    }
  } else if (isDeletion(item.reason)) {
    put(at, item.data);
  }
}

void HexDocument::undoRecord() {
  UndoRecord* item = m_undoList->popItem();
  const UndoReason reason = item->reason;
  const qint64 at = changePosition(*item);
  const qint64 length = item->data.size();
  const qint64 count = std::clamp<qint64>(size() - at, 0, length);
  // The redo record holds the bytes the document has now. Those of deleted
  // and inserted bytes are the record's own, which move over; a typed
  // character's record holds the byte it replaced, and the two keep their
  // own single bytes.
  const bool moves =
      reason != ecrInsertChar && (isDeletion(reason) || (isInsertion(reason) && item->inserted && count == length));
  try {
    Fragment now;
    if (isInsertion(reason) && !moves && count > 0) now = copy(at, count);
    m_redoList->setGroupData(item->group, item->groupReason);
    // It takes the cursor from before this record's is restored.
    UndoList::Item redo =
        m_redoList->newItem(reverseChangeReason(reason), Fragment(), isInsertion(reason) ? item->inserted : true);
    if (reason == ecrReplace) {
      moveReplacement(*item, redo.get());
    } else {
      takeBack(*item);
    }
    redo->data = moves ? std::move(item->data) : std::move(now);
    m_redoList->add(std::move(redo));
  } catch (...) {
    m_undoList->pokeItem();
    throw;
  }
  finishRecord(*item);
}

void HexDocument::redoRecord() {
  UndoRecord* item = m_redoList->popItem();
  const UndoReason reason = item->reason;
  const qint64 length = item->data.size();
  // The undo record that this step reverses becomes current again; it
  // says where the change goes, even when the caret moved since the undo.
  const int32_t before = m_undoList->index();
  m_undoList->pokeItem();
  UndoRecord* undone = m_undoList->index() != before ? &m_undoList->item(m_undoList->index()) : nullptr;
  if (undone && undone->reason != reverseChangeReason(reason)) undone = nullptr;
  const qint64 at = undone ? changePosition(*undone) : std::min(m_stepCursor.selStart.index, m_stepCursor.selEnd.index);
  try {
    if (reason == ecrReplace) {
      // Without its undo record there is nowhere to keep the way back.
      if (undone) moveReplacement(*item, undone);
    } else if (isInsertion(reason)) {
      remove(at, length);
    } else if (isDeletion(reason)) {
      if (item->inserted) {
        put(at, item->data);
      } else {
        write(at, item->data);
      }
    }
  } catch (...) {
    if (m_undoList->index() != before) m_undoList->popItem();
    m_redoList->pokeItem();
    throw;
  }
  // The bytes its undo moved into this record go back.
  if (undone && undone->data.isEmpty()) undone->data = std::move(item->data);
  finishRecord(*item);
}

void HexDocument::finishRecord(const UndoRecord& item) {
  m_stepCursor = {item.selStart, item.selEnd, item.editArea};
  if (item.reason != ecrCaretPos) emit edited();
  notifyModified();
}
