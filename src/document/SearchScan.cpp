/*
 * Finds a byte pattern in a buffer, with ASCII letters optionally matched in either case. The
 * constructor reduces the pattern to value and mask bytes, picks two rarely seen positions in it,
 * and factorizes it for Two-Way in both directions. Searches first run a filter over those two
 * bytes, 64 start positions at a time, with AVX2 or SSE2 kernels chosen once per process or a
 * plain loop otherwise. Each candidate is then checked with matchesAt. Positions go in chunks with
 * a work budget, and once a chunk's budget is spent, Two-Way finishes it, so a filter that lets
 * most positions through cannot make a search quadratic.
 */
#include "document/SearchScan.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#define BYTELOOM_SSE2 1
#endif

namespace {

// ORing 0x20 maps 'A'..'Z' onto 'a'..'z', so only ASCII letters pass; '@' (0x40 to 0x60) and '['
// (0x5B to 0x7B) fall outside 'a'..'z'.
constexpr bool isLetter(uint8_t b) {
  const uint8_t l = b | 0x20;
  return l >= 'a' && l <= 'z';
}

// Two-Way folds both pattern and haystack with this, which accepts the same pairs as the mask test
// for letters, since either side is folded the same way.
constexpr uint8_t upper(uint8_t b) { return (b >= 'a' && b <= 'z') ? uint8_t(b - 0x20) : b; }

// How common each byte value is in typical files (executables, libraries,
// text); higher is more common. Only the filter's choice of bytes depends on
// it, never a result.
const std::array<uint8_t, 256>& byteCommonness() {
  // Built on the first call only. Later loops overwrite earlier ones where ranges overlap, so
  // their order decides the final values, and std::max keeps any value set before that is already
  // higher.
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> r{};
    for (int b = 0; b < 256; ++b) r[b] = 40;
    for (int b = 0x01; b < 0x10; ++b) r[b] = 130;
    for (int b = 0x10; b < 0x20; ++b) r[b] = 90;
    for (int b = '0'; b <= '9'; ++b) r[b] = 100;
    for (int b = 'A'; b <= 'Z'; ++b) r[b] = 80;
    for (int b = 'a'; b <= 'z'; ++b) r[b] = 110;
    const char* frequentText = "etaoinsrhldcu";
    for (const char* c = frequentText; *c; ++c) r[uint8_t(*c)] = 150;
    for (uint8_t b : {'.', ',', '_', '-', '/', '(', ')', '\n', '\r', '\t', '=', ':', ';', '"'}) r[b] = 100;
    // Frequent in x86-64 machine code and ELF tables.
    for (uint8_t b : {0x48, 0x89, 0x8B, 0x0F, 0x24, 0x44, 0x4C, 0x83, 0xE8, 0x85, 0xC0, 0x74, 0x75,
                      0x40, 0x41, 0x45, 0x8D, 0xC3, 0x31, 0xFF, 0x80, 0x10, 0x08, 0x04, 0x01, 0x02})
      r[b] = std::max<uint8_t>(r[b], 170);
    r[' '] = 200;
    r[0xFF] = 220;
    r[0x00] = 255;
    return r;
  }();
  return table;
}

#if BYTELOOM_SSE2
inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

}  // namespace

