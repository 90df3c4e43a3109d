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
constexpr uint8_t groupClearSelection = 2;
constexpr uint8_t groupDelete = 3;
constexpr uint8_t groupInsertChar = 4;
constexpr uint8_t groupInsertDigits = 5;
constexpr uint8_t groupInsertString = 6;

// Closes an undo group on every way out of a command.
class UndoGroup {
 public:
  UndoGroup(UndoList& list, uint8_t reason) : m_list(list) { m_list.beginGroup(reason); }
  ~UndoGroup() { m_list.endGroup(); }
  UndoGroup(const UndoGroup&) = delete;
  UndoGroup& operator=(const UndoGroup&) = delete;

 private:
  UndoList& m_list;
};

// Records a change and makes it, the record's data in hand (commands run
// with their records waiting, see runFramed); a deletion puts the bytes it
// takes into the data. A change that fails leaves no record behind, so the
// history never describes bytes that are not there.
template <typename Change>
void recorded(UndoList& list, UndoReason reason, Fragment data, bool inserted, Change&& change) {
  list.addChange(reason, std::move(data), inserted);
  try {
    change(list.pending().back()->data);
  } catch (...) {
    list.withdrawChange();
    throw;
  }
}

Fragment oneByte(HexDocument& document, uint8_t b) { return document.fragment(QByteArrayView(&b, 1)); }

QString notEnoughMemoryToInsert(int64_t count) {
  return HexView::tr("Not enough memory to insert %1.").arg(sizeText(uint64_t(count)));
}

QString notEnoughMemoryToDelete(int64_t count) {
  return HexView::tr("Not enough memory to delete %1.").arg(sizeText(uint64_t(count)));
}

}  // namespace

// ------------------------------------------------------------ buffer primitives

void HexView::insertBytes(int64_t at, const std::string& s, int64_t count) {
  if (s.empty() || count <= 0) return;
  m_document->insert(at, QByteArrayView(s.data(), std::min<qsizetype>(count, qsizetype(s.size()))));
}

void HexView::insertByte(int64_t at, uint8_t B) { insertBytes(at, std::string(1, char(B)), 1); }

void HexView::deleteBytes(int64_t at, int64_t count) { m_document->remove(at, count); }

void HexView::deleteByte(int64_t at) { deleteBytes(at, 1); }

// ------------------------------------------------------------------- typing

void HexView::cmdInsertChar(int64_t sel, int value) {
  const int32_t v = value & 0xFF;
  UndoGroup group(undoList(), groupInsertChar);
  if (sel > 0) clearSelection();
  clampSelection(m_selEnd, m_editArea);
  if (m_selEnd.index < 0) return;
  const int64_t at = m_selEnd.index;
  const uint8_t old = !empty() && at < dataSize() ? byteAt(at) : 0;
  // Insert mode makes a byte only at the first digit; overwrite mode only at
  // the end position.
  const bool insert = empty() || (m_selEnd.digit == 0 && (!m_states.testFlag(esOverwrite) || at == dataSize()));
  // A deleted selection always leaves room, or leaves the caret on a digit
  // that is overwritten: only plain typing can be refused, with no change.
  if (insert) checkGrowth(dataSize(), 1);
  namingOutOfMemory([] { return notEnoughMemoryToInsert(1); },
                    [&] {
                      recorded(undoList(), ecrInsertChar, oneByte(*m_document, old), insert, [&](Fragment&) {
                        if (insert) {
                          insertByte(at, 0);
                        } else {
                          invalidate();
                        }
                      });
                    });
  if (m_editArea == eaDigits) {
    overwriteByte(at, setDigit(byteAt(at), v, m_selEnd.digit));
    stepRight();
  } else if (m_editArea == eaText) {
    overwriteByte(at, uint8_t(v));
    stepRight();
  }
  updateSelection(true, true);
}

namespace {

// Digit values of a digit text, read forward without copying the text.
class DigitReader {
 public:
  explicit DigitReader(std::string_view T) : m_text(T) {}
  // Called only while digits are left.
  int32_t next() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    return m_pos < m_text.size() ? digitValue(m_text[m_pos++]) : -1;
  }
  // The character Offset places ahead, blank or not (0 past the end).
  uint8_t peekRaw(size_t offset) const { return m_pos + offset < m_text.size() ? uint8_t(m_text[m_pos + offset]) : 0; }
  void skip(size_t count) { m_pos += count; }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

}  // namespace

