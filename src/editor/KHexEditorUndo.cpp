// The undo and redo lists, and the undo and redo commands.

#include "editor/KHexEditorUndo.h"

#include <algorithm>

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

TKHexEditorChangeList::TKHexEditorChangeList(TKCustomHexEditor* Editor, TKHexEditorChangeList* RedoList)
    : FEditor(Editor), FRedoList(RedoList) {}

void TKHexEditorChangeList::AddChange(TKHexEditorChangeReason Reason, const std::string& Data, bool Inserted) {
  if (Reason == ecrCaretPos && !Inserted && FIndex >= 0 && FItems[size_t(FIndex)]->Reason == ecrCaretPos) return;
  if (FIndex >= FLimit - 1) return;
  if (FIndex < Count() - 1) {
    ++FIndex;
  } else {
    FItems.push_back(std::make_unique<TKHexEditorChangeItem>());
    FIndex = Count() - 1;
  }
  TKHexEditorChangeItem& item = *FItems[size_t(FIndex)];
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
  item.Data = Data;
  item.Inserted = Inserted;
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
}

void TKHexEditorChangeList::SetLimit(int32_t Value) {
  if (Value == FLimit) return;
  FLimit = std::clamp(Value, 100, 10000);
  if (Count() > FLimit) FItems.erase(FItems.begin(), FItems.begin() + (Count() - FLimit));
  FIndex = std::min(FIndex, FLimit - 1);
}

void TKHexEditorChangeList::SetModified(bool Value) {
  if (!Value) FSavedIndex = FIndex;
}

bool TKHexEditorChangeList::Modified() const {
  if (FIndex <= FSavedIndex) return false;
  for (int32_t i = FSavedIndex + 1; i <= FIndex; ++i) {
    if (FItems[size_t(i)]->Reason != ecrCaretPos) return true;
  }
  return false;
}

// Placeholder bodies until undo and redo are built.
void TKCustomHexEditor::CmdUndo() {}
void TKCustomHexEditor::CmdRedo() {}
