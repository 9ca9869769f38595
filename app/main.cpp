// Program start: the codec commands, or (with no command, or with a FILE) the viewer.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/decode_command.h"
#include "app/encode_command.h"
#include "ui/application.h"
#include "ui/frm_main.h"

namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

int Usage(const QCommandLineParser& parser, const QString& problem) {
  std::fprintf(stderr, "lumikett: %s\n%s", qPrintable(problem), qPrintable(parser.helpText()));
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

// The commands and --help/--version need no display, so they run without the window
// system; everything else starts the viewer.
bool IsCommandLineRun(int argc, char* argv[]) {
  static constexpr const char* kNoDisplay[] = {"decode", "encode", "-h", "--help",
                                               "--help-all", "-v", "--version"};
  for (int i = 1; i < argc; ++i) {
    for (const char* word : kNoDisplay) {
      if (std::strcmp(argv[i], word) == 0 && (i == 1 || word[0] == '-')) return true;
    }
  }
  return false;
}

int RunCommand(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  NameApplication();
  QCommandLineParser parser;
  Describe(parser);
  parser.process(application);

  const QStringList arguments = parser.positionalArguments();
  const QString command = arguments.value(0);
  if (command == "decode") {
    if (arguments.size() != 3) return Usage(parser, "decode takes IN.gif and OUT.bmp");
    return app::RunDecodeCommand(LocalPath(arguments[1]), LocalPath(arguments[2]), std::cerr);
  }
  if (command == "encode") {
    if (arguments.size() != 3) return Usage(parser, "encode takes IN and OUT.gif");
    // Image plugins warn about things like odd colour profiles; a failure is our one line.
    QLoggingCategory::setFilterRules("qt.gui.imageio=false");
    return app::RunEncodeCommand(LocalPath(arguments[1]), LocalPath(arguments[2]), std::cerr);
  }
  return Usage(parser, QString("unknown command '%1'").arg(command));
}

int RunViewer(int argc, char* argv[]) {
  ui::PrepareEnvironment(argc, argv);
  QApplication application(argc, argv);
  NameApplication();
  ui::Session session(application);
  QCommandLineParser parser;
  Describe(parser);
  parser.process(application);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) return Usage(parser, "the viewer shows one FILE");

  ui::FrmMain window;
  if (files.isEmpty()) {
    window.show();
  } else {
    window.StartWith(files.first());
  }
  return application.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  return IsCommandLineRun(argc, argv) ? RunCommand(argc, argv) : RunViewer(argc, argv);
}
