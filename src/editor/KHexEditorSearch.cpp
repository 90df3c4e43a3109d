// Search and replace.

#include "editor/KHexEditorSearch.h"

#include <algorithm>

#include "editor/KHexEditor.h"
#include "editor/KHexEditorDigits.h"
#include "editor/KHexEditorSearchScan.h"
#include "platform/Errors.h"

void InitSearchData(TKHexEditorSearchData& SearchData) {
  SearchData.ErrorReason = eseOk;
  SearchData.Options = {esoReplaceAll, esoNewSearch, esoPromptOnReplace, esoHexDigits};
  SearchData.ScopeStart = 0;
  SearchData.ScopeEnd = 0;
  SearchData.TextToFind.clear();
  SearchData.TextToReplace.clear();
}

std::string PackDigits(const std::string& T) {
  if (T.size() == 1) return T;
  std::string bytes((T.size() + 1) / 2, '\0');
  for (size_t i = 0; i < T.size(); ++i)
    bytes[i / 2] = char(uint8_t(bytes[i / 2]) | ((uint8_t(T[i]) & 0x0F) << (i % 2 == 0 ? 4 : 0)));
  return bytes;
}

bool TKCustomHexEditor::CmdSearch(void* Data) {
  return SearchAndReplace(static_cast<TKHexEditorSearchData*>(Data), false);
}

bool TKCustomHexEditor::CmdReplace(void* Data) {
  auto* sd = static_cast<TKHexEditorSearchData*>(Data);
  try {
    return SearchAndReplace(sd, true);
  } catch (const EOutOfMemory&) {
    // The texts as the replace used them (digits made bytes).
    throw EOutOfMemory(tr("Not enough memory to replace %1 with %2.")
                           .arg(SizeText(sd->TextToFind.size()), SizeText(sd->TextToReplace.size())));
  }
}

bool TKCustomHexEditor::SearchAndReplace(TKHexEditorSearchData* Data, bool Replace) {
  if (!Data) return false;
  TKHexEditorSearchData& sd = *Data;
  TKHexEditorSearchOptions& options = sd.Options;
  // Every call ends the new search, whichever way it leaves.
  struct EndNewSearch {
    TKHexEditorSearchOptions& options;
    ~EndNewSearch() { options.Exclude(esoNewSearch); }
  } endNewSearch{options};

  sd.ErrorReason = eseOk;
  std::string find = sd.TextToFind;
  std::string replacement;
  TKHexEditorReplaceAction action = eraYes;
  if (Replace) replacement = sd.TextToReplace;
  const bool newSearch = options.Contains(esoNewSearch);

  if (options.Contains(esoSelectedOnly)) {
    if (newSearch) {
      sd.ScopeStart = SelLow().Index;
      sd.ScopeEnd = SelHigh().Index;
    } else {
      sd.ScopeStart = ClampValue(sd.ScopeStart, 0, FSize);
      sd.ScopeEnd = ClampValue(sd.ScopeEnd, 0, FSize);
    }
  }
  if (newSearch) options.Exclude(esoHexConverted);
  if (options.Contains(esoHexDigits)) {
    if (!ParseDigits(find, true)) {
      sd.ErrorReason = eseFindNotHex;
      return true;
    }
    find = PackDigits(find);
    if (Replace) {
      if (!ParseDigits(replacement, true)) {
        sd.ErrorReason = eseReplaceNotHex;
        return true;
      }
      replacement = PackDigits(replacement);
      sd.TextToReplace = replacement;
    }
    sd.TextToFind = find;
    options.Exclude(esoHexDigits);
    options.Include(esoHexConverted);
  }

  // An empty text to find (also a digit text of blanks only) has no
  // occurrence.
  const int64_t L = int64_t(find.size());
  if (L == 0) {
    sd.ErrorReason = eseNotFound;
    return true;
  }

  // The range of start positions, fixed before the first comparison.
  // Positions before the buffer (no selection at all) are never examined.
  const bool backward = options.Contains(esoBackward);
  const bool fromEnd = options.Contains(esoEntireScope) && newSearch;
  const bool selectedOnly = options.Contains(esoSelectedOnly);
  int64_t first, last;  // forward: first .. last upward; backward: last .. first downward
  if (!backward) {
    int64_t start = fromEnd ? 0 : SelHigh().Index;
    int64_t limit = FSize;
    if (selectedOnly) {
      limit = sd.ScopeEnd;
      if (newSearch) start = sd.ScopeStart;
    }
    first = std::max<int64_t>(start, 0);
    last = std::min<int64_t>(limit - 1, FSize - L);
    if (first > last) {
      sd.ErrorReason = eseNotFound;
      return true;
    }
  } else {
    int64_t top = fromEnd ? FSize : int64_t(SelLow().Index) - 1;
    int64_t bottom = 0;
    if (selectedOnly) {
      bottom = sd.ScopeStart;
      if (newSearch) top = sd.ScopeEnd;
    }
    first = std::min<int64_t>(top, FSize - L);
    last = std::max<int64_t>(bottom, 0);
    if (first < last) {
      sd.ErrorReason = eseNotFound;
      return true;
    }
  }

  const bool exact = options.Contains(esoMatchCase) || options.Contains(esoHexConverted);
  const TKHexEditorPattern pattern(find, !exact);
  // The next occurrence from position At on in the direction of travel
  // within the range, measured against the buffer as it is now; -1 if none.
  auto next = [&](int64_t at) -> int64_t {
    if (!backward) {
      const int64_t hi = std::min<int64_t>(last, FSize - L);
      if (at > hi) return -1;
      const int64_t r = pattern.Find(FBuffer + at, size_t(hi - at + L), false);
      return r < 0 ? -1 : at + r;
    }
    const int64_t top = std::min<int64_t>(at, FSize - L);
    if (top < last) return -1;
    const int64_t r = pattern.Find(FBuffer + last, size_t(top - last + L), true);
    return r < 0 ? -1 : last + r;
  };

  bool matched = false;
  for (int64_t at = first;;) {
    const int64_t p = next(at);
    if (p < 0) break;
    matched = true;
    FSelStart = {int32_t(p), 0};
    FSelEnd = {int32_t(p + L), 0};
    if (!Replace) break;

    if (options.Contains(esoPromptOnReplace) && OnReplaceText) {
      UpdateSelection(false, false);
      if (!CaretInView()) ExecuteCommand(ecScrollCenter);
      // The occurrence shows selected while the handler asks.
      Invalidate();
      OnReplaceText(this, find, replacement, action);
    } else {
      action = eraYes;
    }
    if (action == eraCancel) break;
    if (action == eraYes || action == eraAll) {
      if (replacement.empty()) {
        ExecuteCommand(ecClearIndexSelection);
      } else {
        ExecuteCommand(ecInsertString, &replacement);
      }
      FSelEnd = {int32_t(p + int64_t(replacement.size())), 0};
      FUndoList->AddChange(ecrCaretPos, std::string(), true);
      if (action == eraAll) options.Include(esoReplaceAll);
    }
    if (!options.Contains(esoReplaceAll)) break;
    // The next position counts from the occurrence, not from the end of its
    // replacement.
    at = backward ? p - 1 : p + 1;
  }

  if (matched) {
    UpdateSelection(false, false);
    if (!CaretInView()) ExecuteCommand(ecScrollCenter);
  } else {
    sd.ErrorReason = eseNotFound;
  }
  return true;
}
