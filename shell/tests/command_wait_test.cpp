// While pedstats, MERLIN or an R statement waits on a stand-in that holds until told, and
// again after Escape asked it to stop, every command that would close the group or replace
// what the wait uses is chosen from its menu: none may run, and a stopped wait ends its
// never-ending program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/redirected_process.hpp"
#include "engine/services/running_scope.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "platform/r_server.hpp"
#include "platform/tests/process_table.hpp"
#include "shell/dialogs/genome/linkage_dialog.hpp"
#include "shell/resource_ids.hpp"
#include "shell/tests/menu_clicks.hpp"
#include "shell/tests/pedigree_linkage_fixture.hpp"
#include "shell/views/r/r_view.hpp"

namespace {

namespace fs = std::filesystem;

// How long past the grace a stopped program may take to be gone.
constexpr int kStopSlackMs = 4000;
constexpr int kWaitPollMs = 20;
// A chosen item closes its menu before its command runs, so a short look tells.
constexpr int kMenuCloseWaitMs = 100;

enum class Waiter { kPedstats, kMerlin, kR };

// What would close the group, replace the chromosome data or its view, or rewrite the
// settings and data the waiting command reads.
constexpr int kCommandsDuringTheWait[] = {
    ids::kChromosome,    ids::kOpenGroup, ids::kGetExternalData,  ids::kGenome,
    ids::kArrayListFile, ids::kChroEnu,   ids::kChroNextDataType, ids::kChroLinkageAnalysis,
};

class CommandWaitTest : public PedigreeLinkageTest {
 protected:
  void SetUp() override {
    PedigreeLinkageTest::SetUp();
    GroupSettings& s = TheGroup().Settings();
    s.PEDIGREE_FILE = File("pedigree.txt");
    s.CALL_MERLIN = 1;
    s.MERLIN_DIR = File("merlin");
    s.WORKING_DIR = Folder();
    fs::create_directories(s.MERLIN_DIR);
    mFiles = MerlinFileNames(fs::absolute(Folder()).string(), TheGroup().Name());
  }

  // The waiting stand-in leaves its process number in mWaiting and holds until mRelease
  // appears or, to be stopped, never ends and ignores the request to end. MERLIN scores
  // every marker 1.5.
  void WriteStandIns(Waiter waiter, bool neverEnds) {
    const std::string hold =
        "echo $$ > '" + mWaiting + "'\n" +
        (neverEnds ? "trap '' TERM\nwhile :; do sleep 0.05; done\n"
                   : "while [ ! -e '" + mRelease + "' ]; do sleep 0.05; done\n");
    const auto script = [&](const char* name, Waiter as, const std::string& rest) {
      const std::string path = TheGroup().Settings().MERLIN_DIR + "/" + name;
      std::ofstream(path) << "#!/bin/sh\necho stand-in\n" << (waiter == as ? hold : "") << rest;
      ::chmod(path.c_str(), 0755);
    };
    script("pedstats", Waiter::kPedstats, "");
    script("merlin", Waiter::kMerlin,
           "printf 'Phenotype: disease [ALL]\\n==\\nPOSITION Zmean\\n--\\n\\n'\n"
           "sed -n 's/^M //p' \"$2\" | while read m; do echo \"$m 1.5 0.5 0 0 0.5\"; done\n");
  }

  // Chooses every command of the list from its menu, then closes the window; those that ran.
  static void ChooseEach(CMainFrame& frame, std::vector<int>& ran) {
    for (const int id : kCommandsDuringTheWait)
      if (ChooseMenuItem(frame, frame.Action(id), kMenuCloseWaitMs)) ran.push_back(id);
    if (frame.close()) ran.push_back(ids::kAppExit);
  }

  // Runs start, which waits, and once the stand-in waits does what the user does then.
  void OnceWaiting(const std::function<void()>& start, const std::function<void()>& during) {
    QTimer poll;
    poll.setInterval(kWaitPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (fs::exists(mWaiting)) {
        poll.stop();
        during();
      }
    });
    poll.start();
    start();
  }

  bool Logged(std::size_t from, const std::string& line, QColor colour) const {
    return std::ranges::count(ColouredLinesFrom(from), std::pair{line, colour}) > 0;
  }

  std::string LastLine() const {
    std::vector<std::string> lines = LogLines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.empty() ? std::string() : lines.back();
  }

  const std::string mWaiting = File("waiting"), mRelease = File("release");
  MerlinFiles mFiles;
};

