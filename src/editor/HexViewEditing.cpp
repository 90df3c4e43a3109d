// Typing and editing commands and the buffer primitives under them.

#include <array>
#include <algorithm>
#include <cstring>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"
#include "platform/Errors.h"
#include "platform/Memory.h"

namespace {

// Group reasons of the editing commands; under eoGroupUndo an undo goes on
// through older records of the same reason.
constexpr uint8_t GroupClearSelection = 2;
constexpr uint8_t GroupDelete = 3;
constexpr uint8_t GroupInsertChar = 4;
constexpr uint8_t GroupInsertDigits = 5;
constexpr uint8_t GroupInsertString = 6;

// Closes an undo group on every way out of a command.
class TUndoGroup {
 public:
  TUndoGroup(TKHexEditorChangeList& List, uint8_t Reason) : FList(List) { FList.BeginGroup(Reason); }
  ~TUndoGroup() { FList.EndGroup(); }
  TUndoGroup(const TUndoGroup&) = delete;
  TUndoGroup& operator=(const TUndoGroup&) = delete;

 private:
  TKHexEditorChangeList& FList;
};

// Records a change and makes it, the record's data in hand (commands run
// with their records waiting, see runFramed). A change that fails
// leaves no record behind, so the history never describes bytes that are
// not there.
template <typename TChange>
void Recorded(TKHexEditorChangeList& List, TKHexEditorChangeReason Reason, std::string Data, bool Inserted,
              TChange&& Change) {
  List.AddChange(Reason, std::move(Data), Inserted);
  try {
    Change(List.Pending().back()->Data);
  } catch (...) {
    List.WithdrawChange();
    throw;
  }
}

QString NotEnoughMemoryToInsert(int64_t Count) {
  return HexView::tr("Not enough memory to insert %1.").arg(SizeText(uint64_t(Count)));
}

QString NotEnoughMemoryToDelete(int64_t Count) {
  return HexView::tr("Not enough memory to delete %1.").arg(SizeText(uint64_t(Count)));
}

}  // namespace

// ------------------------------------------------------------ buffer primitives

void HexView::InsertBytes(int32_t At, const std::string& S, int32_t Count) {
  if (S.empty() || Count <= 0) return;
  m_document->insert(At, QByteArrayView(S.data(), std::min<qsizetype>(Count, qsizetype(S.size()))));
}

void HexView::InsertByte(int32_t At, uint8_t B) { InsertBytes(At, std::string(1, char(B)), 1); }

void HexView::DeleteBytes(int32_t At, int32_t Count) { m_document->remove(At, Count); }

void HexView::DeleteByte(int32_t At) { DeleteBytes(At, 1); }

// ------------------------------------------------------------------- typing

void HexView::CmdInsertChar(int32_t Sel, int Value) {
  const int32_t V = Value & 0xFF;
  TUndoGroup group(UndoList(), GroupInsertChar);
  if (Sel > 0) clearSelection();
  ClampSelection(FSelEnd, FEditArea);
  if (FSelEnd.Index < 0) return;
  const int32_t at = FSelEnd.Index;
  const uint8_t Old = Buffer() && at < Size() ? Buffer()[at] : 0;
  // Insert mode makes a byte only at the first digit; overwrite mode only at
  // the end position.
  const bool Insert =
      Empty() || (FSelEnd.Digit == 0 && (!FStates.testFlag(esOverwrite) || at == Size()));
  // A deleted selection always leaves room, or leaves the caret on a digit
  // that is overwritten: only plain typing can be refused, with no change.
  if (Insert) CheckGrowth(Size(), 1);
  NamingOutOfMemory([] { return NotEnoughMemoryToInsert(1); }, [&] {
    Recorded(UndoList(), ecrInsertChar, std::string(1, char(Old)), Insert, [&](const std::string&) {
      if (Insert) {
        InsertByte(at, 0);
      } else {
        Invalidate();
      }
    });
  });
  if (FEditArea == eaDigits) {
    OverwriteByte(at, SetDigit(Buffer()[at], V, FSelEnd.Digit));
    MoveRight();
  } else if (FEditArea == eaText) {
    OverwriteByte(at, uint8_t(V));
    MoveRight();
  }
  UpdateSelection(true, true);
}

