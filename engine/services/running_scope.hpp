// Keeps AnalysisRunning raised for the span of a job and restores it afterwards, and counts
// the jobs on their way. A job's waits pump window events, so other commands run in the
// middle of it; those that would destroy or replace what it uses are refused while
// JobOnItsWay, which stays true after the user cleared the flag to stop the job, until the
// job has returned.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/services/log_channel.hpp"

class RaisedAnalysisRunning {
 public:
  RaisedAnalysisRunning();
  ~RaisedAnalysisRunning();
  RaisedAnalysisRunning(const RaisedAnalysisRunning&) = delete;
  RaisedAnalysisRunning& operator=(const RaisedAnalysisRunning&) = delete;

 private:
  std::uint8_t mSaved;
};

// True while AnalysisRunning is raised or a RaisedAnalysisRunning is alive.
bool JobOnItsWay();

// Engine routines that run inside a command that raised AnalysisRunning, but also on their
// own (a test, a fuzz entry), raise it for their span when it is clear, so that a clear
// flag is not taken for a stop; a command's flag and the user's stop stay the command's:
// none of them clears the flag when it ends.
class RaisedWhenIdle {
 public:
  RaisedWhenIdle() {
    if (AnalysisRunning == 0) mRaised.emplace();
  }

 private:
  std::optional<RaisedAnalysisRunning> mRaised;
};
