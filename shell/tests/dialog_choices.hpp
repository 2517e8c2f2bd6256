// Test support: a dialog's choices tried one row at a time, each set through its widget with
// the mouse and the keyboard as a user sets it, OK pressed, the command run to its end and
// its result (a file, the log, a view) judged. A row whose choice reaches its job must
// change the result from the one the dialog gives as it opens and pass its own check; a row
// that names why its choice has no effect must leave that result as it was.
//
// A table is a few lines: how the command runs, what its result is, the steps every run
// takes (a dialog that needs a subject before OK) and one row per choice.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/testing/scripted_prompts.hpp"

namespace dialog_choices {

// One thing a user does in the dialog.
struct Step {
  enum class Kind {
    kClick,  // a button, check box or radio button: a mouse click (a box on its square)
    kType,   // an edit field: its text replaced by typing `text`
    kPick,   // a combo box: the entry `text` reached with the arrow keys
    kRow,    // a list: row `row` clicked
    kFile,   // a button that asks for a file: clicked, and the file prompt answered `text`
    kCall,   // anything else, done by `call` on the dialog
  };
  Kind kind = Kind::kClick;
  int control = 0;  // the resource id: the control is named "c<id>"
  std::string text;
  int row = 0;
  std::function<void(QDialog&)> call;
  // The control is looked for inside the widget of this id (a page of a tabbed dialog whose
  // pages reuse ids); 0 for the whole dialog.
  int within = 0;
  // Keys held down during a click (Ctrl adds a list row to the selection).
  Qt::KeyboardModifiers keys = {};
};

inline Step Click(int id) {
  return {Step::Kind::kClick, id, {}, 0, {}};
}
inline Step Type(int id, std::string text) {
  return {Step::Kind::kType, id, std::move(text), 0, {}};
}
inline Step Pick(int id, std::string entry) {
  return {Step::Kind::kPick, id, std::move(entry), 0, {}};
}
inline Step ClickListRow(int id, int row) {
  return {Step::Kind::kRow, id, {}, row, {}};
}
inline Step ChooseFile(int id, std::string path) {
  return {Step::Kind::kFile, id, std::move(path), 0, {}};
}
inline Step Do(std::function<void(QDialog&)> call) {
  return {Step::Kind::kCall, 0, {}, 0, std::move(call)};
}
// A click on a list row with keys held down.
inline Step ClickListRow(int id, int row, Qt::KeyboardModifiers keys) {
  Step step = ClickListRow(id, row);
  step.keys = keys;
  return step;
}
// The step on the control of that id inside the page (or other widget) of id container.
inline Step Within(int container, Step step) {
  step.within = container;
  return step;
}

// The expectation a row has of the result, with what it found when it fails.
using Check = std::function<::testing::AssertionResult(const std::string& result)>;

inline Check Contains(std::string text) {
  return [text = std::move(text)](const std::string& result) {
    if (result.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "lacks \"" << text << "\" in:\n" << result;
  };
}
inline Check Lacks(std::string text) {
  return [text = std::move(text)](const std::string& result) {
    if (result.find(text) == std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds \"" << text << "\" in:\n" << result;
  };
}
// Every check passes.
inline Check All(std::vector<Check> checks) {
  return [checks = std::move(checks)](const std::string& result) {
    for (const Check& check : checks) {
      ::testing::AssertionResult passed = check(result);
      if (!passed) return passed;
    }
    return ::testing::AssertionSuccess();
  };
}

struct Row {
  Row(std::string what, std::vector<Step> taken, Check check = {}, std::string without = {},
      std::function<void()> first = {})
      : choice(std::move(what)),
        steps(std::move(taken)),
        expect(std::move(check)),
        noEffect(std::move(without)),
        before(std::move(first)) {}

  std::string choice;            // what the row tries, for the failure message
  std::vector<Step> steps;       // after the table's common steps
  Check expect;                  // on the result; empty for a choice without effect
  std::string noEffect;          // why the choice leaves the result as it is
  std::function<void()> before;  // the state this row needs beyond the table's
};

struct Table {
  std::function<void()> prepare;        // before every run: the state the rows start from
  std::function<void()> run;            // runs the command, whose dialog the runner answers
  std::function<std::string()> result;  // what the run left, in a form rows can check
  std::vector<Step> common;             // taken in every run before the row's steps
  // Answers to the dialogs a step opens from the dialog, by object name ("c<id>").
  std::map<std::string, std::function<int(QDialog&)>> nested;
};

// The whole text of a file; "<no file>" when there is none.
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<no file>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Brings the tab of a tabbed dialog that holds the control to the front by clicking it.
inline void ShowTabHolding(QWidget& control) {
  for (QWidget* page = &control; page != nullptr; page = page->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs == nullptr) continue;
    const int index = tabs->indexOf(page);
    if (index >= 0 && tabs->currentIndex() != index)
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                        tabs->tabBar()->tabRect(index).center());
  }
}

// A check box or radio button on its square, any other button in its middle.
inline void ClickButton(QAbstractButton& button) {
  const bool box = qobject_cast<QCheckBox*>(&button) != nullptr ||
                   qobject_cast<QRadioButton*>(&button) != nullptr;
  QTest::mouseClick(
      &button, Qt::LeftButton, {},
      box ? QPoint(button.height() / 2, button.height() / 2) : button.rect().center());
}

inline void TakeStep(ScriptedPrompts& prompts, QDialog& dialog, const Step& step) {
  if (step.kind == Step::Kind::kCall) {
    step.call(dialog);
    return;
  }
  QWidget* scope = &dialog;
  if (step.within != 0) {
    scope = dialog.findChild<QWidget*>(QStringLiteral("c%1").arg(step.within));
    ASSERT_NE(scope, nullptr) << "no container " << step.within;
  }
  auto* control = scope->findChild<QWidget*>(QStringLiteral("c%1").arg(step.control));
  ASSERT_NE(control, nullptr) << "no control " << step.control;
  ShowTabHolding(*control);
  ASSERT_TRUE(control->isVisible()) << "control " << step.control << " is not on the screen";
  // A disabled control is clicked all the same, as a user may: nothing changes.
  switch (step.kind) {
    case Step::Kind::kFile:
      prompts.fileAnswers.push_back(step.text);
      [[fallthrough]];
    case Step::Kind::kClick: {
      auto* button = qobject_cast<QAbstractButton*>(control);
      ASSERT_NE(button, nullptr) << step.control << " is no button";
      ClickButton(*button);
      break;
    }
    case Step::Kind::kType: {
      auto* edit = qobject_cast<QLineEdit*>(control);
      ASSERT_NE(edit, nullptr) << step.control << " is no edit field";
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, QString::fromStdString(step.text));
      break;
    }
    case Step::Kind::kPick: {
      auto* combo = qobject_cast<QComboBox*>(control);
      ASSERT_NE(combo, nullptr) << step.control << " is no combo box";
      const int target = combo->findText(QString::fromStdString(step.text));
      ASSERT_GE(target, 0) << step.control << " has no entry " << step.text;
      combo->setFocus();
      while (combo->currentIndex() > target) QTest::keyClick(combo, Qt::Key_Up);
      while (combo->currentIndex() < target) QTest::keyClick(combo, Qt::Key_Down);
      break;
    }
    case Step::Kind::kRow: {
      auto* list = qobject_cast<QListWidget*>(control);
      ASSERT_NE(list, nullptr) << step.control << " is no list";
      ASSERT_LT(step.row, list->count());
      list->scrollToItem(list->item(step.row));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, step.keys,
                        list->visualItemRect(list->item(step.row)).center());
      break;
    }
    case Step::Kind::kCall:
      break;
  }
  QApplication::processEvents();
}

