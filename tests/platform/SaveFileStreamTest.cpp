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

constexpr uid_t otherUser = 65533;

QByteArray native(const QString& path) { return encodeFileName(path); }

// The entries of folder that are not in before.
QStringList newEntries(const QString& folder, const QStringList& before) {
  QStringList added = TempFolder::entriesOf(folder);
  for (const QString& name : before) added.removeAll(name);
  return added;
}

#define NEEDS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users"

void expectPassed(const ChildResult& r) {
  if (r.outcome == ChildResult::unavailable) GTEST_SKIP() << r.message;
  EXPECT_EQ(r.outcome, ChildResult::Passed) << r.message;
}

// Sets a file's modification time an hour back: older than this program.
void makeOld(const QByteArray& path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0) << strerror(errno);
}

void save(const QString& path, const std::string& bytes) {
  SaveFileStream stream(path, int64_t(bytes.size()));
  stream.writeBuffer(bytes.data(), bytes.size());
  stream.commit();
}

// A child process that runs beside the test. The constructor returns once
// the child is ready (or has ended); Finish lets it end and returns its exit
// code (-1 when it did not end normally).
class BesideChild {
 public:
  // Body runs in the child. It calls Ready once it is set up, then runs
  // until Finish, which makes the descriptor it is given readable; it
  // returns the child's exit code.
  using Body = std::function<int(const std::function<void()>& ready, int finish)>;

  explicit BesideChild(const Body& body) {
    if (::pipe(m_ready) != 0 || ::pipe(m_finish) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      ::close(m_ready[0]);
      ::close(m_finish[1]);
      const int code = body([this] { (void)!::write(m_ready[1], "r", 1); }, m_finish[0]);
      _exit(code);
    }
    ::close(m_ready[1]);
    ::close(m_finish[0]);
    char c = 0;
    if (m_pid > 0) (void)!::read(m_ready[0], &c, 1);
  }
  BesideChild(const BesideChild&) = delete;
  BesideChild& operator=(const BesideChild&) = delete;
  ~BesideChild() { finish(); }

  bool started() const { return m_pid > 0; }

  int finish() {
    if (m_pid <= 0) return -1;
    ::close(m_finish[1]);
    ::close(m_ready[0]);
    int status = 0;
    const bool ended = waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status);
    m_pid = -1;
    return ended ? WEXITSTATUS(status) : -1;
  }

 private:
  int m_ready[2] = {-1, -1};
  int m_finish[2] = {-1, -1};
  pid_t m_pid = -1;
};

struct PrivacyCase {
  const char* name;
  uid_t owner;
  mode_t mode;
};

void PrintTo(const PrivacyCase& c, std::ostream* os) { *os << c.name; }

class TemporaryFile : public ::testing::TestWithParam<PrivacyCase> {};

