// The undo and redo lists.

#include "document/KHexEditorUndo.h"

#include <algorithm>
#include <cstring>

#include "document/HexDocument.h"
#include "platform/Errors.h"
#include "platform/Memory.h"

TKHexEditorChangeReason ReverseChangeReason(TKHexEditorChangeReason reason) {
  switch (reason) {
    case ecrInsertChar: return ecrDeleteChar;
    case ecrInsertDigits: return ecrDeleteDigits;
    case ecrInsertString: return ecrDeleteString;
    case ecrDeleteChar: return ecrInsertChar;
    case ecrDeleteDigits: return ecrInsertDigits;
    case ecrDeleteString: return ecrInsertString;
    default: return reason;
  }
}

int32_t ChangePosition(const TKHexEditorChangeItem& Item) {
  if (IsInsertion(Item.Reason)) return Item.SelEnd.Index;
  return std::min(Item.SelStart.Index, Item.SelEnd.Index);
}

// ------------------------------------------------------------------ the list

TKHexEditorChangeList::TKHexEditorChangeList(HexDocument* Document, TKHexEditorChangeList* RedoList)
    : FDocument(Document), FRedoList(RedoList) {
  FItems.reserve(size_t(FLimit) + 1);
}

TKHexEditorChangeList::TItem TKHexEditorChangeList::NewItem(TKHexEditorChangeReason Reason, std::string Data,
                                                            bool Inserted) const {
  auto item = std::make_unique<TKHexEditorChangeItem>();
  if (FGroupLevel > 0) {
    item->Group = FGroupCounter;
    item->GroupReason = FGroupReason;
  } else {
    item->Group = 0;
    item->GroupReason = Reason;
  }
  item->Reason = Reason;
  const HexCursor cursor = FDocument->cursor();
  item->EditArea = cursor.area;
  item->SelEnd = cursor.selEnd;
  item->SelStart = cursor.selStart;
  item->Data = std::move(Data);
  item->Inserted = Inserted;
  return item;
}

bool TKHexEditorChangeList::MergesWithNewest(const TKHexEditorChangeItem& Item) const {
  // A run of caret movements keeps only the position before the first.
  if (Item.Reason != ecrCaretPos || Item.Inserted) return false;
  if (!FPending.empty()) return FPending.back()->Reason == ecrCaretPos;
  return FIndex >= 0 && FItems[size_t(FIndex)]->Reason == ecrCaretPos;
}

void TKHexEditorChangeList::AddChange(TKHexEditorChangeReason Reason, std::string Data, bool Inserted) {
  Add(NewItem(Reason, std::move(Data), Inserted));
}

void TKHexEditorChangeList::Add(TItem Item) {
  if (MergesWithNewest(*Item)) return;
  if (FDeferring) {
    FPendingReasons.push_back(Item->Reason);
    try {
      FPending.push_back(std::move(Item));
    } catch (...) {
      FPendingReasons.pop_back();
      throw;
    }
    return;
  }
  const TKHexEditorChangeReason reason = Item->Reason;
  Place(std::move(Item));
  FDocument->recorded(this, reason);
}

void TKHexEditorChangeList::Place(TItem Item) {
  if (FIndex >= FLimit - 1) {
    // Full: the oldest group goes (or the oldest record, when one group
    // holds the whole history). Dropping the new record instead would leave
    // the older ones to be replayed on bytes that have moved.
    int32_t n = 1;
    const uint32_t group = FItems.front()->Group;
    if (group != 0) {
      while (n <= FIndex && FItems[size_t(n)]->Group == group) ++n;
      if (n > FIndex) n = 1;
    }
    DiscardOldest(n);
  }
  const int32_t slot = FIndex + 1;
  if (slot < Count()) {
    ForgetSlotsFrom(slot);
    FItems[size_t(slot)] = std::move(Item);
  } else {
    FItems.push_back(std::move(Item));
  }
  FIndex = slot;
  if (FRedoList) FRedoList->Clear();
}

void TKHexEditorChangeList::Defer() {
  FPending.clear();
  FPendingReasons.clear();
  FDeferring = true;
}

void TKHexEditorChangeList::Commit(size_t Count) {
  FDeferring = false;
  std::vector<TItem> pending;
  std::vector<TKHexEditorChangeReason> reasons;
  pending.swap(FPending);
  reasons.swap(FPendingReasons);
  Count = std::min(Count, pending.size());
  for (size_t i = 0; i < Count; ++i) Place(std::move(pending[i]));
  // Once every record is in place: a handler may raise.
  for (size_t i = 0; i < Count; ++i) FDocument->recorded(this, reasons[i]);
}

