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
#include "ui/application.h"
#include "ui/display_start.h"
#include "ui/frm_main.h"

namespace {

// QCommandLineParser has no place for text after its lists, so the end of options and the
// exit statuses, which the manual page also gives, are added here.
QString HelpText(const QCommandLineParser& parser) {
  return parser.helpText() +
         "\n"
         "\"--\" ends the options: lumikett decode -- -x.gif x.bmp reads a file named -x.gif.\n"
         "\n"
         "Exit status: 0 on success (also when a GIF's data ends early: decode and encode\n"
         "then warn); 1 when decode or encode cannot read IN or write OUT (one line on\n"
         "standard error, OUT left as it was), when standard output cannot be written,\n"
         "or when the viewer can open no display; 2 for a wrong command line.\n";
}

// As coreutils answer one: what was wrong, and where the help is, not the help itself.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "lumikett: %s\nTry 'lumikett --help' for more information.\n", problem.c_str());
  return 2;
}

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Lumikett, a small, fast picture viewer with a GIF codec of its own.\n"
      "With no arguments it opens its window; with FILE it opens the window showing FILE\n"
      "(a GIF through Lumikett's own reader, any other picture through Qt's).\n"
      "\n"
      "Commands:\n"
      "  decode IN.gif OUT.bmp   read IN with Lumikett's GIF reader, write an 8-bit BMP\n"
      "  encode IN OUT.gif       read IN (BMP, PNG, JPEG, GIF) with Qt, write it with Lumikett's GIF writer");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("command", "decode or encode, or a FILE to show.", "[command | FILE]");
  parser.addPositionalArgument("arguments", "The command's files.", "[arguments...]");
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
    case app::CommandLine::Action::kHelp:
      std::fputs(qPrintable(HelpText(parser)), stdout);
      return 0;
    case app::CommandLine::Action::kHelpAll:
      // Qt has no public text of the help with its own options: the parser prints it.
      parser.process(QStringList{QCoreApplication::arguments().value(0), "--help-all"});
      return 0;
    case app::CommandLine::Action::kVersion:
      parser.showVersion();  // does not return
    case app::CommandLine::Action::kDecode:
      return app::RunDecodeCommand(line.files[0], line.files[1], std::cerr);
    case app::CommandLine::Action::kEncode:
      return app::RunEncodeCommand(line.files[0], line.files[1], std::cerr);
    case app::CommandLine::Action::kUsageError:
    case app::CommandLine::Action::kViewer:
      break;
  }
  return Usage(line.problem);
}

int RunViewer(int argc, char* argv[], const app::CommandLine& line) {
  ui::PrepareEnvironment(argc, argv);
  const std::unique_ptr<QApplication> application = ui::OpenDisplay(argc, argv);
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
