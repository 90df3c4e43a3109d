// Search and replace.

#include "editor/HexViewSearch.h"

#include <algorithm>
#include <memory>

#include <QMetaMethod>

#include "editor/HexView.h"
#include "editor/HexViewDigits.h"
#include "document/SearchScan.h"
#include "document/ReplaceAll.h"
#include "platform/Errors.h"

void initSearchData(SearchRequest& searchData) {
  searchData.errorReason = eseOk;
  searchData.options = {esoReplaceAll, esoNewSearch, esoPromptOnReplace, esoHexDigits};
  searchData.scopeStart = 0;
  searchData.scopeEnd = 0;
  searchData.textToFind.clear();
  searchData.textToReplace.clear();
}

std::string packDigits(const std::string& T) {
  if (T.size() == 1) return T;
  std::string bytes((T.size() + 1) / 2, '\0');
  for (size_t i = 0; i < T.size(); ++i)
    bytes[i / 2] = char(uint8_t(bytes[i / 2]) | ((uint8_t(T[i]) & 0x0F) << (i % 2 == 0 ? 4 : 0)));
  return bytes;
}

bool HexView::cmdSearch(SearchRequest& data) { return searchAndReplace(data, false); }

bool HexView::cmdReplace(SearchRequest& data) {
  try {
    return searchAndReplace(data, true);
  } catch (const OutOfMemoryError&) {
    // The texts as the replace used them (digits made bytes).
    throw OutOfMemoryError(tr("Not enough memory to replace %1 with %2.")
                               .arg(sizeText(data.textToFind.size()), sizeText(data.textToReplace.size())));
  }
}

bool HexView::searchAndReplace(SearchRequest& sd, bool Replace) {
  SearchOptions& options = sd.options;
  // Every call ends the new search, whichever way it leaves.
  struct EndNewSearch {
    SearchOptions& options;
    ~EndNewSearch() { options.setFlag(esoNewSearch, false); }
  } endNewSearch{options};

  sd.errorReason = eseOk;
  std::string find = sd.textToFind;
  std::string replacement;
  if (Replace) replacement = sd.textToReplace;
  const bool newSearch = options.testFlag(esoNewSearch);

  if (options.testFlag(esoSelectedOnly)) {
    if (newSearch) {
      sd.scopeStart = selLow().index;
      sd.scopeEnd = selHigh().index;
    } else {
      sd.scopeStart = clampValue<int64_t>(sd.scopeStart, 0, dataSize());
      sd.scopeEnd = clampValue<int64_t>(sd.scopeEnd, 0, dataSize());
    }
  }
  if (newSearch) options.setFlag(esoHexConverted, false);
  if (options.testFlag(esoHexDigits)) {
    if (!parseDigits(find, true)) {
      sd.errorReason = eseFindNotHex;
      return true;
    }
    find = packDigits(find);
    if (Replace) {
      if (!parseDigits(replacement, true)) {
        sd.errorReason = eseReplaceNotHex;
        return true;
      }
      replacement = packDigits(replacement);
      sd.textToReplace = replacement;
    }
    sd.textToFind = find;
    options.setFlag(esoHexDigits, false);
    options.setFlag(esoHexConverted);
  }

  // An empty text to find (also a digit text of blanks only) has no
  // occurrence.
  const int64_t l = int64_t(find.size());
  if (l == 0) {
    sd.errorReason = eseNotFound;
    return true;
  }

  // The range of start positions, fixed before the first comparison.
  // Positions before the buffer (no selection at all) are never examined.
  const bool backward = options.testFlag(esoBackward);
  const bool fromEnd = options.testFlag(esoEntireScope) && newSearch;
  const bool selectedOnly = options.testFlag(esoSelectedOnly);
  int64_t first, last;  // forward: first .. last upward; backward: last .. first downward
  if (!backward) {
    int64_t start = fromEnd ? 0 : selHigh().index;
    int64_t limit = dataSize();
    if (selectedOnly) {
      limit = sd.scopeEnd;
      if (newSearch) start = sd.scopeStart;
    }
    first = std::max<int64_t>(start, 0);
    last = std::min<int64_t>(limit - 1, dataSize() - l);
    if (first > last) {
      sd.errorReason = eseNotFound;
      return true;
    }
  } else {
    int64_t top = fromEnd ? dataSize() : int64_t(selLow().index) - 1;
    int64_t bottom = 0;
    if (selectedOnly) {
      bottom = sd.scopeStart;
      if (newSearch) top = sd.scopeEnd;
    }
    first = std::min<int64_t>(top, dataSize() - l);
    last = std::max<int64_t>(bottom, 0);
    if (first < last) {
      sd.errorReason = eseNotFound;
      return true;
    }
  }

  const bool exact = options.testFlag(esoMatchCase) || options.testFlag(esoHexConverted);
  const SearchPattern pattern(find, !exact);
  if (Replace) {
    replaceOccurrences(sd, find, pattern, replacement, first, last);
    return true;
  }
  bool cancelled = false;
  const int64_t p = findReporting(pattern, first, last, backward, cancelled);
  if (p < 0) {
    // A search the user stopped has nothing to say.
    if (!cancelled) sd.errorReason = eseNotFound;
    return true;
  }
  m_selStart = {p, 0};
  m_selEnd = {p + l, 0};
  updateSelection(false, false);
  if (!caretInView()) scrollCenter();
  return true;
}

