// The undo and redo lists.

#include "document/UndoList.h"

#include <algorithm>
#include <cstring>

#include "document/HexDocument.h"
#include "platform/Errors.h"
#include "platform/Memory.h"

UndoReason reverseChangeReason(UndoReason reason) {
  switch (reason) {
    case ecrInsertChar:
      return ecrDeleteChar;
    case ecrInsertDigits:
      return ecrDeleteDigits;
    case ecrInsertString:
      return ecrDeleteString;
    case ecrDeleteChar:
      return ecrInsertChar;
    case ecrDeleteDigits:
      return ecrInsertDigits;
    case ecrDeleteString:
      return ecrInsertString;
    default:
      return reason;
  }
}

int64_t changePosition(const UndoRecord& item) {
  if (isInsertion(item.reason)) return item.selEnd.index;
  return std::min(item.selStart.index, item.selEnd.index);
}

// ------------------------------------------------------------------ the list

UndoList::UndoList(HexDocument* document, UndoList* redoList) : m_document(document), m_redoList(redoList) {
  m_items.reserve(size_t(m_limit) + 1);
}

UndoList::Item UndoList::newItem(UndoReason reason, Fragment data, bool inserted) const {
  auto item = std::make_unique<UndoRecord>();
  if (m_groupLevel > 0) {
    item->group = m_groupCounter;
    item->groupReason = m_groupReason;
  } else {
    item->group = 0;
    item->groupReason = reason;
  }
  item->reason = reason;
  const HexCursor cursor = m_document->cursor();
  item->editArea = cursor.area;
  item->selEnd = cursor.selEnd;
  item->selStart = cursor.selStart;
  item->data = std::move(data);
  item->inserted = inserted;
  return item;
}

bool UndoList::mergesWithNewest(const UndoRecord& item) const {
  // A run of caret movements keeps only the position before the first.
  if (item.reason != ecrCaretPos || item.inserted) return false;
  if (!m_pending.empty()) return m_pending.back()->reason == ecrCaretPos;
  return m_index >= 0 && m_items[size_t(m_index)]->reason == ecrCaretPos;
}

void UndoList::addChange(UndoReason reason, Fragment data, bool inserted) {
  add(newItem(reason, std::move(data), inserted));
}

void UndoList::add(Item item) {
  if (mergesWithNewest(*item)) return;
  if (m_deferring) {
    m_pendingReasons.push_back(item->reason);
    try {
      m_pending.push_back(std::move(item));
    } catch (...) {
      m_pendingReasons.pop_back();
      throw;
    }
    return;
  }
  const UndoReason reason = item->reason;
  place(std::move(item));
  m_document->recorded(this, reason);
}

void UndoList::place(Item item) {
  if (m_index >= m_limit - 1) {
    // Full: the oldest group goes (or the oldest record, when one group
    // holds the whole history). Dropping the new record instead would leave
    // the older ones to be replayed on bytes that have moved.
    int32_t n = 1;
    const uint32_t group = m_items.front()->group;
    if (group != 0) {
      while (n <= m_index && m_items[size_t(n)]->group == group) ++n;
      if (n > m_index) n = 1;
    }
    discardOldest(n);
  }
  const int32_t slot = m_index + 1;
  if (slot < count()) {
    forgetSlotsFrom(slot);
    m_items[size_t(slot)] = std::move(item);
  } else {
    m_items.push_back(std::move(item));
  }
  m_index = slot;
  if (m_redoList) m_redoList->clear();
}

void UndoList::defer() {
  m_pending.clear();
  m_pendingReasons.clear();
  m_deferring = true;
}

void UndoList::commit(size_t count) {
  m_deferring = false;
  std::vector<Item> pending;
  std::vector<UndoReason> reasons;
  pending.swap(m_pending);
  reasons.swap(m_pendingReasons);
  count = std::min(count, pending.size());
  for (size_t i = 0; i < count; ++i) place(std::move(pending[i]));
  // Once every record is in place: a handler may raise.
  for (size_t i = 0; i < count; ++i) m_document->recorded(this, reasons[i]);
}

