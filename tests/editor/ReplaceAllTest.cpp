// The one-pass Replace All against a plain loop: both kinds of change it
// makes (pieces, a whole new buffer) give the same bytes, and the change
// that comes back restores the buffer exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "EditModel.h"
#include "document/HexDocument.h"
#include "document/ReplaceAll.h"
#include "document/SearchScan.h"

namespace {

// The expected outcome of one Replace All, built by the plain loop that the one-pass run is
// checked against.
struct PlainResult {
  std::string bytes;
  // These are positions in the original haystack, in travel order, so a backward run lists them
  // from the highest down.
  std::vector<int64_t> at;  // the occurrences replaced, in the order of travel
  // This is where the last replaced occurrence starts in the rewritten bytes. It stays -1 when
  // nothing is replaced.
  int64_t lastAt = -1;
};

// The definition: occurrences starting in the range, each clear of the one
// before it in the direction of travel, replaced.
PlainResult plain(const std::string& hay, const std::string& pat, const std::string& rep, bool fold, bool backward,
                  int64_t from, int64_t limit) {
  PlainResult r;
  const int64_t n = int64_t(pat.size());
  // Choosing the occurrences is left to plainOccurrences. This function only rebuilds the bytes
  // and works out where the last one ends up.
  r.at = edit_model::plainOccurrences(hay, pat, fold, backward, from, limit);
  std::vector<int64_t> ascending = r.at;
  std::sort(ascending.begin(), ascending.end());
  size_t i = 0;
  // The walk copies bytes one at a time. Where an occurrence starts, it writes the replacement and
  // skips n bytes. This relies on the chosen occurrences not overlapping.
  for (int64_t p = 0; p < int64_t(hay.size());) {
    if (i < ascending.size() && ascending[i] == p) {
      r.bytes += rep;
      p += n;
      ++i;
    } else {
      r.bytes += hay[size_t(p)];
      ++p;
    }
  }
  if (!r.at.empty()) {
    // Each earlier replacement shifts later bytes by d, which is the replacement length minus the
    // pattern length.
    const int64_t d = int64_t(rep.size()) - n;
    // Going backward, the last occurrence is the lowest, so no replacement comes before it and it
    // does not move. Going forward, it moves by (count - 1) * d. For example, "aaa" with "a"
    // replaced by "xy" gives at = {0,1,2} and d = 1, so lastAt = 2 + 2 = 4, which is where the
    // last "xy" starts in "xyxyxy".
    r.lastAt = backward ? r.at.back() : r.at.back() + int64_t(r.at.size() - 1) * d;
  }
  return r;
}

std::string randomBytes(std::mt19937& rng, size_t n, const std::string& alphabet) {
  std::string s(n, '\0');
  // Bytes are drawn with rng() modulo the alphabet size, so tiny alphabets such as "a" make
  // matches dense and overlapping.
  for (auto& c : s) c = alphabet[rng() % alphabet.size()];
  return s;
}

// The bytes of a document, read through it.
std::string contents(const HexDocument& doc) { return doc.byteString(0, doc.size()); }

TEST(ReplaceAllRun, MatchesAPlainLoopAndComesBackExactly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("hay.bin");
  std::mt19937 rng(1512);
  // "aA" and "abAB." mix cases so that case folding changes which bytes match. The replacement
  // alphabet "xyz" shares no byte with any of them.
  const std::string alphabets[] = {"aA", "abAB.", "a"};
  int64_t replaced = 0;
  for (int round = 0; round < 2000; ++round) {
    const std::string& alphabet = alphabets[round % 3];
    // Every tenth round uses a haystack of up to 2000 bytes. The rest stay under 61 bytes so that
    // edge cases come up often.
    const std::string hay = randomBytes(rng, 1 + rng() % (round % 10 == 0 ? 2000 : 60), alphabet);
    const std::string pat = randomBytes(rng, 1 + rng() % 3, alphabet);
    const std::string rep = randomBytes(rng, rng() % 5, "xyz");
    const bool fold = rng() % 2, backward = rng() % 2;
    const int64_t size = int64_t(hay.size()), n = int64_t(pat.size());
    // A pattern longer than the haystack would make the range below empty, and the modulus size -
    // n + 1 zero or negative.
    if (n > size) continue;
    // Both ends are start positions in [0, size - n], so every occurrence inside the range fits in
    // the haystack.
    int64_t from = int64_t(rng() % uint64_t(size - n + 1)), limit = int64_t(rng() % uint64_t(size - n + 1));
    // The swap makes from come first in the direction of travel: from <= limit going forward and
    // from >= limit going backward.
    if (backward ? from < limit : from > limit) std::swap(from, limit);
    const PlainResult expected = plain(hay, pat, rep, fold, backward, from, limit);
    replaced += int64_t(expected.at.size());
    // Some of the first occurrences chosen already (as answers to the
    // prompt choose them); the scan starts after them.
    const size_t chosen = expected.at.empty() ? 0 : rng() % (std::min<size_t>(expected.at.size(), 3) + 1);

    const SearchPattern pattern(pat, fold);
    // A maxPieces of 0 forces the change to be a whole new buffer. 1 << 30 lets it be kept as
    // pieces, as the isWhole check below asserts.
    for (const int64_t maxPieces : {int64_t(0), int64_t(1) << 30}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " pieces up to " << maxPieces);
      ReplaceAllRequest q;
      q.data = reinterpret_cast<const uint8_t*>(hay.data());
      q.size = int32_t(size);
      q.pattern = &pattern;
      q.replacement = rep;
      q.backward = backward;
      q.from = from;
      q.limit = limit;
      q.maxPieces = maxPieces;
      for (size_t i = 0; i < chosen; ++i) q.chosen.push_back(int32_t(expected.at[i]));
      std::sort(q.chosen.begin(), q.chosen.end());
      // The scan resumes just clear of the last chosen occurrence: n bytes past its start going
      // forward, or n bytes before it going backward.
      if (chosen > 0) q.from = backward ? expected.at[chosen - 1] - n : expected.at[chosen - 1] + n;
      ReplaceAllResult result = ReplaceAll(q, {});
      ASSERT_FALSE(result.cancelled);
      ASSERT_EQ(result.count, int64_t(expected.at.size()));
      ASSERT_EQ(result.lastAt, expected.lastAt);
      if (result.count > 0) {
        ASSERT_EQ(result.change.isWhole(), maxPieces == 0);
      }

      int64_t bufferSize = int64_t(size);
      uint8_t* buffer = allocBytes(size_t(size));
      std::copy(hay.begin(), hay.end(), buffer);
      // applyTo rewrites the buffer and its size in place and returns the change that undoes it.
      // Applying back and then again must give the same bytes each time.
      ReplaceChange back = result.change.applyTo(buffer, bufferSize);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(buffer), size_t(bufferSize)), expected.bytes);
      // The buffer is null exactly when it is empty, and it must be non-null otherwise.
      ASSERT_EQ(buffer == nullptr, bufferSize == 0);
      ReplaceChange again = back.applyTo(buffer, bufferSize);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(buffer), size_t(bufferSize)), hay);
      again.applyTo(buffer, bufferSize);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(buffer), size_t(bufferSize)), expected.bytes);
      freeBytes(buffer);
    }

    // The same over a document in pieces of a file, with seams that
    // occurrences may straddle.
    {
      SCOPED_TRACE(::testing::Message() << "round " << round << " in pieces");
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(hay.data(), qint64(hay.size()));
      file.close();
      HexDocument doc;
      doc.openFile(path);
      // Removing and reinserting 1 to 4 bytes at a third of the way in leaves the bytes unchanged.
      // It splits the document into pieces, whose seams a match may straddle. The min keeps the
      // cut inside the haystack.
      const int64_t mid = size / 3, cut = std::min<int64_t>(size - mid, 1 + int64_t(rng() % 4));
      doc.remove(mid, cut);
      doc.insert(mid, QByteArray(hay.data() + mid, qsizetype(cut)));
      ReplaceAllRequest q;
      // No data pointer is given here; replaceAllIn reads the bytes from the document itself.
      q.size = size;
      q.pattern = &pattern;
      q.replacement = rep;
      q.backward = backward;
      q.from = from;
      q.limit = limit;
      for (size_t i = 0; i < chosen; ++i) q.chosen.push_back(expected.at[i]);
      std::sort(q.chosen.begin(), q.chosen.end());
      if (chosen > 0) q.from = backward ? expected.at[chosen - 1] - n : expected.at[chosen - 1] + n;
      ReplaceAllResult result = replaceAllIn(doc, q, {});
      ASSERT_FALSE(result.cancelled);
      ASSERT_EQ(result.count, int64_t(expected.at.size()));
      ASSERT_EQ(result.lastAt, expected.lastAt);
      ReplaceChange back = doc.apply(result.change);
      // After the change, the document must give no single buffer, so its contents are read
      // through byteString.
      ASSERT_EQ(doc.data(), nullptr);
      ASSERT_EQ(contents(doc), expected.bytes);
      ReplaceChange again = doc.apply(back);
      ASSERT_EQ(contents(doc), hay);
      doc.apply(again);
      ASSERT_EQ(contents(doc), expected.bytes);
    }
  }
  // This guards against random inputs that replace too little to exercise the run.
  EXPECT_GT(replaced, 10000);
}