// m_value and m_mask are as long as the pattern, one byte each per position.
SearchPattern::SearchPattern(std::string_view pattern, bool foldCase)
    : m_foldCase(foldCase), m_pattern(pattern), m_value(pattern.size(), '\0'), m_mask(pattern.size(), '\0') {
  const auto& common = byteCommonness();
  const size_t n = pattern.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = uint8_t(pattern[i]);
    // A folded letter gets mask 0x20, so (h | mask) == value accepts both cases: 'a' and 'A' both
    // become 0x61.
    const uint8_t m = (foldCase && isLetter(b)) ? 0x20 : 0;
    m_mask[i] = char(m);
    m_value[i] = char(b | m);
  }
  // An empty pattern has no rare positions or factors; every search returns before using them.
  if (n == 0) return;

  // A folded letter can match either case, so its rank adds the commonness of both.
  auto rank = [&](size_t i) {
    const uint8_t b = uint8_t(pattern[i]);
    if (m_mask[i]) return int(common[b | 0x20]) + int(common[b & ~0x20]);
    return int(common[b]);
  };
  // The rarest byte, then the rarest one of another value (or at least at
  // another position).
  size_t best = n - 1;
  // A lower rank must be strictly lower to win, so among equally rare bytes the highest position
  // stays best.
  for (size_t i = n - 1; i-- > 0;)
    if (rank(i) < rank(best)) best = i;
  // Starts at a position other than best, except for a one-byte pattern, where both are 0 and the
  // filter tests that byte twice.
  size_t second = best == 0 ? n - 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    if (i == best) continue;
    const bool sameValue = m_value[i] == m_value[best];
    const bool secondSame = m_value[second] == m_value[best];
    // A second byte whose value differs from best's always wins over one with the same value;
    // within the same group the rarer one wins.
    if (secondSame && !sameValue) {
      second = i;
    } else if (sameValue == secondSame && rank(i) < rank(second)) {
      second = i;
    }
  }
  // Ordered so that m_rare1 <= m_rare2, both below the pattern length.
  m_rare1 = std::min(best, second);
  m_rare2 = std::max(best, second);

  // Fold and direction are template arguments, so each combination gets its own factorization,
  // used later by twoWay.
  if (foldCase) {
    m_forward = factorize<false, true>();
    m_backward = factorize<true, true>();
  } else {
    m_forward = factorize<false, false>();
    m_backward = factorize<true, false>();
  }
}

// H must have as many readable bytes as the pattern. Work grows by the bytes compared, a whole
// 16-byte block when the SIMD loop fails, so callers can bound it.
bool SearchPattern::matchesAt(const uint8_t* h, size_t& work) const {
  const size_t n = m_value.size();
  const auto* value = reinterpret_cast<const uint8_t*>(m_value.data());
  const auto* mask = reinterpret_cast<const uint8_t*>(m_mask.data());
  size_t i = 0;
#if BYTELOOM_SSE2
  // Each block ORs in the mask and compares; a movemask of 0xFFFF means all 16 bytes agree.
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_or_si128(load(h + i), load(mask + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, load(value + i))) != 0xFFFF) {
      work += i + 16;
      return false;
    }
  }
#endif
  for (; i < n; ++i) {
    if (uint8_t(h[i] | mask[i]) != value[i]) {
      work += i + 1;
      return false;
    }
  }
  work += n;
  return true;
}

// Tests only the two rare bytes: a candidate that passes may still fail matchesAt, but one that
// fails cannot match.
bool SearchPattern::passesFilter(const uint8_t* h) const {
  return uint8_t(h[m_rare1] | m_mask[m_rare1]) == uint8_t(m_value[m_rare1]) &&
         uint8_t(h[m_rare2] | m_mask[m_rare2]) == uint8_t(m_value[m_rare2]);
}

// Each candidate costs its compared bytes plus about what a mispredicted
// branch costs in scanned bytes.
constexpr size_t candidateCost = 32;

namespace {

// The two filter bytes: a position p passes when (H1[p] | M1) == V1 and
// (H2[p] | M2) == V2.
struct Probe {
  // Already offset by the rare positions, so H1[p] and H2[p] are the bytes that start position p
  // puts under them.
  const uint8_t* H1;
  const uint8_t* H2;
  uint8_t M1, V1, M2, V2;
};

// The block kernels test 64 positions at a time. Forward: from P up while
// at least 64 positions remain before End; returns the start of the first
// block with candidates (their bits in Mask) or, with Mask 0, where fewer
// than 64 remain. Backward: the blocks below E down to From, the same way.
using ForwardKernel = size_t (*)(const Probe&, size_t p, size_t end, uint64_t& mask);
using BackwardKernel = size_t (*)(const Probe&, size_t from, size_t E, uint64_t& mask);

#if BYTELOOM_SSE2
// Bit 16k + j of the result stands for start position q + 16k + j.
inline uint64_t block64Sse2(const Probe& pr, size_t q, __m128i m1, __m128i v1, __m128i m2, __m128i v2) {
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i a = _mm_cmpeq_epi8(_mm_or_si128(load(pr.H1 + q + 16 * k), m1), v1);
    const __m128i b = _mm_cmpeq_epi8(_mm_or_si128(load(pr.H2 + q + 16 * k), m2), v2);
    mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_and_si128(a, b)))) << (16 * k);
  }
  return mask;
}