TEST_F(CommandWaitTest, NothingThatReplacesWhatAWaitUsesRunsDuringItAndStopEndsTheProgram) {
  CMainFrame& frame = OpenFrame();
  bool started = false;  // the linkage dialog was answered
  std::vector<std::string> otherDialogs;
  prompts.dialogAnswer = [&](QDialog& dialog) {
    if (dynamic_cast<LinkageDialog*>(&dialog) == nullptr || std::exchange(started, true)) {
      otherDialogs.push_back(dialog.windowTitle().toStdString());
      return static_cast<int>(QDialog::Rejected);
    }
    dialog.show();
    PressOk(dialog);
    return dialog.result();
  };
  const char* const names[] = {"pedstats", "MERLIN", "an R statement"};
  for (const Waiter waiter : {Waiter::kPedstats, Waiter::kMerlin, Waiter::kR}) {
    for (const bool stop : {false, true}) {
      SCOPED_TRACE(std::string(names[static_cast<int>(waiter)]) + (stop ? ", stopped" : ""));
      for (const std::string& file : {mWaiting, mRelease, mFiles.result}) fs::remove(file);
      otherDialogs.clear();
      started = false;
      WriteStandIns(waiter, stop);
      std::vector<int> ran;
      QElapsedTimer stoppedAt;
      // Tries the commands; then releases the stand-in, or presses Escape and tries them
      // again while the stopped command has not returned yet.
      const auto during = [&] {
        ChooseEach(frame, ran);
        if (stop) {
          QTest::keyClick(&frame, Qt::Key_Escape);
          ChooseEach(frame, ran);
          stoppedAt.start();
        } else {
          std::ofstream(mRelease) << "go\n";
        }
      };
      const std::size_t before = LogLines().size();
      std::function<void()> start = [&] {
        EXPECT_TRUE(ChooseMenuItem(frame, frame.Action(ids::kChroLinkageAnalysis)));
      };
      const int shownIndex = waiter == Waiter::kR ? VIEW_R : VIEW_CHROMOSOME;
      frame.ShowView(shownIndex);
      auto* const rView = dynamic_cast<RView*>(frame.RightViews(shownIndex));
      if (waiter == Waiter::kR) {
        ASSERT_NE(rView, nullptr);
        auto* box = Control<QPlainTextEdit>(*rView, RView::kCommandBox);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(
            box, QString::fromStdString("file.create('" + mWaiting + "'); while (!file.exists('" +
                                        mRelease + "')) Sys.sleep(0.05)"));
        start = [&] {
          QTest::mouseClick(Control<QPushButton>(*rView, RView::kRunButton), Qt::LeftButton);
        };
      }
      QWidget* const shown = frame.RightViews(shownIndex);
      const qsizetype outputBefore = rView != nullptr ? rView->OutputText().size() : 0;
      OnceWaiting(start, during);
      EXPECT_EQ(frame.RightViews(shownIndex), shown) << "the view stood";
      // Files the programs read stay for the user, whatever became of the run.
      for (const std::string& input : {mFiles.ped, mFiles.dat, mFiles.map})
        EXPECT_TRUE(waiter == Waiter::kR || fs::exists(input)) << input;

      ASSERT_TRUE(fs::exists(mWaiting)) << "the stand-in never waited";
      EXPECT_EQ(ran, std::vector<int>{}) << "commands that ran during the wait";
      EXPECT_EQ(otherDialogs, std::vector<std::string>{});
      EXPECT_FALSE(JobOnItsWay());

      EXPECT_TRUE(!stop ||
                  (stoppedAt.isValid() && stoppedAt.elapsed() < kStopGraceMs + kStopSlackMs))
          << "the stop took too long";
      if (waiter == Waiter::kR) {
        EXPECT_FALSE(rView->Running());
        const std::string rOutput = rView->OutputText().mid(outputBefore).toStdString();
        EXPECT_TRUE(stop
                        ? rOutput.find(platform::kRInterruptedError) != std::string::npos
                        : rOutput.ends_with("done\n") && rOutput.find("Error") == std::string::npos)
            << rOutput;
      } else if (stop) {
        pid_t pid = 0;
        std::ifstream(mWaiting) >> pid;
        ASSERT_GT(pid, 0);
        EXPECT_NE(::kill(pid, 0), 0) << "the stand-in is still there";
        EXPECT_TRUE(Logged(before, kUserStopMessage, kRedLine));
        EXPECT_EQ(LastLine(), "Not completed}");
        EXPECT_FALSE(fs::exists(mFiles.result)) << "nothing half-written";
      } else {
        EXPECT_TRUE(Logged(before, "Finished}", kBlueLine));
        EXPECT_TRUE(fs::exists(mFiles.result)) << "the result file is kept";
        const int marker = ChromosomeMarkers(chromosome, 0).front();
        EXPECT_FLOAT_EQ(chromosome.markerStats[static_cast<std::size_t>(marker)].summary[kDataCall],
                        1.5f);
      }
    }
  }
}

// How the user stops the job.
enum class StopRoad { kEscape, kStopMenu, kEscapeAfterAMenu };

