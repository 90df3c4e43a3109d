// Clipboard transfer.

#include "editor/KHexEditor.h"

// Placeholder bodies until clipboard transfer is built: they do nothing.
void TKCustomHexEditor::CmdCopy(int32_t) {}
void TKCustomHexEditor::CmdCut(int32_t) {}
void TKCustomHexEditor::CmdPaste(int32_t) {}