void UndoList::beginGroup(uint8_t reason) {
  if (m_groupLevel == 0) {
    m_groupReason = reason;
    ++m_groupCounter;
    if (m_groupCounter == 0) m_groupCounter = 1;
  }
  ++m_groupLevel;
}

void UndoList::endGroup() {
  if (m_groupLevel > 0) --m_groupLevel;
}

void UndoList::setGroupData(uint32_t group, uint8_t reason) {
  m_groupCounter = group;
  m_groupReason = reason;
  m_groupLevel = 1;
}

void UndoList::withdrawChange() {
  if (m_pending.empty()) return;
  m_pending.pop_back();
  m_pendingReasons.pop_back();
}

UndoRecord* UndoList::popItem() {
  if (!canPop()) return nullptr;
  return m_items[size_t(m_index--)].get();
}

void UndoList::pokeItem() {
  if (m_index < count() - 1) ++m_index;
}

void UndoList::clear() {
  m_items.clear();
  m_pending.clear();
  m_pendingReasons.clear();
  m_groupLevel = 0;
  m_index = -1;
  m_savedIndex = -1;
  m_savePointLost = false;
}

void UndoList::setLimit(int32_t value) {
  value = std::clamp(value, 100, 10000);
  if (value == m_limit) return;
  m_items.reserve(size_t(value) + 1);
  m_limit = value;
  if (count() <= m_limit) return;
  auto truncateTo = [this](int32_t n) {
    forgetSlotsFrom(n);
    m_items.erase(m_items.begin() + n, m_items.end());
  };
  // First the undone slots that no redo step can bring back any more.
  const int32_t redoSteps = m_redoList ? m_redoList->index() + 1 : 0;
  truncateTo(m_index + 1 + std::min(redoSteps, count() - 1 - m_index));
  // Then the oldest history.
  if (count() > m_limit) discardOldest(std::min(count() - m_limit, m_index + 1));
  // More undone steps than the limit holds: the ones furthest from the
  // present go here and in the redo list alike, which keeps the two in step.
  if (count() > m_limit) {
    truncateTo(m_limit);
    const int32_t linked = count() - 1 - m_index;
    if (m_redoList && m_redoList->index() + 1 > linked) m_redoList->discardOldest(m_redoList->index() + 1 - linked);
  }
}

void UndoList::discardOldest(int32_t n) {
  n = std::clamp(n, 0, m_index + 1);
  m_items.erase(m_items.begin(), m_items.begin() + n);
  m_index -= n;
  if (m_savePointLost) return;
  m_savedIndex -= n;
  // The save point lay before a discarded record: it can't be reached again.
  if (m_savedIndex < -1) {
    m_savePointLost = true;
    m_savedIndex = -1;
  }
}

void UndoList::forgetSlotsFrom(int32_t first) {
  if (m_savePointLost || m_savedIndex < first) return;
  // Only the undone records up to the save point lead back to it. If none of
  // them changed data, the present is the saved state.
  if (hasDataChange(m_index + 1, m_savedIndex)) {
    m_savePointLost = true;
    m_savedIndex = -1;
  } else {
    m_savedIndex = m_index;
  }
}

bool UndoList::hasDataChange(int32_t from, int32_t to) const {
  from = std::max(from, 0);
  to = std::min(to, count() - 1);
  for (int32_t i = from; i <= to; ++i) {
    if (m_items[size_t(i)]->reason != ecrCaretPos) return true;
  }
  return false;
}

void UndoList::setModified(bool value) {
  if (value) return;
  m_savedIndex = m_index;
  m_savePointLost = false;
}

bool UndoList::modified() const {
  if (m_savePointLost) return true;
  if (m_index >= m_savedIndex) return hasDataChange(m_savedIndex + 1, m_index);
  // Undone past the save point: the undone data changes count as well.
  return hasDataChange(m_index + 1, m_savedIndex);
}
