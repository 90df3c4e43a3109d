// The search driver over pieces and windows against a plain search of the
// bytes laid end to end, with a simple scanner and with the editor's.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "StorageKinds.h"
#include "document/SearchScan.h"
#include "storage/PieceTableStorage.h"
#include "storage/StorageSearch.h"

namespace {

SpanFinder plainFinder(const QByteArray& pattern) {
  // Returns the offset within the span of the first match, or the last match when backward, and -1
  // when there is none.
  return [pattern = pattern.toStdString()](const uint8_t* data, size_t length, bool backward) -> qint64 {
    const std::string_view hay(reinterpret_cast<const char*>(data), length);
    const size_t at = backward ? hay.rfind(pattern) : hay.find(pattern);
    return at == std::string_view::npos ? -1 : qint64(at);
  };
}

SpanFinder scannerFinder(const QByteArray& pattern) {
  // Held in a shared_ptr so every copy of the SpanFinder uses the same scanner.
  auto scanner = std::make_shared<SearchPattern>(std::string_view(pattern.constData(), size_t(pattern.size())), false);
  return [scanner](const uint8_t* data, size_t length, bool backward) -> qint64 {
    return scanner->Find(data, length, backward);
  };
}

// Every occurrence within scope, each clear of the one before, in order.
std::vector<qint64> plainFindAll(const QByteArray& bytes, ByteRange scope, const QByteArray& pattern, bool backward) {
  std::vector<qint64> found;
  const std::string_view hay(bytes.constData() + scope.offset, size_t(scope.length));
  const std::string_view needle(pattern.constData(), size_t(pattern.size()));
  if (backward) {
    // Each backward search looks only before the previous match's start, so matches do not
    // overlap. "aaa" with "aa" gives 1 backward and 0 forward.
    for (size_t end = hay.size(); end >= needle.size();) {
      const size_t at = hay.substr(0, end).rfind(needle);
      if (at == std::string_view::npos) break;
      found.push_back(scope.offset + qint64(at));
      end = at;
    }
  } else {
    for (size_t from = 0;;) {
      const size_t at = hay.find(needle, from);
      if (at == std::string_view::npos) break;
      found.push_back(scope.offset + qint64(at));
      from = at + needle.size();
    }
  }
  return found;
}

std::vector<qint64> findAll(const ByteSource& bytes, ByteRange scope, const QByteArray& pattern, bool backward,
                            const SpanFinder& find, qint64 window) {
  std::vector<qint64> found;
  ScanControl control;
  control.window = window;
  findEach(bytes, scope, pattern.size(), backward, find,
           [&](qint64 at) {
             found.push_back(at);
             // Returning false stops the driver. The cap of size + 1 ends a driver that keeps
             // reporting, while any real list of matches fits below it.
             return found.size() < size_t(bytes.size() + 1);
           },
           control);
  return found;
}

// Random bytes of two letters in random pieces, random patterns, scopes
// and windows (down to one byte, so that occurrences straddle many).
TEST(StorageSearch, FindsWhatAPlainSearchFindsAcrossPiecesAndWindows) {
  StorageMaker maker(StorageKind::PieceTableMapped);
  std::mt19937 rng(4242);
  const auto random = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(rng); };
  const auto letters = [&](qint64 n) {
    QByteArray b(qsizetype(n), 'a');
    // Two letters, 'a' twice as often as 'b', so short patterns match often.
    for (auto& c : b) c = random(0, 2) ? 'a' : 'b';
    return b;
  };
  int compared = 0, nonEmpty = 0;
  for (int round = 0; round < 60; ++round) {
    QByteArray model = letters(random(0, 300));
    auto storage = maker.make(model);
    for (int i = random(0, 30); i > 0; --i) {
      const QByteArray fresh = letters(random(1, 5));
      const qint64 at = random(0, model.size());
      storage->put(at, storage->fragment(fresh));
      model.insert(at, fresh);
    }
    for (int query = 0; query < 40; ++query) {
      const QByteArray pattern = letters(random(1, 7));
      const qint64 from = random(0, model.size());
      const ByteRange scope{from, random(0, model.size() - from)};
      const bool backward = random(0, 1);
      // Three times in four the window is 1 to 9 bytes; otherwise 1 MiB, larger than any model
      // here.
      const qint64 window = random(0, 3) ? random(1, 9) : 1 << 20;
      const auto expected = plainFindAll(model, scope, pattern, backward);
      // Odd queries use the editor's scanner, even ones the plain search.
      const SpanFinder finder = query % 2 ? scannerFinder(pattern) : plainFinder(pattern);
      ASSERT_EQ(findAll(*storage, scope, pattern, backward, finder, window), expected)
          << "bytes " << model.toStdString() << " pattern " << pattern.toStdString() << " scope " << scope.offset
          << "+" << scope.length << (backward ? " backward" : " forward") << " window " << window;
      ++compared;
      nonEmpty += !expected.empty();
    }
  }
  // Over a third of the queries must find something, so the test is not mostly comparing empty
  // lists.
  EXPECT_GT(nonEmpty, compared / 3);
}

