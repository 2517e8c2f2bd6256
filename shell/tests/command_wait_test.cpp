// Commands that wait, and the commands a user can send meanwhile: the outside linkage
// programs (pedstats, then MERLIN) and the R console wait on stand-ins that hold until they
// are told, and while they wait, and again after Escape asked them to stop, every command
// that would close the group or replace the chromosome data, the view or the chromosome
// window is chosen from its menu with the mouse. None may run; a released wait finishes
// with its result files, a stopped one ends its never-ending program and says so in red.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/redirected_process.hpp"
#include "engine/services/running_scope.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "platform/r_server.hpp"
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

struct WaitingCommand {
  const char* name;
  Waiter waiter;
};

constexpr WaitingCommand kWaitingCommands[] = {
    {"pedstats of the linkage analysis", Waiter::kPedstats},
    {"MERLIN of the linkage analysis", Waiter::kMerlin},
    {"a statement of the R console", Waiter::kR},
};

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

  // An executable /bin/sh script.
  static void Script(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
  }

  // Writes the stand-ins: the waiting one says so in the "waiting" file (its process
  // number) and holds until the "release" file appears, or, to be stopped, never ends and
  // ignores the request to end; the other ends at once. MERLIN's output is the table the
  // program reads back, every marker scoring 1.5.
  void WriteStandIns(Waiter waiter, bool neverEnds) {
    const std::string hold =
        "echo $$ > '" + Waiting() + "'\n" +
        (neverEnds ? "trap '' TERM\nwhile :; do sleep 0.05; done\n"
                   : "while [ ! -e '" + Release() + "' ]; do sleep 0.05; done\n");
    const std::string& merlin = TheGroup().Settings().MERLIN_DIR;
    Script(merlin + "/pedstats",
           "echo pedstats stand-in\n" + (waiter == Waiter::kPedstats ? hold : ""));
    Script(merlin + "/merlin",
           "echo merlin stand-in\n" + (waiter == Waiter::kMerlin ? hold : "") +
               "printf 'Phenotype: disease [ALL]\\n==\\nPOSITION Zmean\\n--\\n\\n'\n"
               "sed -n 's/^M //p' \"$2\" | while read m; do echo \"$m 1.5 0.5 0 0 0.5\"; done\n");
  }

  std::string Waiting() const { return File("waiting"); }
  std::string Release() const { return File("release"); }

  // Tries every command of the list from its menu; those that ran.
  std::vector<int> ChooseEach(CMainFrame& frame) {
    std::vector<int> ran;
    for (const int id : kCommandsDuringTheWait)
      if (ChooseMenuItem(frame, frame.Action(id), kMenuCloseWaitMs)) ran.push_back(id);
    if (frame.close()) ran.push_back(ids::kAppExit);
    return ran;
  }

  // Runs start (which waits) and, once the stand-in waits, does what the user does then.
  void OnceWaiting(const std::function<void()>& start, const std::function<void()>& during) {
    QTimer poll;
    poll.setInterval(kWaitPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!fs::exists(Waiting())) return;
      poll.stop();
      during();
    });
    poll.start();
    start();
    poll.stop();
  }

  // Tries the commands, presses Escape when asked to stop and tries them again, then
  // releases a stand-in not stopped.
  void RunWhileTrying(CMainFrame& frame, bool stop, const std::function<void()>& start) {
    mRan.clear();
    mStoppedAt.invalidate();
    OnceWaiting(start, [&] {
      mRan = ChooseEach(frame);
      if (!stop) {
        std::ofstream(Release()) << "go\n";
        return;
      }
      QTest::keyClick(&frame, Qt::Key_Escape);
      // Stopped, but the waiting command has not returned yet.
      for (const int id : ChooseEach(frame)) mRan.push_back(id);
      // The wait goes on once these events are handled.
      mStoppedAt.start();
    });
  }

  // The process number the stand-in left; it must be gone (and reaped) once the run ends.
  pid_t StandInPid() const {
    pid_t pid = 0;
    std::ifstream(Waiting()) >> pid;
    return pid;
  }

  std::string LastLine() const {
    std::vector<std::string> lines = LogLines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.empty() ? std::string() : lines.back();
  }

  bool Logged(std::size_t from, const std::string& line, QColor colour) const {
    for (const auto& [text, shown] : ColouredLinesFrom(from))
      if (text == line && shown == colour) return true;
    return false;
  }

  MerlinFiles mFiles;
  bool mStarted = false;  // the linkage dialog was answered
  std::vector<int> mRan;
  QElapsedTimer mStoppedAt;
  std::vector<std::string> mOtherDialogs;
};

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

