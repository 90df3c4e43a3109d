// Printing and the print preview from the main window.

#include "app/Unit1.h"

// Placeholder bodies until printing is wired to the main window: the print
// and preview buttons do nothing, and New has no print record to reset.
void TForm1::btnprintClick() {}
void TForm1::btnprintpreviewClick() {}
void TForm1::NewPrintData() {}
