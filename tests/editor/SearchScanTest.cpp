// The pattern scanner against a plain byte-by-byte loop.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EditModel.h"
#include "document/SearchScan.h"

namespace {

using edit_model::plainMatchAt;

// The definition: the lowest (forward) or highest (backward) start whose
// bytes all compare equal, letters folded when asked.
int64_t reference(const std::string& hay, const std::string& pat, bool fold, bool backward) {
  if (pat.empty() || hay.size() < pat.size()) return -1;
  const int64_t last = int64_t(hay.size() - pat.size());
  if (!backward) {
    for (int64_t p = 0; p <= last; ++p)
      if (plainMatchAt(hay, pat, p, fold)) return p;
  } else {
    for (int64_t p = last; p >= 0; --p)
      if (plainMatchAt(hay, pat, p, fold)) return p;
  }
  return -1;
}

// Runs the tests of a suite once with the best kernels of this processor and
// once with the baseline ones.
class SearchScan : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SearchPattern::useBaselineKernels(GetParam()); }
  void TearDown() override { SearchPattern::useBaselineKernels(false); }
};

int64_t Find(const std::string& hay, const std::string& pat, bool fold, bool backward, bool linear = false) {
  const SearchPattern pattern(pat, fold);
  const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
  return linear ? pattern.findLinear(h, hay.size(), backward) : pattern.Find(h, hay.size(), backward);
}

// Bytes next to the letters in code order ('@' before 'A', '[' after 'Z',
// '`' before 'a', '{' after 'z') and the letters' images with the high bit
// set (0xC1 = 'A' | 0x80, 0xE1 = 'a' | 0x80), which a sloppy fold confuses.
const std::string tricky = std::string("@AaZz[`{bB") + "\xC1\xE1\xDA\xFA" + std::string(1, '\0') + " ";

std::string randomBytes(std::mt19937& rng, size_t n, const std::string& alphabet) {
  std::string s(n, '\0');
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> any(0, 255);
  for (auto& c : s) c = alphabet.empty() ? char(any(rng)) : alphabet[pick(rng)];
  return s;
}

TEST_P(SearchScan, MatchesReferenceOnRandomInput) {
  std::mt19937 rng(20261213);
  const std::string alphabets[] = {tricky, "aA", std::string("a\x41\xE1", 3), ""};
  int found = 0;
  for (int round = 0; round < 6000; ++round) {
    const std::string& alphabet = alphabets[round % 4];
    const size_t hayLen = round % 10 == 0 ? 500 + rng() % 3000 : rng() % 90;
    const std::string hay = randomBytes(rng, hayLen, alphabet);
    std::string pat;
    const size_t patLen = 1 + (round % 7 == 0 ? rng() % 70 : rng() % 6);
    if (hayLen >= patLen && rng() % 3 != 0) {
      // A piece of the haystack, its letters' case flipped at random.
      pat = hay.substr(rng() % (hayLen - patLen + 1), patLen);
      for (auto& c : pat)
        if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && rng() % 2) c ^= 0x20;
    } else {
      pat = randomBytes(rng, patLen, alphabet);
    }
    for (bool fold : {false, true}) {
      for (bool backward : {false, true}) {
        const int64_t expected = reference(hay, pat, fold, backward);
        found += expected >= 0;
        ASSERT_EQ(Find(hay, pat, fold, backward), expected)
            << "round " << round << " fold " << fold << " backward " << backward;
        ASSERT_EQ(Find(hay, pat, fold, backward, true), expected)
            << "linear, round " << round << " fold " << fold << " backward " << backward;
      }
    }
  }
  // The cases must exercise both outcomes.
  EXPECT_GT(found, 4000);
  EXPECT_LT(found, 4 * 6000 - 4000);
}

TEST_P(SearchScan, FoldChangesOnlyAsciiLetters) {
  struct Case {
    std::string hay, pat;
    bool fold;
    int64_t expected;
  } cases[] = {
      {"xABCx", "abc", true, 1},
      {"xaBcx", "ABC", true, 1},
      {"xABCx", "abc", false, -1},
      {"@", "`", true, -1},
      {"`", "@", true, -1},
      {"[", "{", true, -1},
      {"\xC1", "\xE1", true, -1},
      {"\xE1", "A", true, -1},
      {"\xC1\xE1", "\xE1", true, 1},
  };
  for (const auto& c : cases)
    for (bool backward : {false, true})
      EXPECT_EQ(Find(c.hay, c.pat, c.fold, backward), c.expected) << c.hay << " / " << c.pat;
}

TEST_P(SearchScan, EmptyPatternAndShortHaystackFindNothing) {
  EXPECT_EQ(Find("abc", "", false, false), -1);
  EXPECT_EQ(Find("abc", "", true, true), -1);
  EXPECT_EQ(Find("ab", "abc", false, false), -1);
  EXPECT_EQ(Find("", "a", false, true), -1);
}

// A run of failing candidates makes the filter hand over to Two-Way; with
// the occurrence moved one byte at a time past that point, it must be found
// wherever the hand-over falls.
TEST_P(SearchScan, HandOverToTwoWayMissesNothing) {
  const std::string pat(20, 'a');
  std::string failing;
  while (failing.size() < 700) failing += "aaaaaaaaab";
  for (size_t x = 0; x < 600; ++x) {
    const std::string forwardHay = failing.substr(0, x) + pat;
    const std::string backwardHay = pat + failing.substr(0, x);
    for (bool fold : {false, true}) {
      ASSERT_EQ(Find(forwardHay, pat, fold, false), reference(forwardHay, pat, fold, false)) << x;
      ASSERT_EQ(Find(backwardHay, pat, fold, true), reference(backwardHay, pat, fold, true)) << x;
    }
  }
}

