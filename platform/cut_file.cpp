#include "platform/cut_file.hpp"

namespace platform {

std::string CutFileText(std::string_view path, std::uint64_t declared, std::string_view items,
                        std::uint64_t found) {
  std::string text(path);
  text += " is cut short: it declares ";
  text += std::to_string(declared);
  text += ' ';
  text += items;
  text += " but holds ";
  text += std::to_string(found);
  return text;
}

std::string HeaderLacksText(std::string_view path, std::string_view key) {
  std::string text(path);
  text += " is cut short in its header: it gives no ";
  text += key;
  return text;
}

std::string EndsBeforeText(std::string_view path, std::string_view part) {
  std::string text(path);
  text += " is cut short: it ends before its ";
  text += part;
  return text;
}

std::string DeclaresNoneText(std::string_view path, std::string_view items, std::string_view key) {
  std::string text(path);
  text += " declares no ";
  text += items;
  text += ": its ";
  text += key;
  text += " is 0";
  return text;
}

std::string LastLineCutText(std::string_view path) {
  std::string text(path);
  text += " is cut short: its last line has no line end";
  return text;
}

}  // namespace platform
