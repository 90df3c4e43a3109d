// The command line, one row per way of calling the program.

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/CommandLine.h"
#include "platform/FileNames.h"

namespace {

using Action = CommandLine::Action;

// One way of calling the program. text must appear somewhere in what the program prints, and ""
// matches any text.
struct CommandLineCase {
  const char* name;
  QList<QByteArray> arguments;  // after the program's name
  Action expectedAction;
  QByteArray file;        // as bytes, relative to the current folder; empty for none
  const char* text = "";  // a part of the text shown
};

// Prints only the case name, so gtest's output names the case instead of dumping its bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineRead : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineRead, AsTheUserMeantIt) {
  const CommandLineCase& c = GetParam();
  // The program's path is prepended as the first argument, as argv holds it.
  const CommandLine line = parseCommandLine(QList<QByteArray>{"/usr/bin/byteloom"} + c.arguments);
  EXPECT_EQ(line.action, c.expectedAction);
  if (c.file.isEmpty()) {
    EXPECT_TRUE(line.fileName.isEmpty()) << line.fileName.toStdString();
  } else {
    // Relative expectations are resolved against the current folder. Comparison goes through
    // encodeFileName, so a non-UTF-8 name such as the \xff\xfe case is compared byte for byte. An
    // absolute name like "/tmp//x/./data.bin" is expected back cleaned as "/tmp/x/data.bin".
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(encodeFileName(line.fileName), c.file.startsWith('/') ? c.file : QByteArray(folder) + "/" + c.file);
  }
  EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.text))) << line.text.toStdString();
  // Any text the program shows ends with a newline.
  EXPECT_TRUE(line.text.isEmpty() || line.text.endsWith('\n'));
}

// The case names become the test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Program, CommandLineRead,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, Action::Run, ""},
        CommandLineCase{"AFile", {"data.bin"}, Action::Run, "data.bin"},
        CommandLineCase{"AnAbsoluteFile", {"/tmp//x/./data.bin"}, Action::Run, "/tmp/x/data.bin"},
        CommandLineCase{"NameNotUtf8", {"\xff\xfe.bin"}, Action::Run, "\xff\xfe.bin"},
        CommandLineCase{"QtsOptionIsAName", {"-reverse"}, Action::Run, "-reverse"},
        CommandLineCase{"DashDashEndsTheOptions", {"--", "-x"}, Action::Run, "-x"},
        CommandLineCase{"DashDashAsAName", {"--", "--"}, Action::Run, "--"},
        CommandLineCase{"HelpAfterDashDashIsAName", {"--", "--help"}, Action::Run, "--help"},
        CommandLineCase{"Help", {"--help"}, Action::ShowHelp, "", "Usage: byteloom [options] [--] [FILE]"},
        CommandLineCase{"ShortHelp", {"-h"}, Action::ShowHelp, "", "-v, --version"},
        CommandLineCase{"HelpWithAFile", {"data.bin", "--help"}, Action::ShowHelp, "", "Usage:"},
        CommandLineCase{"Version", {"--version"}, Action::ShowVersion, "", "Byteloom 0."},
        CommandLineCase{"ShortVersion", {"-v"}, Action::ShowVersion, "", "Byteloom "},
        CommandLineCase{"TwoFiles",
                        {"a.bin", "b.bin"},
                        Action::Refuse,
                        "",
                        "byteloom: one window holds one file, and 2 names were given. Start byteloom once for "
                        "each file.\nTry \"byteloom --help\".\n"},
        CommandLineCase{"UnknownOption", {"--reverse"}, Action::Refuse, "", "byteloom: Unknown option 'reverse'."}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
