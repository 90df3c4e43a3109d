#pragma once
// The undo and redo lists of a document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/HexPosition.h"
#include "document/ReplaceChange.h"
#include "storage/ByteStorage.h"

class HexDocument;

enum UndoReason : uint8_t {
  ecrCaretPos = 0,
  ecrInsertChar = 1,
  ecrInsertDigits = 2,
  ecrInsertString = 3,
  ecrDeleteChar = 4,
  ecrDeleteDigits = 5,
  ecrDeleteString = 6,
  // A run of Replace: the record's Replaced change takes it back. Undo and
  // redo move that change from one list to the other.
  ecrReplace = 7,
};

constexpr bool isInsertion(UndoReason r) { return r >= ecrInsertChar && r <= ecrInsertString; }
constexpr bool isDeletion(UndoReason r) { return r >= ecrDeleteChar && r <= ecrDeleteString; }

// The reason a record gets when it moves to the other list.
UndoReason reverseChangeReason(UndoReason reason);

struct UndoRecord {
  // The bytes the change moved: those inserted, those removed, or the one a
  // typed byte replaced. A fragment (storage/ByteStorage.h): the record of
  // bytes taken out of a file holds pieces of it, not a copy, so deleting
  // gigabytes and undoing it moves pieces.
  Fragment data;
  EditArea editArea = eaNone;
  uint32_t group = 0;
  uint8_t groupReason = 0;
  bool inserted = false;
  UndoReason reason = ecrCaretPos;
  HexPosition selEnd;
  HexPosition selStart;
  // For ecrReplace: the change that this record's undo (or redo) makes.
  std::unique_ptr<ReplaceChange> replaced;
};

// Where a change took effect in the buffer: the caret's byte for typed or
// inserted bytes, the low end of the selection for removed ones.
int64_t changePosition(const UndoRecord& item);

// Records up to Index are the history; the slots above Index hold records
// taken back by an undo, which a redo brings back (pokeItem) and a new record
// overwrites.
//
// Nothing here fails half way: an operation that can't get the memory it
// needs raises before it changes anything.
class UndoList {
 public:
  using Item = std::unique_ptr<UndoRecord>;

  // Records take the document's cursor; each one recorded is reported to
  // the document (HexDocument::recorded).
  UndoList(HexDocument* document, UndoList* redoList);
  virtual ~UndoList() = default;

  // Records a change. A full list makes room by discarding its oldest
  // records, so what stays recorded can always be taken back in order.
  virtual void addChange(UndoReason reason, Fragment data, bool inserted);
  // addChange in two steps, for a record that must not fail once its change
  // is made: newItem takes the memory and the document's cursor and area as
  // they are now; Add records it and can't fail.
  Item newItem(UndoReason reason, Fragment data, bool inserted) const;
  void add(Item item);
  virtual void beginGroup(uint8_t reason);
  virtual void endGroup();
  void setGroupData(uint32_t group, uint8_t reason);

  // A command's records: from Defer on, new records wait apart and nothing
  // else changes (the redo list neither), until Commit records them as
  // addChange would have, or Cancel drops them. A command that fails part
  // way takes its waiting records back from the buffer, newest first.
  void defer();
  bool deferring() const { return m_deferring; }
  const std::vector<Item>& pending() const { return m_pending; }
  // Commits the first Count waiting records (all by default) and drops the
  // rest.
  void commit(size_t count = SIZE_MAX);
  void cancel() { commit(0); }
  // Drops the newest waiting record, whose change could not be made.
  void withdrawChange();

  bool canPop() const { return m_index >= 0; }
  // The record at Index, which then moves down; null when there is none.
  // The record stays owned by the list.
  UndoRecord* popItem();
  void pokeItem();
  void clear();

  int32_t limit() const { return m_limit; }
  void setLimit(int32_t value);
  void setModified(bool value);
  // True when the data differs from the save point by a recorded change, in
  // either direction, or when the save point is no longer recorded.
  bool modified() const;

  int32_t count() const { return int32_t(m_items.size()); }
  int32_t index() const { return m_index; }
  uint32_t groupCounter() const { return m_groupCounter; }
  int32_t groupLevel() const { return m_groupLevel; }
  uint8_t groupReason() const { return m_groupReason; }
  const UndoRecord& item(int32_t i) const { return *m_items[size_t(i)]; }
  UndoRecord& item(int32_t i) { return *m_items[size_t(i)]; }
  // The newest record, waiting or not, for the command that made it to
  // complete.
  UndoRecord& current() { return m_deferring && !m_pending.empty() ? *m_pending.back() : *m_items[size_t(m_index)]; }

 private:
  // Records an item; the list holds room for it (see setLimit).
  void place(Item item);
  // Whether a caret record adds nothing to the newest one.
  bool mergesWithNewest(const UndoRecord& item) const;
  // Removes the N oldest records (N <= Index + 1).
  void discardOldest(int32_t n);
  // Slots from First on (all above Index) are about to be dropped or
  // overwritten; keeps the save point where it can still be reached.
  void forgetSlotsFrom(int32_t first);
  bool hasDataChange(int32_t from, int32_t to) const;

  HexDocument* m_document;
  uint32_t m_groupCounter = 0;
  int32_t m_groupLevel = 0;
  uint8_t m_groupReason = 0;
  int32_t m_index = -1;
  int32_t m_savedIndex = -1;
  bool m_savePointLost = false;
  int32_t m_limit = 1000;
  UndoList* m_redoList;
  // Never longer than Limit, and always with room for Limit + 1 items, so
  // that recording never has to grow it.
  std::vector<Item> m_items;
  bool m_deferring = false;
  std::vector<Item> m_pending;
  std::vector<UndoReason> m_pendingReasons;
};
