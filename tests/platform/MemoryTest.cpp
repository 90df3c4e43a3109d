// The memory layer: blocks keep their kind across resizes near the size
// that decides it, and its side of running short (sizes in messages, what
// the system, the address-space limit and the memory cgroups leave, and the
// failure a test can inject).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "platform/Errors.h"
#include "platform/Memory.h"
#include "support/FileFixtures.h"
#include "support/QStringPrinter.h"

namespace {

TEST(SizeText, ReadsInTheLargestUnitThatKeepsOneOrMore) {
  // Worked values: 1536/1024 is exactly 1.5; 10188/1024 is about 9.95, shown as 9.9; 10230/1024 is
  // about 9.99, which rounds to 10 and is written without a decimal; 428839551 is about 408.97
  // MiB, shown as 409; 2147479552 is just under 2 GiB and shows as 2.0.
  const struct {
    uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {10188, "9.9 KiB"},
      {10230, "10 KiB"},  // 9.99 rounds up: no "10.0"
      {428839551, "409 MiB"},
      {2040109465, "1.9 GiB"},
      {uint64_t(2147479552), "2.0 GiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(sizeText(c.size), QString::fromLatin1(c.text)) << c.size;
  // byteCountText always counts in bytes, using the singular only for 1.
  EXPECT_EQ(byteCountText(1), QStringLiteral("1 byte"));
  EXPECT_EQ(byteCountText(4096), QStringLiteral("4096 bytes"));
}

TEST(NamingOutOfMemory, NamesARawShortageAndKeepsANamedOne) {
  const auto message = [] { return QStringLiteral("Not enough memory to paste 3 bytes."); };
  // Returns the message of the OutOfMemoryError that leaves namingOutOfMemory, or an empty string
  // when nothing is thrown.
  const auto raised = [&](auto body) {
    try {
      namingOutOfMemory(message, body);
    } catch (const OutOfMemoryError& e) {
      return e.message();
    }
    return QString();
  };
  // Both a size-only error and a raw bad_alloc are given the supplied message, while an error that
  // already carries its own message passes through unchanged.
  EXPECT_EQ(raised([] { throw OutOfMemoryError(3); }), message());
  EXPECT_EQ(raised([] { throw std::bad_alloc(); }), message());
  EXPECT_EQ(
      raised([] { throw OutOfMemoryError(QStringLiteral("Not enough memory to read 3 bytes from the clipboard.")); }),
      QStringLiteral("Not enough memory to read 3 bytes from the clipboard."));
}

// /proc and /sys/fs/cgroup as a folder of files, for availableMemoryUnder.
class FakeSystem {
 public:
  void write(const QString& path, const std::string& text) {
    // mkpath creates the nested parent folders first, since the fake /proc and /sys paths are
    // several levels deep.
    QDir().mkpath(QFileInfo(root + path).absolutePath());
    TempFolder::write(root + path, text);
  }
  // root stands in for "/" as the prefix of every /proc and /sys path that availableMemoryUnder
  // reads.
  int64_t available() const { return availableMemoryUnder(root.toStdString()); }
  TempFolder dir;
  // root is declared after dir, so dir is already constructed when its path is taken.
  QString root = dir.path(QStringLiteral("root"));
};

constexpr int64_t miB = int64_t(1) << 20;

// Values are in kB, as in /proc/meminfo. Only MemAvailable and SwapFree vary; the fixed MemTotal
// and MemFree don't enter the results, as the 3000 + 500 = 3500 MiB case below shows.
std::string memInfo(int64_t availableMiB, int64_t swapFreeMiB = 0) {
  return "MemTotal:       24683572 kB\nMemFree:         1000000 kB\nMemAvailable:   " +
         std::to_string(availableMiB * 1024) + " kB\nSwapTotal:  " + std::to_string(swapFreeMiB * 1024) +
         " kB\nSwapFree:       " + std::to_string(swapFreeMiB * 1024) + " kB\n";
}

// Mounts a single cgroup2 hierarchy at /sys/fs/cgroup.
const char* const v2Mount =
    "25 1 0:23 / /proc rw - proc proc rw\n"
    "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";

TEST(AvailableMemory, SystemAloneCountsMemAvailableAndFreeSwap) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(3000, 500));
  EXPECT_EQ(sys.available(), 3500 * miB);
}

TEST(AvailableMemory, NothingReadableTellsNothing) {
  FakeSystem sys;
  // INT64_MAX means no limit is known.
  EXPECT_EQ(sys.available(), INT64_MAX);
}

// Trace: the limit of 1536 less usage of 1000 leaves 536 MiB, and the 100 MiB of file cache can be
// reclaimed, giving 636 MiB. The parent's memory.max is "max", so its large usage sets no bound,
// and the 20000 MiB from meminfo is larger still.
TEST(AvailableMemory, CgroupV2LimitLessUsagePlusDroppableCache) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(20000));
  sys.write("/proc/self/mountinfo", v2Mount);
  sys.write("/proc/self/cgroup", "0::/user.slice/app.scope\n");
  sys.write("/sys/fs/cgroup/user.slice/app.scope/memory.max", std::to_string(1536 * miB) + "\n");
  sys.write("/sys/fs/cgroup/user.slice/app.scope/memory.current", std::to_string(1000 * miB) + "\n");
  sys.write("/sys/fs/cgroup/user.slice/app.scope/memory.stat", "anon 900000000\nfile 104857600\nactive_file " +
                                                                   std::to_string(60 * miB) + "\ninactive_file " +
                                                                   std::to_string(40 * miB) + "\nshmem 0\n");
  sys.write("/sys/fs/cgroup/user.slice/memory.max", "max\n");
  sys.write("/sys/fs/cgroup/user.slice/memory.current", std::to_string(5000 * miB) + "\n");
  EXPECT_EQ(sys.available(), (1536 - 1000 + 100) * miB);
}