void HexView::addReplaceRecord(HexPosition selStart, HexPosition selEnd) {
  // Undo restores the selection from before the command.
  const HexPosition start = m_selStart, end = m_selEnd;
  m_selStart = selStart;
  m_selEnd = selEnd;
  try {
    undoList().addChange(ecrReplace, {}, true);
  } catch (...) {
    m_selStart = start;
    m_selEnd = end;
    throw;
  }
  m_selStart = start;
  m_selEnd = end;
}

int64_t HexView::findReporting(const SearchPattern& pattern, int64_t from, int64_t limit, bool backward,
                               bool& cancelled) {
  cancelled = false;
  // About a tenth of a second of scanning cached bytes.
  constexpr int64_t stretch = int64_t(256) << 20;
  const int64_t total = backward ? from - limit + 1 : limit - from + 1;
  if (total <= stretch || !isSignalConnected(QMetaMethod::fromSignal(&HexView::progress))) {
    return backward ? m_document->find(pattern, limit, from, true) : m_document->find(pattern, from, limit, false);
  }
  for (int64_t done = 0; done < total;) {
    const int64_t n = std::min(stretch, total - done);
    const int64_t p = backward ? m_document->find(pattern, from - done - n + 1, from - done, true)
                               : m_document->find(pattern, from + done, from + done + n - 1, false);
    if (p >= 0) return p;
    done += n;
    bool cancel = false;
    emit progress(done, total, &cancel);
    if (cancel) {
      cancelled = true;
      return -1;
    }
  }
  return -1;
}

