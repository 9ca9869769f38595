// Program start: the codec commands, or (with no command) the viewer.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <iostream>

#include "app/decode_command.h"
#include "app/encode_command.h"

namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

int Usage(const QCommandLineParser& parser, const QString& problem) {
  std::fprintf(stderr, "lumikett: %s\n%s", qPrintable(problem), qPrintable(parser.helpText()));
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName("lumikett");
  QCoreApplication::setApplicationVersion(LUMIKETT_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Lumikett, a small, fast picture viewer with a GIF codec of its own.\n"
      "\n"
      "Commands:\n"
      "  decode IN.gif OUT.bmp   read IN with Lumikett's GIF reader, write an 8-bit BMP\n"
      "  encode IN OUT.gif       read IN (BMP, PNG, JPEG, GIF) with Qt, write it with Lumikett's GIF writer");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("command", "decode or encode, or nothing to show the help.", "[command]");
  parser.addPositionalArgument("arguments", "The command's files.", "[arguments...]");
  parser.process(application);

  const QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) {
    parser.showHelp(0);
  }
  const QString command = arguments.first();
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
