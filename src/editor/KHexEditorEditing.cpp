// Typing and editing commands and the buffer primitives under them.

#include "editor/KHexEditor.h"

// Placeholder bodies until the editing commands are built: they do nothing.
void TKCustomHexEditor::InsertBytes(int32_t, const std::string&, int32_t) {}
void TKCustomHexEditor::InsertByte(int32_t, uint8_t) {}
void TKCustomHexEditor::DeleteBytes(int32_t, int32_t) {}
void TKCustomHexEditor::DeleteByte(int32_t) {}
void TKCustomHexEditor::CmdInsertChar(int32_t, void*) {}
bool TKCustomHexEditor::CmdInsertDigits(int32_t, void*) { return true; }
bool TKCustomHexEditor::CmdInsertString(int32_t, void*) { return true; }
void TKCustomHexEditor::CmdDelete(TKHexEditorCommand, int32_t) {}
void TKCustomHexEditor::CmdSelectAll() {}
void TKCustomHexEditor::CmdClearAll() {}
void TKCustomHexEditor::CmdClearIndexSelection(int32_t) {}
void TKCustomHexEditor::CmdClearSelection(int32_t) {}
