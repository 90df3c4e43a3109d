// Clipboard transfer.

#include "editor/HexViewClipboard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

#include <QMetaMethod>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"

namespace {

// The two digits of every byte value.
const std::array<char[2], 256>& digitPairs() {
  static const std::array<char[2], 256> pairs = [] {
    std::array<char[2], 256> p{};
    for (int b = 0; b < 256; ++b) {
      p[b][0] = hexDigits[b >> 4];
      p[b][1] = hexDigits[b & 15];
    }
    return p;
  }();
  return pairs;
}

// The digit positions, two per byte, from Lo up to Hi; those past Size do
// not exist.
struct DigitRange {
  int64_t first, end;
  DigitRange(int64_t size, HexPosition lo, HexPosition hi)
      : first(std::max<int64_t>(0, int64_t(lo.index) * 2 + lo.digit)),
        end(std::max(first, std::min<int64_t>(int64_t(hi.index) * 2 + hi.digit, int64_t(size) * 2))) {}
  size_t length() const { return size_t(end - first); }
};

// The digits in range of count bytes that start at first (digit positions
// count from the start of the data).
char* writeHexDigits(char* out, const uint8_t* bytes, int64_t first, int64_t count, const DigitRange& range) {
  const auto& pairs = digitPairs();
  int64_t d = std::max(range.first, first * 2);
  const int64_t end = std::min(range.end, (first + count) * 2);
  if (d < end && (d & 1)) *out++ = pairs[bytes[(d >> 1) - first]][1], ++d;
  for (; d + 2 <= end; d += 2, out += 2) std::memcpy(out, pairs[bytes[(d >> 1) - first]], 2);
  if (d < end) *out++ = pairs[bytes[(d >> 1) - first]][0];
  return out;
}

void writeHexText(char* out, const HexDocument& document, const DigitRange& range) {
  if (range.end <= range.first) return;
  const int64_t first = range.first / 2;
  document.visit(first, (range.end + 1) / 2 - first, [&](qint64 offset, const uint8_t* bytes, qint64 count) {
    out = writeHexDigits(out, bytes, offset, count, range);
  });
}

void writeMappedText(char* out, const HexDocument& document, int64_t from, int64_t to, const CharMapping& mapping) {
  document.visit(from, to - from, [&](qint64, const uint8_t* bytes, qint64 count) {
    for (const uint8_t* in = bytes; in < bytes + count; ++in) *out++ = mapping[*in];
  });
}

void writeBytes(char* out, const HexDocument& document, int64_t from, int64_t count) {
  document.visit(from, count, [&](qint64, const uint8_t* bytes, qint64 n) {
    std::memcpy(out, bytes, size_t(n));
    out += n;
  });
}

}  // namespace

std::string hexText(const uint8_t* buffer, int64_t size, HexPosition lo, HexPosition hi) {
  if (!buffer) return {};
  const DigitRange range(size, lo, hi);
  std::string text(range.length(), '\0');
  writeHexDigits(text.data(), buffer, 0, size, range);
  return text;
}

namespace {

// Fills change with what a copy of the selection puts on the clipboard.
// Returns false when there is nothing to copy.
bool fillCopy(ClipboardChange& change, const HexDocument& document, EditArea area, HexPosition lo, HexPosition hi,
              int64_t sel, const CharMapping& mapping) {
  // The texts are written straight into the clipboard's blocks: a copy of
  // hundreds of MiB makes no further copies of them.
  if (area == eaDigits) {
    // A selection that runs backwards inside one byte copies its digits as
    // the same selection made forwards does.
    if (lo.index == hi.index && lo.digit > hi.digit) std::swap(lo, hi);
    const DigitRange range(document.size(), lo, hi);
    change.setText(range.length(), [&](char* out) { writeHexText(out, document, range); });
    return true;
  }
  if (sel <= 0) return false;
  // Both forms in one change: the raw bytes and the shown characters.
  change.setData(clipboardBinaryFormat, size_t(sel), [&](char* out) { writeBytes(out, document, lo.index, sel); });
  change.setText(size_t(sel), [&](char* out) { writeMappedText(out, document, lo.index, hi.index, mapping); });
  return true;
}

}  // namespace

