#pragma once
// Finding a pattern in a storage or a fragment at the speed of a scanner for
// one contiguous span, whatever pieces the bytes lie in.
//
// The scanner runs over each chunk in windows (so that progress and Cancel
// come often); an occurrence that straddles two windows or two pieces is
// found in a small seam buffer that holds the pattern's length less one
// byte from each side. Every occurrence is found exactly once, with the same
// result as one scan over the bytes laid end to end.
//
// The bytes must not change during a scan: the callbacks may process events
// (a progress window) but must not edit.

#include <functional>

#include "storage/ByteStorage.h"

// The scanner: the offset, within data[0, length), of the occurrence that
// lies wholly within it, the lowest one forward and the highest one
// backward; -1 when there is none. It must hold nothing that needs
// destroying while it reads (see ByteSource::access).
using SpanFinder = std::function<qint64(const uint8_t* data, size_t length, bool backward)>;

struct ScanControl {
  // Called after each window with the bytes of the scope done so far.
  std::function<void(qint64 done, qint64 total)> progress;
  // Asked before each window; true stops the scan.
  std::function<bool()> cancelled;
  qint64 window = qint64(8) << 20;
};

enum class ScanOutcome { Finished, Stopped, Cancelled };

// Calls onMatch with the offset of each occurrence that lies wholly within
// scope, each clear of the one before it: forward lowest first, backward
// highest first. onMatch returns false to stop (Stopped). Raises what
// reading raises (FileChangedError) and OutOfMemoryError.
ScanOutcome findEach(const ByteSource& bytes, ByteRange scope, qint64 patternLength, bool backward,
                     const SpanFinder& find, const std::function<bool(qint64 offset)>& onMatch,
                     const ScanControl& control = {});

struct FindResult {
  qint64 offset = -1;  // -1: none
  bool cancelled = false;
};

// The first occurrence in the direction of travel.
FindResult findFirst(const ByteSource& bytes, ByteRange scope, qint64 patternLength, bool backward,
                     const SpanFinder& find, const ScanControl& control = {});
