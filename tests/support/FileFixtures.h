#pragma once
// Files for tests: a private temporary folder and a way to run a check as
// an unprivileged user (permission tests mean nothing to root).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

class TTempFolder {
 public:
  TTempFolder();
  // Full path of a file in the folder.
  QString Path(const QString& name) const;
  static void Write(const QString& path, const std::string& bytes);
  static std::string Read(const QString& path);
  // Names of all entries, hidden ones included.
  QStringList Entries() const;
  // The same for any folder.
  static QStringList EntriesOf(const QString& folder);

 private:
  QTemporaryDir FDir;
};

// Runs check in a child process that has dropped to an unprivileged user
// when the tests run as root, or directly otherwise. Returns the check's
// result (false when the child failed in any way).
bool RunUnprivileged(const std::function<bool()>& check);

// How a check run in a child process ended.
struct TChildResult {
  enum { Passed, Failed, Unavailable } Outcome = Failed;
  std::string Message;  // what failed, or why the check could not run
};

// A user to run a check as: user and group ids, and further groups.
struct TUser {
  uid_t Uid;
  gid_t Gid;
  std::vector<gid_t> Groups;
};
// The unprivileged user nobody, group nogroup.
extern const TUser Nobody;

// Runs check in a child process; it returns an empty text when it passes,
// otherwise what failed. The same with the child dropped to an unprivileged
// user first when the tests run as root.
TChildResult RunInChild(const std::function<std::string()>& check);
TChildResult RunInChildUnprivileged(const std::function<std::string()>& check);
// The same as User; Unavailable when the tests run as another user than
// root or User.
TChildResult RunInChildAs(const TUser& User, const std::function<std::string()>& check);

// Runs check in a child process that sees a fresh tmpfs of Bytes bytes
// mounted on the folder it is given, in a mount namespace of its own (so
// nothing outside the child ever sees it). Unavailable when no such mount
// can be made here.
TChildResult RunOnSmallFilesystem(size_t Bytes, const std::function<std::string(const QString& Folder)>& check);