uint64_t HexView::copySize(int64_t sel) const {
  // Named by the bytes selected; the digits area's text is twice as long.
  return m_editArea == eaDigits ? (DigitRange(dataSize(), selLow(), selHigh()).length() + 1) / 2
                                : uint64_t(std::max<int64_t>(sel, 0));
}

bool HexView::mayCopy(int64_t sel) {
  const uint64_t size = copySize(sel);
  if (size <= uint64_t(largeCopySize) || !isSignalConnected(QMetaMethod::fromSignal(&HexView::largeCopyAsked))) {
    return true;
  }
  bool proceed = true;
  emit largeCopyAsked(qint64(size), &proceed);
  return proceed;
}

bool HexView::prepareCopy(ClipboardChange& change, int64_t sel) {
  const HexPosition lo = selLow(), hi = selHigh();
  const uint64_t size = copySize(sel);
  return namingOutOfMemory([&] { return tr("Not enough memory to copy %1 to the clipboard.").arg(sizeText(size)); },
                           [&] { return fillCopy(change, *m_document, m_editArea, lo, hi, sel, m_charMapping); });
}

void HexView::cmdCopy(int64_t sel) {
  if (!mayCopy(sel)) return;
  ClipboardChange change;
  // A copy that can't be made leaves the clipboard as it was, and says so.
  if (prepareCopy(change, sel)) change.commit();
}

void HexView::cmdCut(int64_t sel) {
  if (!mayCopy(sel)) return;
  ClipboardChange change;
  const bool copied = prepareCopy(change, sel);
  // A selection inside one byte is copied but not deleted: clearing needs a
  // whole byte. The clipboard changes only once the bytes are gone: a cut
  // that fails leaves both as they were.
  try {
    clearSelection();
  } catch (const OutOfMemoryError&) {
    throw OutOfMemoryError(tr("Not enough memory to cut %1.").arg(sizeText(uint64_t(sel))));
  }
  if (copied) change.commit();
}

void HexView::cmdPaste(int64_t sel) {
  // The private block first, then text, then whatever the clipboard lists
  // first. A format that holds no bytes pastes nothing. The clipboard is
  // read before the selection goes, so that a paste that can't read it
  // changes nothing.
  std::string s;
  bool text = false;
  if (clipboardHasFormat(clipboardBinaryFormat)) {
    s = clipboardData(clipboardBinaryFormat);
  } else if (clipboardHasText()) {
    s = clipboardAsText();
    text = true;
  } else {
    const std::vector<std::string> formats = clipboardFormats();
    if (!formats.empty()) s = clipboardData(formats.front());
  }
  const uint64_t size = s.size();
  // Whatever part of it runs short (the selection's deletion, the
  // insertion), the user sees the paste named.
  try {
    pasteText(sel, s, text);
  } catch (const OutOfMemoryError&) {
    throw OutOfMemoryError(tr("Not enough memory to paste %1.").arg(sizeText(size)));
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(tr("Not enough memory to paste %1.").arg(sizeText(size)));
  }
}

void HexView::pasteText(int64_t sel, std::string& s, bool text) {
  const uint64_t size = s.size();
  if (sel > 0) clearSelection();
  if (s.empty()) return;
  if (text && m_editArea == eaDigits) {
    const int64_t digits = countDigits(s).digits;
    if (insertDigits(QByteArrayView(s.data(), qsizetype(s.size())))) {
      // After what was inserted: a whole byte per digit pair, or the
      // digits of a lone one.
      if (digits >= 2) {
        m_selEnd.index = std::min<int64_t>(m_selEnd.index + digits / 2, dataSize());
      } else {
        m_selEnd.digit += int32_t(digits);
        if (m_selEnd.digit >= 2) {
          m_selEnd.index += 1;
          m_selEnd.digit %= 2;
        }
      }
      updateSelection(true, true);
      return;
    }
    // Not digits: the characters as bytes.
  }
  // The bytes read become the undo record as they are.
  runFramed(HexCommand::InsertBytes, [&](int64_t sel) { return cmdInsertString(sel, s, &s); });
  m_selEnd = {std::min<int64_t>(m_selEnd.index + int64_t(size), dataSize()), 0};
  updateSelection(true, true);
}
