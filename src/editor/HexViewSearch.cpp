// Search and replace.

#include "editor/HexViewSearch.h"

#include <algorithm>
#include <memory>

#include <QMetaMethod>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"
#include "document/KHexEditorSearchScan.h"
#include "document/ReplaceAll.h"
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

bool HexView::CmdSearch(TKHexEditorSearchData& Data) { return SearchAndReplace(Data, false); }

bool HexView::CmdReplace(TKHexEditorSearchData& Data) {
  try {
    return SearchAndReplace(Data, true);
  } catch (const EOutOfMemory&) {
    // The texts as the replace used them (digits made bytes).
    throw EOutOfMemory(tr("Not enough memory to replace %1 with %2.")
                           .arg(SizeText(Data.TextToFind.size()), SizeText(Data.TextToReplace.size())));
  }
}

bool HexView::SearchAndReplace(TKHexEditorSearchData& sd, bool Replace) {
  TKHexEditorSearchOptions& options = sd.Options;
  // Every call ends the new search, whichever way it leaves.
  struct EndNewSearch {
    TKHexEditorSearchOptions& options;
    ~EndNewSearch() { options.setFlag(esoNewSearch, false); }
  } endNewSearch{options};

  sd.ErrorReason = eseOk;
  std::string find = sd.TextToFind;
  std::string replacement;
  if (Replace) replacement = sd.TextToReplace;
  const bool newSearch = options.testFlag(esoNewSearch);

  if (options.testFlag(esoSelectedOnly)) {
    if (newSearch) {
      sd.ScopeStart = SelLow().Index;
      sd.ScopeEnd = SelHigh().Index;
    } else {
      sd.ScopeStart = ClampValue(sd.ScopeStart, 0, Size());
      sd.ScopeEnd = ClampValue(sd.ScopeEnd, 0, Size());
    }
  }
  if (newSearch) options.setFlag(esoHexConverted, false);
  if (options.testFlag(esoHexDigits)) {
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
    options.setFlag(esoHexDigits, false);
    options.setFlag(esoHexConverted);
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
  const bool backward = options.testFlag(esoBackward);
  const bool fromEnd = options.testFlag(esoEntireScope) && newSearch;
  const bool selectedOnly = options.testFlag(esoSelectedOnly);
  int64_t first, last;  // forward: first .. last upward; backward: last .. first downward
  if (!backward) {
    int64_t start = fromEnd ? 0 : SelHigh().Index;
    int64_t limit = Size();
    if (selectedOnly) {
      limit = sd.ScopeEnd;
      if (newSearch) start = sd.ScopeStart;
    }
    first = std::max<int64_t>(start, 0);
    last = std::min<int64_t>(limit - 1, Size() - L);
    if (first > last) {
      sd.ErrorReason = eseNotFound;
      return true;
    }
  } else {
    int64_t top = fromEnd ? Size() : int64_t(SelLow().Index) - 1;
    int64_t bottom = 0;
    if (selectedOnly) {
      bottom = sd.ScopeStart;
      if (newSearch) top = sd.ScopeEnd;
    }
    first = std::min<int64_t>(top, Size() - L);
    last = std::max<int64_t>(bottom, 0);
    if (first < last) {
      sd.ErrorReason = eseNotFound;
      return true;
    }
  }

  const bool exact = options.testFlag(esoMatchCase) || options.testFlag(esoHexConverted);
  const TKHexEditorPattern pattern(find, !exact);
  if (Replace) {
    ReplaceOccurrences(sd, find, pattern, replacement, first, last);
    return true;
  }
  const int64_t p = backward ? m_document->find(pattern, last, first, true) : m_document->find(pattern, first, last, false);
  if (p < 0) {
    sd.ErrorReason = eseNotFound;
    return true;
  }
  FSelStart = {int32_t(p), 0};
  FSelEnd = {int32_t(p + L), 0};
  UpdateSelection(false, false);
  if (!CaretInView()) scrollCenter();
  return true;
}

void HexView::AddReplaceRecord(TKHexEditorSelection SelStart, TKHexEditorSelection SelEnd) {
  // Undo restores the selection from before the command.
  const TKHexEditorSelection start = FSelStart, end = FSelEnd;
  FSelStart = SelStart;
  FSelEnd = SelEnd;
  try {
    UndoList().AddChange(ecrReplace, std::string(), true);
  } catch (...) {
    FSelStart = start;
    FSelEnd = end;
    throw;
  }
  FSelStart = start;
  FSelEnd = end;
}

void HexView::ReplaceOccurrences(TKHexEditorSearchData& Data, const std::string& Find,
                                           const TKHexEditorPattern& Pattern, const std::string& Replacement,
                                           int64_t First, int64_t Last) {
  TKHexEditorSearchOptions& options = Data.Options;
  const bool backward = options.testFlag(esoBackward);
  const int64_t L = int64_t(Pattern.Length());
  const int64_t R = int64_t(Replacement.size());
  const int64_t d = R - L;
  const TKHexEditorSelection selStart = FSelStart, selEnd = FSelEnd;
  const bool prompting =
      options.testFlag(esoPromptOnReplace) && isSignalConnected(QMetaMethod::fromSignal(&HexView::replaceAsked));

  // Occurrences are looked for from At on; forward, the last start of the
  // range moves with the replacements made before it, backward nothing
  // below them moves. A replacement is never searched again.
  int64_t at = First, last = Last;
  auto next = [&](int64_t from) -> int64_t {
    return backward ? m_document->find(Pattern, last, from, true) : m_document->find(Pattern, from, last, false);
  };

  // Occurrences replaced one at a time (as answered, or a single Replace)
  // share one undo record, made with the first; it holds the pieces in
  // the coordinates after the latest.
  std::vector<int32_t> pieces;
  std::string oldBytes;
  int64_t replaced = 0;
  bool matched = false;
  bool all = options.testFlag(esoReplaceAll) && !prompting;
  TKHexEditorReplaceAction action = eraYes;
  while (!all) {
    const int64_t p = next(at);
    if (p < 0) break;
    matched = true;
    FSelStart = {int32_t(p), 0};
    FSelEnd = {int32_t(p + L), 0};
    if (prompting) {
      UpdateSelection(false, false);
      if (!CaretInView()) scrollCenter();
      // The occurrence shows selected while the handler asks.
      Invalidate();
      emit replaceAsked(Find, Replacement, &action);
    } else {
      action = eraYes;
    }
    if (action == eraCancel) break;
    if (action == eraAll) {
      // This one and every further one, at once.
      options.setFlag(esoReplaceAll);
      at = p;
      all = true;
      break;
    }
    if (action != eraYes) {
      at = backward ? p - 1 : p + 1;
      if (!options.testFlag(esoReplaceAll)) break;
      continue;
    }

    // The record's pieces with this one added, ready before anything
    // changes.
    std::vector<int32_t> nextPieces;
    std::string nextBytes;
    nextPieces.reserve(pieces.size() + 1);
    nextBytes.reserve(oldBytes.size() + size_t(L));
    const char* occurrence = reinterpret_cast<const char*>(Buffer() + p);
    if (!backward) {
      nextPieces = pieces;
      nextPieces.push_back(int32_t(p));
      nextBytes.append(oldBytes).append(occurrence, size_t(L));
    } else {
      nextPieces.push_back(int32_t(p));
      for (const int32_t o : pieces) nextPieces.push_back(int32_t(o + d));
      nextBytes.append(occurrence, size_t(L)).append(oldBytes);
    }
    CheckGrowth(Size(), d);
    auto change = std::make_unique<ReplaceChange>(ReplaceChange::pieces(nextPieces, int32_t(R), nextBytes, int32_t(L)));
    if (replaced == 0) AddReplaceRecord(selStart, selEnd);
    try {
      ReplaceChange one = ReplaceChange::pieces({int32_t(p)}, int32_t(L), Replacement, int32_t(R));
      m_document->apply(one);
    } catch (...) {
      if (replaced == 0) UndoList().WithdrawChange();
      throw;
    }
    UndoList().Current().Replaced = std::move(change);
    pieces = std::move(nextPieces);
    oldBytes = std::move(nextBytes);
    UpdateScrollRange();
    Invalidate();
    if (replaced > 0) emit changed();
    ++replaced;
    FSelEnd = {int32_t(p + R), 0};
    at = backward ? p - L : p + R;
    if (!backward) last += d;
    if (!options.testFlag(esoReplaceAll)) break;
  }

  if (all) {
    std::vector<int32_t> chosen;
    int64_t from = at, limit = last;
    if (replaced > 0) {
      // Back to the bytes before the command: the one pass makes the
      // replacements answered so far again, with all the others.
      const ReplaceChange made = m_document->apply(*UndoList().Current().Replaced);
      UndoList().Current().Replaced.reset();
      UndoList().WithdrawChange();
      chosen = made.offsets();
      if (!backward) {
        from -= replaced * d;
        limit -= replaced * d;
      }
      FSelStart = selStart;
      FSelEnd = selEnd;
      UpdateScrollRange();
      Invalidate();
    }
    // From here on any way out leaves the bytes from before the command.
    auto restored = [&] {
      FSelStart = selStart;
      FSelEnd = selEnd;
      UpdateSelection(false, false);
      if (replaced > 0) emit changed();
    };
    ReplaceAllResult result;
    try {
      ReplaceProgress reporting;
      if (isSignalConnected(QMetaMethod::fromSignal(&HexView::progress))) {
        reporting = [this](int64_t done, int64_t total) {
          bool cancel = false;
          emit progress(done, total, &cancel);
          return !cancel;
        };
      }
      result = ReplaceAll({Buffer(), Size(), &Pattern, Replacement, std::move(chosen), from, limit, backward}, reporting);
      if (result.cancelled || result.count == 0) {
        restored();
        if (result.count == 0 && !result.cancelled) Data.ErrorReason = eseNotFound;
        return;
      }
      auto holder = std::make_unique<ReplaceChange>();
      AddReplaceRecord(selStart, selEnd);
      try {
        *holder = m_document->apply(result.change);
      } catch (...) {
        UndoList().WithdrawChange();
        throw;
      }
      UndoList().Current().Replaced = std::move(holder);
    } catch (...) {
      restored();
      throw;
    }
    UpdateScrollRange();
    Invalidate();
    matched = true;
    replaced = result.count;
    FSelStart = {int32_t(result.lastAt), 0};
    FSelEnd = {int32_t(result.lastAt + R), 0};
  }

  // A selected scope keeps covering the bytes it covered.
  if (options.testFlag(esoSelectedOnly) && replaced > 0) {
    Data.ScopeEnd = int32_t(std::clamp<int64_t>(Data.ScopeEnd + replaced * d, Data.ScopeStart, Size()));
  }
  if (matched) {
    UpdateSelection(false, false);
    if (!CaretInView()) scrollCenter();
  } else {
    Data.ErrorReason = eseNotFound;
  }
}
