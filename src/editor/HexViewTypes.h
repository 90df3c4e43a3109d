#pragma once
// Value types of the hex-editor control shared by its parts.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QFlags>
#include <QKeySequence>

#include "document/HexPosition.h"
#include "platform/Types.h"

enum HexAddressMode : uint8_t { eamDec, eamHex };

enum DrawStyle : uint32_t {
  edAddress = 1u << 0,
  edDigits = 1u << 1,
  edText = 1u << 2,
  edInactiveCaret = 1u << 3,
  edSeparators = 1u << 4,
  edHorzLines = 1u << 5,
  edVertLines = 1u << 6,
  edSingleBackground = 1u << 7,
};
Q_DECLARE_FLAGS(DrawStyles, DrawStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(DrawStyles)

enum DisabledDrawStyle : uint8_t { eddFaded, eddGrayed, eddNormal };

enum HexOption : uint32_t { eoDropFiles = 1u << 0, eoGroupUndo = 1u << 1, eoUndoAfterSave = 1u << 2 };
Q_DECLARE_FLAGS(HexOptions, HexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(HexOptions)

enum HexState : uint32_t {
  esCaretCreated = 1u << 0,
  esCaretUpdating = 1u << 1,
  esIgnoreKeyPress = 1u << 2,
  esMouseSelecting = 1u << 3,
  esOverwrite = 1u << 4,
  esReadOnly = 1u << 5,
};
Q_DECLARE_FLAGS(HexStates, HexState)
Q_DECLARE_OPERATORS_FOR_FLAGS(HexStates)

// What the Data property reads and writes; the bytes are not owned.
struct HexBuffer {
  const uint8_t* buffer = nullptr;
  int64_t size = 0;
};

// The character shown in the text column for each byte value.
using CharMapping = std::array<char, 256>;

// The commands, for the tables that name one: key bindings, enabling and
// the random command runs. Each has a typed method on the editor (moveLeft,
// insertDigits, find ...); Sel... are the selection-extending twins of the
// movements.
enum class HexCommand : uint8_t {
  Left,
  Right,
  Up,
  Down,
  LineStart,
  LineEnd,
  PageUp,
  PageDown,
  PageLeft,
  PageRight,
  PageTop,
  PageBottom,
  EditorTop,
  EditorBottom,
  GotoPoint,
  SelLeft,
  SelRight,
  SelUp,
  SelDown,
  SelLineStart,
  SelLineEnd,
  SelPageUp,
  SelPageDown,
  SelPageLeft,
  SelPageRight,
  SelPageTop,
  SelPageBottom,
  SelEditorTop,
  SelEditorBottom,
  SelGotoPoint,
  ScrollUp,
  ScrollDown,
  ScrollLeft,
  ScrollRight,
  ScrollCenter,
  Undo,
  Redo,
  Copy,
  Cut,
  Paste,
  InsertChar,
  InsertDigits,
  InsertBytes,
  DeleteLastChar,
  DeleteChar,
  DeleteToLineStart,
  DeleteToLineEnd,
  DeleteLine,
  SelectAll,
  ClearAll,
  ClearIndexSelection,
  ClearSelection,
  Find,
  Replace,
  InsertMode,
  OverwriteMode,
  ToggleMode,
  GotFocus,
  LostFocus,
  // Moves the caret between the digit and the text column.
  SwitchArea,
};

// Movements (with or without extending the selection) record the caret for
// undo; nothing else does.
constexpr bool isMovement(HexCommand c) { return c <= HexCommand::SelGotoPoint; }
constexpr bool extendsSelection(HexCommand c) { return c >= HexCommand::SelLeft && c <= HexCommand::SelGotoPoint; }
// The movement without its selection extension, and the one with it.
constexpr HexCommand plainMovement(HexCommand c) {
  return extendsSelection(c) ? HexCommand(int(c) - int(HexCommand::SelLeft)) : c;
}
constexpr HexCommand extendingMovement(HexCommand c) {
  return extendsSelection(c) ? c : HexCommand(int(c) + int(HexCommand::SelLeft));
}

// One key binding: the first binding of a key wins.
struct KeyBinding {
  QKeySequence keys;
  HexCommand command = HexCommand::Left;
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};
using KeyMapping = std::vector<KeyBinding>;

// The map every control starts with.
const KeyMapping& defaultKeyMapping();
// A byte without a visible glyph (a control code, DEL, the C1 codes, the
// no-break space and the soft hyphen) shows "."; every other byte itself.
const CharMapping& defaultCharMapping();

enum ReplaceAction : uint8_t { eraCancel, eraYes, eraNo, eraAll };

// Integer division that rounds up; 0 when B is 0.
constexpr int32_t divRoundUp(int32_t a, int32_t B) {
  if (B == 0) return 0;
  return a / B + (a % B > 0 ? 1 : 0);
}
constexpr int64_t divRoundUp64(int64_t a, int64_t B) {
  if (B == 0) return 0;
  return a / B + (a % B > 0 ? 1 : 0);
}

// A 64-bit pixel or row figure held in 32 bits, saturating.
inline int32_t clampTo32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Nearest integer, halves to even (the rounding the page geometry is
// defined with), saturating in 32 bits; NaN gives INT32_MIN.
inline int32_t roundEven(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= double(INT32_MIN))) return INT32_MIN;
  if (r > double(INT32_MAX)) return INT32_MAX;
  return int32_t(r);
}

// Clamps Value into Lo..Hi; Lo and Hi are exchanged first when Lo > Hi.
template <typename T>
constexpr T clampValue(T value, T lo, T hi) {
  if (lo > hi) {
    T t = lo;
    lo = hi;
    hi = t;
  }
  if (value > hi) return hi;
  if (value < lo) return lo;
  return value;
}