// The last byte read is H2[p + 63]; with end = last + 1 and m_rare2 below the pattern length it
// stays inside the haystack.
size_t forwardSse2(const Probe& pr, size_t p, size_t end, uint64_t& mask) {
  const __m128i m1 = _mm_set1_epi8(char(pr.M1)), v1 = _mm_set1_epi8(char(pr.V1));
  const __m128i m2 = _mm_set1_epi8(char(pr.M2)), v2 = _mm_set1_epi8(char(pr.V2));
  for (; end - p >= 64; p += 64) {
    const uint64_t m = block64Sse2(pr, p, m1, v1, m2, v2);
    if (m) {
      mask = m;
      return p;
    }
  }
  mask = 0;
  return p;
}

// Blocks run downward over [e - 64, e); a block with candidates returns its start, otherwise e
// once fewer than 64 positions remain above from.
size_t backwardSse2(const Probe& pr, size_t from, size_t e, uint64_t& mask) {
  const __m128i m1 = _mm_set1_epi8(char(pr.M1)), v1 = _mm_set1_epi8(char(pr.V1));
  const __m128i m2 = _mm_set1_epi8(char(pr.M2)), v2 = _mm_set1_epi8(char(pr.V2));
  for (; e - from >= 64; e -= 64) {
    const uint64_t m = block64Sse2(pr, e - 64, m1, v1, m2, v2);
    if (m) {
      mask = m;
      return e - 64;
    }
  }
  mask = 0;
  return e;
}
#endif

#if BYTELOOM_SSE2 && defined(__GNUC__)
#define BYTELOOM_AVX2 1
#include <immintrin.h>

// Written without helpers or lambdas: they would not inherit the target.
__attribute__((target("avx2"))) size_t forwardAvx2(const Probe& pr, size_t p, size_t end, uint64_t& mask) {
  const __m256i m1 = _mm256_set1_epi8(char(pr.M1)), v1 = _mm256_set1_epi8(char(pr.V1));
  const __m256i m2 = _mm256_set1_epi8(char(pr.M2)), v2 = _mm256_set1_epi8(char(pr.V2));
  for (; end - p >= 64; p += 64) {
    const auto* a = reinterpret_cast<const __m256i*>(pr.H1 + p);
    const auto* b = reinterpret_cast<const __m256i*>(pr.H2 + p);
    const __m256i e0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(a), m1), v1),
                                        _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(b), m2), v2));
    const __m256i e1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(a + 1), m1), v1),
                                        _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(b + 1), m2), v2));
    // Testing the OR first means the two movemasks are only built for a block that has a
    // candidate.
    const __m256i any = _mm256_or_si256(e0, e1);
    if (!_mm256_testz_si256(any, any)) {
      // The upper half's bits go to 32..63, so bit k means position p + k as in the SSE2 kernel.
      mask = uint64_t(uint32_t(_mm256_movemask_epi8(e0))) | (uint64_t(uint32_t(_mm256_movemask_epi8(e1))) << 32);
      return p;
    }
  }
  mask = 0;
  return p;
}

__attribute__((target("avx2"))) size_t backwardAvx2(const Probe& pr, size_t from, size_t e, uint64_t& mask) {
  const __m256i m1 = _mm256_set1_epi8(char(pr.M1)), v1 = _mm256_set1_epi8(char(pr.V1));
  const __m256i m2 = _mm256_set1_epi8(char(pr.M2)), v2 = _mm256_set1_epi8(char(pr.V2));
  for (; e - from >= 64; e -= 64) {
    const auto* a = reinterpret_cast<const __m256i*>(pr.H1 + e - 64);
    const auto* b = reinterpret_cast<const __m256i*>(pr.H2 + e - 64);
    const __m256i e0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(a), m1), v1),
                                        _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(b), m2), v2));
    const __m256i e1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(a + 1), m1), v1),
                                        _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(b + 1), m2), v2));
    const __m256i any = _mm256_or_si256(e0, e1);
    if (!_mm256_testz_si256(any, any)) {
      mask = uint64_t(uint32_t(_mm256_movemask_epi8(e0))) | (uint64_t(uint32_t(_mm256_movemask_epi8(e1))) << 32);
      return e - 64;
    }
  }
  mask = 0;
  return e;
}
#endif

