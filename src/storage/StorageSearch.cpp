#include "storage/StorageSearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Buffer = std::vector<uint8_t, StorageAllocator<uint8_t>>;

// The scan's state between windows. The carry holds the bytes next to the
// part already scanned (before it forward, after it backward), at most the
// pattern's length less one: every occurrence that reaches into the
// window from there starts (forward) or ends (backward) in the carry.
struct Scan {
  const ByteSource& bytes;
  const SpanFinder& find;
  const std::function<bool(qint64)>& onMatch;
  const qint64 length;  // of the pattern
  const qint64 side;    // length - 1: the most a carry holds
  Buffer carry;
  Buffer seam;
  qint64 carryLength = 0;
  bool stopped = false;

  bool report(qint64 at) {
    if (!onMatch(at)) stopped = true;
    return !stopped;
  }

  // Forward: the window data[0, windowLength) starts at pos; matches must
  // start at allowed or later.
  void forward(const uint8_t* data, qint64 windowLength, qint64 pos, qint64& allowed) {
    if (carryLength > 0) {
      const qint64 head = std::min(side, windowLength);
      std::memcpy(seam.data(), carry.data(), size_t(carryLength));
      std::memcpy(seam.data() + carryLength, data, size_t(head));
      const qint64 seamStart = pos - carryLength;
      for (qint64 from = std::max<qint64>(allowed - seamStart, 0); from < carryLength;) {
        const qint64 r = find(seam.data() + from, size_t(carryLength + head - from), false);
        // Only occurrences that start in the carry straddle the boundary.
        if (r < 0 || from + r >= carryLength) break;
        allowed = seamStart + from + r + length;
        if (!report(seamStart + from + r)) return;
        from = allowed - seamStart;
      }
    }
    for (qint64 q = std::max<qint64>(allowed - pos, 0); q + length <= windowLength;) {
      const qint64 r = find(data + q, size_t(windowLength - q), false);
      if (r < 0) break;
      allowed = pos + q + r + length;
      if (!report(pos + q + r)) return;
      q = allowed - pos;
    }
    // The carry becomes the last bytes of carry and window together (none
    // for a one-byte pattern, which never straddles).
    if (side == 0) return;
    if (windowLength >= side) {
      std::memcpy(carry.data(), data + windowLength - side, size_t(side));
      carryLength = side;
    } else {
      const qint64 keep = std::min(carryLength, side - windowLength);
      std::memmove(carry.data(), carry.data() + carryLength - keep, size_t(keep));
      std::memcpy(carry.data() + keep, data, size_t(windowLength));
      carryLength = keep + windowLength;
    }
  }

  // Backward: the window data[0, windowLength) ends at pos; matches must end
  // at allowedEnd or earlier.
  void backward(const uint8_t* data, qint64 windowLength, qint64 pos, qint64& allowedEnd) {
    const qint64 low = pos - windowLength;
    if (carryLength > 0) {
      const qint64 tail = std::min(side, windowLength);
      std::memcpy(seam.data(), data + windowLength - tail, size_t(tail));
      std::memcpy(seam.data() + tail, carry.data(), size_t(carryLength));
      const qint64 seamStart = pos - tail;
      for (qint64 limit = std::min(allowedEnd - seamStart, tail + carryLength); limit >= length;) {
        const qint64 r = find(seam.data(), size_t(limit), true);
        if (r < 0 || r >= tail) break;
        allowedEnd = seamStart + r;
        if (!report(seamStart + r)) return;
        limit = r;
      }
    }
    for (qint64 t = std::min(allowedEnd, pos) - low; t >= length;) {
      const qint64 r = find(data, size_t(t), true);
      if (r < 0) break;
      allowedEnd = low + r;
      if (!report(low + r)) return;
      t = r;
    }
    // The carry becomes the first bytes of window and carry together.
    if (side == 0) return;
    if (windowLength >= side) {
      std::memcpy(carry.data(), data, size_t(side));
      carryLength = side;
    } else {
      const qint64 keep = std::min(carryLength, side - windowLength);
      std::memmove(carry.data() + windowLength, carry.data(), size_t(keep));
      std::memcpy(carry.data(), data, size_t(windowLength));
      carryLength = windowLength + keep;
    }
  }
};

}  // namespace

ScanOutcome findEach(const ByteSource& bytes, ByteRange scope, qint64 patternLength, bool backward,
                     const SpanFinder& find, const std::function<bool(qint64 offset)>& onMatch,
                     const ScanControl& control) {
  checkRange(scope.offset, scope.length, bytes.size());
  if (patternLength <= 0 || patternLength > scope.length) return ScanOutcome::Finished;
  Scan scan{bytes, find, onMatch, patternLength, patternLength - 1, {}, {}};
  scan.carry.resize(size_t(scan.side));
  scan.seam.resize(size_t(2 * scan.side));
  const qint64 window = std::max<qint64>(control.window, 1);
  qint64 done = 0;
  qint64 pos = backward ? scope.end() : scope.offset;
  qint64 allowed = pos;  // forward the lowest start, backward the highest end
  while (!scan.stopped && (backward ? pos > scope.offset : pos < scope.end())) {
    if (control.cancelled && control.cancelled()) return ScanOutcome::Cancelled;
    qint64 step = 0;
    bytes.access([&] {
      if (backward) {
        const ChunkView c = bytes.chunkBefore(pos);
        step = std::min({c.size, pos - scope.offset, window});
        scan.backward(c.data + c.size - step, step, pos, allowed);
      } else {
        const ChunkView c = bytes.chunk(pos);
        step = std::min({c.size, scope.end() - pos, window});
        scan.forward(c.data, step, pos, allowed);
      }
    });
    pos += backward ? -step : step;
    done += step;
    if (control.progress) control.progress(done, scope.length);
  }
  return scan.stopped ? ScanOutcome::Stopped : ScanOutcome::Finished;
}

FindResult findFirst(const ByteSource& bytes, ByteRange scope, qint64 patternLength, bool backward,
                     const SpanFinder& find, const ScanControl& control) {
  FindResult result;
  const ScanOutcome outcome = findEach(
      bytes, scope, patternLength, backward, find,
      [&](qint64 at) {
        result.offset = at;
        return false;
      },
      control);
  result.cancelled = outcome == ScanOutcome::Cancelled;
  return result;
}
