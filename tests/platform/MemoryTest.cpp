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
  const struct {
    uint64_t Size;
    const char* Text;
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
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.Size), QString::fromLatin1(c.Text)) << c.Size;
  EXPECT_EQ(ByteCountText(1), QStringLiteral("1 byte"));
  EXPECT_EQ(ByteCountText(4096), QStringLiteral("4096 bytes"));
}

TEST(NamingOutOfMemory, NamesARawShortageAndKeepsANamedOne) {
  const auto message = [] { return QStringLiteral("Not enough memory to paste 3 bytes."); };
  const auto raised = [&](auto body) {
    try {
      NamingOutOfMemory(message, body);
    } catch (const EOutOfMemory& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(raised([] { throw EOutOfMemory(3); }), message());
  EXPECT_EQ(raised([] { throw std::bad_alloc(); }), message());
  EXPECT_EQ(raised([] { throw EOutOfMemory(QStringLiteral("Not enough memory to read 3 bytes from the clipboard.")); }),
            QStringLiteral("Not enough memory to read 3 bytes from the clipboard."));
}

// /proc and /sys/fs/cgroup as a folder of files, for AvailableMemoryUnder.
class TFakeSystem {
 public:
  void Write(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(Root + path).absolutePath());
    TTempFolder::Write(Root + path, text);
  }
  int64_t Available() const { return AvailableMemoryUnder(Root.toStdString()); }
  TTempFolder Dir;
  QString Root = Dir.Path(QStringLiteral("root"));
};

constexpr int64_t MiB = int64_t(1) << 20;

std::string MemInfo(int64_t availableMiB, int64_t swapFreeMiB = 0) {
  return "MemTotal:       24683572 kB\nMemFree:         1000000 kB\nMemAvailable:   " +
         std::to_string(availableMiB * 1024) + " kB\nSwapTotal:  " + std::to_string(swapFreeMiB * 1024) +
         " kB\nSwapFree:       " + std::to_string(swapFreeMiB * 1024) + " kB\n";
}

const char* const V2Mount =
    "25 1 0:23 / /proc rw - proc proc rw\n"
    "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";

TEST(AvailableMemory, SystemAloneCountsMemAvailableAndFreeSwap) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(3000, 500));
  EXPECT_EQ(sys.Available(), 3500 * MiB);
}

TEST(AvailableMemory, NothingReadableTellsNothing) {
  TFakeSystem sys;
  EXPECT_EQ(sys.Available(), INT64_MAX);
}

TEST(AvailableMemory, CgroupV2LimitLessUsagePlusDroppableCache) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(20000));
  sys.Write("/proc/self/mountinfo", V2Mount);
  sys.Write("/proc/self/cgroup", "0::/user.slice/app.scope\n");
  sys.Write("/sys/fs/cgroup/user.slice/app.scope/memory.max", std::to_string(1536 * MiB) + "\n");
  sys.Write("/sys/fs/cgroup/user.slice/app.scope/memory.current", std::to_string(1000 * MiB) + "\n");
  sys.Write("/sys/fs/cgroup/user.slice/app.scope/memory.stat",
            "anon 900000000\nfile 104857600\nactive_file " + std::to_string(60 * MiB) + "\ninactive_file " +
                std::to_string(40 * MiB) + "\nshmem 0\n");
  sys.Write("/sys/fs/cgroup/user.slice/memory.max", "max\n");
  sys.Write("/sys/fs/cgroup/user.slice/memory.current", std::to_string(5000 * MiB) + "\n");
  EXPECT_EQ(sys.Available(), (1536 - 1000 + 100) * MiB);
}

TEST(AvailableMemory, AParentsLimitAppliesToo) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(20000));
  sys.Write("/proc/self/mountinfo", V2Mount);
  sys.Write("/proc/self/cgroup", "0::/a/b\n");
  sys.Write("/sys/fs/cgroup/a/b/memory.max", "max\n");
  sys.Write("/sys/fs/cgroup/a/b/memory.current", std::to_string(100 * MiB));
  sys.Write("/sys/fs/cgroup/a/memory.max", std::to_string(800 * MiB));
  sys.Write("/sys/fs/cgroup/a/memory.current", std::to_string(700 * MiB));
  EXPECT_EQ(sys.Available(), 100 * MiB);
}

