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

using TSel = TKHexEditorSelection;

struct TModelState {
  std::string Bytes;
  TSel SelStart;
  TSel SelEnd;
  TKHexEditorArea Area = eaDigits;
};

// What one undo takes back at least: a command's group, or a record made
// outside any group.
struct TEntry {
  uint8_t GroupReason = 0;
  int DataChanges = 0;         // records that emit changed()
  bool EndsWithCaret = false;  // its newest record only records the caret
  TModelState Before;          // what undo restores
  TModelState After;           // what redo restores; taken at the undo
};

// The commands stated on bytes and digits (nibbles), with no undo list.
class TModel {
 public:
  TModelState S;
  bool Overwrite = false;
  bool GroupUndo = true;
  int32_t LineSize = 8;
  std::vector<TEntry> Undo, Redo;
  int64_t Changes = 0;

  int32_t Size() const { return int32_t(S.Bytes.size()); }
  int32_t SelBytes() const { return std::abs(S.SelEnd.Index - S.SelStart.Index); }
  TSel Low() const { return S.SelEnd.Index < S.SelStart.Index ? S.SelEnd : S.SelStart; }
  TSel High() const { return S.SelEnd.Index < S.SelStart.Index ? S.SelStart : S.SelEnd; }
  bool Data() const { return !S.Bytes.empty(); }
  void Collapse(TSel at) { S.SelStart = S.SelEnd = at; }

  static std::vector<uint8_t> Nibbles(const std::string& bytes) {
    std::vector<uint8_t> n;
    for (const char c : bytes) {
      n.push_back(uint8_t(c) >> 4);
      n.push_back(uint8_t(c) & 15);
    }
    return n;
  }
  static std::string Join(const std::vector<uint8_t>& n) {
    std::string bytes;
    for (size_t i = 0; i + 1 < n.size(); i += 2) bytes.push_back(char(n[i] << 4 | n[i + 1]));
    return bytes;
  }

  void Record(const TModelState& before, uint8_t groupReason, int data, bool endsWithCaret,
              bool mergesWithCaret = false) {
    if (mergesWithCaret && !Undo.empty() && Undo.back().EndsWithCaret) return;
    Undo.push_back({groupReason, data, endsWithCaret, before, {}});
    Redo.clear();
    Changes += data;
  }

  // The selected bytes go; returns the data records made.
  int ClearIndexSelection(uint8_t* reason) {
    const TSel lo = Low();
    const int32_t n = SelBytes();
    S.Bytes.erase(size_t(lo.Index), size_t(n));
    Collapse({lo.Index, 0});
    if (reason) *reason = ecrDeleteString;
    return n > 0 ? 1 : 0;
  }

  // The selected digits go, an even number of them: with an odd count the
  // last one stays.
  int ClearSelection(uint8_t* reason) {
    const TSel lo = Low(), hi = High();
    if (lo.Digit == 0) return ClearIndexSelection(reason);
    std::vector<uint8_t> n = Nibbles(S.Bytes);
    const int32_t from = 2 * lo.Index + 1;
    int32_t count = 2 * hi.Index + hi.Digit - from;
    count -= count % 2;
    n.erase(n.begin() + from, n.begin() + from + count);
    S.Bytes = Join(n);
    Collapse(lo);
    if (reason) *reason = 2;
    return (count > 0 ? 1 : 0) + 1;
  }

  bool InsertChar(int32_t v) {
    const TModelState before = S;
    int data = 1;
    if (SelBytes() > 0) data += ClearSelection(nullptr);
    TSel at = S.SelEnd;
    if (!Data() || (at.Digit == 0 && (!Overwrite || at.Index == Size()))) S.Bytes.insert(size_t(at.Index), 1, '\0');
    uint8_t& b = reinterpret_cast<uint8_t&>(S.Bytes[size_t(at.Index)]);
    if (S.Area == eaDigits) {
      b = at.Digit == 0 ? uint8_t((b & 0x0F) | (v & 15) << 4) : uint8_t((b & 0xF0) | (v & 15));
      at = at.Digit == 0 ? TSel{at.Index, 1} : TSel{at.Index + 1, 0};
    } else if (S.Area == eaText) {
      b = uint8_t(v);
      ++at.Index;
      if (at.Index == Size()) at.Digit = 0;
    }
    // In the address column the byte is made (in insert mode) but nothing is
    // stored in it and the caret stays.
    Collapse(at);
    Record(before, 4, data, false);
    return true;
  }

