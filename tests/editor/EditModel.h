#pragma once
// A plain model of the editing commands, stated on bytes and digits
// (nibbles): what each command does to the bytes and the selection, and the
// undo steps it makes. Shared by the randomized runs of the editor tests.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EditFixture.h"
#include "editor/HexViewSearch.h"
#include "platform/Clipboard.h"

namespace edit_model {

using Sel = HexPosition;

struct ModelState {
  std::string bytes;
  Sel selStart;
  Sel selEnd;
  EditArea area = eaDigits;
};

// What one undo takes back at least: a command's group, or a record made
// outside any group.
struct Entry {
  uint8_t groupReason = 0;
  int dataChanges = 0;         // records that emit changed()
  bool endsWithCaret = false;  // its newest record only records the caret
  ModelState before;           // what undo restores
  ModelState after;            // what redo restores; taken at the undo
};

// The commands stated on bytes and digits (nibbles), with no undo list.
class Model {
 public:
  ModelState current;
  bool overwrite = false;
  bool groupUndo = true;
  int32_t lineSize = 8;
  std::vector<Entry> undo, redo;
  int64_t changes = 0;

  int32_t size() const { return int32_t(current.bytes.size()); }
  int32_t selBytes() const { return std::abs(current.selEnd.index - current.selStart.index); }
  Sel low() const { return current.selEnd.index < current.selStart.index ? current.selEnd : current.selStart; }
  Sel high() const { return current.selEnd.index < current.selStart.index ? current.selStart : current.selEnd; }
  bool hasBytes() const { return !current.bytes.empty(); }
  void collapse(Sel at) { current.selStart = current.selEnd = at; }

  static std::vector<uint8_t> nibbles(const std::string& bytes) {
    std::vector<uint8_t> n;
    for (const char c : bytes) {
      n.push_back(uint8_t(c) >> 4);
      n.push_back(uint8_t(c) & 15);
    }
    return n;
  }
  static std::string join(const std::vector<uint8_t>& n) {
    std::string bytes;
    for (size_t i = 0; i + 1 < n.size(); i += 2) bytes.push_back(char(n[i] << 4 | n[i + 1]));
    return bytes;
  }

  void record(const ModelState& before, uint8_t groupReason, int data, bool endsWithCaret,
              bool mergesWithCaret = false) {
    if (mergesWithCaret && !undo.empty() && undo.back().endsWithCaret) return;
    undo.push_back({groupReason, data, endsWithCaret, before, {}});
    redo.clear();
    changes += data;
  }

  // The selected bytes go; returns the data records made.
  int clearIndexSelection(uint8_t* reason) {
    const Sel lo = low();
    const int32_t n = selBytes();
    current.bytes.erase(size_t(lo.index), size_t(n));
    collapse({lo.index, 0});
    if (reason) *reason = ecrDeleteString;
    return n > 0 ? 1 : 0;
  }

  // The selected digits go, an even number of them: with an odd count the
  // last one stays.
  int clearSelection(uint8_t* reason) {
    const Sel lo = low(), hi = high();
    if (lo.digit == 0) return clearIndexSelection(reason);
    std::vector<uint8_t> n = nibbles(current.bytes);
    const int32_t from = 2 * lo.index + 1;
    int32_t count = 2 * hi.index + hi.digit - from;
    count -= count % 2;
    n.erase(n.begin() + from, n.begin() + from + count);
    current.bytes = join(n);
    collapse(lo);
    if (reason) *reason = 2;
    return (count > 0 ? 1 : 0) + 1;
  }

