#pragma once
// Helpers for the typing, editing and undo tests.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/HexViewDigits.h"
#include "support/TestEditor.h"

// Types one value as the key-press step does: a digit value in the digits
// area, a character code elsewhere.
inline bool TypeValue(HexView& hex, int32_t value) { return hex.insertChar(value); }

// Types each character of keys: hexadecimal digits in the digits area,
// character codes in the other areas.
inline void TypeKeys(HexView& hex, std::string_view keys) {
  for (const char c : keys) {
    TypeValue(hex, hex.EditArea() == eaDigits ? DigitValue(c) : int32_t(uint8_t(c)));
  }
}

inline bool InsertDigits(HexView& hex, std::string text) { return hex.insertDigits(QByteArrayView(text.data(), qsizetype(text.size()))); }
inline bool InsertString(HexView& hex, std::string bytes) {
  return hex.insertBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// What a movement command does to the history and the selection: a caret
// record (merged into a preceding one), then the new ends.
inline void MoveCaret(HexView& hex, TKHexEditorSelection start, TKHexEditorSelection end) {
  hex.UndoList().AddChange(ecrCaretPos, std::string(), false);
  hex.SetSelStart(start);
  hex.SetSelEnd(end);
}
inline void MoveCaret(HexView& hex, TKHexEditorSelection at) { MoveCaret(hex, at, at); }

// Counts changed() notifications.
struct TChangeCounter {
  int Count = 0;
  explicit TChangeCounter(HexView& hex)
      : Connection(QObject::connect(&hex, &HexView::changed, [this] { ++Count; })) {}
  ~TChangeCounter() { QObject::disconnect(Connection); }
  TChangeCounter(const TChangeCounter&) = delete;
  TChangeCounter& operator=(const TChangeCounter&) = delete;
  QMetaObject::Connection Connection;
};
