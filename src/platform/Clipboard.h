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

extern const char* const clipboardTextFormat;
extern const char* const clipboardBinaryFormat;

// Number of formats the clipboard currently offers, and their names in the
// order the clipboard lists them.
int clipboardFormatCount();
std::vector<std::string> clipboardFormats();
bool clipboardHasFormat(const std::string& format);
bool clipboardHasText();
// The text as Latin-1 bytes up to its first zero byte; characters outside
// Latin-1 read as '?'. Empty when there is no text.
std::string clipboardAsText();
// The raw bytes held under Format; empty when it is absent or holds no data.
std::string clipboardData(const std::string& format);

// One change of the clipboard: the formats set on it replace the clipboard's
// content together when Commit runs, so a reader sees all or none of them.
class ClipboardChange {
 public:
  ClipboardChange();
  ~ClipboardChange();
  // Text as Latin-1, cut at its first zero byte.
  void setText(std::string_view text);
  // The same for a text of Length characters that Fill writes into the
  // block it is given, which spares a copy of a large text.
  void setText(size_t length, const std::function<void(char* out)>& fill);
  void setData(const std::string& format, std::string_view bytes);
  void setData(const std::string& format, size_t length, const std::function<void(char* out)>& fill);
  void commit();

 private:
  std::unique_ptr<QMimeData> m_data;
};
