/*
 * Sorts the arguments in one pass into file names, the program's own switches and Qt's options,
 * and only then picks an action from what was gathered. An unknown option or a missing value ends
 * the pass at once as a usage error, so it wins even over a help switch seen earlier. After the
 * pass, help and version come before any command, and a single word that is no command is the
 * viewer's file.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

#include "app/texts.h"

namespace app {
namespace {

// The generic options QGuiApplication and QApplication read, with a value or without one.
// Qt takes them with one dash or two.
constexpr std::string_view kQtOptionsWithValue[] = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount"};

// Brings "--style" to the one-dash spelling of the tables; "-style" comes back unchanged.
std::string_view AsQtOption(std::string_view argument) {
  if (argument.starts_with("--")) argument.remove_prefix(1);
  return argument;
}

template <std::size_t kCount>
bool Contains(const std::string_view (&list)[kCount], std::string_view word) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

CommandLine Problem(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[]) {
  std::vector<std::string> positional;
  bool help = false, help_all = false, version = false;
  bool files_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" counts as a file name, and after "--" so does everything, even a second "--".
    if (files_only || !argument.starts_with('-') || argument == "-") {
      positional.emplace_back(argument);
    } else if (argument == "--") {
      files_only = true;
    } else if (argument == "-h" || argument == "--help") {
      help = true;
    } else if (argument == "--help-all") {
      help_all = true;
    } else if (argument == "-v" || argument == "--version") {
      version = true;
    } else if (Contains(kQtFlags, AsQtOption(argument))) {
    } else if (Contains(kQtOptionsWithValue, AsQtOption(argument))) {
      // The value is skipped unread, so "-style -h" does not ask for help.
      if (++i == argc) return Problem(Line(LineId::kMissingValue, {argument}));
    } else {
      return Problem(Line(LineId::kUnknownOption, {argument}));
    }
  }

  CommandLine line;
  if (help_all || help || version) {
    line.action = help_all ? CommandLine::Action::kHelpAll
                  : help   ? CommandLine::Action::kHelp
                           : CommandLine::Action::kVersion;
    return line;
  }
  const std::string command = positional.empty() ? std::string() : positional.front();
  if (command == "decode" || command == "encode") {
    // Three counts the command word itself and its two files.
    if (positional.size() != 3) {
      return Problem(Line(command == "decode" ? LineId::kDecodeTakes : LineId::kEncodeTakes));
    }
    line.action = command == "decode" ? CommandLine::Action::kDecode : CommandLine::Action::kEncode;
    line.files.assign(positional.begin() + 1, positional.end());
    return line;
  }
  if (positional.size() > 1) return Problem(Line(LineId::kViewerShowsOne));
  // The action is still the default, kViewer.
  line.files = std::move(positional);
  return line;
}

}  // namespace app