// Replacing every byte with nothing leaves no buffer at all (null); the
// way back starts from there.
TEST(ReplaceAllRun, EmptiesTheBufferAndComesBack) {
  // With fold on, "AbaB" matches "ab" twice. Each case's occurrences cover every byte of the
  // haystack, so replacing them all leaves it empty.
  const struct { std::string hay, pat; } cases[] = {{"a", "a"}, {"aaaa", "a"}, {"abab", "ab"}, {"AbaB", "ab"}};
  for (const auto& c : cases) {
    for (const int64_t maxPieces : {int64_t(0), int64_t(1) << 30}) {
      SCOPED_TRACE(::testing::Message() << c.hay << " pieces up to " << maxPieces);
      const SearchPattern pattern(c.pat, true);
      ReplaceAllRequest q;
      q.data = reinterpret_cast<const uint8_t*>(c.hay.data());
      q.size = int32_t(c.hay.size());
      q.pattern = &pattern;
      q.from = 0;
      // The limit is the last position at which the pattern can start.
      q.limit = int64_t(c.hay.size() - c.pat.size());
      q.maxPieces = maxPieces;
      ReplaceAllResult result = ReplaceAll(q, {});
      int64_t size = q.size;
      uint8_t* buffer = allocBytes(size_t(size));
      std::copy(c.hay.begin(), c.hay.end(), buffer);
      ReplaceChange back = result.change.applyTo(buffer, size);
      ASSERT_EQ(size, 0);
      // An empty result is a null buffer, and back must rebuild the haystack from that null.
      ASSERT_EQ(buffer, nullptr);
      ReplaceChange again = back.applyTo(buffer, size);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(buffer), size_t(size)), c.hay);
      again.applyTo(buffer, size);
      EXPECT_EQ(size, 0);
      freeBytes(buffer);
    }
  }
}

