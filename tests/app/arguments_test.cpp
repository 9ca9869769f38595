// The program's arguments: what each list asks for, and that the program answers every
// usage error and --help in English, without a display, naming itself as "lumikett".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "app/command_line.h"
#include "app/texts.h"
#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"

namespace {

using Action = app::CommandLine::Action;

// Puts the program's name in front, where argv[0] stands, so the cases list only what a user would
// type after it. The vector is taken by value, so the insertion leaves the case's own list alone.
app::CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "lumikett");
  return app::ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Checks the parser in this process, without starting the program. Each case compares all three
// results, so a usage error must also leave the list of files empty, and a good command line must
// leave the problem empty.
TEST(Arguments, WhatEachListAsksFor) {
  struct Case {
    const char* reason;
    std::vector<const char*> arguments;
    Action action;
    std::vector<std::string> files;
    std::string problem;
  };
  // The byte 0xFF never occurs in UTF-8, so that name comes back unchanged only if it is not
  // passed through a text conversion. Some cases pin precedence: with "--help -x" the unknown
  // option wins over the help. Others pin what an option consumes: in "-platform offscreen
  // cat.gif" the word offscreen is the option's value, which leaves cat.gif as the single FILE.
  const Case cases[] = {
      {"nothing: the viewer", {}, Action::kViewer, {}, ""},
      {"a FILE", {"cat.gif"}, Action::kViewer, {"cat.gif"}, ""},
      {"a FILE that is not valid text", {"a\xff.gif"}, Action::kViewer, {"a\xff.gif"}, ""},
      {"a FILE after --", {"--", "-x.gif"}, Action::kViewer, {"-x.gif"}, ""},
      {"a lone dash is a name", {"-"}, Action::kViewer, {"-"}, ""},
      {"two FILEs", {"a.gif", "b.gif"}, Action::kUsageError, {}, "the viewer shows one FILE"},
      {"decode", {"decode", "in.gif", "out.bmp"}, Action::kDecode, {"in.gif", "out.bmp"}, ""},
      {"decode of a name with a dash", {"decode", "--", "-x.gif", "o.bmp"}, Action::kDecode, {"-x.gif", "o.bmp"}, ""},
      {"encode", {"encode", "in.png", "out.gif"}, Action::kEncode, {"in.png", "out.gif"}, ""},
      {"decode short of OUT", {"decode", "in.gif"}, Action::kUsageError, {}, "decode takes IN.gif and OUT.bmp"},
      {"encode with three files", {"encode", "a", "b", "c"}, Action::kUsageError, {}, "encode takes IN and OUT.gif"},
      {"an unknown option", {"--bogus"}, Action::kUsageError, {}, "unknown option '--bogus'"},
      {"an unknown option beside --help", {"--help", "-x"}, Action::kUsageError, {}, "unknown option '-x'"},
      {"a dash name without --", {"decode", "-x.gif", "o.bmp"}, Action::kUsageError, {}, "unknown option '-x.gif'"},
      {"--help anywhere", {"decode", "--help"}, Action::kHelp, {}, ""},
      {"-h", {"-h"}, Action::kHelp, {}, ""},
      {"--help-all", {"--help-all"}, Action::kHelpAll, {}, ""},
      {"--version", {"--version"}, Action::kVersion, {}, ""},
      {"-v", {"-v"}, Action::kVersion, {}, ""},
      {"a Qt option for the viewer", {"-platform", "offscreen", "cat.gif"}, Action::kViewer, {"cat.gif"}, ""},
      {"a Qt option with two dashes", {"--style", "fusion"}, Action::kViewer, {}, ""},
      {"a Qt option without its value", {"-platform"}, Action::kUsageError, {}, "missing value after '-platform'"},
  };
  for (const Case& c : cases) {
    // All cases share the same checks, so the reason is what tells in a failure message which one
    // went wrong.
    SCOPED_TRACE(c.reason);
    const app::CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.problem, c.problem);
  }
}

struct ProgramRun {
  int status = -1;
  QStringList out, err;
  QByteArray err_bytes;  // standard error as written
};

// The program with no display at all and a Chinese locale, so that an answer that needs
// the window system fails and one that Qt translates shows.
// `variables` ("NAME=VALUE") are set on top.
ProgramRun RunProgram(const QStringList& arguments, const QString& folder, const QStringList& variables = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
    environment.remove(name);
  }
  environment.insert("LANG", "zh_CN.UTF-8");
  environment.insert("LANGUAGE", "zh_CN");
  for (const QString& variable : variables) environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(folder);
  program.start(QString::fromStdString(testing_support::ProgramPath()), arguments);
  ProgramRun run;
  if (!program.waitForFinished(30000)) return run;
  run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  run.out = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  run.err_bytes = program.readAllStandardError();
  run.err = QString::fromUtf8(run.err_bytes).split('\n', Qt::SkipEmptyParts);
  return run;
}