// The child has no limit. Its parent allows 800 - 700 = 100 MiB, and that bound wins even though
// the child alone uses 100 MiB.
TEST(AvailableMemory, AParentsLimitAppliesToo) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(20000));
  sys.write("/proc/self/mountinfo", v2Mount);
  sys.write("/proc/self/cgroup", "0::/a/b\n");
  sys.write("/sys/fs/cgroup/a/b/memory.max", "max\n");
  sys.write("/sys/fs/cgroup/a/b/memory.current", std::to_string(100 * miB));
  sys.write("/sys/fs/cgroup/a/memory.max", std::to_string(800 * miB));
  sys.write("/sys/fs/cgroup/a/memory.current", std::to_string(700 * miB));
  EXPECT_EQ(sys.available(), 100 * miB);
}

// The group would leave 800 MiB, but meminfo reports only 50 MiB, and the smaller figure is taken.
TEST(AvailableMemory, TheSystemsFigureWinsWhenSmaller) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(50));
  sys.write("/proc/self/mountinfo", v2Mount);
  sys.write("/proc/self/cgroup", "0::/g\n");
  sys.write("/sys/fs/cgroup/g/memory.max", std::to_string(800 * miB));
  sys.write("/sys/fs/cgroup/g/memory.current", "0");
  EXPECT_EQ(sys.available(), 50 * miB);
}

// The memory controller sits on a v1 mount at /sys/fs/cgroup/memory, found through the "memory"
// line of /proc/self/cgroup. 512 - 200 + 10 = 322 MiB, so total_active_file is counted and the
// 1-byte active_file is not. The parent's near-maximum limit must act as no limit.
TEST(AvailableMemory, CgroupV1MemoryControllerOfAHybridSystem) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(20000));
  sys.write("/proc/self/mountinfo",
            "30 25 0:26 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
            "31 25 0:27 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
            "32 25 0:28 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n");
  sys.write("/proc/self/cgroup", "4:memory:/jobs/42\n1:cpu:/\n0::/\n");
  sys.write("/sys/fs/cgroup/memory/jobs/42/memory.limit_in_bytes", std::to_string(512 * miB));
  sys.write("/sys/fs/cgroup/memory/jobs/42/memory.usage_in_bytes", std::to_string(200 * miB));
  sys.write("/sys/fs/cgroup/memory/jobs/42/memory.stat",
            "cache 0\nactive_file 1\ntotal_active_file " + std::to_string(10 * miB) + "\ntotal_inactive_file 0\n");
  // No limit: v1 shows the largest page-aligned number.
  sys.write("/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "9223372036854771712\n");
  sys.write("/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", "1");
  EXPECT_EQ(sys.available(), (512 - 200 + 10) * miB);
}

