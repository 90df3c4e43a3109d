// Every allocation an operation makes fails in turn: each time the
// operation raises OutOfMemoryError and leaves the storage and the fragment it
// was given as they were.

#include <gtest/gtest.h>

#include <functional>

#include "StorageKinds.h"
#include "platform/Errors.h"
#include "storage/StorageMemory.h"

namespace {

class StorageOutOfMemory : public testing::TestWithParam<StorageKind> {
 protected:
  // Turns allocation failures off again, as the loop's own resets with 0 do, so an armed failure
  // cannot outlive a test that ends early (for example when op throws something other than
  // OutOfMemoryError).
  void TearDown() override { failStorageAllocation(0); }

  // Runs op with its first, second, ... allocation failing until it runs
  // through; returns how many failures it met.
  int expectAllOrNothing(const char* what, const std::function<void()>& op, const Fragment* given = nullptr) {
    // The given fragment's bytes are read once, before any attempt, and every failed attempt is
    // compared against them.
    const QByteArray givenBytes = given ? readAll(*given) : QByteArray();
    for (int n = 1;; ++n) {
      // The storage's bytes and changed ranges just before this attempt; a failed attempt must
      // leave both equal to these.
      const QByteArray before = readAll(*storage);
      const QList<ByteRange> ranges = storage->changedRanges();
      // Arms the nth allocation to fail, so the rounds step through the first, second, third
      // allocation of op in turn.
      failStorageAllocation(n);
      bool failed = false;
      try {
        op();
      } catch (const OutOfMemoryError&) {
        failed = true;
      }
      failStorageAllocation(0);
      // The first round in which op runs through returns n - 1. For example, an op that allocates
      // three times fails at n = 1, 2 and 3 and returns 3 at n = 4. Its effects then stand, so
      // later steps in the test work on the changed storage.
      if (!failed) return n - 1;
      EXPECT_EQ(readAll(*storage), before) << what << ": allocation " << n << " failed and the bytes changed";
      EXPECT_EQ(storage->changedRanges(), ranges) << what << ": allocation " << n;
      if (given) {
        EXPECT_EQ(readAll(*given), givenBytes) << what << ": allocation " << n << " spoilt the fragment";
      }
      // HasFailure counts every failure in the test so far, so after one broken round this call,
      // and each later call, stops at its first failed allocation instead of repeating reports.
      if (testing::Test::HasFailure()) return n;
    }
  }

  // Built from the test parameter, so each kind gets its own maker; each test assigns storage
  // itself.
  StorageMaker maker{GetParam()};
  std::unique_ptr<ByteStorage> storage;
};

TEST_P(StorageOutOfMemory, EveryEditCompletesOrChangesNothing) {
  const QByteArray original = patternBytes(200000);
  storage = maker.make(original);
  // Some pieces to work among.
  for (int i = 0; i < 40; ++i) storage->put(qint64(i) * 4000, storage->fragment("piece"));

  // A count above zero proves the operation allocates at all, so its failure paths were really
  // exercised.
  EXPECT_GT(expectAllOrNothing("fragment", [&] { storage->fragment(QByteArray(100, 'n')); }), 0);

  Fragment typed = storage->fragment("typed");
  // std::move only casts. A put that fails must leave typed reading as before, which the given
  // check compares; only the attempt that runs through takes it.
  EXPECT_GT(expectAllOrNothing("put", [&] { storage->put(12345, std::move(typed)); }, &typed), 0);

  Fragment taken;
  // taken is assigned only when take returns, so the failed rounds leave it empty and the last
  // round leaves the 70000 bytes.
  EXPECT_GT(expectAllOrNothing("take", [&] { taken = storage->take(3000, 70000); }), 0);
  EXPECT_EQ(taken.size(), 70000);

  Fragment over = storage->fragment(QByteArray(3000, 'o'));
  EXPECT_GT(expectAllOrNothing("replace", [&] { storage->replace(100, 50000, std::move(over)); }, &over), 0);

  // Puts the taken bytes back at 3000, as undoing the take would.
  EXPECT_GT(expectAllOrNothing("undo of the take", [&] { storage->put(3000, std::move(taken)); }, &taken), 0);

  EXPECT_GT(expectAllOrNothing("Replace All",
                               [&] {
                                 // The builder is made inside op, so allocations while building
                                 // fail in turn along with those of the final replace. Each 1000
                                 // bytes become 990 stored bytes plus 10 new ones.
                                 FragmentBuilder builder = storage->builder();
                                 for (qint64 at = 0; at + 1000 <= storage->size(); at += 1000) {
                                   builder.appendStored(at, 990);
                                   builder.append("0123456789");
                                 }
                                 storage->replace(0, storage->size(), builder.finish());
                               }),
            0);

  const QList<ByteRange> ranges = storage->changedRanges();
  // No count above zero is demanded here; any failures it does meet must still leave the storage
  // unchanged. The ranges are read before the call and handed to it.
  expectAllOrNothing("preparing to write in place", [&] { storage->prepareOverwrite(ranges); });
}

// An append to a builder that runs short leaves the builder as it was.
TEST_P(StorageOutOfMemory, AFailedAppendLeavesTheBuilderAsItWas) {
  // More bytes, and more pieces, than the builder has room for.
  storage = maker.make(patternBytes(200000));
  // Twenty one-byte pieces, so appendStored over the whole storage spans many pieces.
  for (int i = 0; i < 20; ++i) storage->put(qint64(i) * 2000, storage->fragment("x"));
  // One append covers every stored byte; the other appends 5 << 20 = 5242880 new bytes.
  const std::function<void(FragmentBuilder&)> appends[] = {
      [&](FragmentBuilder& b) { b.appendStored(0, storage->size()); },
      [&](FragmentBuilder& b) { b.append(QByteArray(5 << 20, 'b')); },
  };
  const QByteArray start = readAll(*storage).left(10) + "abc";
  for (const auto& append : appends) {
    // The pointer difference gives 0 or 1, naming which append failed.
    SCOPED_TRACE(&append - appends);
    int failures = 0;
    for (int n = 1;; ++n) {
      // A fresh builder each round, so a failed round cannot affect the next.
      FragmentBuilder builder = storage->builder();
      builder.appendStored(0, 10);
      builder.append("abc");
      failStorageAllocation(n);
      bool failed = false;
      try {
        append(builder);
      } catch (const OutOfMemoryError&) {
        failed = true;
      }
      failStorageAllocation(0);
      if (!failed) break;
      ++failures;
      EXPECT_EQ(builder.size(), 13);
      EXPECT_EQ(readAll(builder.finish()), start);
    }
    EXPECT_GT(failures, 0);
  }
}

// One instance of the suite per storage kind, named by storageKindName.
INSTANTIATE_TEST_SUITE_P(Kinds, StorageOutOfMemory, AllStorageKinds, storageKindName);

}  // namespace