  bool InsertDigits(const std::string& text) {
    std::vector<uint8_t> d;
    for (const char c : text) {
      if (c == ' ' || c == '\t') continue;
      if (!std::isxdigit(uint8_t(c))) return false;
      d.push_back(uint8_t(std::stoi(std::string(1, c), nullptr, 16)));
    }
    if (text.empty()) return false;
    const TModelState before = S;
    const bool hadSelection = SelBytes() > 0;
    int data = hadSelection ? ClearSelection(nullptr) : 0;
    const bool multi = d.size() >= 2;
    if (multi && d.size() % 2) d.pop_back();
    const TSel at = S.SelEnd;
    std::vector<uint8_t> n = Nibbles(S.Bytes);
    if (Data() && (!multi || at.Digit > 0)) {
      if (at.Index == Size()) {
        // No byte to merge with: a zero byte stands in, nothing is removed.
        n.push_back(d.empty() ? 0 : d[0]);
        n.push_back(0);
        data += 1;
      } else {
        if (d.size() == 1) n[size_t(2 * at.Index + at.Digit)] = d[0];
        if (multi) n.insert(n.begin() + 2 * at.Index + 1, d.begin(), d.end());
        data += 2;  // the byte is removed and put back changed
      }
    } else if (multi) {
      n.insert(n.begin() + 2 * at.Index, d.begin(), d.end());
      data += 1;
    }
    S.Bytes = Join(n);
    Collapse(at);
    if (hadSelection || data > 0) Record(before, 5, data, false);
    return true;
  }

  bool InsertString(const std::string& s) {
    if (s.empty()) return false;
    const TModelState before = S;
    int data = 1;
    if (SelBytes() > 0) data += ClearIndexSelection(nullptr);
    S.Bytes.insert(size_t(S.SelEnd.Index), s);
    Collapse(S.SelEnd);
    Record(before, 6, data, false);
    return true;
  }

  bool Delete(HexCommand command) {
    const int32_t e = S.SelEnd.Index, col = e % LineSize, lineStart = e - col;
    const int32_t lineEnd = std::min(lineStart + LineSize, Size());
    bool enabled = SelBytes() > 0;
    int32_t a = 0, b = 0;
    switch (command) {
      case HexCommand::DeleteLastChar: enabled |= e > 0; a = e - 1; b = e; break;
      case HexCommand::DeleteChar: enabled |= e < Size(); a = e; b = e + 1; break;
      case HexCommand::DeleteToLineStart: enabled |= col > 0; a = lineStart; b = e; break;
      case HexCommand::DeleteToLineEnd: enabled |= col < std::min(LineSize, Size()); a = e; b = lineEnd; break;
      default: enabled |= col > 0 || e < Size(); a = lineStart; b = lineEnd; break;
    }
    if (!Data() || !enabled) return false;
    const TModelState before = S;
    if (SelBytes() > 0) {
      uint8_t reason = 0;
      const int data = ClearSelection(&reason);
      Record(before, reason, data, false);
      return true;
    }
    if (b > a) {
      S.Bytes.erase(size_t(a), size_t(b - a));
      Collapse({a, 0});
    }
    Record(before, 3, b > a ? 1 : 0, b <= a);
    return true;
  }

  bool ClearSelectionCommand(bool digitExact) {
    if (!Data() || SelBytes() == 0) return false;
    const TModelState before = S;
    uint8_t reason = 0;
    const int data = digitExact ? ClearSelection(&reason) : ClearIndexSelection(&reason);
    Record(before, reason, data, false);
    return true;
  }