#if BYTELOOM_SSE2
struct ScanKernels {
  ForwardKernel forward;
  BackwardKernel backward;
  const char* name;
};

// Read on every kernels() call, so useBaselineKernels takes effect at once, while the AVX2 choice
// itself is still made only once.
bool baselineOnly = false;

// The widest kernels this processor runs, chosen once.
const ScanKernels& kernels() {
  static const ScanKernels baseline{forwardSse2, backwardSse2, "SSE2"};
  static const ScanKernels best = [] {
#if BYTELOOM_AVX2
    // Initializes the CPU feature data before __builtin_cpu_supports queries it.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return ScanKernels{forwardAvx2, backwardAvx2, "AVX2"};
#endif
    return baseline;
  }();
  return baselineOnly ? baseline : best;
}
#endif

}  // namespace

void SearchPattern::useBaselineKernels(bool on) {
#if BYTELOOM_SSE2
  baselineOnly = on;
#endif
}

// "portable" means neither kernel exists and searches use the per-position loops.
const char* SearchPattern::kernelName() {
#if BYTELOOM_SSE2
  return kernels().name;
#else
  return "portable";
#endif
}

template <typename Visit>
bool SearchPattern::eachCandidateForward(const uint8_t* hay, size_t from, size_t to, Visit&& visit) const {
  // Candidates are start positions from..to inclusive; End is one past the last.
  const size_t end = to + 1;
  size_t p = from;
#if BYTELOOM_SSE2
  const Probe probe{hay + m_rare1,
                    hay + m_rare2,
                    uint8_t(m_mask[m_rare1]),
                    uint8_t(m_value[m_rare1]),
                    uint8_t(m_mask[m_rare2]),
                    uint8_t(m_value[m_rare2])};
  const ForwardKernel kernel = kernels().forward;
  for (;;) {
    uint64_t m = 0;
    p = kernel(probe, p, end, m);
    if (!m) break;
    // Visits bits lowest first via the trailing-zero count, clearing each afterwards, so
    // candidates come in ascending order.
    for (; m; m &= m - 1)
      if (!visit(p + size_t(__builtin_ctzll(m)))) return false;
    p += 64;
  }
  // Fewer than 64 positions remain, yet the haystack has 64 before End, so one block ending at End
  // covers them; from End = 100 and P = 70, Q is 36 and bits 0..33 are cleared.
  if (p < end && end >= 64) {
    // One overlapping block over the last positions; those below P are done.
    const size_t q = end - 64;
    uint64_t m = 0;
    kernel(probe, q, end, m);
    m &= ~((uint64_t(1) << (p - q)) - 1);
    for (; m; m &= m - 1)
      if (!visit(q + size_t(__builtin_ctzll(m)))) return false;
    return true;
  }
#endif
  // Reached without SSE2, or when End is below 64 and no whole block fits.
  for (; p < end; ++p)
    if (passesFilter(hay + p) && !visit(p)) return false;
  return true;
}

template <typename Visit>
bool SearchPattern::eachCandidateBackward(const uint8_t* hay, size_t from, size_t to, Visit&& visit) const {
  // Positions From .. e - 1 are still to be visited, highest first.
  size_t e = to + 1;
#if BYTELOOM_SSE2
  const Probe probe{hay + m_rare1,
                    hay + m_rare2,
                    uint8_t(m_mask[m_rare1]),
                    uint8_t(m_value[m_rare1]),
                    uint8_t(m_mask[m_rare2]),
                    uint8_t(m_value[m_rare2])};
  const BackwardKernel kernel = kernels().backward;
  for (;;) {
    uint64_t m = 0;
    const size_t q = kernel(probe, from, e, m);
    e = q;
    if (!m) break;
    while (m) {
      // The highest set bit first, so candidates in a block come in descending order.
      const unsigned bit = 63u - unsigned(__builtin_clzll(m));
      if (!visit(q + bit)) return false;
      m &= ~(uint64_t(1) << bit);
    }
  }
  // Q lies below From here, so From - Q is 1..63 and the shift is defined; from E = 100 and From =
  // 50, Q is 36 and bits below 14 are cleared.
  if (e > from && e >= 64) {
    const size_t q = e - 64;
    uint64_t m = 0;
    kernel(probe, q, e, m);
    m &= ~((uint64_t(1) << (from - q)) - 1);
    while (m) {
      const unsigned bit = 63u - unsigned(__builtin_clzll(m));
      if (!visit(q + bit)) return false;
      m &= ~(uint64_t(1) << bit);
    }
    return true;
  }
#endif
  while (e > from) {
    --e;
    if (passesFilter(hay + e) && !visit(e)) return false;
  }
  return true;
}

