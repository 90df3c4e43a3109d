// Search and replace.

#include "editor/KHexEditor.h"

// Placeholder bodies until search and replace are built.
bool TKCustomHexEditor::CmdSearch(void* Data) { return Data != nullptr; }
bool TKCustomHexEditor::CmdReplace(void* Data) { return Data != nullptr; }
