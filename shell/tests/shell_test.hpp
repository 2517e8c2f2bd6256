// Test support for the window: a fresh group in the test's own folder, scripted prompts,
// a recording opener, and the main frame built as the program builds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/chip/cdf_layout.hpp"
#include "engine/group/group.hpp"
#include "engine/services/log_channel.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "platform/registry.hpp"
#include "platform/tests/temp_folder.hpp"
#include "shell/main_frame.hpp"
#include "shell/testing/scripted_prompts.hpp"
#include "shell/views/frame/analysis_doc.hpp"
#include "shell/views/frame/analysis_view.hpp"
#include "shell/views/frame/left_view.hpp"

// The colours of the log's lines, as LineColour gives them.
inline const QColor kRedLine(255, 0, 0);
inline const QColor kBlueLine(0, 0, 255);
inline const QColor kBlackLine(0, 0, 0);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's registry (the recent-file list) lives in the test's folder, never in
    // the user's profile.
    ::setenv(platform::kRegistryPathVariable, File("registry").c_str(), 1);
    StartGroup(mFolder.Path().string());
  }

  void TearDown() override {
    mFrame.reset();
    mDocument.reset();
    DiscardGroup();
    AnalysisRunning = 0;
    LogEnabled = 1;
    // The chip kind and the chromosome display limits are the program's globals: a test
    // that sets them must not hand them to the next one.
    ArrayType = PmOnly = 0;
    ProbesPerPair = 2;
    chromosome.Threshold.fill(kMissingValueFloat);
    chromosome.Min.fill(kMissingValueFloat);
    chromosome.Max.fill(kMissingValueFloat);
  }

  CMainFrame& OpenFrame() {
    mDocument = std::make_unique<CAnalysisDoc>();
    mFrame = std::make_unique<CMainFrame>(*mDocument);
    mFrame->InitialUpdateFrame();
    mFrame->resize(900, 600);
    mFrame->show();
    return *mFrame;
  }

  std::string Folder() const { return mFolder.Path().string(); }
  std::string File(const char* name) const { return mFolder.File(name); }

  // The log's lines, without the empty line after the last break.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (QTextBlock block = mDocument->Text().begin(); block.isValid(); block = block.next())
      lines.push_back(block.text().toStdString());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  // The colour of the first character of a log line.
  QColor LineColour(int line) const {
    const QTextBlock block = mDocument->Text().findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
  }

  // The log's lines from line `from` on, each with the colour of its first character (none
  // for an empty line).
  std::vector<std::pair<std::string, QColor>> ColouredLinesFrom(std::size_t from) const {
    std::vector<std::pair<std::string, QColor>> lines;
    const std::vector<std::string> all = LogLines();
    for (std::size_t i = from; i < all.size(); ++i)
      lines.emplace_back(all[i], all[i].empty() ? QColor() : LineColour(static_cast<int>(i)));
    return lines;
  }

  static std::vector<std::string> TopLevelLabels(const QTreeWidget& tree) {
    std::vector<std::string> labels;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      labels.push_back(tree.topLevelItem(i)->text(0).toStdString());
    return labels;
  }

  platform::testing::TempFolder mFolder;
  ScriptedPrompts prompts;
  RecordingOpener opener;
  std::unique_ptr<CAnalysisDoc> mDocument;
  std::unique_ptr<CMainFrame> mFrame;
};

// Counts pumped messages while alive.
class PumpCounter {
 public:
  PumpCounter() : mPrevious(SetPumpHook([this] { ++count; })) {}
  ~PumpCounter() { SetPumpHook(mPrevious); }
  int count = 0;

 private:
  std::function<void()> mPrevious;
};

// While alive, long jobs handle the window's events between their steps, as the program
// has them do.
class WindowEventPump {
 public:
  WindowEventPump() : mPrevious(SetPumpHook([] { QCoreApplication::processEvents(); })) {}
  ~WindowEventPump() { SetPumpHook(mPrevious); }
  WindowEventPump(const WindowEventPump&) = delete;
  WindowEventPump& operator=(const WindowEventPump&) = delete;

 private:
  std::function<void()> mPrevious;
};

// The control a dialog names by its resource id ("c1042"); a missing one fails the test.
template <typename T>
T* Control(QWidget& parent, int id) {
  auto* control = parent.findChild<T*>(QStringLiteral("c%1").arg(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// A painted picture holds at least this share of pixels (one in so many) that differ from
// its most common colour, its background.
inline constexpr int kPaintedShare = 1000;

// What the widget shows on the screen: its paint events, and its children's, as the window
// paints them.
inline QImage WindowPicture(QWidget& widget) {
  return widget.grab().toImage();
}

// The pixels of a picture that are not of its most common colour.
inline qsizetype DrawnPixels(const QImage& picture) {
  QHash<QRgb, qsizetype> counts;
  qsizetype background = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      background = std::max(background, ++counts[picture.pixel(x, y)]);
  return static_cast<qsizetype>(picture.width()) * picture.height() - background;
}

// Fails the test when the widget's window paints only its background: a paint that
// returns at once, or a picture of no size.
inline void ExpectWindowPaints(QWidget& widget) {
  const QImage picture = WindowPicture(widget);
  ASSERT_FALSE(picture.isNull()) << widget.objectName().toStdString() << " has no picture";
  EXPECT_GE(DrawnPixels(picture) * kPaintedShare,
            static_cast<qsizetype>(picture.width()) * picture.height())
      << widget.objectName().toStdString() << " paints only its background";
}