// Returns the first match in the direction of travel, -1 when From..To has none, or -2 when Work
// passed Budget, with ResumeAt telling where the unexamined positions begin.
int64_t SearchPattern::filter(const uint8_t* hay, size_t from, size_t to, bool backward, size_t& work, size_t budget,
                              size_t& resumeAt) const {
  int64_t found = -1;
  auto visit = [&](size_t c) {
    work += candidateCost;
    if (matchesAt(hay + c, work)) {
      found = int64_t(c);
      return false;
    }
    if (work <= budget) return true;
    // Every position before C in the direction of travel has been examined.
    resumeAt = backward ? c : c + 1;
    // Stopping here bounds filtering work at about the budget, whatever the haystack holds.
    found = -2;
    return false;
  };
  if (backward) {
    eachCandidateBackward(hay, from, to, visit);
  } else {
    eachCandidateForward(hay, from, to, visit);
  }
  return found;
}

int64_t SearchPattern::Find(const uint8_t* hay, size_t len, bool backward) const {
  const size_t n = m_value.size();
  // A pattern longer than the haystack has no start positions, and last would underflow.
  if (n == 0 || len < n) return -1;
  const size_t last = len - n;  // highest start position
  // Positions are scanned in chunks; a chunk whose filter lets through more
  // comparison work than a bound proportional to its length is finished by
  // Two-Way. The chunk covers at least twice the pattern so that restarting
  // Two-Way keeps the whole search linear.
  const size_t chunk = std::max<size_t>(size_t(1) << 20, 2 * n);
  if (!backward) {
    for (size_t from = 0; from <= last;) {
      const size_t to = std::min(last, from + (chunk - 1));
      size_t work = 0;
      size_t resume = 0;
      const size_t budget = 2 * (to - from + 1) + 4096;
      const int64_t r = filter(hay, from, to, false, work, budget, resume);
      if (r >= 0) return r;
      if (r == -2) {
        // Positions Resume .. To remain (none when Resume is past To).
        const int64_t t = twoWay(hay + resume, to - resume + n, false);
        // When Resume is past To the length passed is n - 1, shorter than the pattern, so Two-Way
        // finds nothing and the next chunk follows.
        if (t >= 0) return int64_t(resume) + t;
      }
      if (to == last) break;
      from = to + 1;
    }
  } else {
    for (size_t to = last;;) {
      // Chunks run from the top down; the first one may be shorter, ending at position 0.
      const size_t from = to >= chunk - 1 ? to - (chunk - 1) : 0;
      size_t work = 0;
      size_t resume = 0;
      const size_t budget = 2 * (to - from + 1) + 4096;
      const int64_t r = filter(hay, from, to, true, work, budget, resume);
      if (r >= 0) return r;
      if (r == -2) {
        // Positions From .. Resume - 1 remain.
        const int64_t t = twoWay(hay + from, resume - 1 - from + n, true);
        if (t >= 0) return int64_t(from) + t;
      }
      if (from == 0) break;
      to = from - 1;
    }
  }
  return -1;
}

