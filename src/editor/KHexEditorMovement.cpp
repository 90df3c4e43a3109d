// Caret movement, selection and scroll commands.

#include "editor/KHexEditor.h"

// Placeholder bodies until the movement commands are built: they do nothing.
bool TKCustomHexEditor::CmdMove(TKHexEditorCommand, void*) { return true; }
void TKCustomHexEditor::CmdScroll(TKHexEditorCommand) {}
void TKCustomHexEditor::MoveLeft() {}
void TKCustomHexEditor::MoveRight() {}