  bool insertChar(int32_t v) {
    const ModelState before = current;
    int data = 1;
    if (selBytes() > 0) data += clearSelection(nullptr);
    Sel at = current.selEnd;
    if (!hasBytes() || (at.digit == 0 && (!overwrite || at.index == size())))
      current.bytes.insert(size_t(at.index), 1, '\0');
    uint8_t& b = reinterpret_cast<uint8_t&>(current.bytes[size_t(at.index)]);
    if (current.area == eaDigits) {
      b = at.digit == 0 ? uint8_t((b & 0x0F) | (v & 15) << 4) : uint8_t((b & 0xF0) | (v & 15));
      at = at.digit == 0 ? Sel{at.index, 1} : Sel{at.index + 1, 0};
    } else if (current.area == eaText) {
      b = uint8_t(v);
      ++at.index;
      if (at.index == size()) at.digit = 0;
    }
    // In the address column the byte is made (in insert mode) but nothing is
    // stored in it and the caret stays.
    collapse(at);
    record(before, 4, data, false);
    return true;
  }

  bool insertDigits(const std::string& text) {
    std::vector<uint8_t> d;
    for (const char c : text) {
      if (c == ' ' || c == '\t') continue;
      if (!std::isxdigit(uint8_t(c))) return false;
      d.push_back(uint8_t(std::stoi(std::string(1, c), nullptr, 16)));
    }
    if (text.empty()) return false;
    const ModelState before = current;
    const bool hadSelection = selBytes() > 0;
    int data = hadSelection ? clearSelection(nullptr) : 0;
    const bool multi = d.size() >= 2;
    if (multi && d.size() % 2) d.pop_back();
    const Sel at = current.selEnd;
    std::vector<uint8_t> n = nibbles(current.bytes);
    if (hasBytes() && (!multi || at.digit > 0)) {
      if (at.index == size()) {
        // No byte to merge with: a zero byte stands in, nothing is removed.
        n.push_back(d.empty() ? 0 : d[0]);
        n.push_back(0);
        data += 1;
      } else {
        if (d.size() == 1) n[size_t(2 * at.index + at.digit)] = d[0];
        if (multi) n.insert(n.begin() + 2 * at.index + 1, d.begin(), d.end());
        data += 2;  // the byte is removed and put back changed
      }
    } else if (multi) {
      n.insert(n.begin() + 2 * at.index, d.begin(), d.end());
      data += 1;
    }
    current.bytes = join(n);
    collapse(at);
    if (hadSelection || data > 0) record(before, 5, data, false);
    return true;
  }

  bool insertString(const std::string& s) {
    if (s.empty()) return false;
    const ModelState before = current;
    int data = 1;
    if (selBytes() > 0) data += clearIndexSelection(nullptr);
    current.bytes.insert(size_t(current.selEnd.index), s);
    collapse(current.selEnd);
    record(before, 6, data, false);
    return true;
  }

  bool Delete(HexCommand command) {
    const int32_t e = current.selEnd.index, col = e % lineSize, lineStart = e - col;
    const int32_t lineEnd = std::min(lineStart + lineSize, size());
    bool enabled = selBytes() > 0;
    int32_t a = 0, b = 0;
    switch (command) {
      case HexCommand::DeleteLastChar:
        enabled |= e > 0;
        a = e - 1;
        b = e;
        break;
      case HexCommand::DeleteChar:
        enabled |= e < size();
        a = e;
        b = e + 1;
        break;
      case HexCommand::DeleteToLineStart:
        enabled |= col > 0;
        a = lineStart;
        b = e;
        break;
      case HexCommand::DeleteToLineEnd:
        enabled |= col < std::min(lineSize, size());
        a = e;
        b = lineEnd;
        break;
      default:
        enabled |= col > 0 || e < size();
        a = lineStart;
        b = lineEnd;
        break;
    }
    if (!hasBytes() || !enabled) return false;
    const ModelState before = current;
    if (selBytes() > 0) {
      uint8_t reason = 0;
      const int data = clearSelection(&reason);
      record(before, reason, data, false);
      return true;
    }
    if (b > a) {
      current.bytes.erase(size_t(a), size_t(b - a));
      collapse({a, 0});
    }
    record(before, 3, b > a ? 1 : 0, b <= a);
    return true;
  }

  bool clearSelectionCommand(bool digitExact) {
    if (!hasBytes() || selBytes() == 0) return false;
    const ModelState before = current;
    uint8_t reason = 0;
    const int data = digitExact ? clearSelection(&reason) : clearIndexSelection(&reason);
    record(before, reason, data, false);
    return true;
  }