TEST(AvailableMemory, TheSystemsFigureWinsWhenSmaller) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(50));
  sys.Write("/proc/self/mountinfo", V2Mount);
  sys.Write("/proc/self/cgroup", "0::/g\n");
  sys.Write("/sys/fs/cgroup/g/memory.max", std::to_string(800 * MiB));
  sys.Write("/sys/fs/cgroup/g/memory.current", "0");
  EXPECT_EQ(sys.Available(), 50 * MiB);
}

TEST(AvailableMemory, CgroupV1MemoryControllerOfAHybridSystem) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(20000));
  sys.Write("/proc/self/mountinfo",
            "30 25 0:26 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
            "31 25 0:27 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
            "32 25 0:28 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n");
  sys.Write("/proc/self/cgroup", "4:memory:/jobs/42\n1:cpu:/\n0::/\n");
  sys.Write("/sys/fs/cgroup/memory/jobs/42/memory.limit_in_bytes", std::to_string(512 * MiB));
  sys.Write("/sys/fs/cgroup/memory/jobs/42/memory.usage_in_bytes", std::to_string(200 * MiB));
  sys.Write("/sys/fs/cgroup/memory/jobs/42/memory.stat",
            "cache 0\nactive_file 1\ntotal_active_file " + std::to_string(10 * MiB) + "\ntotal_inactive_file 0\n");
  // No limit: v1 shows the largest page-aligned number.
  sys.Write("/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "9223372036854771712\n");
  sys.Write("/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", "1");
  EXPECT_EQ(sys.Available(), (512 - 200 + 10) * MiB);
}

TEST(AvailableMemory, AContainersMountShowsThePathBelowItsRoot) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(20000));
  sys.Write("/proc/self/mountinfo", "30 25 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n");
  sys.Write("/proc/self/cgroup", "0::/docker/abc\n");
  sys.Write("/sys/fs/cgroup/memory.max", std::to_string(300 * MiB));
  sys.Write("/sys/fs/cgroup/memory.current", std::to_string(100 * MiB));
  EXPECT_EQ(sys.Available(), 200 * MiB);
}

TEST(AvailableMemory, SwapAllowedToTheGroupCounts) {
  TFakeSystem sys;
  sys.Write("/proc/meminfo", MemInfo(20000, 1000));
  sys.Write("/proc/self/mountinfo", V2Mount);
  sys.Write("/proc/self/cgroup", "0::/g\n");
  sys.Write("/sys/fs/cgroup/g/memory.max", std::to_string(400 * MiB));
  sys.Write("/sys/fs/cgroup/g/memory.current", std::to_string(300 * MiB));
  sys.Write("/sys/fs/cgroup/g/memory.swap.max", std::to_string(250 * MiB));
  sys.Write("/sys/fs/cgroup/g/memory.swap.current", std::to_string(50 * MiB));
  EXPECT_EQ(sys.Available(), (100 + 200) * MiB);
  sys.Write("/sys/fs/cgroup/g/memory.swap.max", "0");
  EXPECT_EQ(sys.Available(), 100 * MiB);
}