// The mount's root, /docker/abc, is the group's own path, so the group's files sit directly under
// the mount point: 300 - 100 = 200 MiB.
TEST(AvailableMemory, AContainersMountShowsThePathBelowItsRoot) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(20000));
  sys.write("/proc/self/mountinfo", "30 25 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n");
  sys.write("/proc/self/cgroup", "0::/docker/abc\n");
  sys.write("/sys/fs/cgroup/memory.max", std::to_string(300 * miB));
  sys.write("/sys/fs/cgroup/memory.current", std::to_string(100 * miB));
  EXPECT_EQ(sys.available(), 200 * miB);
}

// Memory leaves 400 - 300 = 100 MiB, and swap leaves 250 - 50 = 200 MiB within the 1000 MiB of
// free host swap, for 300 in all. With memory.swap.max at 0, only the 100 MiB remains.
TEST(AvailableMemory, SwapAllowedToTheGroupCounts) {
  FakeSystem sys;
  sys.write("/proc/meminfo", memInfo(20000, 1000));
  sys.write("/proc/self/mountinfo", v2Mount);
  sys.write("/proc/self/cgroup", "0::/g\n");
  sys.write("/sys/fs/cgroup/g/memory.max", std::to_string(400 * miB));
  sys.write("/sys/fs/cgroup/g/memory.current", std::to_string(300 * miB));
  sys.write("/sys/fs/cgroup/g/memory.swap.max", std::to_string(250 * miB));
  sys.write("/sys/fs/cgroup/g/memory.swap.current", std::to_string(50 * miB));
  EXPECT_EQ(sys.available(), (100 + 200) * miB);
  sys.write("/sys/fs/cgroup/g/memory.swap.max", "0");
  EXPECT_EQ(sys.available(), 100 * miB);
}

