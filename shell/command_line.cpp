// The program's command line.
#include "shell/command_line.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

namespace {

// The toolkit's options that take the next argument (or "=value") as their value, and
// those that take none. Either may be written with one dash or two.
constexpr std::array<std::string_view, 14> kToolkitValueOptions = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowtitle",    "title",
    "qwindowicon",     "icon",
    "session",         "style",
    "stylesheet",      "display"};
constexpr std::array<std::string_view, 2> kToolkitFlags = {"reverse", "widgetcount"};

bool Listed(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The option's name without its dashes and any "=value".
std::string_view OptionName(std::string_view option) {
  option.remove_prefix(option.starts_with("--") ? 2 : 1);
  return option.substr(0, option.find('='));
}

}  // namespace

ZelkoCommandLine ReadZelkoCommandLine(const QStringList& arguments) {
  ZelkoCommandLine line;
  const auto refuse = [&line](std::string problem) {
    line.action = ZelkoCommandLine::Action::kRefuse;
    line.problem = std::move(problem);
    line.files.clear();
    return line;
  };
  bool optionsEnded = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const std::string text = argument.toStdString();
    // A lone dash is a name like any other.
    if (optionsEnded || text.size() < 2 || text[0] != '-') {
      line.files.push_back(argument);
      continue;
    }
    if (text == "--") {
      optionsEnded = true;
      continue;
    }
    if (text == "--help" || text == "-h") {
      line.action = ZelkoCommandLine::Action::kShowUsage;
      line.files.clear();
      return line;
    }
    const std::string_view name = OptionName(text);
    if (Listed(kToolkitFlags, name)) continue;
    if (Listed(kToolkitValueOptions, name)) {
      if (text.find('=') != std::string::npos) continue;
      if (i + 1 >= arguments.size()) return refuse("option " + text + " needs a value");
      ++i;
      continue;
    }
    return refuse("unknown option " + text);
  }
  // One document at a time: a second file would be dropped without a word.
  if (line.files.size() > 1)
    return refuse("one file at most, not " + std::to_string(line.files.size()));
  return line;
}

int EndOnCommandLine(const ZelkoCommandLine& line) {
  switch (line.action) {
    case ZelkoCommandLine::Action::kShowUsage:
      std::fputs(kZelkoUsage, stdout);
      return kExitUsageAsked;
    case ZelkoCommandLine::Action::kRefuse:
      std::fprintf(stderr, "zelko: %s\n", line.problem.c_str());
      std::fputs(kZelkoUsage, stderr);
      return kExitBadCommandLine;
    case ZelkoCommandLine::Action::kStart:
      break;
  }
  return kExitUsageAsked;
}

std::string CannotOpenFileMessage(const std::string& path, const platform::ReadFailure& failure) {
  return platform::WithReadFailure("Cannot open the file " + path, failure);
}
