// TEMPORARY until the search record is in main.
#include "app/Unit1.h"
void TForm1::Search(TKHexEditorCommand) {}
void TForm1::btnsearchClick() {}
void TForm1::btnreplaceClick() {}
void TForm1::btnsearchagainClick() {}
void TForm1::HandleSearchError() {}
void TForm1::hexReplaceText(const std::string&, const std::string&, TKHexEditorReplaceAction&) {}
void TForm1::NewSearchData() {}