TEST(StorageSearch, AnOccurrenceAcrossPiecesShorterThanItIsFound) {
  StorageMaker maker(StorageKind::PieceTableMapped);
  auto storage = maker.make("xy");
  // x [a] [b] [c] [d] y: each piece one byte of "abcd".
  for (const char* piece : {"a", "b", "c", "d"}) {
    // Each letter goes just before 'y', giving x a b c d y.
    storage->put(storage->size() - 1, storage->fragment(piece));
    storage->fragment("-");  // apart from the next one in their block
  }
  EXPECT_EQ(readAll(*storage), "xabcdy");
  EXPECT_EQ(static_cast<PieceTableStorage&>(*storage).pieceCount(), 6);
  for (bool backward : {false, true}) {
    EXPECT_EQ(findFirst(*storage, {0, storage->size()}, 4, backward, plainFinder("abcd")).offset, 1);
    EXPECT_EQ(findFirst(*storage, {0, storage->size()}, 4, backward, plainFinder("abcd"), {{}, {}, 1}).offset, 1);
    // A scope starting at 2 leaves out the 'a', so "abcd" is not found.
    EXPECT_EQ(findFirst(*storage, {2, storage->size() - 2}, 4, backward, plainFinder("abcd")).offset, -1);
  }
}

TEST(StorageSearch, ReportsProgressAndStopsWhenCancelled) {
  StorageMaker maker(StorageKind::PieceTableMapped);
  auto storage = maker.make(QByteArray(100000, 'a') + "needle");
  std::vector<qint64> seen;
  ScanControl control;
  control.window = 10000;
  control.progress = [&](qint64 done, qint64 total) {
    EXPECT_EQ(total, 100006);
    seen.push_back(done);
  };
  EXPECT_EQ(findFirst(*storage, {0, storage->size()}, 6, false, plainFinder("needle"), control).offset, 100000);
  // A window of 10000 over 100006 bytes gives ten full windows and one of 6, one report each.
  ASSERT_EQ(seen.size(), size_t(11));
  EXPECT_EQ(seen.front(), 10000);
  EXPECT_EQ(seen.back(), 100006);

  int asked = 0;
  control.progress = nullptr;
  // The fourth question cancels.
  control.cancelled = [&] { return ++asked == 4; };
  const FindResult cancelled = findFirst(*storage, {0, storage->size()}, 6, false, plainFinder("needle"), control);
  EXPECT_TRUE(cancelled.cancelled);
  // A cancelled search gives -1 though the needle is there.
  EXPECT_EQ(cancelled.offset, -1);
  EXPECT_EQ(asked, 4);
}

// Replace All in one pass: the driver finds, the builder joins the kept
// stretches and the replacement, one replace() puts the result in.
TEST(StorageSearch, ReplaceAllBuildsOneFragment) {
  for (StorageKind kind : {StorageKind::Contiguous, StorageKind::PieceTableMapped}) {
    StorageMaker maker(kind);
    QByteArray model;
    for (int i = 0; i < 2000; ++i) model += "some text, a cat, " + QByteArray::number(i) + "; ";
    auto storage = maker.make(model);
    Fragment replacement = storage->fragment("dog");
    FragmentBuilder builder = storage->builder();
    qint64 kept = 0;
    int count = 0;
    findEach(*storage, {0, storage->size()}, 3, false, plainFinder("cat"), [&](qint64 at) {
      // The stored stretch between the end of the previous match and this one.
      builder.appendStored(kept, at - kept);
      builder.append(replacement);
      kept = at + 3;
      ++count;
      return true;
    });
    // The stored tail after the last match.
    builder.appendStored(kept, storage->size() - kept);
    Fragment old = storage->replace(0, storage->size(), builder.finish());
    EXPECT_EQ(count, 2000);
    // Copied, since QByteArray::replace changes its object.
    EXPECT_EQ(readAll(*storage), QByteArray(model).replace("cat", "dog"));
    if (kind == StorageKind::PieceTableMapped) {
      // Pieces, not copies: two for each replacement and the last stretch.
      EXPECT_EQ(static_cast<PieceTableStorage&>(*storage).pieceCount(), 2 * 2000 + 1);
    }
    // Putting back what replace returned restores the whole original.
    storage->replace(0, storage->size(), std::move(old));
    EXPECT_EQ(readAll(*storage), model);
  }
}

}  // namespace
