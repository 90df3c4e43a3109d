#pragma once
// Files for tests: a private temporary folder and a way to run a check as
// an unprivileged user (permission tests mean nothing to root).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

class TempFolder {
 public:
  TempFolder();
  // Full path of a file in the folder.
  QString path(const QString& name) const;
  static void write(const QString& path, const std::string& bytes);
  static std::string read(const QString& path);
  // Names of all entries, hidden ones included.
  QStringList entries() const;
  // The same for any folder.
  static QStringList entriesOf(const QString& folder);

 private:
  QTemporaryDir m_dir;
};

// Runs check in a child process that has dropped to an unprivileged user
// when the tests run as root, or directly otherwise. Returns the check's
// result (false when the child failed in any way).
bool runUnprivileged(const std::function<bool()>& check);

// How a check run in a child process ended.
struct ChildResult {
  enum { Passed, failed, unavailable } outcome = failed;
  std::string message;  // what failed, or why the check could not run
};

// A user to run a check as: user and group ids, and further groups.
struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};
// The unprivileged user nobody, group nogroup.
extern const User nobody;

// Runs check in a child process; it returns an empty text when it passes,
// otherwise what failed. The same with the child dropped to an unprivileged
// user first when the tests run as root.
ChildResult runInChild(const std::function<std::string()>& check);
ChildResult runInChildUnprivileged(const std::function<std::string()>& check);
// The same as User; Unavailable when the tests run as another user than
// root or User.
ChildResult runInChildAs(const User& user, const std::function<std::string()>& check);

// Runs check in a child process that sees a fresh tmpfs of Bytes bytes
// mounted on the folder it is given, in a mount namespace of its own (so
// nothing outside the child ever sees it). Unavailable when no such mount
// can be made here.
ChildResult runOnSmallFilesystem(size_t bytes, const std::function<std::string(const QString& folder)>& check);
