#pragma once
// Helpers for the typing, editing and undo tests.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/HexViewDigits.h"
#include "support/TestEditor.h"

// Types one value as the key-press step does: a digit value in the digits
// area, a character code elsewhere.
inline bool typeValue(HexView& hex, int32_t value) { return hex.insertChar(value); }

// Types each character of keys: hexadecimal digits in the digits area,
// character codes in the other areas.
inline void typeKeys(HexView& hex, std::string_view keys) {
  for (const char c : keys) {
    typeValue(hex, hex.editArea() == eaDigits ? digitValue(c) : int32_t(uint8_t(c)));
  }
}

inline bool insertDigits(HexView& hex, std::string text) {
  return hex.insertDigits(QByteArrayView(text.data(), qsizetype(text.size())));
}
inline bool insertString(HexView& hex, std::string bytes) {
  return hex.insertBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// What a movement command does to the history and the selection: a caret
// record (merged into a preceding one), then the new ends.
inline void moveCaret(HexView& hex, HexPosition start, HexPosition end) {
  hex.undoList().addChange(ecrCaretPos, {}, false);
  hex.setSelStart(start);
  hex.setSelEnd(end);
}
inline void moveCaret(HexView& hex, HexPosition at) { moveCaret(hex, at, at); }

// Counts changed() notifications.
struct ChangeCounter {
  int count = 0;
  explicit ChangeCounter(HexView& hex) : connection(QObject::connect(&hex, &HexView::changed, [this] { ++count; })) {}
  ~ChangeCounter() { QObject::disconnect(connection); }
  ChangeCounter(const ChangeCounter&) = delete;
  ChangeCounter& operator=(const ChangeCounter&) = delete;
  QMetaObject::Connection connection;
};
