// The undo and redo lists, and the undo and redo commands.

#include "editor/KHexEditorUndo.h"

#include <algorithm>
#include <cstring>

#include "editor/KHexEditor.h"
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

namespace {

bool IsInsertion(TKHexEditorChangeReason r) { return r >= ecrInsertChar && r <= ecrInsertString; }
bool IsDeletion(TKHexEditorChangeReason r) { return r >= ecrDeleteChar && r <= ecrDeleteString; }

}  // namespace

int32_t ChangePosition(const TKHexEditorChangeItem& Item) {
  if (IsInsertion(Item.Reason)) return Item.SelEnd.Index;
  return std::min(Item.SelStart.Index, Item.SelEnd.Index);
}

// ------------------------------------------------------------------ the list

TKHexEditorChangeList::TKHexEditorChangeList(TKCustomHexEditor* Editor, TKHexEditorChangeList* RedoList)
    : FEditor(Editor), FRedoList(RedoList) {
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
  item->EditArea = FEditor->EditArea();
  item->SelEnd = FEditor->SelEnd();
  item->SelStart = FEditor->SelStart();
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
  if (OnChange) OnChange(this, reason);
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
  if (OnChange) {
    for (size_t i = 0; i < Count; ++i) OnChange(this, reasons[i]);
  }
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

// ---------------------------------------------------------- undo and redo

namespace {

// Whether an undo or redo step goes on with the record Next. Every run of
// Replace is a step of its own, even beside another one.
bool ContinuesStep(const TKHexEditorChangeItem& Next, uint32_t Group, uint8_t FirstGroupReason, bool GroupUndo) {
  if (Next.Reason == ecrReplace) return false;
  return (Group != 0 && Group == Next.Group) || (GroupUndo && FirstGroupReason == Next.GroupReason);
}

// The records one undo or redo step takes from the top of List, the bytes
// they hold, and how much the buffer grows on the way.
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

}  // namespace

void TKCustomHexEditor::MoveReplacement(TKHexEditorChangeItem& From, TKHexEditorChangeItem* To) {
  if (!From.Replaced) return;
  // Had before the change: handing the way back over can't fail.
  std::unique_ptr<ReplaceChange> back = To ? std::make_unique<ReplaceChange>() : nullptr;
  ReplaceChange made = From.Replaced->applyTo(FBuffer, FSize);
  From.Replaced.reset();
  if (To) {
    *back = std::move(made);
    To->Replaced = std::move(back);
  }
  if (FTakingBack) return;
  UpdateScrollRange();
  Invalidate();
}

void TKCustomHexEditor::TakeBack(TKHexEditorChangeItem& Item) {
  if (Item.Reason == ecrReplace) {
    MoveReplacement(Item, nullptr);
    return;
  }
  const int32_t at = ChangePosition(Item);
  const int32_t length = int32_t(Item.Data.size());
  if (IsInsertion(Item.Reason)) {
    if (Item.Inserted) {
      DeleteBytes(at, length);
    } else {
      const int32_t count = std::clamp(FSize - at, 0, length);
      if (FBuffer && count > 0) {
        std::memcpy(FBuffer + at, Item.Data.data(), size_t(count));
        if (!FTakingBack) Invalidate();
      }
    }
  } else if (IsDeletion(Item.Reason)) {
    InsertBytes(at, Item.Data, length);
  }
}

void TKCustomHexEditor::UndoRecord() {
  TKHexEditorChangeItem* item = FUndoList->PopItem();
  const TKHexEditorChangeReason reason = item->Reason;
  const int32_t at = ChangePosition(*item);
  const int32_t length = int32_t(item->Data.size());
  const int32_t count = std::clamp(FSize - at, 0, length);
  // The redo record holds the bytes the buffer has now. Those of deleted and
  // inserted bytes are the record's own, which move over; a typed
  // character's record holds the byte it replaced, and the two keep their
  // own single bytes.
  const bool moves =
      reason != ecrInsertChar && (IsDeletion(reason) || (IsInsertion(reason) && item->Inserted && count == length));
  try {
    std::string now;
    if (IsInsertion(reason) && !moves && FBuffer && count > 0)
      now = CopyByteString(FBuffer + at, size_t(count));
    FRedoList->SetGroupData(item->Group, item->GroupReason);
    // It takes the selection from before this record's is restored.
    TKHexEditorChangeList::TItem redo =
        FRedoList->NewItem(ReverseChangeReason(reason), std::string(), IsInsertion(reason) ? item->Inserted : true);
    if (reason == ecrReplace) {
      MoveReplacement(*item, redo.get());
    } else {
      TakeBack(*item);
    }
    redo->Data = moves ? std::move(item->Data) : std::move(now);
    FRedoList->Add(std::move(redo));
  } catch (...) {
    FUndoList->PokeItem();
    throw;
  }
  FSelEnd = item->SelEnd;
  FSelStart = item->SelStart;
  FEditArea = item->EditArea;
  UpdateEditArea();
  UpdateSelection(false, false);
  if (reason != ecrCaretPos) DoChange();
}

void TKCustomHexEditor::RedoRecord() {
  TKHexEditorChangeItem* item = FRedoList->PopItem();
  const TKHexEditorChangeReason reason = item->Reason;
  const int32_t length = int32_t(item->Data.size());
  // The undo record that this step reverses becomes current again; it
  // says where the change goes, even when the caret moved since the undo.
  const int32_t before = FUndoList->Index();
  FUndoList->PokeItem();
  TKHexEditorChangeItem* undone = FUndoList->Index() != before ? &FUndoList->Item(FUndoList->Index()) : nullptr;
  if (undone && undone->Reason != ReverseChangeReason(reason)) undone = nullptr;
  const int32_t at = undone ? ChangePosition(*undone) : SelLow().Index;
  try {
    if (reason == ecrReplace) {
      // Without its undo record there is nowhere to keep the way back.
      if (undone) MoveReplacement(*item, undone);
    } else if (IsInsertion(reason)) {
      DeleteBytes(at, length);
    } else if (IsDeletion(reason)) {
      if (item->Inserted) {
        InsertBytes(at, item->Data, length);
      } else if (FBuffer) {
        const int32_t count = std::clamp(FSize - at, 0, length);
        if (count > 0) std::memcpy(FBuffer + at, item->Data.data(), size_t(count));
        Invalidate();
      }
    }
  } catch (...) {
    if (FUndoList->Index() != before) FUndoList->PopItem();
    FRedoList->PokeItem();
    throw;
  }
  // The bytes its undo moved into this record go back.
  if (undone && undone->Data.empty()) undone->Data = std::move(item->Data);
  FSelEnd = item->SelEnd;
  FSelStart = item->SelStart;
  FEditArea = item->EditArea;
  UpdateEditArea();
  UpdateSelection(false, false);
  if (reason != ecrCaretPos) DoChange();
}

void TKCustomHexEditor::CmdUndo() { RunStep(false); }

void TKCustomHexEditor::CmdRedo() { RunStep(true); }

void TKCustomHexEditor::RunStep(bool Redo) {
  const TStep step = StepOf(Redo ? *FRedoList : *FUndoList, FOptions.Contains(eoGroupUndo), Redo);
  if (step.Records == 0) return;
  // One record forward, or back (the other way).
  const auto record = [this, Redo](bool Back) { Redo != Back ? RedoRecord() : UndoRecord(); };
  NamingOutOfMemory(
      [&] {
        return (Redo ? tr("Not enough memory to redo a change of %1.") : tr("Not enough memory to undo a change of %1."))
            .arg(SizeText(step.Bytes));
      },
      [&] {
        CheckAvailable(step.Growth);
        const TCommandStart start{FSelStart, FSelEnd, FEditArea, FTopLine, FLeftChar};
        int32_t done = 0;
        try {
          for (; done < step.Records; ++done) record(false);
        } catch (...) {
          // Part of the step is made: taken back, nothing has changed. Each
          // record taken back restores its own selection; the caret may have
          // moved since without a record.
          const TUsingReserve reserve;
          while (done-- > 0) record(true);
          ReturnTo(start);
          throw;
        }
      });
  if (!CaretInView()) scrollCenter();
}
