#include "document/ReplaceAll.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "document/HexDocument.h"
#include "document/HexPosition.h"
#include "document/SearchScan.h"
#include "platform/Errors.h"

namespace {

// Positions scanned between two progress reports.
constexpr int64_t window = int64_t(4) << 20;
// Occurrences taken from the scanner at a time.
constexpr size_t batchSize = 8192;
// The new buffer is checked against the memory that is free a stretch of
// this many bytes at a time, before it is written.
constexpr int64_t stretch = int64_t(64) << 20;

[[noreturn]] void tooLarge() {
  throw PlatformError(QStringLiteral("Cannot replace every occurrence: the data would grow beyond %1 bytes "
                                     "(256 TiB), the most Byteloom edits.")
                          .arg(HexMaxSize));
}

// The new buffer: the old bytes between the occurrences and the
// replacement in their place, written front to back (forward) or back to
// front into a block at least as large as the result.
class Builder {
 public:
  Builder(const uint8_t* data, int64_t size, const std::string& replacement, int64_t length, bool backward,
          int64_t bound)
      : m_data(data),
        m_size(size),
        m_replacement(replacement),
        m_length(length),
        m_backward(backward),
        m_capacity(std::min<int64_t>(bound, HexMaxSize)),
        m_write(backward ? m_capacity : 0),
        m_read(backward ? size : 0) {
    // The bound may be far more than the result: the block is taken
    // unfilled (its pages cost memory only when written), and what is
    // written is checked as it grows.
    const int64_t first = std::min(m_capacity, stretch);
    checkBlock(size_t(first));
    m_block = ByteBlock(allocZeroedBytes(size_t(m_capacity)), size_t(m_capacity));
    take(first);
  }

  void put(int64_t p) {
    uint8_t* out = m_block.data();
    const int64_t r = int64_t(m_replacement.size());
    if (!m_backward) {
      const int64_t gap = p - m_read;
      if (m_write + gap + r > m_capacity) tooLarge();
      reach(m_write + gap + r);
      std::memcpy(out + m_write, m_data + m_read, size_t(gap));
      std::memcpy(out + m_write + gap, m_replacement.data(), size_t(r));
      m_write += gap + r;
      m_read = p + m_length;
    } else {
      const int64_t gap = m_read - (p + m_length);
      if (gap + r > m_write) tooLarge();
      reach(m_capacity - m_write + gap + r);
      m_write -= gap;
      std::memcpy(out + m_write, m_data + p + m_length, size_t(gap));
      m_write -= r;
      std::memcpy(out + m_write, m_replacement.data(), size_t(r));
      m_read = p;
    }
  }

  // The rest of the old bytes; the block shrunk to the result.
  ByteBlock finish() {
    uint8_t* out = m_block.data();
    int64_t n;
    if (!m_backward) {
      const int64_t tail = m_size - m_read;
      if (m_write + tail > m_capacity) tooLarge();
      reach(m_write + tail);
      std::memcpy(out + m_write, m_data + m_read, size_t(tail));
      n = m_write + tail;
    } else {
      if (m_read > m_write) tooLarge();
      reach(m_capacity - m_write + m_read);
      m_write -= m_read;
      std::memcpy(out + m_write, m_data, size_t(m_read));
      n = m_capacity - m_write;
      std::memmove(out, out + m_write, size_t(n));
    }
    m_block.shrink(size_t(n));
    return std::move(m_block);
  }

 private:
  // Checks the memory for the block's first (forward) or last Written
  // bytes before they are written.
  void reach(int64_t written) {
    while (m_checked < written) {
      const int64_t step = std::min(stretch, m_capacity - m_checked);
      checkAvailable(uint64_t(step));
      take(step);
    }
  }
  // The pages of the next Step bytes, checked, taken in one call: faster
  // than a fault on each page while it is written.
  void take(int64_t step) {
    if (isMappedBlock(m_block.data())) {
      const int64_t from = m_backward ? m_capacity - m_checked - step : m_checked;
      fillNext(m_block.data() + from, size_t(step));
    }
    m_checked += step;
  }

  const uint8_t* m_data;
  int64_t m_size;
  const std::string& m_replacement;
  int64_t m_length;
  bool m_backward;
  int64_t m_capacity;
  int64_t m_checked = 0;
  ByteBlock m_block;
  int64_t m_write;  // forward: bytes written; backward: where the written bytes begin
  int64_t m_read;   // forward: old bytes used up to here; backward: from here on
};

}  // namespace

