// The stream that saves a file: its temporary file, the target the kernel
// chooses, a write in place that fails, and temporaries left by saves that
// never ended.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Streams.h"
#include "support/FileFixtures.h"

namespace {

constexpr uid_t OtherUser = 65533;

QByteArray Native(const QString& path) { return encodeFileName(path); }

// The entries of folder that are not in before.
QStringList NewEntries(const QString& folder, const QStringList& before) {
  QStringList added = TTempFolder::EntriesOf(folder);
  for (const QString& name : before) added.removeAll(name);
  return added;
}

#define NEEDS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users"

void ExpectPassed(const TChildResult& r) {
  if (r.Outcome == TChildResult::Unavailable) GTEST_SKIP() << r.Message;
  EXPECT_EQ(r.Outcome, TChildResult::Passed) << r.Message;
}

// Sets a file's modification time an hour back: older than this program.
void MakeOld(const QByteArray& path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0) << strerror(errno);
}

void Save(const QString& path, const std::string& bytes) {
  TSaveFileStream stream(path, int64_t(bytes.size()));
  stream.WriteBuffer(bytes.data(), bytes.size());
  stream.Commit();
}

// A child process that runs beside the test. The constructor returns once
// the child is ready (or has ended); Finish lets it end and returns its exit
// code (-1 when it did not end normally).
class TBesideChild {
 public:
  // Body runs in the child. It calls Ready once it is set up, then runs
  // until Finish, which makes the descriptor it is given readable; it
  // returns the child's exit code.
  using TBody = std::function<int(const std::function<void()>& Ready, int Finish)>;

  explicit TBesideChild(const TBody& body) {
    if (::pipe(FReady) != 0 || ::pipe(FFinish) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      ::close(FReady[0]);
      ::close(FFinish[1]);
      const int code = body([this] { (void)!::write(FReady[1], "r", 1); }, FFinish[0]);
      _exit(code);
    }
    ::close(FReady[1]);
    ::close(FFinish[0]);
    char c = 0;
    if (FPid > 0) (void)!::read(FReady[0], &c, 1);
  }
  TBesideChild(const TBesideChild&) = delete;
  TBesideChild& operator=(const TBesideChild&) = delete;
  ~TBesideChild() { Finish(); }

  bool Started() const { return FPid > 0; }

  int Finish() {
    if (FPid <= 0) return -1;
    ::close(FFinish[1]);
    ::close(FReady[0]);
    int status = 0;
    const bool ended = waitpid(FPid, &status, 0) == FPid && WIFEXITED(status);
    FPid = -1;
    return ended ? WEXITSTATUS(status) : -1;
  }

 private:
  int FReady[2] = {-1, -1};
  int FFinish[2] = {-1, -1};
  pid_t FPid = -1;
};

struct TPrivacyCase {
  const char* Name;
  uid_t Owner;
  mode_t Mode;
};

void PrintTo(const TPrivacyCase& c, std::ostream* os) { *os << c.Name; }

class TemporaryFile : public ::testing::TestWithParam<TPrivacyCase> {};

