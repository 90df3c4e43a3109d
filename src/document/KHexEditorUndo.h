#pragma once
// The undo and redo lists of a document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/HexPosition.h"
#include "document/ReplaceChange.h"

class HexDocument;

enum TKHexEditorChangeReason : uint8_t {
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

constexpr bool IsInsertion(TKHexEditorChangeReason r) { return r >= ecrInsertChar && r <= ecrInsertString; }
constexpr bool IsDeletion(TKHexEditorChangeReason r) { return r >= ecrDeleteChar && r <= ecrDeleteString; }

// The reason a record gets when it moves to the other list.
TKHexEditorChangeReason ReverseChangeReason(TKHexEditorChangeReason reason);

struct TKHexEditorChangeItem {
  std::string Data;
  TKHexEditorArea EditArea = eaNone;
  uint32_t Group = 0;
  uint8_t GroupReason = 0;
  bool Inserted = false;
  TKHexEditorChangeReason Reason = ecrCaretPos;
  TKHexEditorSelection SelEnd;
  TKHexEditorSelection SelStart;
  // For ecrReplace: the change that this record's undo (or redo) makes.
  std::unique_ptr<ReplaceChange> Replaced;
};

// Where a change took effect in the buffer: the caret's byte for typed or
// inserted bytes, the low end of the selection for removed ones.
int32_t ChangePosition(const TKHexEditorChangeItem& Item);

// Records up to Index are the history; the slots above Index hold records
// taken back by an undo, which a redo brings back (PokeItem) and a new record
// overwrites.
//
// Nothing here fails half way: an operation that can't get the memory it
// needs raises before it changes anything.
class TKHexEditorChangeList {
 public:
  using TItem = std::unique_ptr<TKHexEditorChangeItem>;

  // Records take the document's cursor; each one recorded is reported to
  // the document (HexDocument::recorded).
  TKHexEditorChangeList(HexDocument* Document, TKHexEditorChangeList* RedoList);
  virtual ~TKHexEditorChangeList() = default;

  // Records a change. A full list makes room by discarding its oldest
  // records, so what stays recorded can always be taken back in order.
  virtual void AddChange(TKHexEditorChangeReason Reason, std::string Data, bool Inserted);
  // AddChange in two steps, for a record that must not fail once its change
  // is made: NewItem takes the memory and the document's cursor and area as
  // they are now; Add records it and can't fail.
  TItem NewItem(TKHexEditorChangeReason Reason, std::string Data, bool Inserted) const;
  void Add(TItem Item);
  virtual void BeginGroup(uint8_t Reason);
  virtual void EndGroup();
  void SetGroupData(uint32_t Group, uint8_t Reason);

  // A command's records: from Defer on, new records wait apart and nothing
  // else changes (the redo list neither), until Commit records them as
  // AddChange would have, or Cancel drops them. A command that fails part
  // way takes its waiting records back from the buffer, newest first.
  void Defer();
  bool Deferring() const { return FDeferring; }
  const std::vector<TItem>& Pending() const { return FPending; }
  // Commits the first Count waiting records (all by default) and drops the
  // rest.
  void Commit(size_t Count = SIZE_MAX);
  void Cancel() { Commit(0); }
  // Drops the newest waiting record, whose change could not be made.
  void WithdrawChange();

  bool CanPop() const { return FIndex >= 0; }
  // The record at Index, which then moves down; null when there is none.
  // The record stays owned by the list.
  TKHexEditorChangeItem* PopItem();
  void PokeItem();
  void Clear();

  int32_t Limit() const { return FLimit; }
  void SetLimit(int32_t Value);
  void SetModified(bool Value);
  // True when the data differs from the save point by a recorded change, in
  // either direction, or when the save point is no longer recorded.
  bool Modified() const;

  int32_t Count() const { return int32_t(FItems.size()); }
  int32_t Index() const { return FIndex; }
  uint32_t GroupCounter() const { return FGroupCounter; }
  int32_t GroupLevel() const { return FGroupLevel; }
  uint8_t GroupReason() const { return FGroupReason; }
  const TKHexEditorChangeItem& Item(int32_t I) const { return *FItems[size_t(I)]; }
  TKHexEditorChangeItem& Item(int32_t I) { return *FItems[size_t(I)]; }
  // The newest record, waiting or not, for the command that made it to
  // complete.
  TKHexEditorChangeItem& Current() {
    return FDeferring && !FPending.empty() ? *FPending.back() : *FItems[size_t(FIndex)];
  }

 private:
  // Records an item; the list holds room for it (see SetLimit).
  void Place(TItem Item);
  // Whether a caret record adds nothing to the newest one.
  bool MergesWithNewest(const TKHexEditorChangeItem& Item) const;
  // Removes the N oldest records (N <= Index + 1).
  void DiscardOldest(int32_t N);
  // Slots from First on (all above Index) are about to be dropped or
  // overwritten; keeps the save point where it can still be reached.
  void ForgetSlotsFrom(int32_t First);
  bool HasDataChange(int32_t From, int32_t To) const;

  HexDocument* FDocument;
  uint32_t FGroupCounter = 0;
  int32_t FGroupLevel = 0;
  uint8_t FGroupReason = 0;
  int32_t FIndex = -1;
  int32_t FSavedIndex = -1;
  bool FSavePointLost = false;
  int32_t FLimit = 1000;
  TKHexEditorChangeList* FRedoList;
  // Never longer than Limit, and always with room for Limit + 1 items, so
  // that recording never has to grow it.
  std::vector<TItem> FItems;
  bool FDeferring = false;
  std::vector<TItem> FPending;
  std::vector<TKHexEditorChangeReason> FPendingReasons;
};
