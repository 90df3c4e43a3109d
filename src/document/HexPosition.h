#pragma once
// Positions in a document's bytes, and the cursor an edit is recorded with.

#include <cstdint>

// The largest document: 256 TiB, more than any disk image in practice. Kept
// far below the 64-bit range so that pixel figures (rows times the row
// height) never overflow.
constexpr int64_t HexMaxSize = int64_t(1) << 48;

// A position: byte index and the hexadecimal digit within the byte
// (0 = high-order). {-1, 0} marks no position.
struct HexPosition {
  int64_t index = 0;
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
