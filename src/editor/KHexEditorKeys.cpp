// Keyboard routing: Qt key events become virtual-key codes and a shift state
// for the key map, and single-byte characters for typing.

#include <QKeyEvent>

#include "editor/KHexEditor.h"

namespace {

// The virtual-key code of a Qt key (US layout for the punctuation keys), or
// 0 for a key without one.
uint16_t VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t(96 + key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      case Qt::Key_Period: return 110;
      case Qt::Key_Slash: return 111;
      default: break;  // navigation keys of the keypad are the usual ones
    }
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return uint16_t(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Shifted digits of the US layout name the digit key.
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    default: return 0;
  }
}

TShiftState ShiftState(Qt::KeyboardModifiers modifiers) {
  TShiftState s;
  if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (modifiers & Qt::AltModifier) s.Include(ssAlt);
  if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  return s;
}

// The single-byte characters a key types, as a desktop editor on the
// original platform receives them: Ctrl with a letter gives its control code
// whatever the platform plugin reports, Alt combinations and keys without a
// character type nothing, characters beyond Latin-1 are dropped.
std::string TypedBytes(const QKeyEvent* e) {
  const int key = e->key();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool alt = e->modifiers() & Qt::AltModifier;
  const bool altOnly = alt && !ctrl;
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return {};  // Tab moves the focus; it is never typed
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return altOnly ? std::string() : std::string(1, ctrl ? '\n' : '\r');
    case Qt::Key_Backspace:
      return altOnly ? std::string() : std::string(1, ctrl ? '\x7f' : '\b');
    case Qt::Key_Escape:
      return altOnly ? std::string() : std::string(1, '\x1b');
    default:
      break;
  }
  if (altOnly) return {};
  if (ctrl && !alt) {
    // Ctrl+@, Ctrl+A .. Ctrl+Z, Ctrl+[ .. Ctrl+_ give 0 .. 31.
    if (key >= Qt::Key_At && key <= Qt::Key_Underscore) return std::string(1, char(key & 0x1F));
    if (key == Qt::Key_Space) return " ";
    return {};
  }
  // Keys outside the character range (arrows, Delete, function keys ...)
  // type nothing, whatever text the platform attaches to them.
  if (key >= Qt::Key_Escape && key != Qt::Key_unknown) return {};
  std::string bytes;
  for (const QChar c : e->text()) {
    if (c.unicode() <= 0xFF) bytes += char(c.unicode());
  }
  return bytes;
}

}  // namespace

void TKCustomHexEditor::KeyDown(uint16_t& Key, TShiftState Shift) {
  FStates.Exclude(esIgnoreKeyPress);
  if (Key == 0) return;
  const TKHexEditorKeyBinding* match = nullptr;
  for (const TKHexEditorKeyBinding& binding : *FKeyMapping) {
    if (binding.Key == Key && binding.Shift == Shift) {
      match = &binding;
      break;
    }
  }
  if (match) {
    // The command's result does not matter: a bound key is always consumed.
    ExecuteCommand(match->Command, nullptr);
    Key = 0;
    FStates.Include(esIgnoreKeyPress);
  } else if (Key == VK_ESCAPE) {
    FStates.Include(esIgnoreKeyPress);
  }
}

void TKCustomHexEditor::KeyPress(char& Key) {
  if (FStates.Contains(esIgnoreKeyPress)) {
    FStates.Exclude(esIgnoreKeyPress);
    return;
  }
  const uint8_t c = uint8_t(Key);
  int32_t value = -1;
  if (FEditArea == eaDigits) {
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      value = c - 'A' + 10;
    }
  } else if (FEditArea == eaText) {
    value = c;
  }
  if (value >= 0) ExecuteCommand(ecInsertChar, &value);
}

bool TKCustomHexEditor::ClaimsKey(const QKeyEvent* e) const {
  const uint16_t key = VirtualKey(e->key(), e->modifiers());
  const TShiftState shift = ShiftState(e->modifiers());
  for (const TKHexEditorKeyBinding& binding : *FKeyMapping) {
    if (key != 0 && binding.Key == key && binding.Shift == shift) return true;
  }
  // Plain typing, as a line edit claims it.
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  return plain && key != VK_ESCAPE && !TypedBytes(e).empty();
}

void TKCustomHexEditor::keyPressEvent(QKeyEvent* e) {
  uint16_t key = VirtualKey(e->key(), e->modifiers());
  const bool escape = key == VK_ESCAPE;
  const bool hadKey = key != 0;
  KeyDown(key, ShiftState(e->modifiers()));
  const bool bound = hadKey && key == 0;
  const std::string bytes = TypedBytes(e);
  for (char c : bytes) KeyPress(c);
  // An unbound Escape is left to the window (a dialog closes on it); its
  // character has been swallowed above.
  if (bound || (!bytes.empty() && !escape)) {
    e->accept();
  } else {
    e->ignore();
  }
}
