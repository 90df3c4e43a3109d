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

TTempFolder::TTempFolder() {
  // Unprivileged checks must be able to reach the folder.
  ::chmod(encodeFileName(FDir.path()).constData(), 0777);
}

QString TTempFolder::Path(const QString& name) const { return FDir.filePath(name); }

void TTempFolder::Write(const QString& path, const std::string& bytes) {
  std::ofstream out(encodeFileName(path).toStdString(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TTempFolder::Read(const QString& path) {
  std::ifstream in(encodeFileName(path).toStdString(), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

QStringList TTempFolder::Entries() const { return EntriesOf(FDir.path()); }

QStringList TTempFolder::EntriesOf(const QString& folder) {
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

constexpr int UnavailableExit = 77;

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Forks; the child runs body, which returns its exit code and a message.
TChildResult Fork(const std::function<int(std::string& message)>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {TChildResult::Failed, "pipe failed"};
  const pid_t pid = fork();
  if (pid < 0) return {TChildResult::Failed, "fork failed"};
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string message;
    int code = 1;
    try {
      code = body(message);
    } catch (const std::exception& e) {
      message = std::string("exception: ") + e.what();
    } catch (...) {
      message = "unknown exception";
    }
    WriteAll(pipeFds[1], message);
    _exit(code);
  }
  ::close(pipeFds[1]);
  TChildResult result;
  char chunk[512];
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) result.Message.append(chunk, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    result.Message += " (the child did not end normally)";
    return result;
  }
  const int code = WEXITSTATUS(status);
  result.Outcome = code == 0 ? TChildResult::Passed : code == UnavailableExit ? TChildResult::Unavailable
                                                                               : TChildResult::Failed;
  return result;
}

int Report(const std::string& failure, std::string& message) {
  message = failure;
  return failure.empty() ? 0 : 1;
}

bool WriteTextFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return bool(out.flush());
}

}  // namespace

TChildResult RunInChild(const std::function<std::string()>& check) {
  return Fork([&](std::string& message) { return Report(check(), message); });
}

const TUser Nobody{65534, 65534, {}};

TChildResult RunInChildUnprivileged(const std::function<std::string()>& check) {
  if (geteuid() != 0) return RunInChild(check);
  return RunInChildAs(Nobody, check);
}

TChildResult RunInChildAs(const TUser& User, const std::function<std::string()>& check) {
  return Fork([&](std::string& message) {
    if (geteuid() != 0) {
      if (geteuid() == User.Uid && getegid() == User.Gid) return Report(check(), message);
      message = "the tests do not run as root: no other user to run as";
      return UnavailableExit;
    }
    if (setgroups(User.Groups.size(), User.Groups.data()) != 0 || setgid(User.Gid) != 0 || setuid(User.Uid) != 0) {
      message = "could not change to user " + std::to_string(User.Uid);
      return UnavailableExit;
    }
    return Report(check(), message);
  });
}

TChildResult RunOnSmallFilesystem(size_t Bytes, const std::function<std::string(const QString& Folder)>& check) {
  return Fork([&](std::string& message) {
    // Root gets a mount namespace of its own; anyone else may get one inside
    // a user namespace of their own, where they count as root.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        message = "no mount namespace of our own: " + std::string(strerror(errno));
        return UnavailableExit;
      }
      WriteTextFile("/proc/self/setgroups", "deny");
      if (!WriteTextFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !WriteTextFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        message = "no user mapping in the new user namespace";
        return UnavailableExit;
      }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      message = "mounts can't be made private: " + std::string(strerror(errno));
      return UnavailableExit;
    }
    char folder[] = "/tmp/byteloom-small-fs-XXXXXX";
    if (!mkdtemp(folder)) {
      message = "no folder to mount on";
      return UnavailableExit;
    }
    const std::string options = "size=" + std::to_string(Bytes) + ",mode=0777";
    if (mount("byteloom-test", folder, "tmpfs", 0, options.c_str()) != 0) {
      message = "tmpfs can't be mounted: " + std::string(strerror(errno));
      ::rmdir(folder);
      return UnavailableExit;
    }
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

bool RunUnprivileged(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  // A user that can't be dropped to fails the check, as any other fault.
  return RunInChildUnprivileged([&] { return check() ? std::string() : std::string("check failed"); }).Outcome ==
         TChildResult::Passed;
}
