#pragma once
// The command line: byteloom [-h | -v] [--] [FILE]
//
// It is read before Qt's application object exists, and Qt never sees it:
// Qt would take words such as "-reverse" or "-style" as its own options,
// and they are file names here. Only -h/--help and -v/--version are
// options; any other word that begins with a single '-' is a file name, as
// is every word after "--". Names keep the bytes the shell passed (see
// fileNames.h).

#include <QByteArray>
#include <QList>
#include <QString>

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  // The file to open, absolute; empty when none was given.
  QString fileName;
  // The help or version text, or why the command line is refused; each
  // line ends with a line feed.
  QString text;
};

// arguments holds the program's name first, as argv does.
CommandLine parseCommandLine(const QList<QByteArray>& arguments);