// Collects up to Max non-overlapping occurrences into Out, in the direction of travel, and sets
// Next to the start position a following call should pass as From.
size_t SearchPattern::findMany(const uint8_t* hay, size_t len, int64_t from, bool backward, int64_t* out, size_t max,
                               int64_t& next) const {
  const size_t n = m_value.size();
  size_t count = 0;
  if (n == 0 || len < n) {
    next = backward ? -1 : int64_t(len) + 1;
    return 0;
  }
  const int64_t last = int64_t(len - n);
  const int64_t length = int64_t(n);
  // Chunks and work bounds as in Find; only candidates that fail count as
  // work, since every occurrence found is a result.
  const size_t chunk = std::max<size_t>(size_t(1) << 20, 2 * n);
  int64_t pos;
  if (!backward) {
    pos = std::max<int64_t>(from, 0);
    while (pos <= last && count < max) {
      const size_t from = size_t(pos);
      const size_t to = std::min(size_t(last), from + (chunk - 1));
      const size_t budget = 2 * (to - from + 1) + 4096;
      size_t work = 0;
      const bool finished = eachCandidateForward(hay, from, to, [&](size_t c) {
        // A candidate inside the occurrence just found is skipped and costs no work, which keeps
        // results from overlapping: "AA" in "AAAAA" gives 0 and 2, with 1 and 3 skipped.
        if (int64_t(c) < pos) return true;
        if (matchesAt(hay + c, work)) {
          out[count++] = int64_t(c);
          pos = int64_t(c) + length;
          return count < max;
        }
        work += candidateCost;
        return work <= budget;
      });
      if (count == max) break;
      if (!finished) {
        // The budget ran out: Two-Way, restarted after each occurrence, finds the rest of this
        // chunk from Pos on.
        while (pos <= int64_t(to) && count < max) {
          const int64_t t = twoWay(hay + pos, size_t(int64_t(to) - pos) + n, false);
          if (t < 0) break;
          out[count++] = pos + t;
          pos += t + length;
        }
        if (count == max) break;
      }
      // Pos can already be past To + 1 when an occurrence crosses the chunk's end; the next chunk
      // then starts after it.
      pos = std::max(pos, int64_t(to) + 1);
    }
  } else {
    // A From above the highest start position is clamped to it; a negative From skips the loop.
    pos = std::min(from, last);
    while (pos >= 0 && count < max) {
      const size_t to = size_t(pos);
      const size_t from = to >= chunk - 1 ? to - (chunk - 1) : 0;
      const size_t budget = 2 * (to - from + 1) + 4096;
      size_t work = 0;
      const bool finished = eachCandidateBackward(hay, from, to, [&](size_t c) {
        if (int64_t(c) > pos) return true;
        if (matchesAt(hay + c, work)) {
          out[count++] = int64_t(c);
          // The next occurrence must end at or before C, so it starts at most C - Length.
          pos = int64_t(c) - length;
          return count < max;
        }
        work += candidateCost;
        return work <= budget;
      });
      if (count == max) break;
      if (!finished) {
        while (pos >= int64_t(from) && count < max) {
          // Two-Way backward over starts From..Pos returns the highest occurrence there.
          const int64_t t = twoWay(hay + from, size_t(pos - int64_t(from)) + n, true);
          if (t < 0) break;
          out[count++] = int64_t(from) + t;
          pos = int64_t(from) + t - length;
        }
        if (count == max) break;
      }
      // At From = 0 this makes Pos -1, which ends the loop.
      pos = std::min(pos, int64_t(from) - 1);
    }
  }
  // Forward, Next past the highest start (len + 1 when nothing can match) means done; backward, -1
  // does.
  next = pos;
  return count;
}

// Two-Way alone over the whole haystack, without the filter or chunks.
int64_t SearchPattern::findLinear(const uint8_t* hay, size_t len, bool backward) const {
  if (m_value.empty() || len < m_value.size()) return -1;
  return twoWay(hay, len, backward);
}

int64_t SearchPattern::twoWay(const uint8_t* hay, size_t len, bool backward) const {
  if (m_foldCase) {
    return backward ? twoWaySearch<true, true>(hay, len, m_backward) : twoWaySearch<false, true>(hay, len, m_forward);
  }
  return backward ? twoWaySearch<true, false>(hay, len, m_backward) : twoWaySearch<false, false>(hay, len, m_forward);
}

