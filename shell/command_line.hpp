// The program's own command line: "zelko [FILE]", FILE a saved log or any text file that
// opens in the log pane. "--help" and "-h" ask for the usage text; an option the program
// does not know, or a second file, is refused with the usage text, as the project's tools
// do. The toolkit's own options (-platform, -style and the like) pass through to it.
// Read before the window's toolkit starts, so that the usage needs no display.
#pragma once

#include <QStringList>

#include <string>

#include "platform/readable_file.hpp"

inline constexpr const char* kZelkoUsage =
    "usage: zelko [options] [FILE]\n"
    "\n"
    "Starts the analysis window in the current folder, the home of the group settings.\n"
    "FILE, a saved analysis log or any text file, opens in the log pane.\n"
    "\n"
    "options:\n"
    "  -h, --help      show this text and end\n"
    "  --              every argument after it is a file name\n"
    "The window toolkit's own options (-platform NAME, -style NAME, -reverse, ...) are\n"
    "passed on to it.\n";

// What the program's exit code says when the command line ends it.
inline constexpr int kExitUsageAsked = 0;
inline constexpr int kExitStartFailed = 1;
inline constexpr int kExitBadCommandLine = 2;

struct ZelkoCommandLine {
  enum class Action {
    kStart,      // start the window, with the files (at most one) to open
    kShowUsage,  // the usage text on standard output, and end
    kRefuse,     // problem and the usage text on standard error, and end
  };
  Action action = Action::kStart;
  QStringList files;
  std::string problem;
};

// Reads the arguments after the program's name.
ZelkoCommandLine ReadZelkoCommandLine(const QStringList& arguments);

// What main does when the command line ends the program: prints the usage (or the
// problem and the usage) where it belongs and gives the exit code. Nothing for kStart.
int EndOnCommandLine(const ZelkoCommandLine& line);

// The message of a file named on the command line that cannot be opened: its name as
// given and the system's reason.
std::string CannotOpenFileMessage(const std::string& path, const platform::ReadFailure& failure);