  bool SelectAll() {
    if (!Data()) return false;
    Record(S, 0, 0, true);
    S.SelStart = {0, 0};
    S.SelEnd = {Size(), 0};
    return true;
  }

  bool ClearAll() {
    if (!SelectAll()) return false;
    const TModelState before = S;
    ClearIndexSelection(nullptr);
    Record(before, ecrDeleteString, 1, false);
    return true;
  }

  void MoveCaret(TSel start, TSel end) {
    Record(S, 0, 0, true, true);
    S.SelStart = start;
    S.SelEnd = end;
  }

  bool UndoStep() {
    if (Undo.empty()) return false;
    const uint8_t first = Undo.back().GroupReason;
    do {
      TEntry e = Undo.back();
      Undo.pop_back();
      e.After = S;
      S = e.Before;
      Changes += e.DataChanges;
      Redo.push_back(e);
    } while (GroupUndo && !Undo.empty() && Undo.back().GroupReason == first);
    return true;
  }

  bool RedoStep() {
    if (Redo.empty()) return false;
    const uint8_t first = Redo.back().GroupReason;
    do {
      TEntry e = Redo.back();
      Redo.pop_back();
      S = e.After;
      Changes += e.DataChanges;
      Undo.push_back(e);
    } while (GroupUndo && !Redo.empty() && Redo.back().GroupReason == first);
    return true;
  }
};

