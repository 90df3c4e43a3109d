// Keyboard routing: Qt key events become virtual-key codes and a shift state
// for the key map, and single-byte characters for typing.

#include <QKeyEvent>

#include "editor/KHexEditor.h"

// Placeholder routing until the key map is wired to Qt.
void TKCustomHexEditor::KeyDown(uint16_t&, TShiftState) {}
void TKCustomHexEditor::KeyPress(char&) {}
void TKCustomHexEditor::keyPressEvent(QKeyEvent* e) { QAbstractScrollArea::keyPressEvent(e); }
