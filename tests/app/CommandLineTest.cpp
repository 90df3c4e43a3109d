// The command line, one row per way of calling the program.

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/CommandLine.h"
#include "platform/FileNames.h"

namespace {

using TAction = CommandLine::Action;

struct TCommandLineCase {
  const char* Name;
  QList<QByteArray> Arguments;  // after the program's name
  TAction Action;
  QByteArray File;  // as bytes, relative to the current folder; empty for none
  const char* Text = "";  // a part of the text shown
};

void PrintTo(const TCommandLineCase& c, std::ostream* os) { *os << c.Name; }

class CommandLineRead : public ::testing::TestWithParam<TCommandLineCase> {};

TEST_P(CommandLineRead, AsTheUserMeantIt) {
  const TCommandLineCase& c = GetParam();
  const CommandLine line = parseCommandLine(QList<QByteArray>{"/usr/bin/byteloom"} + c.Arguments);
  EXPECT_EQ(line.action, c.Action);
  if (c.File.isEmpty()) {
    EXPECT_TRUE(line.fileName.isEmpty()) << line.fileName.toStdString();
  } else {
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(encodeFileName(line.fileName), c.File.startsWith('/') ? c.File : QByteArray(folder) + "/" + c.File);
  }
  EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.Text))) << line.text.toStdString();
  EXPECT_TRUE(line.text.isEmpty() || line.text.endsWith('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Program, CommandLineRead,
    ::testing::Values(
        TCommandLineCase{"Nothing", {}, TAction::Run, ""},
        TCommandLineCase{"AFile", {"data.bin"}, TAction::Run, "data.bin"},
        TCommandLineCase{"AnAbsoluteFile", {"/tmp//x/./data.bin"}, TAction::Run, "/tmp/x/data.bin"},
        TCommandLineCase{"NameNotUtf8", {"\xff\xfe.bin"}, TAction::Run, "\xff\xfe.bin"},
        TCommandLineCase{"QtsOptionIsAName", {"-reverse"}, TAction::Run, "-reverse"},
        TCommandLineCase{"DashDashEndsTheOptions", {"--", "-x"}, TAction::Run, "-x"},
        TCommandLineCase{"DashDashAsAName", {"--", "--"}, TAction::Run, "--"},
        TCommandLineCase{"HelpAfterDashDashIsAName", {"--", "--help"}, TAction::Run, "--help"},
        TCommandLineCase{"Help", {"--help"}, TAction::ShowHelp, "", "Usage: byteloom [options] [--] [FILE]"},
        TCommandLineCase{"ShortHelp", {"-h"}, TAction::ShowHelp, "", "-v, --version"},
        TCommandLineCase{"HelpWithAFile", {"data.bin", "--help"}, TAction::ShowHelp, "", "Usage:"},
        TCommandLineCase{"Version", {"--version"}, TAction::ShowVersion, "", "Byteloom 0."},
        TCommandLineCase{"ShortVersion", {"-v"}, TAction::ShowVersion, "", "Byteloom "},
        TCommandLineCase{"TwoFiles", {"a.bin", "b.bin"}, TAction::Refuse, "",
                         "byteloom: one window holds one file, and 2 names were given. Start byteloom once for "
                         "each file.\nTry \"byteloom --help\".\n"},
        TCommandLineCase{"UnknownOption", {"--reverse"}, TAction::Refuse, "",
                         "byteloom: Unknown option 'reverse'."}),
    [](const ::testing::TestParamInfo<TCommandLineCase>& info) { return std::string(info.param.Name); });

}  // namespace