  bool selectAll() {
    if (!hasBytes()) return false;
    record(current, 0, 0, true);
    current.selStart = {0, 0};
    current.selEnd = {size(), 0};
    return true;
  }

  bool clearAll() {
    if (!selectAll()) return false;
    const ModelState before = current;
    clearIndexSelection(nullptr);
    record(before, ecrDeleteString, 1, false);
    return true;
  }

  void moveCaret(Sel start, Sel end) {
    record(current, 0, 0, true, true);
    current.selStart = start;
    current.selEnd = end;
  }

  bool undoStep() {
    if (undo.empty()) return false;
    const uint8_t first = undo.back().groupReason;
    do {
      Entry e = undo.back();
      undo.pop_back();
      e.after = current;
      current = e.before;
      changes += e.dataChanges;
      redo.push_back(e);
    } while (groupUndo && !undo.empty() && undo.back().groupReason == first);
    return true;
  }

  bool redoStep() {
    if (redo.empty()) return false;
    const uint8_t first = redo.back().groupReason;
    do {
      Entry e = redo.back();
      redo.pop_back();
      current = e.after;
      changes += e.dataChanges;
      undo.push_back(e);
    } while (groupUndo && !redo.empty() && redo.back().groupReason == first);
    return true;
  }
};

// Deterministic on every platform: plain modulo on the raw engine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : m_engine(seed) {}
  int32_t below(int32_t n) { return int32_t(m_engine() % uint32_t(n)); }
  bool chance(int32_t percent) { return below(100) < percent; }

 private:
  std::mt19937 m_engine;
};

// ------------------------------------------------------------ helpers

// The area the editor settles on for the draw styles shown.
inline EditArea settledArea(EditArea a, DrawStyles d) {
  if (a == eaNone) a = eaDigits;
  if (a == eaAddress && !d.testFlag(edAddress)) a = eaDigits;
  if (a == eaDigits && !d.testFlag(edDigits)) a = eaText;
  if (a == eaText && !d.testFlag(edText)) a = d.testFlag(edDigits) ? eaDigits : eaNone;
  return a;
}

inline bool validPosition(Sel s, EditArea area, int32_t size) {
  if (area == eaNone) return s == Sel{-1, 0};
  return s.index >= 0 && s.index <= size && (s.digit == 0 || s.digit == 1) && !(s.index == size && s.digit != 0);
}

inline Sel clamped(Sel s, EditArea area, int32_t size) {
  if (area == eaNone) return {-1, 0};
  s.index = std::clamp<int64_t>(s.index, 0, size);
  s.digit = s.index == size ? 0 : std::clamp(s.digit, 0, 1);
  return s;
}

inline std::string showBytes(const std::string& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < b.size() && i < 96; ++i) {
    if (i) out += ' ';
    out += digits[uint8_t(b[i]) >> 4];
    out += digits[uint8_t(b[i]) & 15];
  }
  if (b.size() > 96) out += " ...";
  return out + " (" + std::to_string(b.size()) + " bytes)";
}

// The digits from position Lo up to Hi, as a copy in the digits area puts
// them on the clipboard.
inline std::string digitText(const std::string& bytes, Sel lo, Sel hi) {
  static const char* digits = "0123456789ABCDEF";
  std::string all;
  for (const char c : bytes) {
    all += digits[uint8_t(c) >> 4];
    all += digits[uint8_t(c) & 15];
  }
  const int64_t from = std::max<int64_t>(0, 2 * int64_t(lo.index) + lo.digit);
  const int64_t to = std::min<int64_t>(2 * int64_t(hi.index) + hi.digit, int64_t(all.size()));
  return to > from ? all.substr(size_t(from), size_t(to - from)) : std::string();
}

// Digit texts: blanks and tabs skipped, anything else must be a digit.
inline bool parsedDigits(const std::string& t, std::vector<uint8_t>* out) {
  out->clear();
  for (const char c : t) {
    if (c == ' ' || c == '\t') continue;
    const int32_t v = digitValue(c);
    if (v < 0) return false;
    out->push_back(uint8_t(v));
  }
  return true;
}

