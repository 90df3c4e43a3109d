#pragma once
// Print records, page measurement and page painting of the hex-editor control.

#include "editor/KHexEditor.h"

enum TKHexEditorPrintStatus : uint8_t { epsBegin, epsNewPage, epsEnd };

struct TKHexEditorPrintData {};
struct TKHexEditorPrintSettings {};
struct TKHexEditorPageCopyInfo {};