TEST_F(CommandWaitTest, NothingThatReplacesWhatAWaitUsesRunsDuringItAndStopEndsTheProgram) {
  CMainFrame& frame = OpenFrame();
  prompts.dialogAnswer = [&](QDialog& dialog) {
    if (auto* linkage = dynamic_cast<LinkageDialog*>(&dialog); linkage != nullptr && !mStarted) {
      mStarted = true;
      dialog.show();
      PressOk(dialog);
      return dialog.result();
    }
    mOtherDialogs.push_back(dialog.windowTitle().toStdString());
    return static_cast<int>(QDialog::Rejected);
  };
  for (const WaitingCommand& waiting : kWaitingCommands) {
    for (const bool stop : {false, true}) {
      SCOPED_TRACE(std::string(waiting.name) + (stop ? ", stopped" : ", released"));
      fs::remove(Waiting());
      fs::remove(Release());
      fs::remove(mFiles.result);
      mOtherDialogs.clear();
      mStarted = false;
      WriteStandIns(waiting.waiter, stop);
      const std::size_t before = LogLines().size();
      const int arrays = TheGroup().NumArrays();
      QWidget* chromosomeView = nullptr;
      std::string rOutput;

      if (waiting.waiter == Waiter::kR) {
        frame.ShowView(VIEW_R);
        auto* view = dynamic_cast<RView*>(frame.RightViews(VIEW_R));
        ASSERT_NE(view, nullptr);
        auto* box = Control<QPlainTextEdit>(*view, RView::kCommandBox);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(
            box, QString::fromStdString("file.create('" + Waiting() + "'); while (!file.exists('" +
                                        Release() + "')) Sys.sleep(0.05)"));
        const std::string shown = view->OutputText().toStdString();
        RunWhileTrying(frame, stop, [&] {
          QTest::mouseClick(Control<QPushButton>(*view, RView::kRunButton), Qt::LeftButton);
        });
        rOutput = view->OutputText().toStdString().substr(shown.size());
        EXPECT_FALSE(view->Running());
      } else {
        frame.ShowView(VIEW_CHROMOSOME);
        chromosomeView = frame.RightViews(VIEW_CHROMOSOME);
        RunWhileTrying(frame, stop, [&] {
          EXPECT_TRUE(ChooseMenuItem(frame, frame.Action(ids::kChroLinkageAnalysis)));
        });
        EXPECT_EQ(frame.RightViews(VIEW_CHROMOSOME), chromosomeView) << "the view stood";
      }

      ASSERT_TRUE(fs::exists(Waiting())) << "the stand-in never waited";
      EXPECT_EQ(mRan, std::vector<int>{}) << "commands that ran during the wait";
      EXPECT_EQ(mOtherDialogs, std::vector<std::string>{});
      EXPECT_EQ(TheGroup().NumArrays(), arrays) << "the group stayed open";
      EXPECT_TRUE(frame.isVisible());
      EXPECT_FALSE(JobOnItsWay());

      if (stop) {
        ASSERT_TRUE(mStoppedAt.isValid());
        EXPECT_LT(mStoppedAt.elapsed(), kStopGraceMs + kStopSlackMs) << "the stop took too long";
        if (waiting.waiter != Waiter::kR) {
          const pid_t pid = StandInPid();
          ASSERT_GT(pid, 0);
          EXPECT_NE(::kill(pid, 0), 0) << "the stand-in is still there";
          EXPECT_TRUE(Logged(before, kUserStopMessage, kRed));
          EXPECT_EQ(LastLine(), "Not completed}");
          EXPECT_FALSE(fs::exists(mFiles.result)) << "nothing half-written";
        } else {
          EXPECT_NE(rOutput.find(platform::kRInterruptedError), std::string::npos) << rOutput;
        }
      } else if (waiting.waiter == Waiter::kR) {
        EXPECT_EQ(rOutput.substr(rOutput.size() - 5), "done\n") << rOutput;
        EXPECT_EQ(rOutput.find("Error"), std::string::npos) << rOutput;
      } else {
        EXPECT_TRUE(Logged(before, "Finished}", kBlue));
        std::ifstream result(mFiles.result);
        std::string text((std::istreambuf_iterator<char>(result)), {});
        EXPECT_NE(text.find("Phenotype: "), std::string::npos) << "the result file is kept";
        const int marker = ChromosomeMarkers(chromosome, 0).front();
        EXPECT_FLOAT_EQ(chromosome.markerStats[static_cast<std::size_t>(marker)].summary[kDataCall],
                        1.5f);
      }
      // Files the programs read stay for the user, whatever became of the run.
      if (waiting.waiter == Waiter::kR) continue;
      for (const std::string& input : {mFiles.ped, mFiles.dat, mFiles.map})
        EXPECT_TRUE(fs::exists(input)) << input;
    }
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
                std::ofstream(Release()) << "go\n";
              });
  EXPECT_EQ(frame.RightViews(VIEW_CHROMOSOME), nullptr);
  EXPECT_TRUE(Logged(before,
                     "  The chromosome view was closed while the analysis ran; its result is not "
                     "shown",
                     kRed));
  EXPECT_EQ(LastLine(), "Not completed}");
  EXPECT_TRUE(fs::exists(mFiles.result));
}

}  // namespace