TEST(Arguments, TheProgramAnswersInEnglishWithoutADisplay) {
  QTemporaryDir folder;
  testing_support::WriteFileBytes(QFile::encodeName(folder.filePath("-x.gif")).toStdString(),
                                  testing_support::EncodeToGifFile({2, 2, {0, 1, 2, 3}}));
  struct Case {
    const char* reason;
    QStringList arguments;
    int status;
    QString first_out, first_err;  // empty: that stream stays empty
  };
  const Case cases[] = {
      {"an unknown option", {"--bogus"}, 2, "", "lumikett: unknown option '--bogus'"},
      {"an unknown option beside a FILE", {"cat.gif", "--bogus"}, 2, "", "lumikett: unknown option '--bogus'"},
      {"two FILEs", {"a.gif", "b.gif"}, 2, "", "lumikett: the viewer shows one FILE"},
      {"decode short of OUT", {"decode", "x.gif"}, 2, "", "lumikett: decode takes IN.gif and OUT.bmp"},
      {"--help", {"--help"}, 0, "Usage: lumikett [FILE]", ""},
      {"--help-all", {"--help-all"}, 0, "Usage: lumikett [FILE]", ""},
      {"--version", {"--version"}, 0, "lumikett 1.0.0", ""},
      {"decode of a name that starts with a dash", {"decode", "--", "-x.gif", "o.bmp"}, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const ProgramRun run = RunProgram(c.arguments, folder.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.value(0).left(c.first_out.size()), c.first_out);
    if (c.first_out.isEmpty()) {
      EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(run.err.value(0), c.first_err) << run.err.join('\n').toStdString();
    if (c.status == 2) {
      // One line of what was wrong, then where the help is, in English, as coreutils say it.
      EXPECT_EQ(run.err, QStringList({c.first_err, "Try 'lumikett --help' for more information."}));
    }
  }
  EXPECT_TRUE(QFile::exists(folder.filePath("o.bmp")));
}

// A usage error is two whole lines on standard error, byte for byte: what was wrong, then
// where the help is, each with its line end, so that the shell's prompt starts a line of its own.
TEST(Arguments, AUsageErrorIsTwoWholeLines) {
  QTemporaryDir folder;
  const std::vector<std::vector<const char*>> cases = {{"--bogus"}, {"decode", "x.gif"}, {"a.gif", "b.gif"}};
  for (const std::vector<const char*>& arguments : cases) {
    const std::string problem = Parse(arguments).problem;
    SCOPED_TRACE(problem);
    ASSERT_FALSE(problem.empty());
    QStringList words;
    for (const char* argument : arguments) words << argument;
    const ProgramRun run = RunProgram(words, folder.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err_bytes.toStdString(), "lumikett: " + problem + "\nTry 'lumikett --help' for more information.\n");
  }
}

// The help, the full help and the version are the program's own text, every line of it,
// with none of Qt's parser's lines beside it; and every option the full help names is one
// the viewer takes, with a value where its line shows one.
TEST(Arguments, TheHelpSpeaksInOneVoice) {
  QTemporaryDir folder;
  const auto lines = [](const std::string& text) {
    return QString::fromStdString(text).split('\n', Qt::SkipEmptyParts);
  };
  const std::string help = app::Line(app::LineId::kHelp);
  const std::string window_system = app::Line(app::LineId::kWindowSystemOptions);
  struct Case {
    const char* argument;
    std::string text;
  };
  const Case cases[] = {
      {"--help", help},
      {"-h", help},
      {"--help-all", help + window_system},
      {"--version", "lumikett 1.0.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ProgramRun run = RunProgram({c.argument}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.join('\n').toStdString(), lines(c.text).join('\n').toStdString());
  }
  int named = 0;
  for (const QString& line : lines(window_system)) {
    if (!line.startsWith("  -")) continue;
    ++named;
    // "  -platform NAME    the window system...": the option and its value, before the gap.
    const QStringList words = line.trimmed().section("  ", 0, 0).split(' ');
    SCOPED_TRACE(words.join(' ').toStdString());
    std::vector<std::string> arguments;
    for (const QString& word : words) arguments.push_back(word.toStdString());
    arguments.push_back("cat.gif");
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    const app::CommandLine parsed = Parse(pointers);
    EXPECT_EQ(parsed.action, Action::kViewer) << parsed.problem;
    EXPECT_EQ(parsed.files, std::vector<std::string>{"cat.gif"});
  }
  EXPECT_GT(named, 10);
}

// A display that is not there: an X display number with no server, the first free from 4000
// up (the test servers take the lowest free ones).
QString DeadXDisplay() {
  int number = 4000;
  // Either the socket or the lock file marks a number as taken. If only 4000 has one of them, the
  // result is ":4001".
  while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
         QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
    ++number;
  }
  return QStringLiteral(":%1").arg(number);
}

// The viewer with no display to open ends with one line and exit status 1, not Qt's abort
// (SIGABRT, a core) with its advice to reinstall; the platform may be Qt's default or
// named either way.
TEST(Arguments, TheViewerWithoutADisplayEndsWithOneLine) {
  QTemporaryDir folder;
  testing_support::WriteFileBytes(QFile::encodeName(folder.filePath("picture.gif")).toStdString(),
                                  testing_support::EncodeToGifFile({2, 2, {0, 1, 2, 3}}));
  const QString dead = DeadXDisplay();
  // An existing but empty folder, so that looking for the Wayland socket fails because the socket
  // is absent, not because the folder is.
  const QString runtime = folder.filePath("runtime");
  ASSERT_TRUE(QDir().mkdir(runtime));
  const QString neither = "lumikett: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  // Each case fills either the exact line or the words to look for; the second form serves where
  // the message also carries details that the test does not fix.
  struct Case {
    const char* reason;
    QStringList arguments, variables;
    QString line;       // the whole line, or
    QStringList holds;  // what the line names after "cannot open a display: "
  };
  // RunProgram has removed the display variables, so a case without variables of its own has no
  // display at all. In the case with offscreen in the environment, that platform needs no display,
  // so the expected error shows that the command line won.
  const Case cases[] = {
      {"no display at all", {"picture.gif"}, {}, neither, {}},
      {"without a FILE", {}, {}, neither, {}},
      {"X named by QT_QPA_PLATFORM", {"picture.gif"}, {"QT_QPA_PLATFORM=xcb"}, neither, {}},
      {"Wayland named by QT_QPA_PLATFORM", {"picture.gif"}, {"QT_QPA_PLATFORM=wayland"}, neither, {}},
      {"a list of both", {"picture.gif"}, {"QT_QPA_PLATFORM=wayland;xcb"}, neither, {}},
      {"-platform xcb", {"-platform", "xcb", "picture.gif"}, {}, neither, {}},
      {"--platform wayland over the environment's offscreen",
       {"--platform", "wayland", "picture.gif"},
       {"QT_QPA_PLATFORM=offscreen"},
       neither,
       {}},
      {"a Wayland session without Wayland", {"picture.gif"}, {"XDG_SESSION_TYPE=wayland"}, neither, {}},
      {"an X display with no server", {"picture.gif"}, {"DISPLAY=" + dead}, "", {dead}},
      {"a Wayland socket that is not there, no X",
       {"picture.gif"},
       {"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR=" + runtime},
       "",
       {"DISPLAY is not set"}},
      {"neither there",
       {"picture.gif"},
       {"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR=" + runtime, "DISPLAY=" + dead},
       "",
       {dead}},
      {"no runtime folder for Wayland: libwayland's words in the line",
       {"picture.gif"},
       {"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR="},
       "",
       {"XDG_RUNTIME_DIR"}},
      {"a platform Qt does not have", {"-platform", "nosuch", "picture.gif"}, {"DISPLAY=" + dead}, "", {"nosuch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const ProgramRun run = RunProgram(c.arguments, folder.path(), c.variables);
    EXPECT_EQ(run.status, 1) << "-1: the program was killed by a signal";
    EXPECT_TRUE(run.out.isEmpty());
    // Stops the test here when the count is wrong, because front() below needs a line to exist.
    ASSERT_EQ(run.err.size(), 1) << run.err.join('\n').toStdString();
    const QString line = run.err.front();
    if (!c.line.isEmpty()) {
      EXPECT_EQ(line, c.line);
    } else {
      EXPECT_TRUE(line.startsWith("lumikett: cannot open a display: ")) << line.toStdString();
    }
    for (const QString& word : c.holds) EXPECT_TRUE(line.contains(word)) << line.toStdString();
    // Leaves out the first letter so that both "Reinstall" and "reinstall" are caught by a
    // case-sensitive search.
    EXPECT_FALSE(line.contains("einstall")) << "no advice to reinstall";
  }
  // The commands need no display, as before.
  EXPECT_EQ(RunProgram({"decode", "picture.gif", "out.bmp"}, folder.path()).status, 0);
}

}  // namespace
