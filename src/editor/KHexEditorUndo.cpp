// The undo and redo lists, and the undo and redo commands.

#include "editor/KHexEditorUndo.h"

#include <algorithm>
#include <cstring>

#include "editor/KHexEditor.h"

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
    : FEditor(Editor), FRedoList(RedoList) {}

void TKHexEditorChangeList::AddChange(TKHexEditorChangeReason Reason, std::string Data, bool Inserted) {
  // A run of caret movements keeps only the position before the first.
  if (Reason == ecrCaretPos && !Inserted && FIndex >= 0 && FItems[size_t(FIndex)]->Reason == ecrCaretPos) return;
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
  } else {
    FItems.push_back(std::make_unique<TKHexEditorChangeItem>());
  }
  FIndex = slot;
  TKHexEditorChangeItem& item = *FItems[size_t(slot)];
  if (FGroupLevel > 0) {
    item.Group = FGroupCounter;
    item.GroupReason = FGroupReason;
  } else {
    item.Group = 0;
    item.GroupReason = Reason;
  }
  item.Reason = Reason;
  item.EditArea = FEditor->EditArea();
  item.SelEnd = FEditor->SelEnd();
  item.SelStart = FEditor->SelStart();
  item.Data = std::move(Data);
  item.Inserted = Inserted;
  item.Replaced.reset();
  if (FRedoList) FRedoList->Clear();
  if (OnChange) OnChange(this, Reason);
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
  if (FIndex >= 0) --FIndex;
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
  FGroupLevel = 0;
  FIndex = -1;
  FSavedIndex = -1;
  FSavePointLost = false;
}

void TKHexEditorChangeList::SetLimit(int32_t Value) {
  if (Value == FLimit) return;
  FLimit = std::clamp(Value, 100, 10000);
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
  for (int32_t i = 0; i < N; ++i) FItems.pop_front();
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

}  // namespace

void TKCustomHexEditor::MoveReplacement(TKHexEditorChangeItem& From, TKHexEditorChangeItem& To) {
  if (!From.Replaced) return;
  auto back = std::make_unique<ReplaceChange>();
  *back = From.Replaced->applyTo(FBuffer, FSize);
  From.Replaced.reset();
  To.Replaced = std::move(back);
  UpdateScrollRange();
  Invalidate();
}

void TKCustomHexEditor::CmdUndo() {
  TKHexEditorChangeItem* Item = FUndoList->PopItem();
  if (!Item) return;
  const uint8_t firstGroupReason = Item->GroupReason;
  while (Item) {
    // Everything needed from the record is read before OnChange handlers run.
    const TKHexEditorChangeReason reason = Item->Reason;
    const uint32_t group = Item->Group;
    const int32_t at = ChangePosition(*Item);
    const int32_t length = int32_t(Item->Data.size());
    const int32_t count = std::clamp(FSize - at, 0, length);

    FRedoList->SetGroupData(group, Item->GroupReason);
    if (IsInsertion(reason)) {
      std::string now;
      if (FBuffer && count > 0) now.assign(reinterpret_cast<const char*>(FBuffer) + at, size_t(count));
      FRedoList->AddChange(ReverseChangeReason(reason), std::move(now), Item->Inserted);
    } else if (IsDeletion(reason)) {
      FRedoList->AddChange(ReverseChangeReason(reason), Item->Data, true);
    } else {
      FRedoList->AddChange(ReverseChangeReason(reason), std::string(), true);
    }

    const TKHexEditorSelection oldStart = FSelStart, oldEnd = FSelEnd;
    const TKHexEditorArea oldArea = FEditArea;
    FSelEnd = Item->SelEnd;
    FSelStart = Item->SelStart;
    FEditArea = Item->EditArea;
    try {
      if (IsInsertion(reason)) {
        if (Item->Inserted) {
          DeleteBytes(at, length);
        } else if (FBuffer && count > 0) {
          std::memcpy(FBuffer + at, Item->Data.data(), size_t(count));
          Invalidate();
        }
      } else if (IsDeletion(reason)) {
        InsertBytes(at, Item->Data, length);
      } else if (reason == ecrReplace) {
        MoveReplacement(*Item, FRedoList->Current());
      }
    } catch (...) {
      // The buffer is as it was: so are both lists and the selection.
      FRedoList->WithdrawChange();
      FUndoList->PokeItem();
      FSelStart = oldStart;
      FSelEnd = oldEnd;
      FEditArea = oldArea;
      throw;
    }
    UpdateEditArea();
    UpdateSelection(false, false);
    if (reason != ecrCaretPos) DoChange();

    TKHexEditorChangeItem* Next = FUndoList->PopItem();
    if (Next && !ContinuesStep(*Next, group, firstGroupReason, FOptions.Contains(eoGroupUndo))) {
      FUndoList->PokeItem();
      Next = nullptr;
    }
    Item = Next;
  }
  if (!CaretInView()) ExecuteCommand(ecScrollCenter);
}

void TKCustomHexEditor::CmdRedo() {
  TKHexEditorChangeItem* Item = FRedoList->PopItem();
  if (!Item) return;
  const uint8_t firstGroupReason = Item->GroupReason;
  while (Item) {
    const TKHexEditorChangeReason reason = Item->Reason;
    const uint32_t group = Item->Group;
    const int32_t length = int32_t(Item->Data.size());

    // The undo record that this step reverses becomes current again; it
    // says where the change goes, even when the caret moved since the undo.
    const int32_t before = FUndoList->Index();
    FUndoList->PokeItem();
    int32_t at = SelLow().Index;
    if (FUndoList->Index() != before) {
      const TKHexEditorChangeItem& undone = FUndoList->Item(FUndoList->Index());
      if (undone.Reason == ReverseChangeReason(reason)) at = ChangePosition(undone);
    }
    try {
      if (reason == ecrReplace) {
        if (FUndoList->Index() != before) MoveReplacement(*Item, FUndoList->Current());
      } else if (IsInsertion(reason)) {
        DeleteBytes(at, length);
      } else if (IsDeletion(reason)) {
        if (Item->Inserted) {
          InsertBytes(at, Item->Data, length);
        } else if (FBuffer) {
          const int32_t count = std::clamp(FSize - at, 0, length);
          if (count > 0) std::memcpy(FBuffer + at, Item->Data.data(), size_t(count));
          Invalidate();
        }
      }
    } catch (...) {
      if (FUndoList->Index() != before) FUndoList->WithdrawChange();
      FRedoList->PokeItem();
      throw;
    }
    FSelEnd = Item->SelEnd;
    FSelStart = Item->SelStart;
    FEditArea = Item->EditArea;
    UpdateEditArea();
    UpdateSelection(false, false);
    if (reason != ecrCaretPos) DoChange();

    TKHexEditorChangeItem* Next = FRedoList->PopItem();
    if (Next && !ContinuesStep(*Next, group, firstGroupReason, FOptions.Contains(eoGroupUndo))) {
      FRedoList->PokeItem();
      Next = nullptr;
    }
    Item = Next;
  }
  if (!CaretInView()) ExecuteCommand(ecScrollCenter);
}