void TKHexEditorChangeList::BeginGroup(uint8_t Reason) {
  if (FGroupLevel == 0) {
    FGroupReason = Reason;
    ++FGroupCounter;
    if (FGroupCounter == 0) FGroupCounter = 1;
  }
  ++FGroupLevel;
}

void TKHexEditorChangeList::EndGroup() {
  if (FGroupLevel > 0) --FGroupLevel;
}

void TKHexEditorChangeList::SetGroupData(uint32_t Group, uint8_t Reason) {
  FGroupCounter = Group;
  FGroupReason = Reason;
  FGroupLevel = 1;
}

void TKHexEditorChangeList::WithdrawChange() {
  if (FPending.empty()) return;
  FPending.pop_back();
  FPendingReasons.pop_back();
}

TKHexEditorChangeItem* TKHexEditorChangeList::PopItem() {
  if (!CanPop()) return nullptr;
  return FItems[size_t(FIndex--)].get();
}

void TKHexEditorChangeList::PokeItem() {
  if (FIndex < Count() - 1) ++FIndex;
}

void TKHexEditorChangeList::Clear() {
  FItems.clear();
  FPending.clear();
  FPendingReasons.clear();
  FGroupLevel = 0;
  FIndex = -1;
  FSavedIndex = -1;
  FSavePointLost = false;
}

void TKHexEditorChangeList::SetLimit(int32_t Value) {
  Value = std::clamp(Value, 100, 10000);
  if (Value == FLimit) return;
  FItems.reserve(size_t(Value) + 1);
  FLimit = Value;
  if (Count() <= FLimit) return;
  auto truncateTo = [this](int32_t n) {
    ForgetSlotsFrom(n);
    FItems.erase(FItems.begin() + n, FItems.end());
  };
  // First the undone slots that no redo step can bring back any more.
  const int32_t redoSteps = FRedoList ? FRedoList->Index() + 1 : 0;
  truncateTo(FIndex + 1 + std::min(redoSteps, Count() - 1 - FIndex));
  // Then the oldest history.
  if (Count() > FLimit) DiscardOldest(std::min(Count() - FLimit, FIndex + 1));
  // More undone steps than the limit holds: the ones furthest from the
  // present go here and in the redo list alike, which keeps the two in step.
  if (Count() > FLimit) {
    truncateTo(FLimit);
    const int32_t linked = Count() - 1 - FIndex;
    if (FRedoList && FRedoList->Index() + 1 > linked) FRedoList->DiscardOldest(FRedoList->Index() + 1 - linked);
  }
}

void TKHexEditorChangeList::DiscardOldest(int32_t N) {
  N = std::clamp(N, 0, FIndex + 1);
  FItems.erase(FItems.begin(), FItems.begin() + N);
  FIndex -= N;
  if (FSavePointLost) return;
  FSavedIndex -= N;
  // The save point lay before a discarded record: it can't be reached again.
  if (FSavedIndex < -1) {
    FSavePointLost = true;
    FSavedIndex = -1;
  }
}

void TKHexEditorChangeList::ForgetSlotsFrom(int32_t First) {
  if (FSavePointLost || FSavedIndex < First) return;
  // Only the undone records up to the save point lead back to it. If none of
  // them changed data, the present is the saved state.
  if (HasDataChange(FIndex + 1, FSavedIndex)) {
    FSavePointLost = true;
    FSavedIndex = -1;
  } else {
    FSavedIndex = FIndex;
  }
}

bool TKHexEditorChangeList::HasDataChange(int32_t From, int32_t To) const {
  From = std::max(From, 0);
  To = std::min(To, Count() - 1);
  for (int32_t i = From; i <= To; ++i) {
    if (FItems[size_t(i)]->Reason != ecrCaretPos) return true;
  }
  return false;
}

void TKHexEditorChangeList::SetModified(bool Value) {
  if (Value) return;
  FSavedIndex = FIndex;
  FSavePointLost = false;
}

bool TKHexEditorChangeList::Modified() const {
  if (FSavePointLost) return true;
  if (FIndex >= FSavedIndex) return HasDataChange(FSavedIndex + 1, FIndex);
  // Undone past the save point: the undone data changes count as well.
  return HasDataChange(FIndex + 1, FSavedIndex);
}

