// Runs one console program as a child process and shows its standard output and standard
// error, as they come, at the end of an output window, optionally copying the same text
// into a file. The calling thread stays inside Run until the child ends, pumping window
// events at least every poll interval, so the interface stays alive (and may Cancel, or ask
// the job to stop).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replacement.hpp"

class OutputWindow;

// What the child's output is cut at: the pause prompt of a batch file, which waits for a
// key no one can press.
inline constexpr std::string_view kPausePrompt = "Press any key to continue . . .";
inline constexpr const char* kCancelledText =
    "\r\nCancelled.\r\n\r\nProcess terminated successfully.\r\n";
// At most this many bytes of output are taken per read.
inline constexpr std::size_t kRedirectReadBytes = 8191;
inline constexpr int kRedirectPollMs = 100;
// A child asked to end (SIGTERM) has this long to tidy up before its whole group is killed.
inline constexpr int kStopGraceMs = 2000;

// The grace the runs use, kStopGraceMs unless a test shortened it; returns the one before.
int SetStopGraceMs(int graceMs);

// Shortens the grace for a scope, and gives the one before back however the scope ends.
class StopGraceScope {
 public:
  explicit StopGraceScope(int graceMs) : mPrevious(SetStopGraceMs(graceMs)) {}
  ~StopGraceScope() { SetStopGraceMs(mPrevious); }
  StopGraceScope(const StopGraceScope&) = delete;
  StopGraceScope& operator=(const StopGraceScope&) = delete;

 private:
  int mPrevious;
};

namespace platform {
class ChildProcess;
}

class CRedirectedProcess {
 public:
  // The command line is split into words by blanks, double quotes grouping (see
  // platform::SplitCommandLine); the first word names the program, looked up on PATH
  // when it holds no '/'. An empty workingDir keeps the current folder. The copy file
  // takes the place of the old one when the run ends, written whole; a copy that cannot
  // be written is told by CopyError, and the output still goes to the window.
  CRedirectedProcess(std::string_view commandLine, OutputWindow& output,
                     std::string_view workingDir, const std::string& copyFile);
  // The program and its arguments as they are, with nothing split or unquoted.
  CRedirectedProcess(std::vector<std::string> arguments, OutputWindow& output,
                     std::string_view workingDir, const std::string& copyFile);
  virtual ~CRedirectedProcess();
  CRedirectedProcess(const CRedirectedProcess&) = delete;
  CRedirectedProcess& operator=(const CRedirectedProcess&) = delete;

  // Runs the child to its end. Every outcome, errors included, goes to the window.
  virtual void Run();
  // The child's process group is asked to end at the next poll of Run, and killed when
  // anything of it is left after the grace (the child may be a wrapper whose real program,
  // or a helper it started, runs on); Run returns only when nothing of the group is left.
  // The copy is then not put in place.
  virtual void Cancel() { mCancelled = 1; }
  // Run asks at every poll whether the user wants the job stopped, and then cancels.
  void WatchStopRequest(std::function<bool()> stopRequested) {
    mStopRequested = std::move(stopRequested);
  }
  // Whether the run ended the child on a cancel or a stop.
  bool Cancelled() const { return mCancelled != 0; }
  // The system's error number of a copy that could not be written whole; 0 when it was
  // (or none was asked for).
  int CopyError() const { return mCopyError; }

 private:
  // what, a line break, and the system's text for error.
  void ReportError(std::string_view what, int error);
  void AppendOutput(std::string_view text);
  void PumpPending();
  // Asks a child that is to stop to end, and kills it once its grace is over; true when
  // the run is to leave its loop.
  bool StopStep(platform::ChildProcess& child);

  // Puts the copy in place, or keeps why it cannot be.
  void FinishCopy();

  bool mCopying = false;
  int mCopyError = 0;
  platform::FileReplacement mCopy;
  int mCancelled = 0;
  std::function<bool()> mStopRequested;
  bool mStopping = false;  // the child was asked to end
  std::chrono::steady_clock::time_point mKillAt;
  int mPollMs = kRedirectPollMs;
  OutputWindow& mOutput;
  std::string mCommandLine;
  std::vector<std::string> mArguments;  // used as given when not empty
  std::string mWorkingDir;
};