namespace {

// Digit values of a digit text, read forward without copying the text.
class TDigitReader {
 public:
  explicit TDigitReader(std::string_view T) : FText(T) {}
  // Called only while digits are left.
  int32_t Next() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
    return FPos < FText.size() ? DigitValue(FText[FPos++]) : -1;
  }
  // The character Offset places ahead, blank or not (0 past the end).
  uint8_t PeekRaw(size_t Offset) const {
    return FPos + Offset < FText.size() ? uint8_t(FText[FPos + Offset]) : 0;
  }
  void Skip(size_t Count) { FPos += Count; }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

}  // namespace

bool HexView::CmdInsertDigits(int32_t Sel, std::string_view T) {
  if (T.empty()) return false;
  const TDigitCount counted = CountDigits(T);
  if (!counted.Valid) return false;
  const int64_t count = counted.Digits;
  int64_t m = count;
  const bool Multi = m >= 2;
  if (Multi && m % 2 != 0) --m;

  TUndoGroup group(UndoList(), GroupInsertDigits);
  if (Sel > 0) clearSelection();
  ClampSelection(FSelEnd, FEditArea);
  if (FSelEnd.Index < 0) return true;
  const int32_t at = FSelEnd.Index;
  const int32_t digit = FSelEnd.Digit;

  TDigitReader reader(T);
  std::string S;
  int64_t k = 0, used = 0;
  bool haveTail = false;
  uint8_t head = 0, tail = 0;
  const bool merge = Buffer() && (!Multi || digit > 0);
  // At the end position there is no byte to merge a lone digit (or blanks)
  // with: a zero byte stands in, and nothing is removed for it.
  const bool removesByte = merge && at < Size();
  if (merge) {
    const uint8_t B = at < Size() ? Buffer()[at] : 0;
    head = B;
    for (int32_t dg = digit; dg <= 1 && k < m; ++dg, ++k) head = SetDigit(head, reader.Next(), dg);
    if (m > k) {
      // The last digits used (an odd one over was dropped) go into the
      // byte's other half, read from the end of the text.
      std::array<int32_t, 2> last{};
      int32_t found = 0;
      int64_t skip = count - m;
      for (size_t i = T.size(); i-- > 0 && found < 2;) {
        const uint8_t v = DigitCodes[uint8_t(T[i])];
        if (v >= 16) continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        last[size_t(found++)] = v;
      }
      tail = B;
      int64_t j = m;
      int32_t n = 0;
      for (int32_t dg = digit - 1; dg >= 0 && j > k; --dg, --j) tail = SetDigit(tail, last[size_t(n++)], dg);
      haveTail = true;
    }
    used = 2;
  }
  const int64_t pairs = Multi ? (m - used) / 2 : 0;
  // Refused before anything is built or changed.
  CheckGrowth(Size() - (removesByte ? 1 : 0), (merge ? 1 : 0) + pairs + (haveTail ? 1 : 0));
  const size_t length = size_t(merge ? 1 : 0) + size_t(pairs) + (haveTail ? 1 : 0);
  NamingOutOfMemory([&] { return NotEnoughMemoryToInsert(int64_t(length)); }, [&] {
    S = NewByteString(length);
    S.resize(length);
    char* out = S.data();
    if (merge) *out++ = char(head);
    for (int64_t i = 0; i < pairs; ++i) {
      // Two digits side by side are the common case; blanks go the slow way.
      const uint8_t hi = reader.PeekRaw(0), lo = reader.PeekRaw(1);
      if ((DigitCodes[hi] | DigitCodes[lo]) < 16) {
        *out++ = char(DigitCodes[hi] * 16 + DigitCodes[lo]);
        reader.Skip(2);
      } else {
        const int32_t h = reader.Next();
        *out++ = char(h * 16 + reader.Next());
      }
    }
    if (haveTail) *out++ = char(tail);

    if (removesByte) {
      Recorded(UndoList(), ecrDeleteChar, std::string(1, char(Buffer()[at])), true,
               [&](const std::string&) { DeleteByte(at); });
    }
    if (!S.empty()) {
      // The bytes move into their undo record and are inserted from there:
      // a large paste is not copied once more.
      const int32_t n = int32_t(S.size());
      Recorded(UndoList(), ecrInsertDigits, std::move(S), true,
               [&](const std::string& bytes) { InsertBytes(at, bytes, n); });
    }
  });
  UpdateSelection(true, true);
  return true;
}

