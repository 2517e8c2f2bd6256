// Test support: the choices of a dialog that starts a job, each set through its widget as
// a user sets it, OK pressed, the command run, and what the run produced compared with the
// run of the untouched dialog. A choice that reaches its job changes the result; a row
// that says why its choice cannot show here must leave the result as it was.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/testing/scripted_prompts.hpp"

struct ChoiceRow {
  ChoiceRow(std::string choiceShown, std::function<void(QDialog&)> setIt,
            std::function<void(const std::string&)> checkIt = {}, std::string noEffectWhy = {})
      : choice(std::move(choiceShown)),
        set(std::move(setIt)),
        check(std::move(checkIt)),
        noEffect(std::move(noEffectWhy)) {}

  std::string choice;                 // the choice as the dialog shows it
  std::function<void(QDialog&)> set;  // real clicks and keys on the dialog's controls
  // What the result must hold besides differing from the untouched run; may be empty.
  std::function<void(const std::string& result)> check;
  std::string noEffect;  // why the choice changes nothing in this case; empty when it must
};

struct ChoiceTable {
  std::function<void()> reset = {};            // state back as before the first run
  std::function<void(QDialog&)> prepare = {};  // what every run of the table sets first
  std::function<bool()> run = {};              // the command; the runner answers its dialog
  std::function<std::string()> result = {};    // what the run produced, as text
  std::vector<ChoiceRow> rows = {};
  // Answers a dialog that a control of the table's dialog opens; without it such a dialog
  // is cancelled.
  std::function<int(QDialog&)> inner = {};
};

// How much of a result a failure shows.
inline constexpr std::size_t kShownResult = 400;

// Clicks a control as a user does: a check box or radio button on its box, whose row may
// stretch far beyond its text, anything else in its middle.
inline void ClickChoice(QWidget& control) {
  const bool box = qobject_cast<QCheckBox*>(&control) != nullptr ||
                   qobject_cast<QRadioButton*>(&control) != nullptr;
  QTest::mouseClick(
      &control, Qt::LeftButton, {},
      box ? QPoint(control.height() / 2, control.height() / 2) : control.rect().center());
}

// Presses the dialog's OK button with the mouse.
inline void PressOkButton(QDialog& dialog) {
  auto* box = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr) << dialog.objectName().toStdString();
  QPushButton* ok = box->button(QDialogButtonBox::Ok);
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
}

// The text of a file, empty when there is none.
inline std::string TextOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Formats a list of numbers, so that tables and curves compare as text.
template <typename Values>
std::string NumbersText(const Values& values) {
  std::ostringstream text;
  text.precision(9);
  for (const auto& value : values) text << value << ' ';
  return text.str();
}

// Runs the table: the untouched run first, then one run per row, the command's dialog
// answered through the scripted prompts.
inline void RunChoiceTable(const ChoiceTable& table, ScriptedPrompts& prompts) {
  const auto runWith = [&](const std::function<void(QDialog&)>& set) {
    if (table.reset) table.reset();
    int depth = 0;
    prompts.dialogAnswer = [&](QDialog& dialog) {
      if (depth > 0) return table.inner ? table.inner(dialog) : int(QDialog::Rejected);
      const struct Nested {
        int& depth;
        explicit Nested(int& d) : depth(++d) {}
        ~Nested() { --depth; }
      } nested(depth);
      dialog.show();
      if (table.prepare) table.prepare(dialog);
      if (set) set(dialog);
      PressOkButton(dialog);
      return dialog.result();
    };
    EXPECT_TRUE(table.run());
    prompts.dialogAnswer = {};
    return table.result();
  };
  const std::string untouched = runWith({});
  for (const ChoiceRow& row : table.rows) {
    SCOPED_TRACE(row.choice);
    const std::string result = runWith(row.set);
    if (row.noEffect.empty())
      EXPECT_TRUE(result != untouched)
          << "the choice does not reach its job: " << result.substr(0, kShownResult);
    else
      EXPECT_TRUE(result == untouched) << row.noEffect << ", yet:\n"
                                       << result.substr(0, kShownResult) << "\ninstead of\n"
                                       << untouched.substr(0, kShownResult);
    if (row.check) row.check(result);
  }
}
