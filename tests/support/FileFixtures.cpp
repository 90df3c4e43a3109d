/*
 * Helpers for file tests: a temporary folder any user can reach, with whole-file write, read and
 * sorted listing, and runners that fork a child, run a check there and read back how it ended.
 * Every runner goes through the private runInChild: the child sends a message over a pipe and
 * exits 0 for passed, 77 when the check could not be set up here, and anything else for failed.
 * Changes of user or mounts happen in the child only, so the test process keeps its own.
 */
#include "support/FileFixtures.h"

#include <dirent.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include "platform/FileNames.h"

TempFolder::TempFolder() {
  // Unprivileged checks must be able to reach the folder.
  ::chmod(encodeFileName(m_dir.path()).constData(), 0777);
}

QString TempFolder::path(const QString& name) const { return m_dir.filePath(name); }

void TempFolder::write(const QString& path, const std::string& bytes) {
  std::ofstream out(encodeFileName(path).toStdString(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TempFolder::read(const QString& path) {
  std::ifstream in(encodeFileName(path).toStdString(), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

QStringList TempFolder::entries() const { return entriesOf(m_dir.path()); }

// Any folder can be listed; one that can't be opened gives an empty list, and sorting makes the
// result independent of readdir order.
QStringList TempFolder::entriesOf(const QString& folder) {
  QStringList names;
  DIR* dir = opendir(encodeFileName(folder).constData());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names << decodeFileName(entry->d_name);
  }
  closedir(dir);
  names.sort();
  return names;
}

namespace {

constexpr int unavailableExit = 77;

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Forks; the child runs body, which returns its exit code and a message.
ChildResult runInChild(const std::function<int(std::string& message)>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {ChildResult::failed, "pipe failed"};
  const pid_t pid = fork();
  if (pid < 0) return {ChildResult::failed, "fork failed"};
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string message;
    // Stays 1 when body throws, so an exception reports as failed with its text as the message.
    int code = 1;
    try {
      code = body(message);
    } catch (const std::exception& e) {
      message = std::string("exception: ") + e.what();
    } catch (...) {
      message = "unknown exception";
    }
    writeAll(pipeFds[1], message);
    _exit(code);
  }
  ::close(pipeFds[1]);
  ChildResult result;
  char chunk[512];
  // Reads until end of file, which comes when the child exits; the parent's own write end is
  // closed first, or the read would never end.
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) result.message.append(chunk, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  // A child killed by a signal keeps the default failed outcome.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    result.message += " (the child did not end normally)";
    return result;
  }
  const int code = WEXITSTATUS(status);
  result.outcome = code == 0                 ? ChildResult::Passed
                   : code == unavailableExit ? ChildResult::unavailable
                                             : ChildResult::failed;
  return result;
}

// An empty text means passed (exit 0); any other text becomes the message, with exit 1.
int Report(const std::string& failure, std::string& message) {
  message = failure;
  return failure.empty() ? 0 : 1;
}

bool writeTextFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return bool(out.flush());
}

}  // namespace

ChildResult runInChild(const std::function<std::string()>& check) {
  return runInChild([&](std::string& message) { return Report(check(), message); });
}

const User nobody{65534, 65534, {}};

ChildResult runInChildUnprivileged(const std::function<std::string()>& check) {
  if (geteuid() != 0) return runInChild(check);
  return runInChildAs(nobody, check);
}

ChildResult runInChildAs(const User& user, const std::function<std::string()>& check) {
  return runInChild([&](std::string& message) {
    // Without root the user can't change, so the check runs only when the process already has that
    // user and group.
    if (geteuid() != 0) {
      if (geteuid() == user.uid && getegid() == user.gid) return Report(check(), message);
      message = "the tests do not run as root: no other user to run as";
      return unavailableExit;
    }
    // Groups and group id are set first, since once setuid drops root they can no longer be
    // changed.
    if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) {
      message = "could not change to user " + std::to_string(user.uid);
      return unavailableExit;
    }
    return Report(check(), message);
  });
}

ChildResult runOnSmallFilesystem(size_t bytes, const std::function<std::string(const QString& folder)>& check) {
  return runInChild([&](std::string& message) {
    // Root gets a mount namespace of its own; anyone else may get one inside
    // a user namespace of their own, where they count as root.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // A plain mount namespace is tried first; only when that fails is a user namespace made as
    // well.
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        message = "no mount namespace of our own: " + std::string(strerror(errno));
        return unavailableExit;
      }
      // An unprivileged process must deny setgroups before it may write gid_map; each map makes
      // the caller's old id root inside, one id wide.
      writeTextFile("/proc/self/setgroups", "deny");
      if (!writeTextFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !writeTextFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        message = "no user mapping in the new user namespace";
        return unavailableExit;
      }
    }
    // Private mounts keep the tmpfs below from showing up in the parent's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      message = "mounts can't be made private: " + std::string(strerror(errno));
      return unavailableExit;
    }
    char folder[] = "/tmp/byteloom-small-fs-XXXXXX";
    if (!mkdtemp(folder)) {
      message = "no folder to mount on";
      return unavailableExit;
    }
    // Example: bytes 65536 gives size=65536,mode=0777, so writes fail once 64 KiB are used, and
    // any user may create files there.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (mount("byteloom-test", folder, "tmpfs", 0, options.c_str()) != 0) {
      message = "tmpfs can't be mounted: " + std::string(strerror(errno));
      ::rmdir(folder);
      return unavailableExit;
    }
    // Catching here lets the unmount and folder removal still run after a std::exception.
    std::string failure;
    try {
      failure = check(QString::fromLocal8Bit(folder));
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    umount2(folder, MNT_DETACH);
    ::rmdir(folder);
    return Report(failure, message);
  });
}

bool runUnprivileged(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  // A user that can't be dropped to fails the check, as any other fault.
  return runInChildUnprivileged([&] { return check() ? std::string() : std::string("check failed"); }).outcome ==
         ChildResult::Passed;
}