// Shows the dialog, takes the steps and presses OK; a refused OK fails the row.
inline int AnswerWithSteps(ScriptedPrompts& prompts, QDialog& dialog,
                           const std::vector<const std::vector<Step>*>& steps) {
  dialog.show();
  for (const std::vector<Step>* list : steps)
    for (const Step& step : *list) {
      TakeStep(prompts, dialog, step);
      if (::testing::Test::HasFatalFailure()) return QDialog::Rejected;
    }
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  QAbstractButton* ok = buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr;
  if (ok == nullptr) {
    ADD_FAILURE() << "the dialog has no OK button";
    return QDialog::Rejected;
  }
  const std::size_t messages = prompts.Messages().size();
  ClickButton(*ok);
  if (dialog.isVisible()) {
    const std::vector<std::string> said = prompts.Messages();
    ADD_FAILURE() << "OK was refused"
                  << (said.size() > messages ? ": " + said.back() : std::string());
    dialog.reject();
  }
  return dialog.result();
}

// Runs the table once with the row's steps (none for the dialog as it opens); the result.
inline std::string RunOnce(ScriptedPrompts& prompts, const Table& table, const Row* row) {
  if (table.prepare) table.prepare();
  if (row != nullptr && row->before) row->before();
  int depth = 0;
  const std::vector<Step> none;
  prompts.dialogAnswer = [&](QDialog& dialog) {
    const auto nested = table.nested.find(dialog.objectName().toStdString());
    if (depth > 0 || nested != table.nested.end()) {
      if (nested == table.nested.end()) {
        ADD_FAILURE() << "no answer for " << dialog.objectName().toStdString();
        return static_cast<int>(QDialog::Rejected);
      }
      return nested->second(dialog);
    }
    ++depth;
    const int answer =
        AnswerWithSteps(prompts, dialog, {&table.common, row != nullptr ? &row->steps : &none});
    --depth;
    return answer;
  };
  table.run();
  prompts.dialogAnswer = nullptr;
  return table.result();
}

// Every row against the result of the dialog as it opens.
inline void RunRows(ScriptedPrompts& prompts, const Table& table, const std::vector<Row>& rows) {
  const std::string baseline = RunOnce(prompts, table, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE("choice: " + row.choice);
    const std::string result = RunOnce(prompts, table, &row);
    if (::testing::Test::HasFatalFailure()) return;
    if (!row.noEffect.empty()) {
      EXPECT_FALSE(row.expect) << "a row without effect has no check of its own";
      EXPECT_EQ(result, baseline) << "said to have no effect: " << row.noEffect;
      continue;
    }
    EXPECT_NE(result, baseline) << "the choice did not reach its job";
    if (row.expect) {
      EXPECT_TRUE(row.expect(result));
    } else {
      ADD_FAILURE() << "a row with an effect checks it";
    }
  }
}

}  // namespace dialog_choices