// The progress sees the scan go from 0 to the whole range; stopping it
// gives no change at all.
TEST(ReplaceAllRun, ProgressAndStop) {
  // Every byte matches "a", so the count equals the size. The 10 MiB length makes the run report
  // progress at least three times.
  const std::string hay((size_t(10) << 20) + 5, 'a');
  const SearchPattern pattern("a", false);
  for (const bool backward : {false, true}) {
    ReplaceAllRequest q;
    q.data = reinterpret_cast<const uint8_t*>(hay.data());
    q.size = int32_t(hay.size());
    q.pattern = &pattern;
    q.replacement = "bb";
    q.backward = backward;
    q.from = backward ? q.size - 1 : 0;
    q.limit = backward ? 0 : q.size - 1;
    std::vector<int64_t> seen;
    // The callback gets the distance covered and the range total. Returning true lets the scan go
    // on.
    const ReplaceAllResult done = ReplaceAll(q, [&](int64_t at, int64_t total) {
      EXPECT_EQ(total, q.size);
      seen.push_back(at);
      return true;
    });
    EXPECT_EQ(done.count, q.size);
    ASSERT_GE(seen.size(), 3u);
    // Progress is reported as distance covered, from 0 up to the full size, in both directions, so
    // the values never decrease.
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), q.size);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    int calls = 0;
    // The first call returns true and the second returns false, which stops the run after it has
    // begun.
    const ReplaceAllResult stopped = ReplaceAll(q, [&](int64_t, int64_t) { return ++calls < 2; });
    EXPECT_TRUE(stopped.cancelled);
    // A stopped run reports nothing replaced and a piece change with no offsets, so applying it
    // would change nothing.
    EXPECT_EQ(stopped.count, 0);
    EXPECT_FALSE(stopped.change.isWhole());
    EXPECT_TRUE(stopped.change.offsets().empty());
  }
}

// The same through a document in pieces.
TEST(ReplaceAllRun, ProgressAndStopInPieces) {
  std::string hay((size_t(10) << 20) + 5, '.');
  // One 'a' every 4096 bytes, starting at 7, gives a sparse set of matches in a document read from
  // a file.
  for (size_t i = 7; i < hay.size(); i += 4096) hay[i] = 'a';
  QTemporaryDir dir;
  const QString path = dir.filePath("hay.bin");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(hay.data(), qint64(hay.size()));
  file.close();
  HexDocument doc;
  doc.openFile(path);
  const SearchPattern pattern("a", false);
  const int64_t size = int64_t(hay.size());
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    ReplaceAllRequest q;
    q.size = size;
    q.pattern = &pattern;
    q.replacement = "bb";
    q.backward = backward;
    q.from = backward ? size - 1 : 0;
    q.limit = backward ? 0 : size - 1;
    std::vector<int64_t> seen;
    // The document is never changed in this test, so the forward and backward runs both scan the
    // same file bytes.
    const ReplaceAllResult done = replaceAllIn(doc, q, [&](int64_t at, int64_t total) {
      EXPECT_EQ(total, size);
      seen.push_back(at);
      return true;
    });
    // Each 'a' is replaced on its own, so the count is the number of 'a' bytes in the haystack.
    EXPECT_EQ(done.count, int64_t(std::count(hay.begin(), hay.end(), 'a')));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), size);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    int calls = 0;
    const ReplaceAllResult stopped = replaceAllIn(doc, q, [&](int64_t, int64_t) { return ++calls < 2; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.count, 0);
    EXPECT_TRUE(stopped.change.offsets().empty());
  }
}

}  // namespace