// Deterministic on every platform: plain modulo on the raw engine.
class TDice {
 public:
  explicit TDice(uint32_t seed) : FEngine(seed) {}
  int32_t Below(int32_t n) { return int32_t(FEngine() % uint32_t(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }

 private:
  std::mt19937 FEngine;
};

// ------------------------------------------------------------ helpers

// The area the editor settles on for the draw styles shown.
inline TKHexEditorArea SettledArea(TKHexEditorArea a, TKHexEditorDrawStyles d) {
  if (a == eaNone) a = eaDigits;
  if (a == eaAddress && !d.testFlag(edAddress)) a = eaDigits;
  if (a == eaDigits && !d.testFlag(edDigits)) a = eaText;
  if (a == eaText && !d.testFlag(edText)) a = d.testFlag(edDigits) ? eaDigits : eaNone;
  return a;
}

inline bool ValidPosition(TSel s, TKHexEditorArea area, int32_t size) {
  if (area == eaNone) return s == TSel{-1, 0};
  return s.Index >= 0 && s.Index <= size && (s.Digit == 0 || s.Digit == 1) && !(s.Index == size && s.Digit != 0);
}

inline TSel Clamped(TSel s, TKHexEditorArea area, int32_t size) {
  if (area == eaNone) return {-1, 0};
  s.Index = std::clamp(s.Index, 0, size);
  s.Digit = s.Index == size ? 0 : std::clamp(s.Digit, 0, 1);
  return s;
}

inline std::string ShowBytes(const std::string& b) {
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
inline std::string DigitText(const std::string& bytes, TSel lo, TSel hi) {
  static const char* digits = "0123456789ABCDEF";
  std::string all;
  for (const char c : bytes) {
    all += digits[uint8_t(c) >> 4];
    all += digits[uint8_t(c) & 15];
  }
  const int64_t from = std::max<int64_t>(0, 2 * int64_t(lo.Index) + lo.Digit);
  const int64_t to = std::min<int64_t>(2 * int64_t(hi.Index) + hi.Digit, int64_t(all.size()));
  return to > from ? all.substr(size_t(from), size_t(to - from)) : std::string();
}

// Digit texts: blanks and tabs skipped, anything else must be a digit.
inline bool ParsedDigits(const std::string& t, std::vector<uint8_t>* out) {
  out->clear();
  for (const char c : t) {
    if (c == ' ' || c == '\t') continue;
    const int32_t v = DigitValue(c);
    if (v < 0) return false;
    out->push_back(uint8_t(v));
  }
  return true;
}

inline std::string PackedDigits(const std::vector<uint8_t>& d) {
  if (d.size() == 1) return std::string(1, char(d[0]));
  std::string bytes;
  for (size_t i = 0; i < d.size(); i += 2) bytes.push_back(char(d[i] << 4 | (i + 1 < d.size() ? d[i + 1] : 0)));
  return bytes;
}

inline uint8_t Folded(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Whether Pat stands wholly in Bytes at P, letters folded when asked.
inline bool PlainMatchAt(const std::string& bytes, const std::string& pat, int64_t p, bool fold) {
  if (p < 0 || p + int64_t(pat.size()) > int64_t(bytes.size())) return false;
  for (size_t i = 0; i < pat.size(); ++i) {
    const uint8_t a = uint8_t(bytes[size_t(p) + i]), b = uint8_t(pat[i]);
    if (fold ? Folded(a) != Folded(b) : a != b) return false;
  }
  return true;
}

// The occurrences of Pat that start at From .. Limit (backward: From down
// to Limit), each clear of the one before it, in the order of travel.
inline std::vector<int64_t> PlainOccurrences(const std::string& bytes, const std::string& pat, bool fold,
                                             bool backward, int64_t from, int64_t limit) {
  std::vector<int64_t> at;
  const int64_t n = int64_t(pat.size());
  if (n == 0) return at;
  for (int64_t p = from; backward ? p >= limit : p <= limit;) {
    if (PlainMatchAt(bytes, pat, p, fold)) {
      at.push_back(p);
      p += backward ? -n : n;
    } else {
      p += backward ? -1 : 1;
    }
  }
  return at;
}

// What a search or replace does, stated plainly on the bytes.
struct TSearchOutcome {
  TKHexEditorSearchData Record;
  std::string Bytes;
  bool Matched = false;
  TSel SelStart, SelEnd;                  // before the editor's final clamp
  std::vector<std::pair<TKHexEditorReplaceAction, int64_t>> Prompts;  // incoming action, position
  int64_t Replaced = 0;                   // occurrences replaced
  int64_t PatternLength = 0;
  std::string Find, Replace;
};

inline TSearchOutcome ModelSearch(TKHexEditorSearchData sd, bool replace, const std::string& bytes, TSel selStart,
                           TSel selEnd, bool prompting, const std::vector<TKHexEditorReplaceAction>& script) {
  TSearchOutcome r;
  r.Bytes = bytes;
  r.SelStart = selStart;
  r.SelEnd = selEnd;
  TKHexEditorSearchOptions& o = sd.Options;
  const bool newSearch = o.testFlag(esoNewSearch);
  const TSel lo = selEnd.Index < selStart.Index ? selEnd : selStart;
  const TSel hi = selEnd.Index < selStart.Index ? selStart : selEnd;
  const int64_t size = int64_t(bytes.size());
  sd.ErrorReason = eseOk;
  std::string F = sd.TextToFind, R = replace ? sd.TextToReplace : std::string();
  if (o.testFlag(esoSelectedOnly)) {
    if (newSearch) {
      sd.ScopeStart = lo.Index;
      sd.ScopeEnd = hi.Index;
    } else {
      sd.ScopeStart = int32_t(std::clamp<int64_t>(sd.ScopeStart, 0, size));
      sd.ScopeEnd = int32_t(std::clamp<int64_t>(sd.ScopeEnd, 0, size));
    }
  }
  if (newSearch) o.setFlag(esoHexConverted, false);
  bool ok = true;
  if (o.testFlag(esoHexDigits)) {
    std::vector<uint8_t> fd, rd;
    if (!ParsedDigits(F, &fd)) {
      sd.ErrorReason = eseFindNotHex;
      ok = false;
    } else if (replace && !ParsedDigits(R, &rd)) {
      sd.ErrorReason = eseReplaceNotHex;
      ok = false;
    } else {
      F = PackedDigits(fd);
      if (replace) R = PackedDigits(rd), sd.TextToReplace = R;
      sd.TextToFind = F;
      o.setFlag(esoHexDigits, false);
      o.setFlag(esoHexConverted);
    }
  }
  r.Find = F;
  r.Replace = R;
  const int64_t L = int64_t(F.size());
  r.PatternLength = L;
  if (ok && L == 0) {
    sd.ErrorReason = eseNotFound;
    ok = false;
  }
  if (ok) {
    const bool backward = o.testFlag(esoBackward);
    const bool fromEnd = o.testFlag(esoEntireScope) && newSearch;
    const bool scoped = o.testFlag(esoSelectedOnly);
    int64_t first = 0, last = 0;
    bool empty = false;
    if (!backward) {
      int64_t start = fromEnd ? 0 : hi.Index, limit = size;
      if (scoped) {
        limit = sd.ScopeEnd;
        if (newSearch) start = sd.ScopeStart;
      }
      first = std::max<int64_t>(start, 0);
      last = std::min(limit - 1, size - L);
      empty = first > last;
    } else {
      int64_t top = fromEnd ? size : int64_t(lo.Index) - 1, bottom = 0;
      if (scoped) {
        bottom = sd.ScopeStart;
        if (newSearch) top = sd.ScopeEnd;
      }
      first = std::min(top, size - L);
      last = std::max<int64_t>(bottom, 0);
      empty = first < last;
    }
    const bool exact = o.testFlag(esoMatchCase) || o.testFlag(esoHexConverted);
    std::string& B = r.Bytes;
    auto matches = [&](int64_t p) { return PlainMatchAt(B, F, p, !exact); };
    TKHexEditorReplaceAction action = eraYes;
    size_t scriptAt = 0;
    bool matched = false;
    const int64_t d = int64_t(R.size()) - L;
    // Occurrences are looked for in the bytes as replaced so far, never
    // inside a replacement; forward, the range's end moves with them.
    for (int64_t at = first; !empty;) {
      int64_t p = -1;
      if (!backward) {
        for (int64_t q = at; q <= std::min<int64_t>(last, int64_t(B.size()) - L); ++q)
          if (matches(q)) {
            p = q;
            break;
          }
      } else {
        for (int64_t q = std::min<int64_t>(at, int64_t(B.size()) - L); q >= last; --q)
          if (matches(q)) {
            p = q;
            break;
          }
      }
      if (p < 0) break;
      matched = true;
      r.SelStart = {int32_t(p), 0};
      r.SelEnd = {int32_t(p + L), 0};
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
        B.replace(size_t(p), size_t(L), R);
        ++r.Replaced;
        r.SelStart = {int32_t(p), 0};
        r.SelEnd = {int32_t(p + int64_t(R.size())), 0};
        if (action == eraAll) o.setFlag(esoReplaceAll);
        at = backward ? p - L : p + int64_t(R.size());
        if (!backward) last += d;
      } else {
        at = backward ? p - 1 : p + 1;
      }
      if (!o.testFlag(esoReplaceAll)) break;
    }
    if (scoped && r.Replaced > 0)
      sd.ScopeEnd = int32_t(std::clamp<int64_t>(sd.ScopeEnd + r.Replaced * d, sd.ScopeStart, int64_t(B.size())));
    r.Matched = matched;
    if (!matched) sd.ErrorReason = eseNotFound;
  }
  o.setFlag(esoNewSearch, false);
  r.Record = sd;
  if (!r.Matched) {
    r.SelStart = selStart;
    r.SelEnd = selEnd;
  }
  return r;
}

// What the clipboard offers, read through the platform layer.
struct TClipboardContent {
  std::vector<std::string> Formats;
  bool HasBinary = false, HasText = false;
  std::string Binary, Text, FirstData;
};

inline TClipboardContent ReadClipboardContent() {
  TClipboardContent c;
  c.Formats = ClipboardFormats();
  c.HasBinary = ClipboardHasFormat(ClipboardBinaryFormat);
  c.HasText = ClipboardHasText();
  c.Binary = ClipboardData(ClipboardBinaryFormat);
  c.Text = ClipboardAsText();
  if (!c.Formats.empty()) c.FirstData = ClipboardData(c.Formats.front());
  return c;
}

// A paste of Clip into the model, which must allow it (writable, an area,
// something on the clipboard). Middle gets the bytes after a selection
// was deleted first.
inline void ModelPaste(TModel& m, const TClipboardContent& clip, std::vector<std::string>* middle) {
  if (m.SelBytes() > 0) {
    m.ClearSelectionCommand(true);
    if (middle) middle->push_back(m.S.Bytes);
  }
  std::string s;
  if (clip.HasBinary) {
    s = clip.Binary;
  } else if (clip.HasText) {
    s = clip.Text;
    if (s.empty()) return;
    if (m.S.Area == eaDigits && m.InsertDigits(s)) {
      // After what was inserted: a byte per digit pair, or a lone digit.
      int64_t digits = 0;
      for (const char ch : s) digits += DigitValue(ch) >= 0;
      TSel end = m.S.SelEnd;
      if (digits >= 2) {
        end.Index = int32_t(std::min<int64_t>(end.Index + digits / 2, m.Size()));
      } else {
        end.Digit += int32_t(digits);
        if (end.Digit >= 2) end.Index += 1, end.Digit %= 2;
      }
      m.Collapse(Clamped(end, m.S.Area, m.Size()));
      return;
    }
  } else {
    s = clip.FirstData;
  }
  if (s.empty()) return;
  m.InsertString(s);
  m.Collapse({int32_t(std::min<int64_t>(int64_t(m.S.SelEnd.Index) + int64_t(s.size()), m.Size())), 0});
}

}  // namespace edit_model

namespace edit_model {

// The records of a list up to Last; those above its index are undone.
inline std::string RenderRecords(const TKHexEditorChangeList& list, int32_t last) {
  std::ostringstream o;
  o << "index " << list.Index() << ":";
  for (int32_t i = 0; i <= last && i < list.Count(); ++i) {
    const TKHexEditorChangeItem& r = list.Item(i);
    o << " [" << int(r.Reason) << (r.Inserted ? "+" : "") << " g" << r.Group << "/" << int(r.GroupReason) << " "
      << r.SelStart.Index << "." << r.SelStart.Digit << "-" << r.SelEnd.Index << "." << r.SelEnd.Digit << " a"
      << int(r.EditArea) << " " << ShowBytes(r.Data);
    if (const ReplaceChange* c = r.Replaced.get()) {
      if (c->isWhole()) {
        o << " whole";
      } else {
        o << " pieces " << c->removedLength() << "->" << c->insertedLength() << " at";
        for (const int32_t at : c->offsets()) o << " " << at;
        for (size_t i = 0; i < c->offsets().size(); ++i)
          o << " " << ShowBytes(std::string(c->insertedBytes(i), size_t(c->insertedLength())));
      }
    }
    o << "]";
  }
  return o.str();
}

// Everything a command that fails must leave as it was: bytes, selection,
// area, the history as far as undo and redo reach (slots above an index
// that no redo brings back are dead), the modified mark, the clipboard.
struct TSnapshot {
  TEditorState State;
  TKHexEditorArea Area = eaNone;
  std::string Undo, Redo;
  bool Modified = false;
  std::vector<std::string> Formats;
  std::string Text, Binary;
  bool operator==(const TSnapshot&) const = default;
};

inline TSnapshot Snap(TTestHexEditor& hex) {
  const TClipboardContent clip = ReadClipboardContent();
  const TKHexEditorChangeList& undo = hex.UndoList();
  const TKHexEditorChangeList& redo = hex.RedoList();
  return {hex.State(),
          hex.EditArea(),
          RenderRecords(undo, undo.Index() + redo.Index() + 1),
          RenderRecords(redo, redo.Index()),
          hex.Modified(),
          clip.Formats,
          clip.Text,
          clip.Binary};
}

inline void PrintTo(const TSnapshot& s, std::ostream* os) {
  *os << RenderMarkup(s.State) << " area " << int(s.Area) << "\n  undo " << s.Undo << "\n  redo " << s.Redo
      << "\n  modified " << s.Modified << " clipboard text " << ShowBytes(s.Text) << " block " << ShowBytes(s.Binary);
}

}  // namespace edit_model
