// Caret movement, selection and scroll commands.

#include "editor/KHexEditor.h"

// Placeholder bodies until the movement commands are built: they do nothing.
bool TKCustomHexEditor::CmdMove(TKHexEditorCommand, void*) { return true; }
void TKCustomHexEditor::CmdScroll(TKHexEditorCommand) {}

// One position left or right: by digits in the digits area, by bytes
// elsewhere. Typing moves the caret with MoveRight.
void TKCustomHexEditor::MoveLeft() {
  if (FEditArea != eaDigits) {
    --FSelEnd.Index;
  } else if (FSelEnd.Digit > 0) {
    --FSelEnd.Digit;
  } else if (FSelEnd.Index > 0) {
    FSelEnd.Digit = 1;
    --FSelEnd.Index;
  }
}

void TKCustomHexEditor::MoveRight() {
  if (FEditArea != eaDigits) {
    ++FSelEnd.Index;
  } else if (FSelEnd.Index < FSize && FSelEnd.Digit < 1) {
    ++FSelEnd.Digit;
  } else {
    FSelEnd.Digit = 0;
    ++FSelEnd.Index;
  }
}
