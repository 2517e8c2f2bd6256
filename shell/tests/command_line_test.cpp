// The program's own command line: the real program run as a child (offscreen) for the
// usage asked for, an unknown option, a file that is not there and files the log pane
// refuses (far too large, not text); the reading of the
// arguments over a table of cases; and the message box of a file that cannot be opened,
// through the scripted prompts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process.hpp"
#include "shell/command_line.hpp"
#include "shell/tests/shell_test.hpp"
#include "shell/zelko_app.hpp"

namespace {

using CommandLineTest = ShellTest;
using Clock = std::chrono::steady_clock;

constexpr auto kProgramTimeout = std::chrono::seconds(60);

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// One run of the real program: what it wrote on each stream and how it ended.
struct ProgramRun {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1: it did not end by itself in time
};

class ProgramRunner {
 public:
  explicit ProgramRunner(std::string folder)
      : mFolder(std::move(folder)),
        mErrPath(mFolder + "/program-stderr-" + std::to_string(sRuns++) + ".txt") {}

  // Starts the program in the test's folder, offscreen, standard error into a file.
  bool Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {
        "/bin/sh", "-c", "err=$1; shift; QT_QPA_PLATFORM=offscreen exec \"$0\" \"$@\" 2>\"$err\"",
        ZELKO_PROGRAM, mErrPath};
    command.insert(command.end(), arguments.begin(), arguments.end());
    platform::SpawnFailure failure;
    return mChild.Start({command, mFolder, {}}, failure);
  }

