#include "document/HexDocument.h"

#include <algorithm>
#include <cstring>

#include <QScopedValueRollback>

#include "document/KHexEditorSearchScan.h"
#include "platform/Errors.h"
#include "platform/Memory.h"
#include "platform/Streams.h"

namespace {

QString TooLargeText(int64_t count) {
  return QStringLiteral("It holds %1 bytes; Byteloom edits at most %2 bytes (2 GiB - 4 KiB).")
      .arg(count)
      .arg(KHexEditorMaxSize);
}

}  // namespace

void CheckGrowth(qint64 size, qint64 count) {
  if (size + count <= KHexEditorMaxSize) return;
  throw EPlatformError(QStringLiteral("Cannot insert %1 into %2 of data: Byteloom edits at most "
                                      "%3 bytes (2 GiB - 4 KiB).")
                           .arg(ByteCountText(count), ByteCountText(size))
                           .arg(KHexEditorMaxSize));
}

HexDocument::HexDocument(QObject* parent) : QObject(parent) {
  m_redoList = std::make_unique<TKHexEditorChangeList>(this, nullptr);
  m_undoList = std::make_unique<TKHexEditorChangeList>(this, m_redoList.get());
}

HexDocument::~HexDocument() {
  m_undoList.reset();
  m_redoList.reset();
  FreeBytes(m_bytes);
}

// ------------------------------------------------------------------- bytes

void HexDocument::insert(qint64 offset, QByteArrayView bytes) {
  const qint64 count = bytes.size();
  if (offset < 0 || offset > m_size || count <= 0) return;
  CheckGrowth(m_size, count);
  // Grown first: when that fails nothing has changed.
  uint8_t* block = ReallocBytes(m_bytes, size_t(m_size + count));
  m_bytes = block;
  std::memmove(block + offset + count, block + offset, size_t(m_size - offset));
  std::memcpy(block + offset, bytes.data(), size_t(count));
  m_size += count;
  emit changed(offset, 0, count);
}

void HexDocument::remove(qint64 offset, qint64 count) {
  if (!m_bytes || count <= 0 || offset < 0 || offset > m_size - count) return;
  const qint64 newSize = m_size - count;
  // Shrinking never fails: the bytes close up in place.
  std::memmove(m_bytes + offset, m_bytes + offset + count, size_t(newSize - offset));
  m_bytes = ShrinkBytes(m_bytes, size_t(newSize));
  m_size = newSize;
  emit changed(offset, count, 0);
}

void HexDocument::overwrite(qint64 offset, QByteArrayView bytes) {
  if (!m_bytes || offset < 0 || offset >= m_size) return;
  const qint64 count = std::min<qint64>(bytes.size(), m_size - offset);
  if (count <= 0) return;
  std::memcpy(m_bytes + offset, bytes.data(), size_t(count));
  emit changed(offset, count, count);
}

ReplaceChange HexDocument::apply(ReplaceChange& change) {
  const qint64 before = m_size;
  qint64 first = 0;
  qint64 removed = before;
  if (!change.isWhole() && !change.offsets().empty()) {
    first = change.offsets().front();
    removed = change.offsets().back() + change.removedLength() - first;
  }
  int32_t size = int32_t(m_size);
  ReplaceChange back = change.applyTo(m_bytes, size);
  m_size = size;
  emit changed(first, removed, removed + (m_size - before));
  return back;
}

void HexDocument::resetHistory() {
  m_undoList->Clear();
  m_redoList->Clear();
  emit reset();
  emit edited();
  notifyModified();
}

void HexDocument::clear() {
  if (!m_bytes) return;
  FreeBytes(m_bytes);
  m_bytes = nullptr;
  m_size = 0;
  resetHistory();
}

void HexDocument::insertRecorded(qint64 offset, QByteArrayView bytes) {
  if (offset < 0 || offset > m_size || bytes.isEmpty()) return;
  CheckGrowth(m_size, bytes.size());
  TKHexEditorChangeList::TItem item =
      m_undoList->NewItem(ecrInsertString, std::string(bytes.data(), size_t(bytes.size())), true);
  item->SelStart = item->SelEnd = {int32_t(offset), 0};
  insert(offset, bytes);
  m_undoList->Add(std::move(item));
}