// Large inputs cross the chunk boundaries, and periodic ones make the filter
// pass so many positions that the scan falls back to Two-Way.
TEST_P(SearchScan, LargeAndPeriodicInputs) {
  const size_t n = (size_t(3) << 20) + 123;
  struct Case {
    const char* name;
    std::string hay;
    std::string pat;
  };
  auto periodic = [&](const std::string& unit) {
    std::string s;
    while (s.size() < n) s += unit;
    s.resize(n);
    return s;
  };
  std::string letters = periodic("aaaaaaaaab");
  std::string pat1 = std::string(99, 'a') + "b";
  std::string zeros = periodic(std::string(19, '\0') + "\x01");
  std::string pat2 = std::string(40, '\0') + "\x01" + std::string(40, '\0');
  std::mt19937 rng(7);
  std::string random = randomBytes(rng, n, "");
  std::string pat3 = random.substr(n - 64, 64);

  Case cases[] = {{"letters", letters, pat1}, {"zeros", zeros, pat2}, {"random", random, pat3}};
  for (auto& c : cases) {
    // No occurrence, then one near each chunk boundary and at both ends.
    for (bool fold : {false, true})
      for (bool backward : {false, true})
        ASSERT_EQ(Find(c.hay, c.pat, fold, backward), reference(c.hay, c.pat, fold, backward)) << c.name;
    for (size_t at : {size_t(0), (size_t(1) << 20) - 50, (size_t(2) << 20) + 1, n - c.pat.size()}) {
      std::string hay = c.hay;
      hay.replace(at, c.pat.size(), c.pat);
      for (bool fold : {false, true})
        for (bool backward : {false, true})
          ASSERT_EQ(Find(hay, c.pat, fold, backward), reference(hay, c.pat, fold, backward))
              << c.name << " at " << at << " fold " << fold << " backward " << backward;
    }
  }
}

// Every occurrence clear of the one before it, in the direction of travel
// from From on: the definition findMany follows.
std::vector<int64_t> referenceMany(const std::string& hay, const std::string& pat, bool fold, bool backward,
                                   int64_t from) {
  const int64_t last = int64_t(hay.size()) - int64_t(pat.size());
  if (last < 0) return {};
  return edit_model::plainOccurrences(
      hay, pat, fold, backward, backward ? std::min(from, last) : std::max<int64_t>(from, 0), backward ? 0 : last);
}

// findMany called until it runs dry, Max offsets at a time, going on from
// where each call says.
std::vector<int64_t> findAllMany(const std::string& hay, const std::string& pat, bool fold, bool backward, int64_t from,
                                 size_t max) {
  const SearchPattern pattern(pat, fold);
  std::vector<int64_t> out, batch(max);
  int64_t next = from;
  for (;;) {
    const size_t n = pattern.findMany(reinterpret_cast<const uint8_t*>(hay.data()), hay.size(), next, backward,
                                      batch.data(), max, next);
    out.insert(out.end(), batch.begin(), batch.begin() + ptrdiff_t(n));
    if (n < max) break;
  }
  const int64_t none = backward ? -1 : int64_t(hay.size()) - int64_t(pat.size()) + 1;
  EXPECT_TRUE(backward ? next <= none : next >= none) << "next " << next;
  return out;
}

TEST_P(SearchScan, FindManyMatchesReferenceOnRandomInput) {
  std::mt19937 rng(20260712);
  const std::string alphabets[] = {tricky, "aA", "a", ""};
  size_t found = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string& alphabet = alphabets[round % 4];
    const size_t hayLen = round % 10 == 0 ? 500 + rng() % 3000 : rng() % 90;
    const std::string hay = randomBytes(rng, hayLen, alphabet);
    std::string pat = randomBytes(rng, 1 + rng() % 4, alphabet);
    if (hayLen >= pat.size() && rng() % 2) pat = hay.substr(rng() % (hayLen - pat.size() + 1), pat.size());
    const int64_t from = int64_t(rng() % (hayLen + 5)) - 2;
    const size_t max = rng() % 3 == 0 ? 1000 : 1 + rng() % 4;
    for (bool fold : {false, true}) {
      for (bool backward : {false, true}) {
        const std::vector<int64_t> expected = referenceMany(hay, pat, fold, backward, from);
        found += expected.size();
        ASSERT_EQ(findAllMany(hay, pat, fold, backward, from, max), expected)
            << "round " << round << " fold " << fold << " backward " << backward << " from " << from;
      }
    }
  }
  EXPECT_GT(found, 20000u);
}

// Dense occurrences across the chunks, and candidates that fail so often
// that the scan hands over to Two-Way, with occurrences after the hand-over.
TEST_P(SearchScan, FindManyOnLargeAndPeriodicInputs) {
  const size_t n = (size_t(2) << 20) + 123;
  std::string as(n, 'a');
  std::string failing;
  while (failing.size() < n) failing += "aaaaaaaaab";
  failing.resize(n);
  const std::string pat = std::string(30, 'a');
  for (size_t at : {size_t(5000), (size_t(1) << 20) - 7, n - 40}) failing.replace(at, pat.size(), pat);
  struct Case {
    const std::string& hay;
    std::string pat;
  } cases[] = {{as, "a"}, {as, "aaa"}, {failing, pat}, {failing, "ab"}};
  for (const Case& c : cases) {
    for (bool backward : {false, true}) {
      const int64_t from = backward ? int64_t(n) : 0;
      ASSERT_EQ(findAllMany(c.hay, c.pat, true, backward, from, 8192),
                referenceMany(c.hay, c.pat, true, backward, from))
          << c.pat << " backward " << backward;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SearchScan, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Baseline" : "Best"); });

}  // namespace