// Two-Way (Crochemore and Perrin) over the pattern and the haystack read in
// one direction, with letters folded to upper case when asked. Reading both
// backwards turns "first occurrence" into "last occurrence".
template <bool reverse, bool fold>
SearchPattern::Factor SearchPattern::factorize() const {
  // x reads the pattern from its end when Reverse and folds letters to upper case when Fold, so
  // one routine serves all four combinations.
  const auto* p = reinterpret_cast<const uint8_t*>(m_pattern.data());
  const ptrdiff_t m = ptrdiff_t(m_pattern.size());
  auto x = [&](ptrdiff_t i) -> uint8_t {
    const uint8_t b = reverse ? p[m - 1 - i] : p[i];
    return fold ? upper(b) : b;
  };
  // Maximal suffix under one order (Greater = false) or its reverse.
  auto maximalSuffix = [&](bool greater, size_t& period) {
    // Ms ends as the index just before the maximal suffix, and per as that suffix's period.
    ptrdiff_t ms = -1, j = 0, k = 1;
    ptrdiff_t per = 1;
    while (j + k < m) {
      const uint8_t a = x(j + k);
      const uint8_t b = x(ms + k);
      if (greater ? a > b : a < b) {
        j += k;
        k = 1;
        per = j - ms;
      } else if (a == b) {
        if (k != per) {
          ++k;
        } else {
          j += per;
          k = 1;
        }
      } else {
        // A smaller byte under this order: the maximal suffix must start later, so the search
        // restarts one past J.
        ms = j;
        j = ms + 1;
        k = per = 1;
      }
    }
    period = size_t(per);
    return ms;
  };
  size_t p1 = 1, p2 = 1;
  const ptrdiff_t i1 = maximalSuffix(false, p1);
  const ptrdiff_t i2 = maximalSuffix(true, p2);
  Factor f;
  // The critical factorization takes the later maximal suffix. For "aab" the two orders give 1 and
  // -1, so ell is 1: left part "aa", right part "b", period 1.
  if (i1 > i2) {
    f.ell = i1;
    f.period = p1;
  } else {
    f.ell = i2;
    f.period = p2;
  }
  // Periodic when the left part repeats one period further on.
  f.periodic = ptrdiff_t(f.period) + f.ell + 1 <= m;
  for (ptrdiff_t i = 0; f.periodic && i <= f.ell; ++i)
    if (x(i) != x(i + ptrdiff_t(f.period))) f.periodic = false;
  // Not periodic: a mismatch in the left part allows a shift longer than either part; for "aab",
  // max(2, 1) + 1 = 3.
  if (!f.periodic) f.period = size_t(std::max<ptrdiff_t>(f.ell + 1, m - f.ell - 1) + 1);
  return f;
}

template <bool reverse, bool fold>
int64_t SearchPattern::twoWaySearch(const uint8_t* hay, size_t len, const Factor& F) const {
  const auto* p = reinterpret_cast<const uint8_t*>(m_pattern.data());
  const ptrdiff_t m = ptrdiff_t(m_pattern.size());
  const ptrdiff_t n = ptrdiff_t(len);
  auto x = [&](ptrdiff_t i) -> uint8_t {
    const uint8_t b = reverse ? p[m - 1 - i] : p[i];
    return fold ? upper(b) : b;
  };
  // Y reads the haystack from its end when Reverse. Offset maps a reading position back to a
  // start: with len 10 and a 3-byte pattern, reversed position 0 is start 7, the last possible
  // one.
  auto y = [&](ptrdiff_t i) -> uint8_t {
    const uint8_t b = reverse ? hay[n - 1 - i] : hay[i];
    return fold ? upper(b) : b;
  };
  // Position J in the reading direction back to an offset in Hay.
  auto offset = [&](ptrdiff_t j) -> int64_t { return reverse ? int64_t(n - m - j) : int64_t(j); };
  const ptrdiff_t ell = F.ell;
  const ptrdiff_t per = ptrdiff_t(F.period);
  ptrdiff_t j = 0;
  if (F.periodic) {
    // How much of the left part is already known to match after a shift by the period, so that
    // part is not compared again.
    ptrdiff_t memory = -1;
    while (j <= n - m) {
      // The right part is scanned first, from the critical position onward, skipping what memory
      // already covers.
      ptrdiff_t i = std::max(ell, memory) + 1;
      while (i < m && x(i) == y(i + j)) ++i;
      if (i >= m) {
        i = ell;
        while (i > memory && x(i) == y(i + j)) --i;
        if (i <= memory) return offset(j);
        j += per;
        // After shifting by the period, the first m - per bytes are already known to match.
        memory = m - per - 1;
      } else {
        j += i - ell;
        memory = -1;
      }
    }
  } else {
    while (j <= n - m) {
      ptrdiff_t i = ell + 1;
      while (i < m && x(i) == y(i + j)) ++i;
      if (i >= m) {
        i = ell;
        while (i >= 0 && x(i) == y(i + j)) --i;
        if (i < 0) return offset(j);
        // The left part failed while the right matched, so the window jumps by the precomputed
        // shift.
        j += per;
      } else {
        j += i - ell;
      }
    }
  }
  return -1;
}
