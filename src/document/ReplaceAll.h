#pragma once
// Replacing every occurrence of a pattern in a range of a buffer, in one
// pass over the buffer: O(size + occurrences) whatever the lengths.
//
// Few occurrences become equal pieces replaced in place; many become a new
// buffer built beside the old one, which the undo record then keeps.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/ReplaceChange.h"

class HexDocument;
class SearchPattern;

// Told how far the scan is (Done of Total positions); returns false to stop.
using ReplaceProgress = std::function<bool(int64_t done, int64_t total)>;

struct ReplaceAllRequest {
  const uint8_t* data = nullptr;
  int64_t size = 0;
  const SearchPattern* pattern = nullptr;
  std::string replacement;
  // Occurrences already chosen (ascending), all before From in the
  // direction of travel; they are replaced as well.
  std::vector<int64_t> chosen;
  // Forward: occurrences starting at From .. Limit, lowest first.
  // Backward: starting at From down to Limit, highest first.
  int64_t from = 0;
  int64_t limit = -1;
  bool backward = false;
  // The most occurrences kept as pieces before a new buffer is built
  // instead; -1 leaves it to the size of the buffer.
  int64_t maxPieces = -1;
};

struct ReplaceAllResult {
  // The change to apply to the buffer that was searched.
  ReplaceChange change;
  int64_t count = 0;
  // Where the occurrence replaced last in the direction of travel starts
  // once the change is made; -1 without any.
  int64_t lastAt = -1;
  bool cancelled = false;
};

// Every occurrence found clear of the one before it (never inside a
// replacement). Raises PlatformError when the result would be larger than
// the editor allows, OutOfMemoryError when memory runs short; the buffer is
// never written.
ReplaceAllResult ReplaceAll(const ReplaceAllRequest& request, const ReplaceProgress& progress);

// The same over a document in pieces (request.data unused): the occurrences
// are found through the document and the change holds them as pieces, so
// memory follows the number of occurrences, never the document's size.
ReplaceAllResult replaceAllIn(const HexDocument& document, const ReplaceAllRequest& request,
                              const ReplaceProgress& progress);
