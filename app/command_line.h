#pragma once

#include <string>
#include <vector>

namespace app {

// What the command line asks for, read before any Qt application exists: a usage error must
// be answered without a display, and in the language of --help.
struct CommandLine {
  enum class Action { kViewer, kDecode, kEncode, kHelp, kHelpAll, kVersion, kUsageError };
  Action action = Action::kViewer;
  // The viewer's FILE (none or one), or a command's IN and OUT: the argument bytes as given.
  std::vector<std::string> files;
  std::string problem;  // kUsageError only: what was wrong, one line
};

// Options may stand anywhere before "--"; everything after it is a file, so a name that
// starts with a dash can be given. Qt's own window options (-platform NAME, -style NAME…)
// are left for the viewer's QApplication, which takes them out of argv itself.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

}  // namespace app
