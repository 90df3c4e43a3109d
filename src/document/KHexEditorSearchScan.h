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

class TKHexEditorPattern {
 public:
  // FoldCase compares 'a'..'z' equal to 'A'..'Z'; no other byte changes.
  TKHexEditorPattern(std::string_view Pattern, bool FoldCase);

  size_t Length() const { return FValue.size(); }
  bool FoldCase() const { return FFoldCase; }

  // Offset of the occurrence that lies wholly within Hay[0, Len): the lowest
  // such offset forward, the highest backward; -1 when there is none or the
  // pattern is empty.
  int64_t Find(const uint8_t* Hay, size_t Len, bool Backward) const;

  // The same through the linear-time fallback alone.
  int64_t FindLinear(const uint8_t* Hay, size_t Len, bool Backward) const;

  // Occurrences wholly within Hay[0, Len), each clear of the one found
  // before it: forward those starting at From or later, lowest first;
  // backward those starting at From or earlier, highest first. Up to Max
  // offsets go to Out; returns how many. Next is where a further call goes
  // on: forward the lowest start still allowed (> Len - Length() when none
  // is left), backward the highest (< 0 when none is left).
  size_t FindMany(const uint8_t* Hay, size_t Len, int64_t From, bool Backward, int64_t* Out, size_t Max,
                  int64_t& Next) const;

  // Keeps the scan on the SSE2 kernels even where AVX2 exists (tests and
  // benchmarks); returns the name of the kernels in use.
  static void UseBaselineKernels(bool On);
  static const char* KernelName();

  // Positions of the two bytes the filter tests.
  size_t FilterOffset1() const { return FRare1; }
  size_t FilterOffset2() const { return FRare2; }

 private:
  // Critical factorisation of the pattern read in one direction.
  struct TFactor {
    ptrdiff_t Ell = -1;
    size_t Period = 1;
    bool Periodic = true;
  };

  // Compares the pattern at H[0..Length) and adds the bytes looked at to Work.
  bool MatchesAt(const uint8_t* H, size_t& Work) const;
  bool PassesFilter(const uint8_t* H) const;
  // The first occurrence in From .. To in the direction of travel, through
  // the filter; -2 (and where to go on) once failing candidates cost more
  // than Budget.
  int64_t Filter(const uint8_t* Hay, size_t From, size_t To, bool Backward, size_t& Work, size_t Budget,
                 size_t& ResumeAt) const;
  int64_t TwoWay(const uint8_t* Hay, size_t Len, bool Backward) const;
  // Calls Visit(P) for every position P in From .. To that passes the
  // filter, in the direction asked, until Visit returns false; returns
  // false when it did.
  template <typename TVisit>
  bool EachCandidateForward(const uint8_t* Hay, size_t From, size_t To, TVisit&& Visit) const;
  template <typename TVisit>
  bool EachCandidateBackward(const uint8_t* Hay, size_t From, size_t To, TVisit&& Visit) const;
  template <bool Reverse, bool Fold>
  TFactor Factorize() const;
  template <bool Reverse, bool Fold>
  int64_t TwoWaySearch(const uint8_t* Hay, size_t Len, const TFactor& F) const;

  bool FFoldCase;
  std::string FPattern;  // as given
  std::string FValue;    // each byte OR its mask
  std::string FMask;     // 0x20 at letters when folding, 0 elsewhere
  size_t FRare1 = 0;
  size_t FRare2 = 0;
  TFactor FForward;
  TFactor FBackward;
};
