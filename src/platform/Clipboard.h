#pragma once
// The system clipboard as the editor sees it.

// Number of formats the clipboard currently offers.
int ClipboardFormatCount();
