// Clipboard transfer.

#include "editor/HexViewClipboard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"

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

namespace {

// Fills Change with what a copy of the selection puts on the clipboard.
// Returns false when there is nothing to copy.
bool FillCopy(TClipboardChange& Change, const uint8_t* Buffer, int32_t Size, TKHexEditorArea Area,
              TKHexEditorSelection Lo, TKHexEditorSelection Hi, int32_t Sel, const TKHexEditorCharMapping& Mapping) {
  // The texts are written straight into the clipboard's blocks: a copy of
  // hundreds of MiB makes no further copies of them.
  if (Area == eaDigits) {
    // A selection that runs backwards inside one byte copies its digits as
    // the same selection made forwards does.
    if (Lo.Index == Hi.Index && Lo.Digit > Hi.Digit) std::swap(Lo, Hi);
    const TDigitRange range(Size, Lo, Hi);
    Change.SetText(range.Length(), [&](char* out) { WriteHexText(out, Buffer, range); });
    return true;
  }
  if (Sel <= 0) return false;
  // Both forms in one change: the raw bytes and the shown characters.
  Change.SetData(ClipboardBinaryFormat,
                 std::string_view(reinterpret_cast<const char*>(Buffer) + Lo.Index, size_t(Sel)));
  Change.SetText(size_t(Sel), [&](char* out) { WriteMappedText(out, Buffer, Lo.Index, Hi.Index, Mapping); });
  return true;
}

}  // namespace

bool HexView::PrepareCopy(TClipboardChange& Change, int32_t Sel) {
  const TKHexEditorSelection lo = SelLow(), hi = SelHigh();
  // Named by the bytes selected; the digits area's text is twice as long.
  const uint64_t size = FEditArea == eaDigits ? (TDigitRange(Size(), lo, hi).Length() + 1) / 2 : uint64_t(std::max(Sel, 0));
  return NamingOutOfMemory(
      [&] { return tr("Not enough memory to copy %1 to the clipboard.").arg(SizeText(size)); },
      [&] { return FillCopy(Change, Buffer(), Size(), FEditArea, lo, hi, Sel, FCharMapping); });
}

void HexView::CmdCopy(int32_t Sel) {
  TClipboardChange change;
  // A copy that can't be made leaves the clipboard as it was, and says so.
  if (PrepareCopy(change, Sel)) change.Commit();
}

void HexView::CmdCut(int32_t Sel) {
  TClipboardChange change;
  const bool copied = PrepareCopy(change, Sel);
  // A selection inside one byte is copied but not deleted: clearing needs a
  // whole byte. The clipboard changes only once the bytes are gone: a cut
  // that fails leaves both as they were.
  try {
    clearSelection();
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(tr("Not enough memory to cut %1.").arg(SizeText(uint64_t(Sel))));
  }
  if (copied) change.Commit();
}

void HexView::CmdPaste(int32_t Sel) {
  // The private block first, then text, then whatever the clipboard lists
  // first. A format that holds no bytes pastes nothing. The clipboard is
  // read before the selection goes, so that a paste that can't read it
  // changes nothing.
  std::string S;
  bool text = false;
  if (ClipboardHasFormat(ClipboardBinaryFormat)) {
    S = ClipboardData(ClipboardBinaryFormat);
  } else if (ClipboardHasText()) {
    S = ClipboardAsText();
    text = true;
  } else {
    const std::vector<std::string> formats = ClipboardFormats();
    if (!formats.empty()) S = ClipboardData(formats.front());
  }
  const uint64_t size = S.size();
  // Whatever part of it runs short (the selection's deletion, the
  // insertion), the user sees the paste named.
  try {
    PasteText(Sel, S, text);
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(tr("Not enough memory to paste %1.").arg(SizeText(size)));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(tr("Not enough memory to paste %1.").arg(SizeText(size)));
  }
}

void HexView::PasteText(int32_t Sel, std::string& S, bool Text) {
  const uint64_t size = S.size();
  if (Sel > 0) clearSelection();
  if (S.empty()) return;
  if (Text && FEditArea == eaDigits) {
    const int64_t digits = CountDigits(S).Digits;
    if (insertDigits(QByteArrayView(S.data(), qsizetype(S.size())))) {
      // After what was inserted: a whole byte per digit pair, or the
      // digits of a lone one.
      if (digits >= 2) {
        FSelEnd.Index = int32_t(std::min<int64_t>(int64_t(FSelEnd.Index) + digits / 2, Size()));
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
    // Not digits: the characters as bytes.
  }
  // The bytes read become the undo record as they are.
  runFramed(HexCommand::InsertBytes, [&](int32_t sel) { return CmdInsertString(sel, S, &S); });
  FSelEnd = {int32_t(std::min<int64_t>(int64_t(FSelEnd.Index) + int64_t(size), Size())), 0};
  UpdateSelection(true, true);
}
