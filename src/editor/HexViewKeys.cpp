// Keyboard routing: Qt key events become key combinations for the key map,
// and single-byte characters for typing.

#include <QKeyEvent>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"

namespace {

// The first binding of Key with exactly its modifiers.
const KeyBinding* findBinding(const KeyMapping& mapping, QKeyCombination key) {
  if (key.key() == Qt::Key_unknown || int(key.key()) == 0) return nullptr;
  const QKeySequence keys(key);
  for (const KeyBinding& binding : mapping) {
    if (binding.keys == keys) return &binding;
  }
  return nullptr;
}

// The key of an event as the key map names it: Shift+Tab arrives as
// Backtab and the keypad's Enter as Enter, and the keypad's own flag and
// Meta take no part.
QKeyCombination keyOf(const QKeyEvent* e) {
  Qt::Key key = Qt::Key(e->key());
  if (key == Qt::Key_Backtab) key = Qt::Key_Tab;
  if (key == Qt::Key_Enter) key = Qt::Key_Return;
  const Qt::KeyboardModifiers modifiers =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  return QKeyCombination(modifiers, key);
}

// The single-byte characters a key types, as a desktop editor on the
// original platform receives them: Ctrl with a letter gives its control code
// whatever the platform plugin reports, Alt combinations and keys without a
// character type nothing, characters beyond Latin-1 are dropped.
std::string typedBytes(const QKeyEvent* e) {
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

bool HexView::keyDown(QKeyCombination key) {
  m_states.setFlag(esIgnoreKeyPress, false);
  if (const KeyBinding* match = findBinding(*m_keyMapping, key)) {
    // The command's result does not matter: a bound key is always consumed.
    runCommand(match->command);
    m_states.setFlag(esIgnoreKeyPress);
    return true;
  }
  if (key.key() == Qt::Key_Escape) m_states.setFlag(esIgnoreKeyPress);
  return false;
}

void HexView::keyPress(char& key) {
  if (m_states.testFlag(esIgnoreKeyPress)) {
    m_states.setFlag(esIgnoreKeyPress, false);
    return;
  }
  const uint8_t c = uint8_t(key);
  int32_t value = -1;
  if (m_editArea == eaDigits) {
    value = digitValue(key);
  } else if (m_editArea == eaText) {
    value = c;
  }
  if (value >= 0) insertChar(value);
}

bool HexView::claimsKey(const QKeyEvent* e) const {
  if (findBinding(*m_keyMapping, keyOf(e))) return true;
  // Plain typing, as a line edit claims it.
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  return plain && e->key() != Qt::Key_Escape && !typedBytes(e).empty();
}

void HexView::keyPressEvent(QKeyEvent* e) {
  const bool escape = e->key() == Qt::Key_Escape;
  const bool bound = keyDown(keyOf(e));
  const std::string bytes = typedBytes(e);
  for (char c : bytes) keyPress(c);
  // An unbound Escape is left to the window (a dialog closes on it); its
  // character has been swallowed above.
  if (bound || (!bytes.empty() && !escape)) {
    e->accept();
  } else {
    e->ignore();
  }
}