ReplaceAllResult replaceAllIn(const HexDocument& document, const ReplaceAllRequest& q,
                              const ReplaceProgress& progress) {
  ReplaceAllResult result;
  const SearchPattern& pattern = *q.pattern;
  const int64_t length = int64_t(pattern.length());
  const int64_t r = int64_t(q.replacement.size());
  const int64_t total = q.backward ? q.from - q.limit + 1 : q.limit - q.from + 1;
  std::vector<int64_t> found;  // in the order of travel
  if (q.backward) {
    found.assign(q.chosen.rbegin(), q.chosen.rend());
  } else {
    found = q.chosen;
  }
  const auto cancelled = [&](int64_t done) {
    if (!progress || progress(done, total)) return false;
    result = {};
    result.cancelled = true;
    return true;
  };
  if (total > 0 && cancelled(0)) return result;
  int64_t pos = q.from;
  if (!q.backward) {
    while (pos <= q.limit) {
      const int64_t windowEnd = std::min(q.limit, pos + window - 1);
      for (int64_t p; pos <= windowEnd && (p = document.find(pattern, pos, windowEnd, false)) >= 0;) {
        found.push_back(p);
        pos = p + length;
      }
      pos = std::max(pos, windowEnd + 1);
      if (cancelled(std::min(pos, q.limit + 1) - q.from)) return result;
    }
  } else {
    while (pos >= q.limit) {
      const int64_t low = std::max(q.limit, pos - window + 1);
      for (int64_t p; pos >= low && (p = document.find(pattern, low, pos, true)) >= 0;) {
        found.push_back(p);
        pos = p - length;
      }
      pos = std::min(pos, low - 1);
      if (cancelled(q.from - std::max(pos, q.limit - 1))) return result;
    }
  }
  result.count = int64_t(found.size());
  if (result.count == 0) return result;
  const int64_t d = r - length;
  result.lastAt = q.backward ? found.back() : found.back() + (result.count - 1) * d;
  if (document.size() + result.count * d > HexMaxSize) tooLarge();
  if (q.backward) std::reverse(found.begin(), found.end());
  result.change = ReplaceChange::pieces(std::move(found), length, q.replacement, r);
  return result;
}

ReplaceAllResult ReplaceAll(const ReplaceAllRequest& q, const ReplaceProgress& progress) {
  ReplaceAllResult result;
  const SearchPattern& pattern = *q.pattern;
  const int64_t length = int64_t(pattern.length());
  const int64_t r = int64_t(q.replacement.size());
  const int64_t growth = std::max<int64_t>(r - length, 0);
  const int64_t size = q.size;
  // Pieces while their offsets and bytes take less than an eighth of the
  // buffer; a new buffer beyond that.
  const size_t maxPieces = size_t(q.maxPieces >= 0 ? q.maxPieces : size / (8 * (4 + std::max<int64_t>(length, 1))));
  const int64_t total = q.backward ? q.from - q.limit + 1 : q.limit - q.from + 1;

  std::vector<int64_t> found;  // in the order of travel
  std::optional<Builder> builder;
  int64_t pos = q.from;
  int64_t last = -1;
  // Each occurrence, in the order of travel.
  auto add = [&](int64_t p) {
    ++result.count;
    last = p;
    if (builder) {
      builder->put(p);
      return;
    }
    found.push_back(p);
    if (found.size() <= maxPieces) return;
    // As large as the most occurrences could make it; only what is written
    // takes memory.
    const int64_t bound = size + growth * (int64_t(q.chosen.size()) + std::max<int64_t>(total, 0) / length + 1);
    builder.emplace(q.data, size, q.replacement, length, q.backward, bound);
    for (const int64_t f : found) builder->put(f);
    found = {};
  };
  if (q.backward) {
    for (auto it = q.chosen.rbegin(); it != q.chosen.rend(); ++it) add(*it);
  } else {
    for (const int64_t c : q.chosen) add(c);
  }

  if (progress && total > 0 && !progress(0, total)) {
    result.cancelled = true;
    return result;
  }
  std::vector<int64_t> batch(batchSize);
  if (!q.backward) {
    while (pos <= q.limit) {
      const int64_t windowEnd = std::min(q.limit, pos + window - 1);
      for (;;) {
        int64_t next = 0;
        const size_t n =
            pattern.findMany(q.data, size_t(windowEnd + length), pos, false, batch.data(), batchSize, next);
        for (size_t i = 0; i < n; ++i) add(batch[i]);
        pos = next;
        if (n < batchSize) break;
      }
      pos = std::max(pos, windowEnd + 1);
      if (progress && !progress(std::min(pos, q.limit + 1) - q.from, total)) {
        result = {};
        result.cancelled = true;
        return result;
      }
    }
  } else {
    while (pos >= q.limit) {
      const int64_t low = std::max(q.limit, pos - window + 1);
      for (;;) {
        int64_t next = 0;
        const size_t n =
            pattern.findMany(q.data + low, size_t(pos - low + length), pos - low, true, batch.data(), batchSize, next);
        for (size_t i = 0; i < n; ++i) add(low + batch[i]);
        pos = low + next;
        if (n < batchSize) break;
      }
      pos = std::min(pos, low - 1);
      if (progress && !progress(q.from - std::max(pos, q.limit - 1), total)) {
        result = {};
        result.cancelled = true;
        return result;
      }
    }
  }

  if (result.count == 0) return result;
  const int64_t d = r - length;
  result.lastAt = q.backward ? last : last + (result.count - 1) * d;
  if (builder) {
    result.change = ReplaceChange::whole(builder->finish());
    return result;
  }
  if (size + result.count * d > HexMaxSize) tooLarge();
  if (q.backward) std::reverse(found.begin(), found.end());
  result.change = ReplaceChange::pieces(std::move(found), length, q.replacement, r);
  return result;
}