void HexDocument::removeRecorded(qint64 offset, qint64 count) {
  if (count <= 0 || offset < 0 || offset > m_size - count) return;
  TKHexEditorChangeList::TItem item =
      m_undoList->NewItem(ecrDeleteString, CopyByteString(m_bytes + offset, size_t(count)), true);
  item->SelStart = {int32_t(offset), 0};
  item->SelEnd = {int32_t(offset + count), 0};
  remove(offset, count);
  m_undoList->Add(std::move(item));
}

void HexDocument::adopt(uint8_t* block, qint64 size) {
  // Views see the old content go, then the new one come.
  clear();
  m_bytes = block;
  m_size = block ? size : 0;
  resetHistory();
}

void HexDocument::setData(QByteArrayView bytes) {
  if (bytes.data() == reinterpret_cast<const char*>(m_bytes) && bytes.size() == m_size) return;
  if (!bytes.data()) {
    clear();
    return;
  }
  const qint64 n = bytes.size();
  if (n > KHexEditorMaxSize) throw EOutOfMemory();
  // The copy is made before the old block goes: bytes may lie in it.
  uint8_t* block = n > 0 ? AllocBytes(size_t(n)) : nullptr;
  if (n > 0) std::memcpy(block, bytes.data(), size_t(n));
  adopt(block, n);
}

void HexDocument::setZeroes(qint64 size) {
  if (size <= 0) {
    clear();
    return;
  }
  if (size > KHexEditorMaxSize) throw EOutOfMemory(uint64_t(size));
  adopt(AllocZeroedBytes(size_t(size)), size);
}

void HexDocument::loadFromFile(const QString& fileName) {
  TFileStream stream(fileName);
  const int64_t count = stream.Size();
  if (count > KHexEditorMaxSize) throw EFOpenError(fileName, TooLargeText(count));
  stream.Seek(0);
  try {
    loadFromStream(stream);
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(tr("Cannot open file \"%1\". Not enough memory to load its %2.")
                           .arg(fileName, SizeText(uint64_t(count))));
  }
}

void HexDocument::loadFromStream(TStream& stream) {
  const int64_t count = stream.Size() - stream.Position();
  if (count <= 0) return;
  // Refused before anything changes.
  if (count > KHexEditorMaxSize) throw EStreamError(QStringLiteral("Cannot load the data. ") + TooLargeText(count));
  // The new bytes are in hand before the old ones go, so a failed
  // allocation or read leaves the content as it was.
  ByteBlock block =
      NamingOutOfMemory([&] { return tr("Not enough memory to load %1.").arg(SizeText(uint64_t(count))); },
                        [&] { return ByteBlock::allocate(size_t(count)); });
  stream.ReadBuffer(block.data(), size_t(count));
  adopt(block.release(), count);
}

void HexDocument::saveToFile(const QString& fileName) const {
  TSaveFileStream stream(fileName, m_size);
  saveToStream(stream);
  stream.Commit();
}

void HexDocument::saveToStream(TStream& stream) const {
  if (m_bytes) stream.WriteBuffer(m_bytes, size_t(m_size));
}

qint64 HexDocument::find(const TKHexEditorPattern& pattern, qint64 low, qint64 high, bool backward) const {
  const qint64 length = qint64(pattern.Length());
  low = std::max<qint64>(low, 0);
  high = std::min(high, m_size - length);
  if (!m_bytes || length == 0 || low > high) return -1;
  const int64_t r = pattern.Find(m_bytes + low, size_t(high - low + length), backward);
  return r < 0 ? -1 : low + r;
}

// ----------------------------------------------------------------- history

void HexDocument::setUndoLimit(int limit) {
  limit = std::clamp(limit, 100, 10000);
  if (limit == m_undoList->Limit()) return;
  m_undoList->SetLimit(limit);
  m_redoList->SetLimit(limit);
}

bool HexDocument::isModified() const { return m_markedModified || m_undoList->Modified(); }