TEST(AvailableMemory, TheAddressSpaceLimitIsCheckedBeforeABlockIsTaken) {
  // Runs in a child process, because it lowers both the soft and the hard address-space limit, and
  // an unprivileged process cannot raise them again.
  const ChildResult r = runInChild([]() -> std::string {
    const int64_t before = availableMemory();
    const std::string statm = TempFolder::read(QStringLiteral("/proc/self/statm"));
    // The first field of /proc/self/statm is the total mapped size in pages, so it is multiplied
    // by the page size to get bytes.
    const int64_t used = std::stoll(statm) * int64_t(sysconf(_SC_PAGESIZE));
    rlimit limit{rlim_t(used + 200 * miB), rlim_t(used + 200 * miB)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit failed";
    const int64_t now = availableMemory();
    // The process's own mappings come and go a little meanwhile (the
    // allocator gives some back).
    if (now > 201 * miB || now < 150 * miB) return "available under the limit: " + std::to_string(now);
    if (before <= now) return "no change from " + std::to_string(before);
    try {
      // 180 MiB lies under the 200 MiB headroom, but allocBytes must still refuse it.
      allocBytes(size_t(180 * miB));  // fits the limit, not with the reserve left
      return "180 MiB granted under a 200 MiB limit";
    } catch (const OutOfMemoryError& e) {
      // The error must carry the size that was asked for.
      if (e.size() != uint64_t(180 * miB)) return "size " + std::to_string(e.size());
    }
    uint8_t* block = allocBytes(size_t(100 * miB));
    freeBytes(block);
    return {};
  });
  EXPECT_EQ(r.outcome, ChildResult::Passed) << r.message;
}

TEST(FailNthBlock, FailsTheNthBlockOfItsSizeOnce) {
  // Arms a failure for the second block of at least 16 bytes: the 100-byte block is the first, and
  // the 8-byte one is not counted.
  failNthBlock(2, 16);
  uint8_t* a = allocBytes(100);
  uint8_t* small = allocBytes(8);  // below the size counted
  EXPECT_FALSE(injectedBlockFailureHappened());
  try {
    // copyByteString needs a second 100-byte block, and that block is the one that fails.
    copyByteString(a, 100);
    ADD_FAILURE() << "the second block was granted";
  } catch (const OutOfMemoryError& e) {
    EXPECT_EQ(e.size(), 100u);
    // The error names no action yet, leaving namingOutOfMemory to supply the message.
    EXPECT_FALSE(e.namesAction());
  }
  EXPECT_TRUE(injectedBlockFailureHappened());
  // Once only; growing counts the bytes added, shrinking never fails.
  a = reallocBytes(a, 300);
  a = reallocBytes(a, 10);
  failNthBlock(1);
  // Growing from 10 to 20 bytes asks for 10 more, which is the first counted block, so it fails. a
  // stays usable afterwards, as the next line relies on.
  EXPECT_THROW(reallocBytes(a, 20), OutOfMemoryError);
  a = reallocBytes(a, 5);
  failNthBlock(0);
  freeBytes(a);
  freeBytes(small);
}

// Checks the i * 7 + 1 pattern written at the start of the next test.
bool holds(const uint8_t* block, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (block[i] != uint8_t(i * 7 + 1)) return false;
  return true;
}

// Blocks of mappedBlockSize bytes or more are mapped; a mapped block returns to the heap only when
// shrunk below heapBlockSize, so sizes moving back and forth near either bound don't copy the data
// each time.
TEST(Memory, BlocksKeepTheirKindNearTheThreshold) {
  uint8_t* b = allocBytes(mappedBlockSize - 1);
  EXPECT_FALSE(isMappedBlock(b));
  for (size_t i = 0; i < mappedBlockSize - 1; ++i) b[i] = uint8_t(i * 7 + 1);

  // Up across the threshold once: mapped, and mapped it stays while the
  // size goes to and fro there.
  b = reallocBytes(b, mappedBlockSize);
  EXPECT_TRUE(isMappedBlock(b));
  b[mappedBlockSize - 1] = uint8_t((mappedBlockSize - 1) * 7 + 1);
  for (int i = 0; i < 3; ++i) {
    b = shrinkBytes(b, mappedBlockSize - 1);
    EXPECT_TRUE(isMappedBlock(b));
    b = reallocBytes(b, mappedBlockSize);
    EXPECT_TRUE(isMappedBlock(b));
  }
  EXPECT_TRUE(holds(b, mappedBlockSize - 1));

  // Down to the heap only below a quarter, and up again only at the
  // threshold.
  b = reallocBytes(b, heapBlockSize);
  EXPECT_TRUE(isMappedBlock(b));
  b = shrinkBytes(b, heapBlockSize - 1);
  EXPECT_FALSE(isMappedBlock(b));
  EXPECT_TRUE(holds(b, heapBlockSize - 1));
  b = reallocBytes(b, mappedBlockSize - 1);
  EXPECT_FALSE(isMappedBlock(b));
  // Only the first heapBlockSize - 1 bytes are checked, because the shrink dropped the rest and
  // growing leaves the new bytes unspecified.
  EXPECT_TRUE(holds(b, heapBlockSize - 1));
  freeBytes(b);
}

TEST(Memory, ZeroSizesAndZeroedBlocks) {
  // Zero-byte requests give nullptr instead of a block.
  EXPECT_EQ(allocBytes(0), nullptr);
  EXPECT_EQ(allocZeroedBytes(0), nullptr);
  // reallocBytes on nullptr acts as a fresh allocation.
  uint8_t* b = reallocBytes(nullptr, 10);
  ASSERT_NE(b, nullptr);
  // Shrinking to zero releases the block and returns nullptr.
  EXPECT_EQ(shrinkBytes(b, 0), nullptr);
  // 100 bytes come from the heap and mappedBlockSize + 5 bytes are mapped; both must be
  // zero-filled.
  for (const size_t n : {size_t(100), mappedBlockSize + 5}) {
    uint8_t* z = allocZeroedBytes(n);
    EXPECT_EQ(isMappedBlock(z), n >= mappedBlockSize);
    size_t nonzero = 0;
    for (size_t i = 0; i < n; ++i) nonzero += z[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    freeBytes(z);
  }
  // freeBytes accepts nullptr.
  freeBytes(nullptr);
}

}  // namespace
