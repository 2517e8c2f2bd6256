// The program: its command line read, the group starts in the current folder, then the
// window.
#include <QApplication>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "engine/group/group.hpp"
#include "shell/command_line.hpp"
#include "shell/zelko_app.hpp"

int main(int argc, char** argv) {
  // Read before the toolkit starts, so that the usage text needs no display.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  const ZelkoCommandLine line = ReadZelkoCommandLine(arguments);
  if (line.action != ZelkoCommandLine::Action::kStart) return EndOnCommandLine(line);

  // The current folder is the home of the group settings, as it was before the window.
  std::error_code error;
  const std::filesystem::path home = std::filesystem::current_path(error);
  StartGroup(error ? std::string(".") : home.string());

  QApplication application(argc, argv);
  // Numbers are read and written in the C locale whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");

  CZelkoApp zelko(line.files);
  if (!zelko.InitInstance()) {
    zelko.ExitInstance();
    return kExitStartFailed;
  }
  const int result = QApplication::exec();
  zelko.ExitInstance();
  return result;
}