bool HexView::CmdInsertString(int32_t Sel, std::string_view S, std::string* Take) {
  if (S.empty()) return false;
  const int64_t n = int64_t(S.size());
  // The selection goes first; refused before it is deleted.
  CheckGrowth(Size() - Sel, n);
  TUndoGroup group(UndoList(), GroupInsertString);
  if (Sel > 0) clearIndexSelection();
  const int32_t at = FSelEnd.Index;
  if (at < 0 || at > Size()) return true;
  NamingOutOfMemory([&] { return NotEnoughMemoryToInsert(n); }, [&] {
    // A text handed over (by paste) becomes the record as it is.
    std::string bytes = Take ? std::move(*Take) : CopyByteString(S.data(), S.size());
    Recorded(UndoList(), ecrInsertString, std::move(bytes), true,
             [&](const std::string& b) { InsertBytes(at, b, int32_t(n)); });
  });
  UpdateSelection(true, true);
  return true;
}

// ----------------------------------------------------------------- deleting

void HexView::CmdDelete(HexCommand Command, int32_t Sel) {
  if (Sel > 0) {
    clearSelection();
    return;
  }
  TUndoGroup group(UndoList(), GroupDelete);
  UndoList().AddChange(ecrCaretPos, std::string(), true);
  // Only the indexes change; the digits of both ends stay.
  const int32_t lineStart = (FSelEnd.Index / FLineSize) * FLineSize;
  switch (Command) {
    case HexCommand::DeleteLastChar: FSelStart.Index = FSelEnd.Index - 1; break;
    case HexCommand::DeleteChar: FSelStart.Index = FSelEnd.Index + 1; break;
    case HexCommand::DeleteToLineStart: FSelStart.Index = lineStart; break;
    case HexCommand::DeleteToLineEnd: FSelStart.Index = std::min(lineStart + FLineSize, Size()); break;
    case HexCommand::DeleteLine:
      FSelStart.Index = lineStart;
      FSelEnd.Index = std::min(lineStart + FLineSize, Size());
      break;
    default: return;
  }
  clearIndexSelection();
}

void HexView::CmdClearIndexSelection(int32_t Sel) {
  const TKHexEditorSelection lo = SelLow();
  if (lo.Index < 0 || lo.Index > Size()) return;
  const int32_t n = std::min(Sel, Size() - lo.Index);
  if (n > 0) {
    NamingOutOfMemory([&] { return NotEnoughMemoryToDelete(n); }, [&] {
      Recorded(UndoList(), ecrDeleteString, CopyByteString(Buffer() + lo.Index, size_t(n)), true,
               [&](const std::string&) { DeleteBytes(lo.Index, n); });
    });
  }
  FSelEnd = {lo.Index, 0};
  UpdateSelection(true, true);
}

void HexView::CmdClearSelection(int32_t Sel) {
  const TKHexEditorSelection lo = SelLow();
  const TKHexEditorSelection hi = SelHigh();
  if (lo.Digit == 0) {
    clearIndexSelection();
    return;
  }
  // The selection begins at the low digit of byte lo: the digits after it
  // close up as far as whole bytes allow.
  if (!Buffer() || lo.Index < 0 || hi.Index > Size() || hi.Index <= lo.Index) return;
  TUndoGroup group(UndoList(), GroupClearSelection);
  UndoList().AddChange(ecrCaretPos, std::string(), true);
  FSelEnd = {lo.Index + 1, 0};
  FSelStart = FSelEnd;
  int32_t n = Sel;
  uint8_t V;
  if (hi.Digit == 0) {
    --n;
    V = Buffer()[hi.Index - 1];
  } else {
    V = Buffer()[hi.Index];
  }
  NamingOutOfMemory([&] { return NotEnoughMemoryToDelete(Sel); }, [&] {
    if (n > 0) {
      Recorded(UndoList(), ecrDeleteDigits, CopyByteString(Buffer() + lo.Index + 1, size_t(n)), true,
               [&](const std::string&) { DeleteBytes(lo.Index + 1, n); });
    }
    FSelEnd = lo;
    Recorded(UndoList(), ecrInsertChar, std::string(1, char(Buffer()[lo.Index])), false,
             [&](const std::string&) { OverwriteByte(lo.Index, SetDigit(Buffer()[lo.Index], V & 0x0F, 1)); });
  });
  UpdateSelection(true, true);
}

// ---------------------------------------------------------------- selecting

void HexView::CmdSelectAll() {
  UndoList().AddChange(ecrCaretPos, std::string(), true);
  FSelStart = {0, 0};
  FSelEnd = {Size(), 0};
  UpdateSelection(false, true);
}

void HexView::CmdClearAll() {
  selectAll();
  clearIndexSelection();
}
