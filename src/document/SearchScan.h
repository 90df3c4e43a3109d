#pragma once
// Finding a byte pattern in a byte range at memory speed.
//
// A SIMD filter tests two of the pattern's rarest bytes at 64 positions at a
// time (SSE2, or AVX2 where the processor has it) and only the positions that
// pass are compared in full. When the filter lets too much through (a pattern
// of common bytes in data made of them) the scan switches to the Two-Way
// algorithm, so no input makes a search slower than linear.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SearchPattern {
 public:
  // foldCase compares 'a'..'z' equal to 'A'..'Z'; no other byte changes.
  SearchPattern(std::string_view pattern, bool foldCase);

  size_t length() const { return m_value.size(); }
  bool foldCase() const { return m_foldCase; }

  // Offset of the occurrence that lies wholly within Hay[0, Len): the lowest
  // such offset forward, the highest backward; -1 when there is none or the
  // pattern is empty.
  int64_t Find(const uint8_t* hay, size_t len, bool backward) const;

  // The same through the linear-time fallback alone.
  int64_t findLinear(const uint8_t* hay, size_t len, bool backward) const;

  // Occurrences wholly within Hay[0, Len), each clear of the one found
  // before it: forward those starting at From or later, lowest first;
  // backward those starting at From or earlier, highest first. Up to Max
  // offsets go to Out; returns how many. Next is where a further call goes
  // on: forward the lowest start still allowed (> Len - Length() when none
  // is left), backward the highest (< 0 when none is left).
  size_t findMany(const uint8_t* hay, size_t len, int64_t from, bool backward, int64_t* out, size_t max,
                  int64_t& next) const;

  // Keeps the scan on the SSE2 kernels even where AVX2 exists (tests and
  // benchmarks); returns the name of the kernels in use.
  static void useBaselineKernels(bool on);
  static const char* kernelName();

  // Positions of the two bytes the filter tests.
  size_t filterOffset1() const { return m_rare1; }
  size_t filterOffset2() const { return m_rare2; }

 private:
  // Critical factorisation of the pattern read in one direction.
  struct Factor {
    ptrdiff_t ell = -1;
    size_t period = 1;
    bool periodic = true;
  };

  // Compares the pattern at H[0..Length) and adds the bytes looked at to Work.
  bool matchesAt(const uint8_t* h, size_t& work) const;
  bool passesFilter(const uint8_t* h) const;
  // The first occurrence in From .. To in the direction of travel, through
  // the filter; -2 (and where to go on) once failing candidates cost more
  // than Budget.
  int64_t filter(const uint8_t* hay, size_t from, size_t to, bool backward, size_t& work, size_t budget,
                 size_t& resumeAt) const;
  int64_t twoWay(const uint8_t* hay, size_t len, bool backward) const;
  // Calls Visit(P) for every position P in From .. To that passes the
  // filter, in the direction asked, until Visit returns false; returns
  // false when it did.
  template <typename Visit>
  bool eachCandidateForward(const uint8_t* hay, size_t from, size_t to, Visit&& visit) const;
  template <typename Visit>
  bool eachCandidateBackward(const uint8_t* hay, size_t from, size_t to, Visit&& visit) const;
  template <bool reverse, bool fold>
  Factor factorize() const;
  template <bool reverse, bool fold>
  int64_t twoWaySearch(const uint8_t* hay, size_t len, const Factor& F) const;

  bool m_foldCase;
  std::string m_pattern;  // as given
  std::string m_value;    // each byte OR its mask
  std::string m_mask;     // 0x20 at letters when folding, 0 elsewhere
  size_t m_rare1 = 0;
  size_t m_rare2 = 0;
  Factor m_forward;
  Factor m_backward;
};
