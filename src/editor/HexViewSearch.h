#pragma once
// The search and replace parameter record. The caller fills it and passes it
// with HexCommand::Find or HexCommand::Replace; the engine converts digit texts once, keeps
// the scope of a selected-only search, adjusts the options and reports the
// outcome, so that calling again with the same record searches on.

#include <cstdint>

#include <QFlags>
#include <string>

#include "platform/Types.h"

enum SearchError : uint8_t {
  eseOk,
  eseFindNotHex,     // the text to find is not hexadecimal digits
  eseReplaceNotHex,  // the text to put in its place is not
  eseNotFound,       // no occurrence, an empty range or an empty text to find
};

enum SearchOption : uint32_t {
  esoReplaceAll = 1u << 0,       // go on after a replacement instead of stopping
  esoBackward = 1u << 1,         // toward lower indices
  esoEntireScope = 1u << 2,      // a new search starts at an end of the buffer
  esoNewSearch = 1u << 3,        // this call starts a new search; removed by every call
  esoMatchCase = 1u << 4,        // compare exactly; otherwise ASCII letters fold
  esoPromptOnReplace = 1u << 5,  // ask (replaceAsked) before each replacement
  esoSelectedOnly = 1u << 6,     // occurrences start within scopeStart .. scopeEnd - 1
  esoHexDigits = 1u << 7,        // the texts are hexadecimal digits to turn into bytes
  esoHexConverted = 1u << 8,     // the texts are bytes made from digits; compare exactly
};
Q_DECLARE_FLAGS(SearchOptions, SearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SearchOptions)

struct SearchRequest {
  SearchError errorReason = eseOk;
  SearchOptions options;
  int64_t scopeStart = 0;
  int64_t scopeEnd = 0;
  std::string textToFind;
  std::string textToReplace;
};

// A new search for digit texts: replace all, prompting, in the whole buffer
// from the selection on.
void initSearchData(SearchRequest& searchData);

// Digit values (one byte 0..15 each) to bytes, two digits a byte with the
// first one high; an odd last digit becomes a high digit over 0. A single
// digit d gives the byte d.
std::string packDigits(const std::string& T);
