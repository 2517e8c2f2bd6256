// The raised stop flag and the count of jobs on their way.
#include "engine/services/running_scope.hpp"

namespace {

int gJobsOnTheirWay = 0;

}  // namespace

RaisedAnalysisRunning::RaisedAnalysisRunning() : mSaved(AnalysisRunning) {
  AnalysisRunning = 1;
  ++gJobsOnTheirWay;
}

RaisedAnalysisRunning::~RaisedAnalysisRunning() {
  --gJobsOnTheirWay;
  AnalysisRunning = mSaved;
}

bool JobOnItsWay() {
  return AnalysisRunning != 0 || gJobsOnTheirWay > 0;
}
