// The console program runner: peek, read, show; when the pipe is empty, look whether the
// child has ended, pump, honour a cancel, then wait for output at most one poll interval.
// The peek comes before the end test, so output still in the pipe when the child ends is
// shown before the run stops. A cancel asks the child to end and kills it after a grace,
// reading its last output meanwhile; a chatty child is stopped as a quiet one is.
#include "engine/services/redirected_process.hpp"
#include "platform/system_error.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/services/job_progress.hpp"
#include "engine/services/output_window.hpp"
#include "platform/process.hpp"
#include "platform/text_bytes.hpp"

namespace {

int gStopGraceMs = kStopGraceMs;

}  // namespace

int SetStopGraceMs(int graceMs) {
  return std::exchange(gStopGraceMs, graceMs);
}

CRedirectedProcess::CRedirectedProcess(std::string_view commandLine, OutputWindow& output,
                                       std::string_view workingDir, const std::string& copyFile)
    : mOutput(output), mCommandLine(commandLine), mWorkingDir(workingDir) {
  if (copyFile.empty()) return;
  mCopying = mCopy.Open(copyFile);
  if (!mCopying) mCopyError = mCopy.Error();
}

CRedirectedProcess::CRedirectedProcess(std::vector<std::string> arguments, OutputWindow& output,
                                       std::string_view workingDir, const std::string& copyFile)
    : CRedirectedProcess(std::string_view(), output, workingDir, copyFile) {
  mArguments = std::move(arguments);
}

CRedirectedProcess::~CRedirectedProcess() = default;

void CRedirectedProcess::FinishCopy() {
  if (!mCopying) return;
  mCopying = false;
  // A stopped program's output is cut short; the file it replaces stays.
  if (mCancelled != 0) return;
  if (!mCopy.Commit()) mCopyError = mCopy.Error();
}

bool CRedirectedProcess::StopStep(platform::ChildProcess& child) {
  if (!mStopping && (mCancelled != 0 || (mStopRequested && mStopRequested()))) {
    mCancelled = 1;
    mStopping = true;
    mKillAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(gStopGraceMs);
    if (!child.AskToEnd()) {
      ReportError("Error terminating process.", errno);
      return true;
    }
  }
  if (!mStopping || std::chrono::steady_clock::now() < mKillAt) return false;
  if (child.Terminate())
    AppendOutput(kCancelledText);
  else
    ReportError("Error terminating process.", errno);
  return true;
}

void CRedirectedProcess::Run() {
  platform::SpawnRequest request;
  request.arguments = mArguments.empty() ? platform::SplitCommandLine(mCommandLine) : mArguments;
  request.workingFolder = mWorkingDir;
  platform::ChildProcess child;
  platform::SpawnFailure failure;
  if (request.arguments.empty()) {
    ReportError("Error creating process", ENOENT);
    FinishCopy();
    mOutput.EndOutput();
    return;
  }
  if (!child.Start(request, failure)) {
    ReportError(failure.stage == platform::SpawnFailure::Stage::kPipe ? "Error creating pipe"
                                                                      : "Error creating process",
                failure.error);
    FinishCopy();
    mOutput.EndOutput();
    return;
  }

  char buffer[kRedirectReadBytes + 1];
  for (;;) {
    const platform::OutputState state = child.PeekOutput();
    if (state == platform::OutputState::kFailed) {
      ReportError("PeekNamedPipe fialed", errno);
      break;
    }
    if (state == platform::OutputState::kData) {
      const long count = child.ReadOutput(buffer, kRedirectReadBytes);
      if (count < 0) {
        ReportError("ReadFile fialed", errno);
        break;
      }
      buffer[count] = '\0';
      std::replace(buffer, buffer + count, '\b', ' ');
      // The text ends at its first NUL, like any C string shown in a window.
      std::string_view text(buffer);
      const std::size_t pause = text.find(kPausePrompt);
      if (pause != std::string_view::npos) text = text.substr(0, pause);
      if (!text.empty()) AppendOutput(text);
      PumpPending();
      if (StopStep(child)) break;
      continue;
    }
    // Output written just before the end may arrive between the peek and the end test.
    if (child.HasEnded() && child.PeekOutput() != platform::OutputState::kData) {
      if (!mStopping) break;
      // A stop is over only when the whole group is: a wrapper's first process may obey
      // while its real program tidies up and writes on, or a helper is left behind.
      if (child.GroupHasEnded()) {
        AppendOutput(kCancelledText);
        break;
      }
      PumpPending();
      if (StopStep(child)) break;
      child.WaitForGroupEnd(mPollMs);
      continue;
    }
    PumpPending();
    if (StopStep(child)) break;
    child.WaitForOutput(mPollMs);
  }
  // A child left running after a failed read could fill its pipe and hang for ever; what
  // is left of a stopped group goes too.
  const bool leftRunning = mStopping ? !child.GroupHasEnded() : !child.HasEnded();
  if (leftRunning && !child.Terminate()) ReportError("Error closing process handle.", errno);
  if (!child.CloseOutput()) ReportError("Error closing pipe read handle.", errno);
  FinishCopy();
  mOutput.EndOutput();
}

void CRedirectedProcess::ReportError(std::string_view what, int error) {
  std::string text(what);
  text += "\r\n";
  text += platform::SystemErrorText(error);
  text += "\r\n";
  AppendOutput(text);
}

void CRedirectedProcess::AppendOutput(std::string_view text) {
  mOutput.AppendOutput(text);
  if (mCopying && !mCopy.Write(platform::TextBytes(text))) {
    mCopying = false;
    mCopyError = mCopy.Error();
  }
}

void CRedirectedProcess::PumpPending() {
  Progress().Pump();
}
