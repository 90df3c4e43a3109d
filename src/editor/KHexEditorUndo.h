#pragma once
// The undo and redo lists of the hex-editor control.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/KHexEditorTypes.h"

class TKCustomHexEditor;

enum TKHexEditorChangeReason : uint8_t {
  ecrCaretPos = 0,
  ecrInsertChar = 1,
  ecrInsertDigits = 2,
  ecrInsertString = 3,
  ecrDeleteChar = 4,
  ecrDeleteDigits = 5,
  ecrDeleteString = 6,
};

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
};

class TKHexEditorChangeList {
 public:
  using TChangeEvent = std::function<void(TKHexEditorChangeList* Sender, TKHexEditorChangeReason Reason)>;

  TKHexEditorChangeList(TKCustomHexEditor* Editor, TKHexEditorChangeList* RedoList);
  virtual ~TKHexEditorChangeList() = default;

  virtual void AddChange(TKHexEditorChangeReason Reason, const std::string& Data, bool Inserted);
  virtual void BeginGroup(uint8_t Reason);
  virtual void EndGroup();
  void SetGroupData(uint32_t Group, uint8_t Reason);

  bool CanPop() const { return FIndex >= 0; }
  // The record at Index, which then moves down; null when there is none.
  // The record stays owned by the list.
  TKHexEditorChangeItem* PopItem();
  void PokeItem();
  void Clear();

  int32_t Limit() const { return FLimit; }
  void SetLimit(int32_t Value);
  void SetModified(bool Value);
  bool Modified() const;

  int32_t Count() const { return int32_t(FItems.size()); }
  int32_t Index() const { return FIndex; }
  int32_t SavedIndex() const { return FSavedIndex; }
  uint32_t GroupCounter() const { return FGroupCounter; }
  int32_t GroupLevel() const { return FGroupLevel; }
  const TKHexEditorChangeItem& Item(int32_t I) const { return *FItems[size_t(I)]; }

  TChangeEvent OnChange;

 private:
  TKCustomHexEditor* FEditor;
  uint32_t FGroupCounter = 0;
  int32_t FGroupLevel = 0;
  uint8_t FGroupReason = 0;
  int32_t FIndex = -1;
  int32_t FSavedIndex = -1;
  int32_t FLimit = 1000;
  TKHexEditorChangeList* FRedoList;
  std::vector<std::unique_ptr<TKHexEditorChangeItem>> FItems;
};