// Before its first byte the temporary file already has the target's owner
// and mode, so another user can open a private one at no moment.
TEST_P(TemporaryFile, HasTheTargetsOwnerAndModeBeforeItsFirstByte) {
  const PrivacyCase& c = GetParam();
  NEEDS_ROOT();
  TempFolder dir;
  const QString path = dir.path("secret.bin");
  TempFolder::write(path, "old secret");
  ASSERT_EQ(::chown(native(path).constData(), c.owner, c.owner), 0);
  ASSERT_EQ(::chmod(native(path).constData(), c.mode), 0);
  const QStringList before = dir.entries();
  {
    SaveFileStream stream(path, 10);
    const QStringList added = newEntries(dir.path(""), before);
    ASSERT_EQ(added.size(), 1) << added.join(", ").toStdString();
    const QString temp = dir.path(added.first());
    EXPECT_EQ(added.first().size(), 30) << added.first().toStdString();
    EXPECT_TRUE(added.first().startsWith(".byteloom-")) << added.first().toStdString();
    struct stat st;
    ASSERT_EQ(::stat(native(temp).constData(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    const ChildResult other = runInChildAs({otherUser, otherUser, {}}, [&] {
      const int fd = ::open(native(temp).constData(), O_RDONLY);
      if (fd >= 0) ::close(fd);
      const bool readable = fd >= 0;
      return readable == bool(c.mode & 0004) ? std::string() : std::string("another user could open it or not");
    });
    expectPassed(other);
    stream.writeBuffer("new secret", 10);
    stream.commit();
  }
  EXPECT_EQ(TempFolder::read(path), "new secret");
  EXPECT_EQ(dir.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Save, TemporaryFile,
                         ::testing::Values(PrivacyCase{"UsersPrivateFile", 65534, 0600},
                                           PrivacyCase{"RootsPrivateFile", 0, 0600},
                                           PrivacyCase{"FileReadableByAll", 65534, 0644}),
                         [](const ::testing::TestParamInfo<PrivacyCase>& info) { return info.param.name; });

TEST(SaveFileStream, AnotherUserWatchingTheFolderNeverOpensTheTemporary) {
  // The race of the old save, which created the temporary readable by all
  // and changed its mode afterwards: a user who watches the folder opens
  // each new file at once and keeps what he could open. Here he never can.
  NEEDS_ROOT();
  TempFolder dir;
  const QString path = dir.path("secret.bin");
  TempFolder::write(path, "secret");
  ASSERT_EQ(::chmod(native(path).constData(), 0600), 0);
  BesideChild watcher([&](const std::function<void()>& ready, int finish) {
    const int events = inotify_init1(IN_CLOEXEC);
    if (setgroups(0, nullptr) != 0 || setgid(otherUser) != 0 || setuid(otherUser) != 0 || events < 0 ||
        inotify_add_watch(events, native(dir.path("")).constData(), IN_CREATE) < 0) {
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
          const int fd = ::open(native(dir.path(event->name)).constData(), O_RDONLY);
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
  ASSERT_TRUE(watcher.started());
  const std::string bytes(64 << 10, 's');
  for (int i = 0; i < 30; ++i) save(path, bytes);
  const int result = watcher.finish();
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
  TempFolder dir;
  const QString folder = dir.path("locked");
  ASSERT_EQ(::mkdir(native(folder).constData(), 0755), 0);
  const QString path = folder + "/data.bin";
  const std::string old(10000, 'o');
  TempFolder::write(path, old);
  ASSERT_EQ(::chmod(native(path).constData(), 0666), 0);
  const std::string big(100000, 'x');
  for (const bool limitFirst : {true, false}) {
    SCOPED_TRACE(limitFirst ? "limit known before the save" : "limit set during the save");
    expectPassed(runInChildUnprivileged([&]() -> std::string {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      try {
        if (limitFirst && setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        SaveFileStream stream(path, int64_t(big.size()));
        if (!stream.inPlace()) return "not in place";
        if (!limitFirst && setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        stream.writeBuffer(big.data(), big.size());
        stream.commit();
        return "no error";
      } catch (const StreamError& e) {
        const QString expected =
            limitFirst ? QStringLiteral("Cannot write file \"%1\". File too large. It needs 100000 bytes (97.7 KiB); "
                                        "this program may write at most 4096 bytes (4.0 KiB).")
                             .arg(path)
                       : QStringLiteral("Cannot write file \"%1\". File too large. The file was being written in "
                                        "place and now holds only part of the new content; the editor still has "
                                        "all of it: save it again when the cause is mended, or save it under "
                                        "another name.")
                             .arg(path);
        return e.message() == expected ? std::string() : "message: " + e.message().toStdString();
      }
    }));
    if (limitFirst) {
      EXPECT_EQ(TempFolder::read(path), old);
    } else {
      // What the user has then: the new bytes up to the limit, the old ones
      // after them.
      EXPECT_EQ(TempFolder::read(path), std::string(4096, 'x') + old.substr(4096));
    }
    EXPECT_EQ(TempFolder::entriesOf(folder), QStringList{"data.bin"});
  }
}

TEST(SaveFileStream, FileMountedOntoAnotherIsSavedInPlace) {
  // A rename can't replace a mount point (EBUSY): containers mount single
  // files so.
  expectPassed(runOnSmallFilesystem(64 << 10, [&](const QString& folder) -> std::string {
    const QString shown = folder + "/shown.bin", source = folder + "/source.bin";
    TempFolder::write(shown, "shown");
    TempFolder::write(source, "mounted");
    if (mount(native(source).constData(), native(shown).constData(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string("bind mount failed: ") + strerror(errno);
    }
    SaveFileStream stream(shown, 3);
    const bool inPlace = stream.inPlace();
    stream.writeBuffer("new", 3);
    stream.commit();
    std::string why = inPlace ? "" : "not in place\n";
    if (TempFolder::read(shown) != "new") why += "the mounted file was not saved\n";
    umount2(native(shown).constData(), MNT_DETACH);
    if (TempFolder::read(source) != "new") why += "the source was not saved\n";
    if (TempFolder::read(shown) != "shown") why += "the file beneath the mount changed\n";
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
  TempFolder dir;
  const QString home = dir.path("home"), shared = dir.path("shared");
  ASSERT_EQ(::mkdir(native(home).constData(), 0700), 0);
  ASSERT_EQ(::mkdir(native(shared).constData(), 01777), 0);
  ASSERT_EQ(::chmod(native(shared).constData(), 01777), 0);
  const QString secret = home + "/secret.bin";
  TempFolder::write(secret, "victim's file");
  for (const QString& p : {home, secret}) ASSERT_EQ(::chown(native(p).constData(), 65534, 65534), 0);
  const QString planted = shared + "/planted.bin", own = shared + "/own.bin";
  ASSERT_EQ(::symlink(native(secret).constData(), native(planted).constData()), 0);
  ASSERT_EQ(::lchown(native(planted).constData(), otherUser, otherUser), 0);
  ASSERT_EQ(::symlink(native(secret).constData(), native(own).constData()), 0);
  ASSERT_EQ(::lchown(native(own).constData(), 65534, 65534), 0);
  expectPassed(runInChildUnprivileged([&]() -> std::string {
    try {
      SaveFileStream stream(planted, 6);
      return "the planted link was followed";
    } catch (const FileCreateError& e) {
      if (e.message() != QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(planted)) {
        return "message: " + e.message().toStdString();
      }
    }
    // The victim's own link is followed.
    SaveFileStream stream(own, 6);
    stream.writeBuffer("edited", 6);
    stream.commit();
    return std::string();
  }));
  EXPECT_EQ(TempFolder::read(secret), "edited");
}

// ---------------------------------------------------------------- temporaries

TEST(SaveFileStream, RemovesOnlyStaleTemporariesOfItsOwn) {
  TempFolder dir;
  const QString path = dir.path("data.bin");
  TempFolder::write(path, "old");
  const auto make = [&](const char* name, bool old) {
    const QByteArray p = native(dir.path(name));
    TempFolder::write(dir.path(name), "left over");
    if (old) makeOld(p);
    return p;
  };
  make(".byteloom-0123456789abcdef.tmp", true);
  const QByteArray locked = make(".byteloom-00000000000000aa.tmp", true);
  make(".byteloom-00000000000000bb.tmp", false);  // newer than this program
  make(".byteloom-0123456789ABCDEF.tmp", true);   // not a name Byteloom gives
  make(".byteloom-0123.tmp", true);
  make("x.byteloom-0123456789abcdef.tmp", true);
  make(".data.bin.byteloom-0123456789abcdef", true);
  ASSERT_EQ(::mkdir(native(dir.path(".byteloom-00000000000000cc.tmp")).constData(), 0755), 0);
  makeOld(native(dir.path(".byteloom-00000000000000cc.tmp")));
  ASSERT_EQ(::symlink("data.bin", native(dir.path(".byteloom-00000000000000dd.tmp")).constData()), 0);
  makeOld(native(dir.path(".byteloom-00000000000000dd.tmp")));
  // Another instance's save holds this lock while it writes.
  const int holder = ::open(locked.constData(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  save(path, "new");
  ::close(holder);
  EXPECT_EQ(TempFolder::read(path), "new");
  EXPECT_EQ(
      dir.entries(),
      (QStringList{".byteloom-00000000000000aa.tmp", ".byteloom-00000000000000bb.tmp", ".byteloom-00000000000000cc.tmp",
                   ".byteloom-00000000000000dd.tmp", ".byteloom-0123.tmp", ".byteloom-0123456789ABCDEF.tmp",
                   ".data.bin.byteloom-0123456789abcdef", "data.bin", "x.byteloom-0123456789abcdef.tmp"}));
}

TEST(SaveFileStream, TemporaryOfASaveThatNeverEndedGoesWithTheNextSave) {
  // A child saves and stops before the end, as a program that hangs does;
  // while it lives its temporary is in use, once it is gone (as after a
  // crash) the next save removes it.
  TempFolder dir;
  const QString path = dir.path("data.bin");
  TempFolder::write(path, "old");
  BesideChild saver([&](const std::function<void()>& ready, int finish) {
    try {
      auto* stream = new SaveFileStream(path, 1 << 20);  // never ends: no destructor
      const std::string bytes(1 << 20, 'c');
      stream->writeBuffer(bytes.data(), bytes.size());
    } catch (...) {
      return 1;
    }
    ready();
    char c = 0;
    return ::read(finish, &c, 1) == 0 ? 0 : 1;
  });
  ASSERT_TRUE(saver.started());
  QStringList temps = newEntries(dir.path(""), {"data.bin"});
  ASSERT_EQ(temps.size(), 1);
  const QString temp = dir.path(temps.first());
  EXPECT_EQ(TempFolder::read(temp).size(), size_t(1) << 20);
  makeOld(native(temp));  // as a program started after it would see it

  save(path, "first");
  EXPECT_EQ(dir.entries(), (QStringList{temps.first(), "data.bin"})) << "a temporary in use was removed";

  ASSERT_EQ(saver.finish(), 0);
  save(path, "second");
  EXPECT_EQ(dir.entries(), QStringList{"data.bin"});
  EXPECT_EQ(TempFolder::read(path), "second");
}

}  // namespace