// MERLIN is a wrapper whose first process obeys the request to end while the real program
// tidies up past the grace and then writes the result, and a helper it started in the
// background ignores the request and writes the result in its own time (the kinds one by
// one are the runner's loop). It is stopped by Escape, by Stop Analysis from its menu, and
// by Escape after a menu was opened with Alt and a letter and closed with Escape (which
// only closes the menu); every process of the group is gone when the command has
// returned, and no result lands afterwards.
TEST_F(CommandWaitTest, AStopEndsEveryProcessOfAWrappedProgramWhateverTheRoad) {
  constexpr int kGraceMs = 300;
  constexpr int kTidyUpMs = 600;
  constexpr int kLateSlackMs = 200;
  const StopGraceScope grace(kGraceMs);
  CMainFrame& frame = OpenFrame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    PressOk(dialog);
    return dialog.result();
  };
  const std::string merlinDir = TheGroup().Settings().MERLIN_DIR;
  const std::string pids = File("pids");
  const auto writeScript = [&](const std::string& name, const std::string& body) {
    const std::string path = merlinDir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\necho $$ >> '" << pids << "'\n" << body;
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const auto pause = [](int ms) {
    return "i=0; while [ $i -lt " + std::to_string(ms / 50) +
           " ]; do sleep 0.05; i=$((i+1)); done\n";
  };
  const std::string writeLate = pause(kTidyUpMs) + "echo late > \"" + mFiles.result + "\"\n";
  writeScript("pedstats", "echo stand-in\n");
  // The helper says it waits once it has turned the request away.
  const std::string helper =
      writeScript("helper", "trap '' TERM\ntouch \"" + mWaiting + "\"\n" + writeLate);
  const std::string real =
      writeScript("real", "trap '" + writeLate + "exit' TERM\n'" + helper + "' &\nwait\n");
  writeScript("merlin", "'" + real + "'\n");
  QWindow* const window = frame.windowHandle();
  for (const StopRoad road :
       {StopRoad::kEscape, StopRoad::kStopMenu, StopRoad::kEscapeAfterAMenu}) {
    SCOPED_TRACE("road " + std::to_string(static_cast<int>(road)));
    for (const std::string& file : {mWaiting, mFiles.result, pids}) fs::remove(file);
    // The log the stopped run brought into the right pane makes way again.
    frame.ShowView(VIEW_CHROMOSOME);
    bool menuTookTheFirstEscape = road != StopRoad::kEscapeAfterAMenu;
    const auto stop = [&] {
      switch (road) {
        case StopRoad::kEscape:
          QTest::keyClick(window, Qt::Key_Escape);
          return;
        case StopRoad::kStopMenu:
          EXPECT_TRUE(ChooseMenuItem(frame, frame.Action(ids::kStopAnalysis)));
          return;
        case StopRoad::kEscapeAfterAMenu: {
          QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
          EXPECT_TRUE(
              QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
          QTest::keyClick(window, Qt::Key_Escape);
          EXPECT_TRUE(
              QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
          menuTookTheFirstEscape = AnalysisRunning != 0;
          QTest::keyClick(window, Qt::Key_Escape);
          return;
        }
      }
    };
    const std::size_t before = LogLines().size();
    QElapsedTimer stoppedAt;
    OnceWaiting(
        [&] { EXPECT_TRUE(ChooseMenuItem(frame, frame.Action(ids::kChroLinkageAnalysis))); },
        [&] {
          stop();
          stoppedAt.start();
        });
    ASSERT_TRUE(fs::exists(mWaiting)) << "the stand-in never waited";
    EXPECT_TRUE(menuTookTheFirstEscape);
    EXPECT_FALSE(JobOnItsWay());
    EXPECT_TRUE(stoppedAt.isValid() && stoppedAt.elapsed() < kGraceMs + kStopSlackMs);
    EXPECT_TRUE(Logged(before, kUserStopMessage, kRedLine));
    EXPECT_EQ(LastLine(), "Not completed}");
    std::ifstream members(pids);
    int count = 0;
    for (pid_t pid = 0; members >> pid; ++count)
      EXPECT_FALSE(platform::testing::ProcessRuns(pid)) << pid << " runs on";
    EXPECT_EQ(count, 4) << "pedstats, the wrapper, its real program and the helper";
    // Past the time a survivor would take to write its result.
    QTest::qWait(
        static_cast<int>(std::max<qint64>(0, kTidyUpMs + kLateSlackMs - stoppedAt.elapsed())));
    EXPECT_FALSE(fs::exists(mFiles.result)) << "a result landed after the stop";
  }
}

// A road the rules do not know closes the chromosome view while MERLIN waits: the command
// ends in red without touching the view, and MERLIN's result stays.
TEST_F(CommandWaitTest, AViewClosedUnderTheWaitIsLeftAlone) {
  CMainFrame& frame = OpenFrame();
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    PressOk(dialog);
    return dialog.result();
  };
  WriteStandIns(Waiter::kMerlin, false);
  frame.ShowView(VIEW_CHROMOSOME);
  const std::size_t before = LogLines().size();
  OnceWaiting([&] { EXPECT_TRUE(frame.OnCommand(ids::kChroLinkageAnalysis)); },
              [&] {
                frame.DestroyRightView(VIEW_CHROMOSOME);
                std::ofstream(mRelease) << "go\n";
              });
  EXPECT_EQ(frame.RightViews(VIEW_CHROMOSOME), nullptr);
  EXPECT_TRUE(Logged(before,
                     "  The chromosome view was closed while the analysis ran; its result is not "
                     "shown",
                     kRedLine));
  EXPECT_EQ(LastLine(), "Not completed}");
  EXPECT_TRUE(fs::exists(mFiles.result));
}

}  // namespace