TEST(AvailableMemory, TheAddressSpaceLimitIsCheckedBeforeABlockIsTaken) {
  const TChildResult r = RunInChild([]() -> std::string {
    const int64_t before = AvailableMemory();
    const std::string statm = TTempFolder::Read(QStringLiteral("/proc/self/statm"));
    const int64_t used = std::stoll(statm) * int64_t(sysconf(_SC_PAGESIZE));
    rlimit limit{rlim_t(used + 200 * MiB), rlim_t(used + 200 * MiB)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit failed";
    const int64_t now = AvailableMemory();
    // The process's own mappings come and go a little meanwhile (the
    // allocator gives some back).
    if (now > 201 * MiB || now < 150 * MiB) return "available under the limit: " + std::to_string(now);
    if (before <= now) return "no change from " + std::to_string(before);
    try {
      AllocBytes(size_t(180 * MiB));  // fits the limit, not with the reserve left
      return "180 MiB granted under a 200 MiB limit";
    } catch (const EOutOfMemory& e) {
      if (e.Size() != uint64_t(180 * MiB)) return "size " + std::to_string(e.Size());
    }
    uint8_t* block = AllocBytes(size_t(100 * MiB));
    FreeBytes(block);
    return {};
  });
  EXPECT_EQ(r.Outcome, TChildResult::Passed) << r.Message;
}

TEST(FailNthBlock, FailsTheNthBlockOfItsSizeOnce) {
  FailNthBlock(2, 16);
  uint8_t* a = AllocBytes(100);
  uint8_t* small = AllocBytes(8);  // below the size counted
  EXPECT_FALSE(InjectedBlockFailureHappened());
  try {
    CopyByteString(a, 100);
    ADD_FAILURE() << "the second block was granted";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Size(), 100u);
    EXPECT_FALSE(e.NamesAction());
  }
  EXPECT_TRUE(InjectedBlockFailureHappened());
  // Once only; growing counts the bytes added, shrinking never fails.
  a = ReallocBytes(a, 300);
  a = ReallocBytes(a, 10);
  FailNthBlock(1);
  EXPECT_THROW(ReallocBytes(a, 20), EOutOfMemory);
  a = ReallocBytes(a, 5);
  FailNthBlock(0);
  FreeBytes(a);
  FreeBytes(small);
}

bool Holds(const uint8_t* block, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (block[i] != uint8_t(i * 7 + 1)) return false;
  return true;
}

TEST(Memory, BlocksKeepTheirKindNearTheThreshold) {
  uint8_t* b = AllocBytes(MappedBlockSize - 1);
  EXPECT_FALSE(IsMappedBlock(b));
  for (size_t i = 0; i < MappedBlockSize - 1; ++i) b[i] = uint8_t(i * 7 + 1);

  // Up across the threshold once: mapped, and mapped it stays while the
  // size goes to and fro there.
  b = ReallocBytes(b, MappedBlockSize);
  EXPECT_TRUE(IsMappedBlock(b));
  b[MappedBlockSize - 1] = uint8_t((MappedBlockSize - 1) * 7 + 1);
  for (int i = 0; i < 3; ++i) {
    b = ShrinkBytes(b, MappedBlockSize - 1);
    EXPECT_TRUE(IsMappedBlock(b));
    b = ReallocBytes(b, MappedBlockSize);
    EXPECT_TRUE(IsMappedBlock(b));
  }
  EXPECT_TRUE(Holds(b, MappedBlockSize - 1));

  // Down to the heap only below a quarter, and up again only at the
  // threshold.
  b = ReallocBytes(b, HeapBlockSize);
  EXPECT_TRUE(IsMappedBlock(b));
  b = ShrinkBytes(b, HeapBlockSize - 1);
  EXPECT_FALSE(IsMappedBlock(b));
  EXPECT_TRUE(Holds(b, HeapBlockSize - 1));
  b = ReallocBytes(b, MappedBlockSize - 1);
  EXPECT_FALSE(IsMappedBlock(b));
  EXPECT_TRUE(Holds(b, HeapBlockSize - 1));
  FreeBytes(b);
}

TEST(Memory, ZeroSizesAndZeroedBlocks) {
  EXPECT_EQ(AllocBytes(0), nullptr);
  EXPECT_EQ(AllocZeroedBytes(0), nullptr);
  uint8_t* b = ReallocBytes(nullptr, 10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ShrinkBytes(b, 0), nullptr);
  for (const size_t n : {size_t(100), MappedBlockSize + 5}) {
    uint8_t* z = AllocZeroedBytes(n);
    EXPECT_EQ(IsMappedBlock(z), n >= MappedBlockSize);
    size_t nonzero = 0;
    for (size_t i = 0; i < n; ++i) nonzero += z[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    FreeBytes(z);
  }
  FreeBytes(nullptr);
}

}  // namespace