bool HexView::cmdInsertDigits(int64_t sel, std::string_view T) {
  if (T.empty()) return false;
  const DigitCount counted = countDigits(T);
  if (!counted.valid) return false;
  const int64_t count = counted.digits;
  int64_t m = count;
  const bool multi = m >= 2;
  if (multi && m % 2 != 0) --m;

  UndoGroup group(undoList(), groupInsertDigits);
  if (sel > 0) clearSelection();
  clampSelection(m_selEnd, m_editArea);
  if (m_selEnd.index < 0) return true;
  const int64_t at = m_selEnd.index;
  const int32_t digit = m_selEnd.digit;

  DigitReader reader(T);
  std::string s;
  int64_t k = 0, used = 0;
  bool haveTail = false;
  uint8_t head = 0, tail = 0;
  const bool merge = !empty() && (!multi || digit > 0);
  // At the end position there is no byte to merge a lone digit (or blanks)
  // with: a zero byte stands in, and nothing is removed for it.
  const bool removesByte = merge && at < dataSize();
  if (merge) {
    const uint8_t B = at < dataSize() ? byteAt(at) : 0;
    head = B;
    for (int32_t dg = digit; dg <= 1 && k < m; ++dg, ++k) head = setDigit(head, reader.next(), dg);
    if (m > k) {
      // The last digits used (an odd one over was dropped) go into the
      // byte's other half, read from the end of the text.
      std::array<int32_t, 2> last{};
      int32_t found = 0;
      int64_t skip = count - m;
      for (size_t i = T.size(); i-- > 0 && found < 2;) {
        const uint8_t v = digitCodes[uint8_t(T[i])];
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
      for (int32_t dg = digit - 1; dg >= 0 && j > k; --dg, --j) tail = setDigit(tail, last[size_t(n++)], dg);
      haveTail = true;
    }
    used = 2;
  }
  const int64_t pairs = multi ? (m - used) / 2 : 0;
  // Refused before anything is built or changed.
  checkGrowth(dataSize() - (removesByte ? 1 : 0), (merge ? 1 : 0) + pairs + (haveTail ? 1 : 0));
  const size_t length = size_t(merge ? 1 : 0) + size_t(pairs) + (haveTail ? 1 : 0);
  namingOutOfMemory([&] { return notEnoughMemoryToInsert(int64_t(length)); },
                    [&] {
                      s = newByteString(length);
                      s.resize(length);
                      char* out = s.data();
                      if (merge) *out++ = char(head);
                      for (int64_t i = 0; i < pairs; ++i) {
                        // Two digits side by side are the common case; blanks go the slow way.
                        const uint8_t hi = reader.peekRaw(0), lo = reader.peekRaw(1);
                        if ((digitCodes[hi] | digitCodes[lo]) < 16) {
                          *out++ = char(digitCodes[hi] * 16 + digitCodes[lo]);
                          reader.skip(2);
                        } else {
                          const int32_t h = reader.next();
                          *out++ = char(h * 16 + reader.next());
                        }
                      }
                      if (haveTail) *out++ = char(tail);

                      if (removesByte) {
                        recorded(undoList(), ecrDeleteChar, Fragment(), true,
                                 [&](Fragment& taken) { taken = m_document->take(at, 1); });
                      }
                      if (!s.empty()) {
                        // The bytes become their undo record, which the document shares
                        // where it can; the text goes first, so a large paste is never
                        // held three times.
                        Fragment bytes = m_document->fragment(QByteArrayView(s.data(), qsizetype(s.size())));
                        std::string().swap(s);
                        recorded(undoList(), ecrInsertDigits, std::move(bytes), true,
                                 [&](Fragment& b) { m_document->put(at, b); });
                      }
                    });
  updateSelection(true, true);
  return true;
}

bool HexView::cmdInsertString(int64_t sel, std::string_view s, std::string* take) {
  if (s.empty()) return false;
  const int64_t n = int64_t(s.size());
  // The selection goes first; refused before it is deleted.
  checkGrowth(dataSize() - sel, n);
  UndoGroup group(undoList(), groupInsertString);
  if (sel > 0) clearIndexSelection();
  const int64_t at = m_selEnd.index;
  if (at < 0 || at > dataSize()) return true;
  namingOutOfMemory([&] { return notEnoughMemoryToInsert(n); },
                    [&] {
                      // A text handed over (by paste) goes once it is the record.
                      Fragment bytes = m_document->fragment(QByteArrayView(s.data(), qsizetype(n)));
                      if (take) std::string().swap(*take);
                      recorded(undoList(), ecrInsertString, std::move(bytes), true,
                               [&](Fragment& b) { m_document->put(at, b); });
                    });
  updateSelection(true, true);
  return true;
}

// ----------------------------------------------------------------- deleting

void HexView::cmdDelete(HexCommand command, int64_t sel) {
  if (sel > 0) {
    clearSelection();
    return;
  }
  UndoGroup group(undoList(), groupDelete);
  undoList().addChange(ecrCaretPos, {}, true);
  // Only the indexes change; the digits of both ends stay.
  const int64_t lineStart = (m_selEnd.index / m_lineSize) * m_lineSize;
  switch (command) {
    case HexCommand::DeleteLastChar:
      m_selStart.index = m_selEnd.index - 1;
      break;
    case HexCommand::DeleteChar:
      m_selStart.index = m_selEnd.index + 1;
      break;
    case HexCommand::DeleteToLineStart:
      m_selStart.index = lineStart;
      break;
    case HexCommand::DeleteToLineEnd:
      m_selStart.index = std::min<int64_t>(lineStart + m_lineSize, dataSize());
      break;
    case HexCommand::DeleteLine:
      m_selStart.index = lineStart;
      m_selEnd.index = std::min<int64_t>(lineStart + m_lineSize, dataSize());
      break;
    default:
      return;
  }
  clearIndexSelection();
}

void HexView::cmdClearIndexSelection(int64_t sel) {
  const HexPosition lo = selLow();
  if (lo.index < 0 || lo.index > dataSize()) return;
  const int64_t n = std::min(sel, dataSize() - lo.index);
  if (n > 0) {
    namingOutOfMemory([&] { return notEnoughMemoryToDelete(n); },
                      [&] {
                        recorded(undoList(), ecrDeleteString, Fragment(), true,
                                 [&](Fragment& taken) { taken = m_document->take(lo.index, n); });
                      });
  }
  m_selEnd = {lo.index, 0};
  updateSelection(true, true);
}

void HexView::cmdClearSelection(int64_t sel) {
  const HexPosition lo = selLow();
  const HexPosition hi = selHigh();
  if (lo.digit == 0) {
    clearIndexSelection();
    return;
  }
  // The selection begins at the low digit of byte lo: the digits after it
  // close up as far as whole bytes allow.
  if (empty() || lo.index < 0 || hi.index > dataSize() || hi.index <= lo.index) return;
  UndoGroup group(undoList(), groupClearSelection);
  undoList().addChange(ecrCaretPos, {}, true);
  m_selEnd = {lo.index + 1, 0};
  m_selStart = m_selEnd;
  int64_t n = sel;
  uint8_t v;
  if (hi.digit == 0) {
    --n;
    v = byteAt(hi.index - 1);
  } else {
    v = byteAt(hi.index);
  }
  namingOutOfMemory(
      [&] { return notEnoughMemoryToDelete(sel); },
      [&] {
        if (n > 0) {
          recorded(undoList(), ecrDeleteDigits, Fragment(), true,
                   [&](Fragment& taken) { taken = m_document->take(lo.index + 1, n); });
        }
        m_selEnd = lo;
        recorded(undoList(), ecrInsertChar, oneByte(*m_document, byteAt(lo.index)), false,
                 [&](Fragment&) { overwriteByte(lo.index, setDigit(byteAt(lo.index), v & 0x0F, 1)); });
      });
  updateSelection(true, true);
}

// ---------------------------------------------------------------- selecting

void HexView::cmdSelectAll() {
  undoList().addChange(ecrCaretPos, {}, true);
  m_selStart = {0, 0};
  m_selEnd = {dataSize(), 0};
  updateSelection(false, true);
}

void HexView::cmdClearAll() {
  selectAll();
  clearIndexSelection();
}
