#pragma once
// The system clipboard as the editor sees it: plain text, and raw byte blocks
// under named formats.
//
// Plain text is single-byte text (Latin-1) that ends at its first zero byte.
// The private block format is a MIME type that Qt on Windows maps to the
// registered clipboard format "Any binary data", so raw bytes travel between
// editors and to other programs that use that format.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

extern const char* const ClipboardTextFormat;
extern const char* const ClipboardBinaryFormat;

// Number of formats the clipboard currently offers, and their names in the
// order the clipboard lists them.
int ClipboardFormatCount();
std::vector<std::string> ClipboardFormats();
bool ClipboardHasFormat(const std::string& Format);
bool ClipboardHasText();
// The text as Latin-1 bytes up to its first zero byte; characters outside
// Latin-1 read as '?'. Empty when there is no text.
std::string ClipboardAsText();
// The raw bytes held under Format; empty when it is absent or holds no data.
std::string ClipboardData(const std::string& Format);

// One change of the clipboard: the formats set on it replace the clipboard's
// content together when Commit runs, so a reader sees all or none of them.
class TClipboardChange {
 public:
  TClipboardChange();
  ~TClipboardChange();
  // Text as Latin-1, cut at its first zero byte.
  void SetText(std::string_view Text);
  // The same for a text of Length characters that Fill writes into the
  // block it is given, which spares a copy of a large text.
  void SetText(size_t Length, const std::function<void(char* Out)>& Fill);
  void SetData(const std::string& Format, std::string_view Bytes);
  void Commit();

 private:
  std::unique_ptr<QMimeData> FData;
};
