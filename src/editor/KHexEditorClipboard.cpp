// Clipboard transfer.

#include "editor/KHexEditorClipboard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

#include "editor/KHexEditor.h"
#include "editor/KHexEditorDigits.h"
#include "platform/Clipboard.h"

namespace {

// The two digits of every byte value.
const std::array<char[2], 256>& DigitPairs() {
  static const std::array<char[2], 256> pairs = [] {
    std::array<char[2], 256> p{};
    for (int b = 0; b < 256; ++b) {
      p[b][0] = HexDigits[b >> 4];
      p[b][1] = HexDigits[b & 15];
    }
    return p;
  }();
  return pairs;
}

// The digit positions, two per byte, from Lo up to Hi; those past Size do
// not exist.
struct TDigitRange {
  int64_t First, End;
  TDigitRange(int32_t Size, TKHexEditorSelection Lo, TKHexEditorSelection Hi)
      : First(std::max<int64_t>(0, int64_t(Lo.Index) * 2 + Lo.Digit)),
        End(std::max(First, std::min<int64_t>(int64_t(Hi.Index) * 2 + Hi.Digit, int64_t(Size) * 2))) {}
  size_t Length() const { return size_t(End - First); }
};

void WriteHexText(char* Out, const uint8_t* Buffer, const TDigitRange& Range) {
  const auto& pairs = DigitPairs();
  int64_t d = Range.First;
  if (d < Range.End && (d & 1)) *Out++ = pairs[Buffer[d >> 1]][1], ++d;
  for (; d + 2 <= Range.End; d += 2, Out += 2) std::memcpy(Out, pairs[Buffer[d >> 1]], 2);
  if (d < Range.End) *Out = pairs[Buffer[d >> 1]][0];
}

void WriteMappedText(char* Out, const uint8_t* Buffer, int32_t From, int32_t To,
                     const TKHexEditorCharMapping& Mapping) {
  for (const uint8_t* in = Buffer + From; in < Buffer + To; ++in) *Out++ = Mapping[*in];
}

}  // namespace

std::string HexText(const uint8_t* Buffer, int32_t Size, TKHexEditorSelection Lo, TKHexEditorSelection Hi) {
  if (!Buffer) return {};
  const TDigitRange range(Size, Lo, Hi);
  std::string text(range.Length(), '\0');
  WriteHexText(text.data(), Buffer, range);
  return text;
}

void TKCustomHexEditor::CmdCopy(int32_t Sel) {
  TKHexEditorSelection lo = SelLow();
  TKHexEditorSelection hi = SelHigh();
  // The texts are written straight into the clipboard's blocks: a copy of
  // hundreds of MiB makes no further copies of them.
  if (FEditArea == eaDigits) {
    // A selection that runs backwards inside one byte copies its digits as
    // the same selection made forwards does.
    if (lo.Index == hi.Index && lo.Digit > hi.Digit) std::swap(lo, hi);
    const TDigitRange range(FSize, lo, hi);
    try {
      TClipboardChange change;
      change.SetText(range.Length(), [&](char* out) { WriteHexText(out, FBuffer, range); });
      change.Commit();
    } catch (const std::exception&) {
      // A copy that can't be placed leaves the clipboard as it was.
    }
  } else if (Sel > 0) {
    try {
      // Both forms in one change: the raw bytes and the shown characters.
      TClipboardChange change;
      change.SetData(ClipboardBinaryFormat,
                     std::string_view(reinterpret_cast<const char*>(FBuffer) + lo.Index, size_t(Sel)));
      change.SetText(size_t(Sel),
                     [&](char* out) { WriteMappedText(out, FBuffer, lo.Index, hi.Index, FCharMapping); });
      change.Commit();
    } catch (const std::exception&) {
      // As above.
    }
  }
}

void TKCustomHexEditor::CmdCut(int32_t) {
  ExecuteCommand(ecCopy);
  // A selection inside one byte is copied but not deleted: clearing needs a
  // whole byte.
  ExecuteCommand(ecClearSelection);
}

void TKCustomHexEditor::CmdPaste(int32_t Sel) {
  if (Sel > 0) ExecuteCommand(ecClearSelection);
  if (ClipboardFormatCount() == 0) return;

  // The private block first, then text, then whatever the clipboard lists
  // first. A format that holds no bytes pastes nothing.
  std::string S;
  if (ClipboardHasFormat(ClipboardBinaryFormat)) {
    S = ClipboardData(ClipboardBinaryFormat);
  } else if (ClipboardHasText()) {
    S = ClipboardAsText();
    if (S.empty()) return;
    if (FEditArea == eaDigits) {
      const int64_t digits = CountDigits(S).Digits;
      if (ExecuteCommand(ecInsertDigits, &S)) {
        // After what was inserted: a whole byte per digit pair, or the
        // digits of a lone one.
        if (digits >= 2) {
          FSelEnd.Index = int32_t(std::min<int64_t>(int64_t(FSelEnd.Index) + digits / 2, FSize));
        } else {
          FSelEnd.Digit += int32_t(digits);
          if (FSelEnd.Digit >= 2) {
            FSelEnd.Index += 1;
            FSelEnd.Digit %= 2;
          }
        }
        UpdateSelection(true, true);
        return;
      }
    }
    // Not digits (or not the digits area): the characters as bytes.
  } else {
    const std::vector<std::string> formats = ClipboardFormats();
    if (!formats.empty()) S = ClipboardData(formats.front());
  }
  if (S.empty()) return;
  ExecuteCommand(ecInsertString, &S);
  FSelEnd = {int32_t(std::min<int64_t>(int64_t(FSelEnd.Index) + int64_t(S.size()), FSize)), 0};
  UpdateSelection(true, true);
}
