// Program start: the codec commands, or (with no command, or with a FILE) the viewer.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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

// QCommandLineParser has no place for text after its lists, so the end of options and the
// exit statuses, which the manual page also gives, are added here.
QString HelpText(const QCommandLineParser& parser) {
  return parser.helpText() + "\n" + QString::fromStdString(app::Line(app::LineId::kHelpEnd));
}

// As coreutils answer one: what was wrong, and where the help is, not the help itself.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "%s\n", app::Line(app::LineId::kUsage, {problem}).c_str());
  return 2;
}

void Describe(QCommandLineParser& parser) {
  const auto line = [](app::LineId id) { return QString::fromStdString(app::Line(id)); };
  parser.setApplicationDescription(line(app::LineId::kDescription));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(line(app::LineId::kCommandName), line(app::LineId::kCommandHelp),
                               line(app::LineId::kCommandSyntax));
  parser.addPositionalArgument(line(app::LineId::kArgumentsName), line(app::LineId::kArgumentsHelp),
                               line(app::LineId::kArgumentsSyntax));
}

void NameApplication() {
  QCoreApplication::setApplicationName("lumikett");
  QCoreApplication::setApplicationVersion(LUMIKETT_VERSION);
}

// Everything but the viewer runs without the window system, and before any translation
// is installed, so that every line the command line prints is in English.
int RunWithoutDisplay(int argc, char* argv[], const app::CommandLine& line) {
  app::KeepQtMessagesOffTheCommandLine();
  // The help's usage line names the program as its messages do, not by the path it was
  // started by: the parser takes the name from the application's first argument.
  std::vector<char*> arguments(argv, argv + argc);
  char name[] = "lumikett";
  arguments[0] = name;
  QCoreApplication application(argc, arguments.data());
  NameApplication();
  QCommandLineParser parser;
  Describe(parser);
  switch (line.action) {
    case app::CommandLine::Action::kHelp: std::fputs(qPrintable(HelpText(parser)), stdout); return 0;
    case app::CommandLine::Action::kHelpAll:
      // Qt has no public text of the help with its own options: the parser prints it.
      parser.process(QStringList{QCoreApplication::arguments().value(0), "--help-all"});
      return 0;
    case app::CommandLine::Action::kVersion: parser.showVersion();  // does not return
    case app::CommandLine::Action::kDecode: return app::RunDecodeCommand(line.files[0], line.files[1], std::cerr);
    case app::CommandLine::Action::kEncode: return app::RunEncodeCommand(line.files[0], line.files[1], std::cerr);
    case app::CommandLine::Action::kUsageError:
    case app::CommandLine::Action::kViewer: break;
  }
  return Usage(line.problem);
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