inline std::string packedDigits(const std::vector<uint8_t>& d) {
  if (d.size() == 1) return std::string(1, char(d[0]));
  std::string bytes;
  for (size_t i = 0; i < d.size(); i += 2) bytes.push_back(char(d[i] << 4 | (i + 1 < d.size() ? d[i + 1] : 0)));
  return bytes;
}

inline uint8_t folded(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Whether Pat stands wholly in Bytes at P, letters folded when asked.
inline bool plainMatchAt(const std::string& bytes, const std::string& pat, int64_t p, bool fold) {
  if (p < 0 || p + int64_t(pat.size()) > int64_t(bytes.size())) return false;
  for (size_t i = 0; i < pat.size(); ++i) {
    const uint8_t a = uint8_t(bytes[size_t(p) + i]), b = uint8_t(pat[i]);
    if (fold ? folded(a) != folded(b) : a != b) return false;
  }
  return true;
}

// The occurrences of Pat that start at From .. Limit (backward: From down
// to Limit), each clear of the one before it, in the order of travel.
inline std::vector<int64_t> plainOccurrences(const std::string& bytes, const std::string& pat, bool fold, bool backward,
                                             int64_t from, int64_t limit) {
  std::vector<int64_t> at;
  const int64_t n = int64_t(pat.size());
  if (n == 0) return at;
  for (int64_t p = from; backward ? p >= limit : p <= limit;) {
    if (plainMatchAt(bytes, pat, p, fold)) {
      at.push_back(p);
      p += backward ? -n : n;
    } else {
      p += backward ? -1 : 1;
    }
  }
  return at;
}

// What a search or replace does, stated plainly on the bytes.
struct SearchOutcome {
  SearchRequest record;
  std::string bytes;
  bool matched = false;
  Sel selStart, selEnd;                                    // before the editor's final clamp
  std::vector<std::pair<ReplaceAction, int64_t>> Prompts;  // incoming action, position
  int64_t replaced = 0;                                    // occurrences replaced
  int64_t patternLength = 0;
  std::string Find, Replace;
};

inline SearchOutcome modelSearch(SearchRequest sd, bool replace, const std::string& bytes, Sel selStart, Sel selEnd,
                                 bool prompting, const std::vector<ReplaceAction>& script) {
  SearchOutcome r;
  r.bytes = bytes;
  r.selStart = selStart;
  r.selEnd = selEnd;
  SearchOptions& o = sd.options;
  const bool newSearch = o.testFlag(esoNewSearch);
  const Sel lo = selEnd.index < selStart.index ? selEnd : selStart;
  const Sel hi = selEnd.index < selStart.index ? selStart : selEnd;
  const int64_t size = int64_t(bytes.size());
  sd.errorReason = eseOk;
  std::string F = sd.textToFind, with = replace ? sd.textToReplace : std::string();
  if (o.testFlag(esoSelectedOnly)) {
    if (newSearch) {
      sd.scopeStart = lo.index;
      sd.scopeEnd = hi.index;
    } else {
      sd.scopeStart = int32_t(std::clamp<int64_t>(sd.scopeStart, 0, size));
      sd.scopeEnd = int32_t(std::clamp<int64_t>(sd.scopeEnd, 0, size));
    }
  }
  if (newSearch) o.setFlag(esoHexConverted, false);
  bool ok = true;
  if (o.testFlag(esoHexDigits)) {
    std::vector<uint8_t> fd, rd;
    if (!parsedDigits(F, &fd)) {
      sd.errorReason = eseFindNotHex;
      ok = false;
    } else if (replace && !parsedDigits(with, &rd)) {
      sd.errorReason = eseReplaceNotHex;
      ok = false;
    } else {
      F = packedDigits(fd);
      if (replace) with = packedDigits(rd), sd.textToReplace = with;
      sd.textToFind = F;
      o.setFlag(esoHexDigits, false);
      o.setFlag(esoHexConverted);
    }
  }
  r.Find = F;
  r.Replace = with;
  const int64_t l = int64_t(F.size());
  r.patternLength = l;
  if (ok && l == 0) {
    sd.errorReason = eseNotFound;
    ok = false;
  }
  if (ok) {
    const bool backward = o.testFlag(esoBackward);
    const bool fromEnd = o.testFlag(esoEntireScope) && newSearch;
    const bool scoped = o.testFlag(esoSelectedOnly);
    int64_t first = 0, last = 0;
    bool empty = false;
    if (!backward) {
      int64_t start = fromEnd ? 0 : hi.index, limit = size;
      if (scoped) {
        limit = sd.scopeEnd;
        if (newSearch) start = sd.scopeStart;
      }
      first = std::max<int64_t>(start, 0);
      last = std::min(limit - 1, size - l);
      empty = first > last;
    } else {
      int64_t top = fromEnd ? size : int64_t(lo.index) - 1, bottom = 0;
      if (scoped) {
        bottom = sd.scopeStart;
        if (newSearch) top = sd.scopeEnd;
      }
      first = std::min(top, size - l);
      last = std::max<int64_t>(bottom, 0);
      empty = first < last;
    }
    const bool exact = o.testFlag(esoMatchCase) || o.testFlag(esoHexConverted);
    std::string& B = r.bytes;
    auto matches = [&](int64_t p) { return plainMatchAt(B, F, p, !exact); };
    ReplaceAction action = eraYes;
    size_t scriptAt = 0;
    bool matched = false;
    const int64_t d = int64_t(with.size()) - l;
    // Occurrences are looked for in the bytes as replaced so far, never
    // inside a replacement; forward, the range's end moves with them.
    for (int64_t at = first; !empty;) {
      int64_t p = -1;
      if (!backward) {
        for (int64_t q = at; q <= std::min<int64_t>(last, int64_t(B.size()) - l); ++q)
          if (matches(q)) {
            p = q;
            break;
          }
      } else {
        for (int64_t q = std::min<int64_t>(at, int64_t(B.size()) - l); q >= last; --q)
          if (matches(q)) {
            p = q;
            break;
          }
      }
      if (p < 0) break;
      matched = true;
      r.selStart = {int32_t(p), 0};
      r.selEnd = {int32_t(p + l), 0};
      if (!replace) break;
      // After All nothing more is asked.
      if (prompting && o.testFlag(esoPromptOnReplace) && action != eraAll) {
        r.Prompts.push_back({action, p});
        action = scriptAt < script.size() ? script[scriptAt++] : eraYes;
      } else if (action != eraAll) {
        action = eraYes;
      }
      if (action == eraCancel) break;
      if (action == eraYes || action == eraAll) {
        B.replace(size_t(p), size_t(l), with);
        ++r.replaced;
        r.selStart = {int32_t(p), 0};
        r.selEnd = {int32_t(p + int64_t(with.size())), 0};
        if (action == eraAll) o.setFlag(esoReplaceAll);
        at = backward ? p - l : p + int64_t(with.size());
        if (!backward) last += d;
      } else {
        at = backward ? p - 1 : p + 1;
      }
      if (!o.testFlag(esoReplaceAll)) break;
    }
    if (scoped && r.replaced > 0)
      sd.scopeEnd = int32_t(std::clamp<int64_t>(sd.scopeEnd + r.replaced * d, sd.scopeStart, int64_t(B.size())));
    r.matched = matched;
    if (!matched) sd.errorReason = eseNotFound;
  }
  o.setFlag(esoNewSearch, false);
  r.record = sd;
  if (!r.matched) {
    r.selStart = selStart;
    r.selEnd = selEnd;
  }
  return r;
}

// What the clipboard offers, read through the platform layer.
struct ClipboardContent {
  std::vector<std::string> formats;
  bool hasBinary = false, hasText = false;
  std::string binary, text, firstData;
};

inline ClipboardContent readClipboardContent() {
  ClipboardContent c;
  c.formats = clipboardFormats();
  c.hasBinary = clipboardHasFormat(clipboardBinaryFormat);
  c.hasText = clipboardHasText();
  c.binary = clipboardData(clipboardBinaryFormat);
  c.text = clipboardAsText();
  if (!c.formats.empty()) c.firstData = clipboardData(c.formats.front());
  return c;
}

// A paste of Clip into the model, which must allow it (writable, an area,
// something on the clipboard). Middle gets the bytes after a selection
// was deleted first.
inline void modelPaste(Model& m, const ClipboardContent& clip, std::vector<std::string>* middle) {
  if (m.selBytes() > 0) {
    m.clearSelectionCommand(true);
    if (middle) middle->push_back(m.current.bytes);
  }
  std::string s;
  if (clip.hasBinary) {
    s = clip.binary;
  } else if (clip.hasText) {
    s = clip.text;
    if (s.empty()) return;
    if (m.current.area == eaDigits && m.insertDigits(s)) {
      // After what was inserted: a byte per digit pair, or a lone digit.
      int64_t digits = 0;
      for (const char ch : s) digits += digitValue(ch) >= 0;
      Sel end = m.current.selEnd;
      if (digits >= 2) {
        end.index = int32_t(std::min<int64_t>(end.index + digits / 2, m.size()));
      } else {
        end.digit += int32_t(digits);
        if (end.digit >= 2) end.index += 1, end.digit %= 2;
      }
      m.collapse(clamped(end, m.current.area, m.size()));
      return;
    }
  } else {
    s = clip.firstData;
  }
  if (s.empty()) return;
  m.insertString(s);
  m.collapse({int32_t(std::min<int64_t>(int64_t(m.current.selEnd.index) + int64_t(s.size()), m.size())), 0});
}

}  // namespace edit_model

