#pragma once
// The undo and redo lists of the hex-editor control.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "editor/KHexEditorTypes.h"
#include "editor/ReplaceChange.h"

class TKCustomHexEditor;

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
class TKHexEditorChangeList {
 public:
  using TChangeEvent = std::function<void(TKHexEditorChangeList* Sender, TKHexEditorChangeReason Reason)>;

  TKHexEditorChangeList(TKCustomHexEditor* Editor, TKHexEditorChangeList* RedoList);
  virtual ~TKHexEditorChangeList() = default;

  // Records a change. A full list makes room by discarding its oldest
  // records, so what stays recorded can always be taken back in order.
  virtual void AddChange(TKHexEditorChangeReason Reason, std::string Data, bool Inserted);
  virtual void BeginGroup(uint8_t Reason);
  virtual void EndGroup();
  void SetGroupData(uint32_t Group, uint8_t Reason);
  // Takes back the newest record when the change it describes could not be
  // made (the buffer could not grow).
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
  // The newest record (at Index), for the command that made it to complete.
  TKHexEditorChangeItem& Current() { return *FItems[size_t(FIndex)]; }

  TChangeEvent OnChange;

 private:
  // Removes the N oldest records (N <= Index + 1).
  void DiscardOldest(int32_t N);
  // Slots from First on (all above Index) are about to be dropped or
  // overwritten; keeps the save point where it can still be reached.
  void ForgetSlotsFrom(int32_t First);
  bool HasDataChange(int32_t From, int32_t To) const;

  TKCustomHexEditor* FEditor;
  uint32_t FGroupCounter = 0;
  int32_t FGroupLevel = 0;
  uint8_t FGroupReason = 0;
  int32_t FIndex = -1;
  int32_t FSavedIndex = -1;
  bool FSavePointLost = false;
  int32_t FLimit = 1000;
  TKHexEditorChangeList* FRedoList;
  std::deque<std::unique_ptr<TKHexEditorChangeItem>> FItems;
};