void HexView::replaceOccurrences(SearchRequest& data, const std::string& Find, const SearchPattern& pattern,
                                 const std::string& replacement, int64_t first, int64_t last) {
  SearchOptions& options = data.options;
  const bool backward = options.testFlag(esoBackward);
  const int64_t l = int64_t(pattern.length());
  const int64_t r = int64_t(replacement.size());
  const int64_t d = r - l;
  const HexPosition selStart = m_selStart, selEnd = m_selEnd;
  const bool prompting =
      options.testFlag(esoPromptOnReplace) && isSignalConnected(QMetaMethod::fromSignal(&HexView::replaceAsked));

  // Occurrences are looked for from At on; forward, the last start of the
  // range moves with the replacements made before it, backward nothing
  // below them moves. A replacement is never searched again.
  int64_t at = first, lastStart = last;
  bool cancelled = false;
  auto next = [&](int64_t from) { return findReporting(pattern, from, lastStart, backward, cancelled); };

  // Occurrences replaced one at a time (as answered, or a single Replace)
  // share one undo record, made with the first; it holds the pieces in
  // the coordinates after the latest.
  std::vector<int64_t> pieces;
  std::string oldBytes;
  int64_t replaced = 0;
  bool matched = false;
  bool all = options.testFlag(esoReplaceAll) && !prompting;
  ReplaceAction action = eraYes;
  while (!all) {
    const int64_t p = next(at);
    if (p < 0) break;
    matched = true;
    m_selStart = {p, 0};
    m_selEnd = {p + l, 0};
    if (prompting) {
      updateSelection(false, false);
      if (!caretInView()) scrollCenter();
      // The occurrence shows selected while the handler asks.
      invalidate();
      emit replaceAsked(Find, replacement, &action);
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
    std::vector<int64_t> nextPieces;
    std::string nextBytes;
    nextPieces.reserve(pieces.size() + 1);
    nextBytes.reserve(oldBytes.size() + size_t(l));
    const std::string occurrence = m_document->byteString(p, l);
    if (!backward) {
      nextPieces = pieces;
      nextPieces.push_back(p);
      nextBytes.append(oldBytes).append(occurrence);
    } else {
      nextPieces.push_back(p);
      for (const int64_t o : pieces) nextPieces.push_back(o + d);
      nextBytes.append(occurrence).append(oldBytes);
    }
    checkGrowth(dataSize(), d);
    auto change = std::make_unique<ReplaceChange>(ReplaceChange::pieces(nextPieces, r, nextBytes, l));
    if (replaced == 0) addReplaceRecord(selStart, selEnd);
    try {
      ReplaceChange one = ReplaceChange::pieces({p}, l, replacement, r);
      m_document->apply(one);
    } catch (...) {
      if (replaced == 0) undoList().withdrawChange();
      throw;
    }
    undoList().current().replaced = std::move(change);
    pieces = std::move(nextPieces);
    oldBytes = std::move(nextBytes);
    updateScrollRange();
    invalidate();
    if (replaced > 0) emit changed();
    ++replaced;
    m_selEnd = {p + r, 0};
    at = backward ? p - l : p + r;
    if (!backward) lastStart += d;
    if (!options.testFlag(esoReplaceAll)) break;
  }

  if (all) {
    std::vector<int64_t> chosen;
    int64_t from = at, limit = lastStart;
    if (replaced > 0) {
      // Back to the bytes before the command: the one pass makes the
      // replacements answered so far again, with all the others.
      const ReplaceChange made = m_document->apply(*undoList().current().replaced);
      undoList().current().replaced.reset();
      undoList().withdrawChange();
      chosen = made.offsets();
      if (!backward) {
        from -= replaced * d;
        limit -= replaced * d;
      }
      m_selStart = selStart;
      m_selEnd = selEnd;
      updateScrollRange();
      invalidate();
    }
    // From here on any way out leaves the bytes from before the command.
    auto restored = [&] {
      m_selStart = selStart;
      m_selEnd = selEnd;
      updateSelection(false, false);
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
      const uint8_t* bytes = m_document->data();
      const ReplaceAllRequest request{bytes, dataSize(), &pattern, replacement, std::move(chosen),
                                      from,  limit,      backward};
      result = bytes ? ReplaceAll(request, reporting) : replaceAllIn(*m_document, request, reporting);
      if (result.cancelled || result.count == 0) {
        restored();
        if (result.count == 0 && !result.cancelled) data.errorReason = eseNotFound;
        return;
      }
      auto holder = std::make_unique<ReplaceChange>();
      addReplaceRecord(selStart, selEnd);
      try {
        *holder = m_document->apply(result.change);
      } catch (...) {
        undoList().withdrawChange();
        throw;
      }
      undoList().current().replaced = std::move(holder);
    } catch (...) {
      restored();
      throw;
    }
    updateScrollRange();
    invalidate();
    matched = true;
    replaced = result.count;
    m_selStart = {result.lastAt, 0};
    m_selEnd = {result.lastAt + r, 0};
  }

  // A selected scope keeps covering the bytes it covered.
  if (options.testFlag(esoSelectedOnly) && replaced > 0) {
    data.scopeEnd = std::clamp<int64_t>(data.scopeEnd + replaced * d, data.scopeStart, dataSize());
  }
  if (matched) {
    updateSelection(false, false);
    if (!caretInView()) scrollCenter();
  } else if (!cancelled) {
    data.errorReason = eseNotFound;
  }
}