  // Reads standard output until the program ends (or the time runs out).
  ProgramRun Finish() {
    ProgramRun run;
    const auto deadline = Clock::now() + kProgramTimeout;
    char buffer[4096];
    for (;;) {
      const long count = mChild.ReadOutput(buffer, sizeof buffer);
      if (count > 0) {
        run.out.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
      if (mChild.HasEnded() && mChild.PeekOutput() != platform::OutputState::kData) break;
      if (Clock::now() > deadline) break;
      mChild.WaitForOutput(100);
    }
    if (mChild.HasEnded() && WIFEXITED(mChild.ExitStatus()))
      run.exitCode = WEXITSTATUS(mChild.ExitStatus());
    run.err = ReadWhole(mErrPath);
    return run;
  }

  // Waits until standard error holds a whole line of the program's own (the toolkit may
  // say things of its own around it); that line.
  std::string WaitForOwnErrorLine() {
    const auto deadline = Clock::now() + kProgramTimeout;
    for (;;) {
      const std::string text = ReadWhole(mErrPath);
      const std::size_t start = text.rfind("zelko: ");
      const std::size_t end = start == std::string::npos ? start : text.find('\n', start);
      if (end != std::string::npos) return text.substr(start, end + 1 - start);
      if (Clock::now() > deadline || mChild.HasEnded()) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  platform::ChildProcess& Child() { return mChild; }

 private:
  static inline int sRuns = 0;
  std::string mFolder;
  std::string mErrPath;
  platform::ChildProcess mChild;
};

// Files the log pane refuses, made in folder: one far over the size limit (sparse, so it
// takes no disk) and one holding NUL bytes. Each name with the reason it is refused.
std::vector<std::pair<std::string, std::string>> RefusedDocuments(const std::string& folder) {
  const std::string huge = "huge.log";
  std::ofstream(folder + "/" + huge).close();
  std::filesystem::resize_file(folder + "/" + huge, std::uintmax_t{1} << 30);
  const std::string binary = "binary.doc";
  std::ofstream(folder + "/" + binary, std::ios::binary) << std::string("log\0\0\0text", 10);
  return {{huge, "larger than 4 MB, the most the log pane opens"},
          {binary, "not a text file: a NUL byte at offset 3"}};
}

TEST_F(CommandLineTest, TheProgramGivesItsUsageAndRefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  const std::string usage = kZelkoUsage;
  const std::vector<Case> cases = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"notes.txt", "-h"}, 0, usage, ""},
      // A toolkit option before it passes through.
      {{"-reverse", "--help"}, 0, usage, ""},
      {{"--bogus"}, 2, "", "zelko: unknown option --bogus\n" + usage},
      {{"-x"}, 2, "", "zelko: unknown option -x\n" + usage},
      {{"a.doc", "b.doc"}, 2, "", "zelko: one file at most, not 2\n" + usage},
      {{"-style"}, 2, "", "zelko: option -style needs a value\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    ProgramRunner program(Folder());
    ASSERT_TRUE(program.Start(c.arguments));
    const ProgramRun run = program.Finish();
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// A file named that is not there, or refused: the program says so on standard error,
// naming the file and the reason, and waits on its message box (which a child cannot be given an
// answer for, so it is ended here; the box itself is checked through the prompt service
// below).
TEST_F(CommandLineTest, TheProgramNamesAFileThatCannotBeOpenedAndWhy) {
  std::vector<std::pair<std::string, std::string>> cases = RefusedDocuments(Folder());
  cases.emplace_back("no such log.doc", "No such file or directory");
  cases.emplace_back("plainword", "No such file or directory");
  for (const auto& [word, reason] : cases) {
    SCOPED_TRACE(word);
    ProgramRunner program(Folder());
    ASSERT_TRUE(program.Start({word}));
    EXPECT_EQ(program.WaitForOwnErrorLine(),
              "zelko: Cannot open the file " + word + " (" + reason + ")\n");
    EXPECT_FALSE(program.Child().HasEnded()) << "it ended without its message box";
    EXPECT_TRUE(program.Child().Terminate());
  }
}

TEST(ZelkoCommandLineTest, ReadsOptionsFilesAndTheToolkitsOptions) {
  using Action = ZelkoCommandLine::Action;
  struct Case {
    QStringList arguments;
    Action action;
    QStringList files;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{}, Action::kStart, {}, ""},
      {{"log.doc"}, Action::kStart, {"log.doc"}, ""},
      {{"-"}, Action::kStart, {"-"}, ""},
      {{"--", "-odd name"}, Action::kStart, {"-odd name"}, ""},
      {{"--", "--help"}, Action::kStart, {"--help"}, ""},
      {{"-platform", "offscreen", "log.doc"}, Action::kStart, {"log.doc"}, ""},
      {{"--style=fusion", "-reverse", "log.doc", "-widgetcount"}, Action::kStart, {"log.doc"}, ""},
      {{"--help"}, Action::kShowUsage, {}, ""},
      {{"log.doc", "-h"}, Action::kShowUsage, {}, ""},
      {{"--bogus", "--help"}, Action::kRefuse, {}, "unknown option --bogus"},
      {{"-x"}, Action::kRefuse, {}, "unknown option -x"},
      {{"--platformx"}, Action::kRefuse, {}, "unknown option --platformx"},
      {{"log.doc", "-style"}, Action::kRefuse, {}, "option -style needs a value"},
      {{"a", "b", "c"}, Action::kRefuse, {}, "one file at most, not 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QStringLiteral(" ")).toStdString());
    const ZelkoCommandLine line = ReadZelkoCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.problem, c.problem);
  }
}

// In the program itself: the start ends at once and the message box names the file and
// the reason, for a file that is missing, a folder, one far too large and one that is no
// text.
TEST_F(CommandLineTest, AFileThatCannotBeOpenedIsNamedInAMessageBox) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {File("missing.doc"), "No such file or directory"},
      {Folder(), "a folder, not a regular file"},
  };
  for (const auto& [name, reason] : RefusedDocuments(Folder()))
    cases.emplace_back(Folder() + "/" + name, reason);
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    StartGroup(Folder());
    prompts.prompts.clear();
    CZelkoApp app({QString::fromStdString(path)});
    const auto start = Clock::now();
    EXPECT_FALSE(app.InitInstance());
    // Generous for a loaded sanitizer build; reading the whole file took minutes.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(prompts.Messages(),
              (std::vector<std::string>{"Cannot open the file " + path + " (" + reason + ")"}));
  }
}

}  // namespace
