// Program start: the codec commands, or (with no command, or with a FILE) the viewer.
#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/decode_command.h"
#include "app/encode_command.h"
#include "app/qt_messages.h"
#include "app/standard_output.h"
#include "app/texts.h"
#include "ui/application.h"
#include "ui/display_start.h"
#include "ui/frm_main.h"

namespace {

// As coreutils answer one: what was wrong, and where the help is, not the help itself.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "%s\n", app::Line(app::LineId::kUsage, {problem}).c_str());
  return 2;
}

void NameApplication() {
  QCoreApplication::setApplicationName("lumikett");
  QCoreApplication::setApplicationVersion(LUMIKETT_VERSION);
}

// The help and the version are the program's own text, every line of it, rather than Qt's
// parser's, whose options lines speak in another voice (and whose full help would list the
// options of a QCoreApplication, none of which the viewer takes).
int Show(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return 0;
}

// Everything but the viewer runs without the window system, and before any translation
// is installed, so that every line the command line prints is in English.
int RunWithoutDisplay(int argc, char* argv[], const app::CommandLine& line) {
  switch (line.action) {
    case app::CommandLine::Action::kHelp: return Show(app::Line(app::LineId::kHelp));
    case app::CommandLine::Action::kHelpAll:
      return Show(app::Line(app::LineId::kHelp) + app::Line(app::LineId::kWindowSystemOptions));
    case app::CommandLine::Action::kVersion: return Show(app::Line(app::LineId::kVersion, {LUMIKETT_VERSION}));
    case app::CommandLine::Action::kUsageError:
    case app::CommandLine::Action::kViewer: return Usage(line.problem);
    case app::CommandLine::Action::kDecode:
    case app::CommandLine::Action::kEncode: break;
  }
  app::KeepQtMessagesOffTheCommandLine();
  QCoreApplication application(argc, argv);
  NameApplication();
  if (line.action == app::CommandLine::Action::kDecode) {
    return app::RunDecodeCommand(line.files[0], line.files[1], std::cerr);
  }
  return app::RunEncodeCommand(line.files[0], line.files[1], std::cerr);
}

int RunViewer(int argc, char* argv[], const app::CommandLine& line) {
  ui::PrepareEnvironment(argc, argv);
  const std::unique_ptr<QApplication> application =
      ui::OpenDisplay(argc, argv,
                      {app::Line(app::LineId::kCannotOpenDisplay), app::Line(app::LineId::kNoDisplayNamed),
                       app::Line(app::LineId::kDisplayNotSet), app::Line(app::LineId::kNoPlatformReason)});
  NameApplication();
  ui::Session session(*application);
  ui::FrmMain window;
  if (line.files.empty()) {
    window.show();
  } else {
    window.StartWith(line.files.front());
  }
  return application->exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  app::FailOnStandardOutputErrors();
  const app::CommandLine line = app::ParseCommandLine(argc, argv);
  return line.action == app::CommandLine::Action::kViewer ? RunViewer(argc, argv, line)
                                                          : RunWithoutDisplay(argc, argv, line);
}
