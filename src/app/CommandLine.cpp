/*
 * Turns argv's bytes into a CommandLine. Each word is decoded as a file name and sorted into our
 * options or names. The parser is then given the options, a "--" and the names, so no name is ever
 * taken for an option. Help and version get their text here, with the program's name put into the
 * usage line. A parser error or more than one name gives Refuse with a hint; otherwise the one
 * name, if any, is made absolute.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/FileNames.h"
#include "platform/Version.h"

namespace {

const QStringList helpNames{QStringLiteral("h"), QStringLiteral("help")};
const QStringList versionNames{QStringLiteral("v"), QStringLiteral("version")};

// True only for the exact spellings -h, --help, -v and --version: a one-letter name takes one
// dash, a longer one two, so "-help" is not ours and counts as a name.
bool isOurOption(const QString& word) {
  for (const QString& name : helpNames + versionNames) {
    if (word == QLatin1String(name.size() == 1 ? "-" : "--") + name) return true;
  }
  return false;
}

// The command line is read before the application object exists.
QString translated(const char* text) { return QCoreApplication::translate("CommandLine", text); }

}  // namespace

CommandLine parseCommandLine(const QList<QByteArray>& arguments) {
  // With no arguments the program is called byteloom; otherwise it is the last part of argv[0], so
  // /usr/bin/byteloom gives byteloom.
  const QString program =
      arguments.isEmpty() ? QStringLiteral("byteloom") : QFileInfo(decodeFileName(arguments.first())).fileName();

  // Options first, then "--" and the names, so that the parser takes every
  // word that is not an option of ours as a name ("-reverse" included) and
  // names out of a lossless decoding of their bytes.
  QStringList options;
  QStringList names;
  bool onlyNames = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString word = decodeFileName(arguments.at(i));
    if (onlyNames) {
      names << word;
    } else if (word == QLatin1String("--")) {
      onlyNames = true;
    } else if (isOurOption(word) || word.startsWith(QLatin1String("--"))) {
      options << word;
    } else {
      names << word;
    }
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(translated("Byteloom, a hex editor. Opens FILE when it is given."));
  const QCommandLineOption help(helpNames, translated("Show this help."));
  const QCommandLineOption version(versionNames, translated("Show the version."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               translated("The file to open. Put -- before a name that begins with --."),
                               QStringLiteral("[--] [FILE]"));

  CommandLine result;
  const auto refuse = [&](const QString& why) {
    result.action = CommandLine::Action::Refuse;
    result.text = translated("%1: %2\nTry \"%1 --help\".\n").arg(program, why);
    return result;
  };
  // For example, the words "-x a" give no options and the names -x and a, which the parser takes
  // as two positional arguments and which are then refused below.
  if (!parser.parse(QStringList{program} + options + QStringList{QStringLiteral("--")} + names)) {
    return refuse(parser.errorText());
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::ShowHelp;
    // The parser names the program after an application object, which
    // does not exist yet.
    result.text = parser.helpText();
    // The text starts "Usage: <name> [options]"; everything from offset 7 (just past "Usage: ") up
    // to " [options]" is replaced by the program's name, and the text is left as the parser wrote
    // it when either part is missing.
    const qsizetype end = result.text.indexOf(QLatin1String(" [options]"));
    if (result.text.startsWith(QLatin1String("Usage: ")) && end > 0) result.text.replace(7, end - 7, program);
    return result;
  }
  if (parser.isSet(version)) {
    const VersionInfo info;
    result.action = CommandLine::Action::ShowVersion;
    result.text = QStringLiteral("%1 %2\n").arg(info.value(QStringLiteral("ProductName")),
                                                info.value(QStringLiteral("FileVersion")));
    return result;
  }
  const QStringList files = parser.positionalArguments();
  // Two or more names are refused, and the message gives their count and the program's name.
  if (files.size() > 1) {
    return refuse(translated("one window holds one file, and %1 names were given. Start %2 once for each file.")
                      .arg(files.size())
                      .arg(program));
  }
  if (!files.isEmpty()) result.fileName = absoluteFileName(files.first());
  return result;
}