void HexDocument::setModified(bool modified) {
  if (modified == isModified()) return;
  m_markedModified = modified;
  if (!modified) {
    if (m_undoAfterSave) {
      m_undoList->SetModified(false);
    } else {
      m_undoList->Clear();
      m_redoList->Clear();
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

void HexDocument::recorded(TKHexEditorChangeList* list, TKHexEditorChangeReason reason) {
  if (list != m_undoList.get()) return;
  if (reason != ecrCaretPos) emit edited();
  notifyModified();
}

// ---------------------------------------------------------- undo and redo

namespace {

// Whether an undo or redo step goes on with the record Next. Every run of
// Replace is a step of its own, even beside another one.
bool ContinuesStep(const TKHexEditorChangeItem& Next, uint32_t Group, uint8_t FirstGroupReason, bool GroupUndo) {
  if (Next.Reason == ecrReplace) return false;
  return (Group != 0 && Group == Next.Group) || (GroupUndo && FirstGroupReason == Next.GroupReason);
}

// The records one undo or redo step takes from the top of List, the bytes
// they hold, and how much the data grows on the way.
struct TStep {
  int32_t Records = 0;
  uint64_t Bytes = 0;
  uint64_t Growth = 0;
};

TStep StepOf(const TKHexEditorChangeList& List, bool GroupUndo, bool Redo) {
  TStep step;
  int32_t i = List.Index();
  if (i < 0) return step;
  const uint8_t firstGroupReason = List.Item(i).GroupReason;
  for (;;) {
    const TKHexEditorChangeItem& item = List.Item(i);
    ++step.Records;
    step.Bytes += item.Data.size();
    // Undone deletions come back; so do redone ones of inserted bytes.
    if (IsDeletion(item.Reason) && (!Redo || item.Inserted)) step.Growth += item.Data.size();
    // A replacement checks the bytes it keeps for the way back itself.
    if (item.Replaced) {
      step.Bytes += std::max<uint64_t>(item.Replaced->heldBytes(), item.Replaced->growth());
      step.Growth += item.Replaced->growth();
    }
    if (--i < 0 || !ContinuesStep(List.Item(i), item.Group, firstGroupReason, GroupUndo)) break;
  }
  return step;
}

QByteArrayView View(const std::string& s, qint64 count) { return QByteArrayView(s.data(), count); }

}  // namespace

HexCursor HexDocument::cursor() const {
  // Within a step each record takes the cursor the one before it left.
  if (m_inStep) return m_stepCursor;
  if (m_cursorSource) return m_cursorSource->cursor();
  return {NoSelection, NoSelection, eaNone};
}

std::optional<HexCursor> HexDocument::undo() {
  if (!m_undoList->CanPop()) return std::nullopt;
  step(false);
  return m_stepCursor;
}

std::optional<HexCursor> HexDocument::redo() {
  if (!m_redoList->CanPop()) return std::nullopt;
  step(true);
  return m_stepCursor;
}

void HexDocument::step(bool redo) {
  const TStep step = StepOf(redo ? *m_redoList : *m_undoList, m_groupUndo, redo);
  if (step.Records == 0) return;
  // One record forward, or back (the other way).
  const auto record = [this, redo](bool back) { redo != back ? redoRecord() : undoRecord(); };
  NamingOutOfMemory(
      [&] {
        return (redo ? tr("Not enough memory to redo a change of %1.") : tr("Not enough memory to undo a change of %1."))
            .arg(SizeText(step.Bytes));
      },
      [&] {
        CheckAvailable(step.Growth);
        m_stepCursor = cursor();
        const QScopedValueRollback inStep(m_inStep, true);
        int32_t done = 0;
        try {
          for (; done < step.Records; ++done) record(false);
        } catch (...) {
          // Part of the step is made: taken back, nothing has changed.
          const TUsingReserve reserve;
          while (done-- > 0) record(true);
          throw;
        }
      });
}

void HexDocument::moveReplacement(TKHexEditorChangeItem& from, TKHexEditorChangeItem* to) {
  if (!from.Replaced) return;
  // Had before the change: handing the way back over can't fail.
  std::unique_ptr<ReplaceChange> back = to ? std::make_unique<ReplaceChange>() : nullptr;
  ReplaceChange made = apply(*from.Replaced);
  from.Replaced.reset();
  if (to) {
    *back = std::move(made);
    to->Replaced = std::move(back);
  }
}

void HexDocument::takeBack(TKHexEditorChangeItem& item) {
  if (item.Reason == ecrReplace) {
    moveReplacement(item, nullptr);
    return;
  }
  const qint64 at = ChangePosition(item);
  const qint64 length = qint64(item.Data.size());
  if (IsInsertion(item.Reason)) {
    if (item.Inserted) {
      remove(at, length);
    } else {
      overwrite(at, View(item.Data, length));
    }
  } else if (IsDeletion(item.Reason)) {
    insert(at, View(item.Data, length));
  }
}

void HexDocument::undoRecord() {
  TKHexEditorChangeItem* item = m_undoList->PopItem();
  const TKHexEditorChangeReason reason = item->Reason;
  const qint64 at = ChangePosition(*item);
  const qint64 length = qint64(item->Data.size());
  const qint64 count = std::clamp<qint64>(m_size - at, 0, length);
  // The redo record holds the bytes the document has now. Those of deleted
  // and inserted bytes are the record's own, which move over; a typed
  // character's record holds the byte it replaced, and the two keep their
  // own single bytes.
  const bool moves =
      reason != ecrInsertChar && (IsDeletion(reason) || (IsInsertion(reason) && item->Inserted && count == length));
  try {
    std::string now;
    if (IsInsertion(reason) && !moves && m_bytes && count > 0) now = CopyByteString(m_bytes + at, size_t(count));
    m_redoList->SetGroupData(item->Group, item->GroupReason);
    // It takes the cursor from before this record's is restored.
    TKHexEditorChangeList::TItem redo =
        m_redoList->NewItem(ReverseChangeReason(reason), std::string(), IsInsertion(reason) ? item->Inserted : true);
    if (reason == ecrReplace) {
      moveReplacement(*item, redo.get());
    } else {
      takeBack(*item);
    }
    redo->Data = moves ? std::move(item->Data) : std::move(now);
    m_redoList->Add(std::move(redo));
  } catch (...) {
    m_undoList->PokeItem();
    throw;
  }
  m_stepCursor = {item->SelStart, item->SelEnd, item->EditArea};
  if (reason != ecrCaretPos) emit edited();
  notifyModified();
}

void HexDocument::redoRecord() {
  TKHexEditorChangeItem* item = m_redoList->PopItem();
  const TKHexEditorChangeReason reason = item->Reason;
  const qint64 length = qint64(item->Data.size());
  // The undo record that this step reverses becomes current again; it
  // says where the change goes, even when the caret moved since the undo.
  const int32_t before = m_undoList->Index();
  m_undoList->PokeItem();
  TKHexEditorChangeItem* undone = m_undoList->Index() != before ? &m_undoList->Item(m_undoList->Index()) : nullptr;
  if (undone && undone->Reason != ReverseChangeReason(reason)) undone = nullptr;
  const qint64 at = undone ? ChangePosition(*undone) : std::min(m_stepCursor.selStart.Index, m_stepCursor.selEnd.Index);
  try {
    if (reason == ecrReplace) {
      // Without its undo record there is nowhere to keep the way back.
      if (undone) moveReplacement(*item, undone);
    } else if (IsInsertion(reason)) {
      remove(at, length);
    } else if (IsDeletion(reason)) {
      if (item->Inserted) {
        insert(at, View(item->Data, length));
      } else {
        overwrite(at, View(item->Data, length));
      }
    }
  } catch (...) {
    if (m_undoList->Index() != before) m_undoList->PopItem();
    m_redoList->PokeItem();
    throw;
  }
  // The bytes its undo moved into this record go back.
  if (undone && undone->Data.empty()) undone->Data = std::move(item->Data);
  m_stepCursor = {item->SelStart, item->SelEnd, item->EditArea};
  if (reason != ecrCaretPos) emit edited();
  notifyModified();
}