namespace edit_model {

// The records of a list up to Last; those above its index are undone.
inline std::string renderRecords(const UndoList& list, int32_t last) {
  std::ostringstream o;
  o << "index " << list.index() << ":";
  for (int32_t i = 0; i <= last && i < list.count(); ++i) {
    const UndoRecord& r = list.item(i);
    o << " [" << int(r.reason) << (r.inserted ? "+" : "") << " g" << r.group << "/" << int(r.groupReason) << " "
      << r.selStart.index << "." << r.selStart.digit << "-" << r.selEnd.index << "." << r.selEnd.digit << " a"
      << int(r.editArea) << " " << showBytes(r.data.bytes(0, r.data.size()).toStdString());
    if (const ReplaceChange* c = r.replaced.get()) {
      if (c->isWhole()) {
        o << " whole";
      } else {
        o << " pieces " << c->removedLength() << "->" << c->insertedLength() << " at";
        for (const int32_t at : c->offsets()) o << " " << at;
        for (size_t i = 0; i < c->offsets().size(); ++i)
          o << " " << showBytes(std::string(c->insertedBytes(i), size_t(c->insertedLength())));
      }
    }
    o << "]";
  }
  return o.str();
}

// Everything a command that fails must leave as it was: bytes, selection,
// area, the history as far as undo and redo reach (slots above an index
// that no redo brings back are dead), the modified mark, the clipboard.
struct Snapshot {
  EditorState state;
  EditArea area = eaNone;
  std::string undo, redo;
  bool modified = false;
  std::vector<std::string> formats;
  std::string text, binary;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot snap(TestHexEditor& hex) {
  const ClipboardContent clip = readClipboardContent();
  const UndoList& undo = hex.undoList();
  const UndoList& redo = hex.redoList();
  return {hex.state(),
          hex.editArea(),
          renderRecords(undo, undo.index() + redo.index() + 1),
          renderRecords(redo, redo.index()),
          hex.modified(),
          clip.formats,
          clip.text,
          clip.binary};
}

inline void PrintTo(const Snapshot& s, std::ostream* os) {
  *os << renderMarkup(s.state) << " area " << int(s.area) << "\n  undo " << s.undo << "\n  redo " << s.redo
      << "\n  modified " << s.modified << " clipboard text " << showBytes(s.text) << " block " << showBytes(s.binary);
}

}  // namespace edit_model
