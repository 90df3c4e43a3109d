#pragma once
// A plain model of the editing commands, stated on bytes and digits
// (nibbles): what each command does to the bytes and the selection, and the
// undo steps it makes. Shared by the randomized runs of the editor tests.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "EditFixture.h"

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
  int DataChanges = 0;         // records that raise OnChange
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

  bool Delete(TKHexEditorCommand command) {
    const int32_t e = S.SelEnd.Index, col = e % LineSize, lineStart = e - col;
    const int32_t lineEnd = std::min(lineStart + LineSize, Size());
    bool enabled = SelBytes() > 0;
    int32_t a = 0, b = 0;
    switch (command) {
      case ecDeleteLastChar: enabled |= e > 0; a = e - 1; b = e; break;
      case ecDeleteChar: enabled |= e < Size(); a = e; b = e + 1; break;
      case ecDeleteBOL: enabled |= col > 0; a = lineStart; b = e; break;
      case ecDeleteEOL: enabled |= col < std::min(LineSize, Size()); a = e; b = lineEnd; break;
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

}  // namespace edit_model
