// Searching and replacing from the main window.

#include "app/Unit1.h"

#include <QToolButton>

void TForm1::NewSearchData() {
  btnsearchagain->setEnabled(false);
  ShortTextToFind.clear();
  ShortTextToReplace.clear();
}

// Placeholder bodies until the search record and engine are in: the search
// buttons do nothing yet.
void TForm1::Search(TKHexEditorCommand) {}
void TForm1::btnsearchClick() {}
void TForm1::btnreplaceClick() {}
void TForm1::btnsearchagainClick() {}
void TForm1::HandleSearchError() {}
void TForm1::hexReplaceText(const std::string&, const std::string&, TKHexEditorReplaceAction&) {}