// Before its first byte the temporary file already has the target's owner
// and mode, so another user can open a private one at no moment.
TEST_P(TemporaryFile, HasTheTargetsOwnerAndModeBeforeItsFirstByte) {
  const TPrivacyCase& c = GetParam();
  NEEDS_ROOT();
  TTempFolder dir;
  const QString path = dir.Path("secret.bin");
  TTempFolder::Write(path, "old secret");
  ASSERT_EQ(::chown(Native(path).constData(), c.Owner, c.Owner), 0);
  ASSERT_EQ(::chmod(Native(path).constData(), c.Mode), 0);
  const QStringList before = dir.Entries();
  {
    TSaveFileStream stream(path, 10);
    const QStringList added = NewEntries(dir.Path(""), before);
    ASSERT_EQ(added.size(), 1) << added.join(", ").toStdString();
    const QString temp = dir.Path(added.first());
    EXPECT_EQ(added.first().size(), 30) << added.first().toStdString();
    EXPECT_TRUE(added.first().startsWith(".byteloom-")) << added.first().toStdString();
    struct stat st;
    ASSERT_EQ(::stat(Native(temp).constData(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_uid, c.Owner);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    const TChildResult other = RunInChildAs({OtherUser, OtherUser, {}}, [&] {
      const int fd = ::open(Native(temp).constData(), O_RDONLY);
      if (fd >= 0) ::close(fd);
      const bool readable = fd >= 0;
      return readable == bool(c.Mode & 0004) ? std::string() : std::string("another user could open it or not");
    });
    ExpectPassed(other);
    stream.WriteBuffer("new secret", 10);
    stream.Commit();
  }
  EXPECT_EQ(TTempFolder::Read(path), "new secret");
  EXPECT_EQ(dir.Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Save, TemporaryFile,
                         ::testing::Values(TPrivacyCase{"UsersPrivateFile", 65534, 0600},
                                           TPrivacyCase{"RootsPrivateFile", 0, 0600},
                                           TPrivacyCase{"FileReadableByAll", 65534, 0644}),
                         [](const ::testing::TestParamInfo<TPrivacyCase>& info) { return info.param.Name; });

TEST(SaveFileStream, AnotherUserWatchingTheFolderNeverOpensTheTemporary) {
  // The race of the old save, which created the temporary readable by all
  // and changed its mode afterwards: a user who watches the folder opens
  // each new file at once and keeps what he could open. Here he never can.
  NEEDS_ROOT();
  TTempFolder dir;
  const QString path = dir.Path("secret.bin");
  TTempFolder::Write(path, "secret");
  ASSERT_EQ(::chmod(Native(path).constData(), 0600), 0);
  TBesideChild watcher([&](const std::function<void()>& ready, int finish) {
    const int events = inotify_init1(IN_CLOEXEC);
    if (setgroups(0, nullptr) != 0 || setgid(OtherUser) != 0 || setuid(OtherUser) != 0 || events < 0 ||
        inotify_add_watch(events, Native(dir.Path("")).constData(), IN_CREATE) < 0) {
      return 100;
    }
    ready();
    int created = 0, opened = 0;
    pollfd fds[2] = {{events, POLLIN, 0}, {finish, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[0].revents & POLLIN) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(events, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          ++created;
          const int fd = ::open(Native(dir.Path(event->name)).constData(), O_RDONLY);
          if (fd >= 0) {
            ++opened;
            ::close(fd);
          }
          at += ssize_t(sizeof(inotify_event) + event->len);
        }
      } else if (fds[1].revents) {
        // Seen every save, none of them opened.
        return created >= 30 && opened == 0 ? 0 : opened > 0 ? 1 : 2;
      }
    }
  });
  ASSERT_TRUE(watcher.Started());
  const std::string bytes(64 << 10, 's');
  for (int i = 0; i < 30; ++i) Save(path, bytes);
  const int result = watcher.Finish();
  EXPECT_NE(result, 1) << "the other user opened a temporary file";
  EXPECT_NE(result, 2) << "the watcher missed saves";
  EXPECT_EQ(result, 0);
}

TEST(SaveFileStream, InPlaceWriteFailingPartWaySaysSo) {
  // Another user's file in a folder no one else may write: only an
  // in-place write can save it. A file-size limit refuses the save before
  // any byte when it is known in time; set later, it stops the write part
  // way, as an I/O error would.
  NEEDS_ROOT();
  TTempFolder dir;
  const QString folder = dir.Path("locked");
  ASSERT_EQ(::mkdir(Native(folder).constData(), 0755), 0);
  const QString path = folder + "/data.bin";
  const std::string old(10000, 'o');
  TTempFolder::Write(path, old);
  ASSERT_EQ(::chmod(Native(path).constData(), 0666), 0);
  const std::string big(100000, 'x');
  for (const bool limitFirst : {true, false}) {
    SCOPED_TRACE(limitFirst ? "limit known before the save" : "limit set during the save");
    ExpectPassed(RunInChildUnprivileged([&]() -> std::string {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      try {
        if (limitFirst && setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        TSaveFileStream stream(path, int64_t(big.size()));
        if (!stream.InPlace()) return "not in place";
        if (!limitFirst && setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        stream.WriteBuffer(big.data(), big.size());
        stream.Commit();
        return "no error";
      } catch (const EStreamError& e) {
        const QString expected =
            limitFirst ? QStringLiteral("Cannot write file \"%1\". File too large. It needs 100000 bytes (97.7 KiB); "
                                        "this program may write at most 4096 bytes (4.0 KiB).")
                             .arg(path)
                       : QStringLiteral("Cannot write file \"%1\". File too large. The file was being written in "
                                        "place and now holds only part of the new content; the editor still has "
                                        "all of it: save it again when the cause is mended, or save it under "
                                        "another name.")
                             .arg(path);
        return e.Message() == expected ? std::string() : "message: " + e.Message().toStdString();
      }
    }));
    if (limitFirst) {
      EXPECT_EQ(TTempFolder::Read(path), old);
    } else {
      // What the user has then: the new bytes up to the limit, the old ones
      // after them.
      EXPECT_EQ(TTempFolder::Read(path), std::string(4096, 'x') + old.substr(4096));
    }
    EXPECT_EQ(TTempFolder::EntriesOf(folder), QStringList{"data.bin"});
  }
}

TEST(SaveFileStream, FileMountedOntoAnotherIsSavedInPlace) {
  // A rename can't replace a mount point (EBUSY): containers mount single
  // files so.
  ExpectPassed(RunOnSmallFilesystem(64 << 10, [&](const QString& folder) -> std::string {
    const QString shown = folder + "/shown.bin", source = folder + "/source.bin";
    TTempFolder::Write(shown, "shown");
    TTempFolder::Write(source, "mounted");
    if (mount(Native(source).constData(), Native(shown).constData(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string("bind mount failed: ") + strerror(errno);
    }
    TSaveFileStream stream(shown, 3);
    const bool inPlace = stream.InPlace();
    stream.WriteBuffer("new", 3);
    stream.Commit();
    std::string why = inPlace ? "" : "not in place\n";
    if (TTempFolder::Read(shown) != "new") why += "the mounted file was not saved\n";
    umount2(Native(shown).constData(), MNT_DETACH);
    if (TTempFolder::Read(source) != "new") why += "the source was not saved\n";
    if (TTempFolder::Read(shown) != "shown") why += "the file beneath the mount changed\n";
    return why;
  }));
}

TEST(SaveFileStream, LinkInAStickyFolderFollowsTheKernelsRules) {
  // With fs.protected_symlinks on, a link that another user planted in a
  // sticky world-writable folder is not followed: saving through it must
  // not write the file it points to, as a shell redirection would not.
  std::ifstream sysctl("/proc/sys/fs/protected_symlinks");
  int protectedSymlinks = -1;
  if (!(sysctl >> protectedSymlinks)) GTEST_SKIP() << "fs.protected_symlinks can't be read here";
  if (protectedSymlinks == 0) GTEST_SKIP() << "fs.protected_symlinks is off on this machine";
  NEEDS_ROOT();
  TTempFolder dir;
  const QString home = dir.Path("home"), shared = dir.Path("shared");
  ASSERT_EQ(::mkdir(Native(home).constData(), 0700), 0);
  ASSERT_EQ(::mkdir(Native(shared).constData(), 01777), 0);
  ASSERT_EQ(::chmod(Native(shared).constData(), 01777), 0);
  const QString secret = home + "/secret.bin";
  TTempFolder::Write(secret, "victim's file");
  for (const QString& p : {home, secret}) ASSERT_EQ(::chown(Native(p).constData(), 65534, 65534), 0);
  const QString planted = shared + "/planted.bin", own = shared + "/own.bin";
  ASSERT_EQ(::symlink(Native(secret).constData(), Native(planted).constData()), 0);
  ASSERT_EQ(::lchown(Native(planted).constData(), OtherUser, OtherUser), 0);
  ASSERT_EQ(::symlink(Native(secret).constData(), Native(own).constData()), 0);
  ASSERT_EQ(::lchown(Native(own).constData(), 65534, 65534), 0);
  ExpectPassed(RunInChildUnprivileged([&]() -> std::string {
    try {
      TSaveFileStream stream(planted, 6);
      return "the planted link was followed";
    } catch (const EFCreateError& e) {
      if (e.Message() != QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(planted)) {
        return "message: " + e.Message().toStdString();
      }
    }
    // The victim's own link is followed.
    TSaveFileStream stream(own, 6);
    stream.WriteBuffer("edited", 6);
    stream.Commit();
    return std::string();
  }));
  EXPECT_EQ(TTempFolder::Read(secret), "edited");
}

// ---------------------------------------------------------------- temporaries

TEST(SaveFileStream, RemovesOnlyStaleTemporariesOfItsOwn) {
  TTempFolder dir;
  const QString path = dir.Path("data.bin");
  TTempFolder::Write(path, "old");
  const auto make = [&](const char* name, bool old) {
    const QByteArray p = Native(dir.Path(name));
    TTempFolder::Write(dir.Path(name), "left over");
    if (old) MakeOld(p);
    return p;
  };
  make(".byteloom-0123456789abcdef.tmp", true);
  const QByteArray locked = make(".byteloom-00000000000000aa.tmp", true);
  make(".byteloom-00000000000000bb.tmp", false);  // newer than this program
  make(".byteloom-0123456789ABCDEF.tmp", true);   // not a name Byteloom gives
  make(".byteloom-0123.tmp", true);
  make("x.byteloom-0123456789abcdef.tmp", true);
  make(".data.bin.byteloom-0123456789abcdef", true);
  ASSERT_EQ(::mkdir(Native(dir.Path(".byteloom-00000000000000cc.tmp")).constData(), 0755), 0);
  MakeOld(Native(dir.Path(".byteloom-00000000000000cc.tmp")));
  ASSERT_EQ(::symlink("data.bin", Native(dir.Path(".byteloom-00000000000000dd.tmp")).constData()), 0);
  MakeOld(Native(dir.Path(".byteloom-00000000000000dd.tmp")));
  // Another instance's save holds this lock while it writes.
  const int holder = ::open(locked.constData(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  Save(path, "new");
  ::close(holder);
  EXPECT_EQ(TTempFolder::Read(path), "new");
  EXPECT_EQ(dir.Entries(), (QStringList{".byteloom-00000000000000aa.tmp", ".byteloom-00000000000000bb.tmp",
                                        ".byteloom-00000000000000cc.tmp", ".byteloom-00000000000000dd.tmp",
                                        ".byteloom-0123.tmp", ".byteloom-0123456789ABCDEF.tmp",
                                        ".data.bin.byteloom-0123456789abcdef", "data.bin",
                                        "x.byteloom-0123456789abcdef.tmp"}));
}

TEST(SaveFileStream, TemporaryOfASaveThatNeverEndedGoesWithTheNextSave) {
  // A child saves and stops before the end, as a program that hangs does;
  // while it lives its temporary is in use, once it is gone (as after a
  // crash) the next save removes it.
  TTempFolder dir;
  const QString path = dir.Path("data.bin");
  TTempFolder::Write(path, "old");
  TBesideChild saver([&](const std::function<void()>& ready, int finish) {
    try {
      auto* stream = new TSaveFileStream(path, 1 << 20);  // never ends: no destructor
      const std::string bytes(1 << 20, 'c');
      stream->WriteBuffer(bytes.data(), bytes.size());
    } catch (...) {
      return 1;
    }
    ready();
    char c = 0;
    return ::read(finish, &c, 1) == 0 ? 0 : 1;
  });
  ASSERT_TRUE(saver.Started());
  QStringList temps = NewEntries(dir.Path(""), {"data.bin"});
  ASSERT_EQ(temps.size(), 1);
  const QString temp = dir.Path(temps.first());
  EXPECT_EQ(TTempFolder::Read(temp).size(), size_t(1) << 20);
  MakeOld(Native(temp));  // as a program started after it would see it

  Save(path, "first");
  EXPECT_EQ(dir.Entries(), (QStringList{temps.first(), "data.bin"})) << "a temporary in use was removed";

  ASSERT_EQ(saver.Finish(), 0);
  Save(path, "second");
  EXPECT_EQ(dir.Entries(), QStringList{"data.bin"});
  EXPECT_EQ(TTempFolder::Read(path), "second");
}

}  // namespace
