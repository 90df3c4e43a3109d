#pragma once
// Positions in a document's bytes, and the cursor an edit is recorded with.

#include <cstdint>

// The largest buffer a document holds. Positions are 32-bit signed and the
// append position (Index = Size) and row arithmetic need a little room above
// the last byte.
constexpr int32_t HexMaxSize = 0x7FFFF000;  // 2 GiB - 4 KiB

// A position: byte index and the hexadecimal digit within the byte
// (0 = high-order). {-1, 0} marks no position.
struct HexPosition {
  int32_t index = 0;
  int32_t digit = 0;
  friend bool operator==(const HexPosition&, const HexPosition&) = default;
};

constexpr HexPosition noSelection{-1, 0};

enum EditArea : uint8_t { eaNone, eaAddress, eaDigits, eaText };

// Where a view's selection was when a change was recorded: undo and redo
// bring it back.
struct HexCursor {
  HexPosition selStart;
  HexPosition selEnd;
  EditArea area = eaNone;
};

// The view that edits a document tells it where its selection is.
class HexCursorSource {
 public:
  virtual HexCursor currentCursor() const = 0;

 protected:
  ~HexCursorSource() = default;
};
