#pragma once
// Files for tests: a private temporary folder and a way to run a check as
// an unprivileged user (permission tests mean nothing to root).

#include <functional>
#include <string>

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

 private:
  QTemporaryDir FDir;
};

// Runs check in a child process that has dropped to an unprivileged user
// when the tests run as root, or directly otherwise. Returns the check's
// result (false when the child failed in any way).
bool RunUnprivileged(const std::function<bool()>& check);
