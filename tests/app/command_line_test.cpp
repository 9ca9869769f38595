// What both commands share: a failure is one line on standard error and leaves OUT as it was,
// and the program's exit status.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "app/decode_command.h"
#include "app/encode_command.h"
#include "app/qt_messages.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_decoder.h"

namespace {

using testing_support::Bytes;
using testing_support::FileExists;
using testing_support::FolderEntries;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

using Command = int (*)(const std::string&, const std::string&, std::ostream&);

TEST(CommandLine, FailuresAreOneLineAndLeaveOutAlone) {
  TemporaryFolder folder;
  const Bytes good_gif = testing_support::EncodeToGifFile({1, 1, {0}});
  WriteFileBytes(folder.File("good.gif"), good_gif);
  WriteFileBytes(folder.File("not.gif"), {'G', 'I', 'F', '8', '8', 'a', 0, 0});
  WriteFileBytes(folder.File("text.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  WriteFileBytes(folder.File("old.bmp"), {'o', 'l', 'd'});
  WriteFileBytes(folder.File("old.gif"), {'o', 'l', 'd'});
  struct Case {
    const char* reason;
    Command command;
    std::string input, output, message;
  };
  const Case cases[] = {
      {"decode: not a GIF, no OUT yet", app::RunDecodeCommand, "not.gif", "new.bmp", "cannot read"},
      {"decode: not a GIF, an old OUT", app::RunDecodeCommand, "not.gif", "old.bmp", "cannot read"},
      {"decode: a missing IN", app::RunDecodeCommand, "missing.gif", "old.bmp", "cannot read"},
      {"decode: OUT in a missing folder", app::RunDecodeCommand, "good.gif", "no/such/out.bmp", "cannot write"},
      {"decode: OUT is a folder", app::RunDecodeCommand, "good.gif", ".", "cannot write"},
      {"encode: a missing IN", app::RunEncodeCommand, "missing.png", "old.gif", "cannot read"},
      {"encode: IN is not a picture", app::RunEncodeCommand, "text.png", "old.gif", "cannot read"},
      {"encode: IN is not a picture, no OUT yet", app::RunEncodeCommand, "text.png", "new.gif", "cannot read"},
      {"encode: OUT in a missing folder", app::RunEncodeCommand, "good.gif", "no/such/out.gif", "cannot write"},
      {"encode: OUT is a folder", app::RunEncodeCommand, "good.gif", ".", "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::ostringstream errors;
    EXPECT_EQ(c.command(folder.File(c.input), folder.File(c.output), errors), 1);
    const std::string text = errors.str();
    EXPECT_NE(text.find(c.message), std::string::npos) << "got \"" << text << "\"";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "got \"" << text << "\"";
  }
  EXPECT_EQ(ReadFileBytes(folder.File("old.bmp")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), (Bytes{'o', 'l', 'd'}));
  // Nothing but the files the test made: no OUT, and no temporary file left behind.
  EXPECT_EQ(FolderEntries(folder.Path()),
            (std::vector<std::string>{"good.gif", "not.gif", "old.bmp", "old.gif", "text.png"}));
}

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// The program with `arguments` (shell words), its two streams caught in `streams`, or its
// standard output sent to `output` instead.
ProgramRun RunProgram(const std::string& arguments, const TemporaryFolder& streams, std::string output = "") {
  const std::string out = streams.File("out"), err = streams.File("err");
  if (output.empty()) output = out;
  WriteFileBytes(out, {});
  const int status =
      std::system((testing_support::ProgramPath() + " " + arguments + " >'" + output + "' 2>'" + err + "'").c_str());
  const auto text = [](const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
}

// Each status the program gives, with what it prints: the help names the three statuses the
// rows below find, the version is one line, a failure goes to standard error only.
TEST(CommandLine, TheProgramsExitStatus) {
  TemporaryFolder folder, streams;
  WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile({2, 2, {0, 1, 2, 3}}));
  const auto path = [&](const char* name) { return "'" + folder.File(name) + "'"; };
  struct Case {
    std::string arguments;
    int status;
    const char* made;                  // the file the run must have made, if any
    std::vector<std::string> printed;  // what standard output holds; none: it stays empty
  };
  const Case cases[] = {
      {"decode " + path("in.gif") + " " + path("out.bmp"), 0, "out.bmp", {}},
      {"decode " + path("out.bmp") + " " + path("again.bmp"), 1, nullptr, {}},
      {"decode only-one-argument", 2, nullptr, {}},
      {"encode " + path("in.gif") + " " + path("out.gif"), 0, "out.gif", {}},
      {"encode " + path("missing.png") + " " + path("x.gif"), 1, nullptr, {}},
      {"encode only-one-argument", 2, nullptr, {}},
      {"--version", 0, nullptr, {"lumikett 1.0.0\n"}},
      {"--help",
       0,
       nullptr,
       {"Usage: ", "Exit status: 0 on success", "1 when decode or encode cannot read IN or write OUT",
        "2 for a wrong command line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunProgram(c.arguments, streams);
    EXPECT_EQ(run.status, c.status);
    if (c.made != nullptr) {
      EXPECT_TRUE(FileExists(folder.File(c.made)));
    }
    if (c.printed.empty()) {
      EXPECT_EQ(run.out, "");
    }
    for (const std::string& line : c.printed) {
      EXPECT_NE(run.out.find(line), std::string::npos) << "no \"" << line << "\" in\n" << run.out;
    }
    // Standard error is for failures, and every failure says something there.
    EXPECT_EQ(run.err.empty(), c.status == 0) << "got \"" << run.err << "\"";
  }
  EXPECT_TRUE(testing_support::DecodeFileWithGiflib(folder.File("out.gif")).ok) << "giflib reads what encode wrote";
  // A refused run makes nothing: only the input and the two files the good runs made.
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"in.gif", "out.bmp", "out.gif"}));
}

// A write to standard output that fails is a failure of the program, as in coreutils: the
// help, the full help and the version into a full device.
TEST(CommandLine, AFailedWriteToStandardOutputFails) {
  TemporaryFolder streams;
  for (const char* arguments : {"--help", "--help-all", "--version", "-v"}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = RunProgram(arguments, streams, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lumikett: write error: No space left on device\n");
  }
  // Standard output closed by the caller: no failure while nothing is written there, and a
  // failure when the version had nowhere to go.
  TemporaryFolder folder;
  WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile({1, 1, {0}}));
  const auto closed = [&](const std::string& arguments) {
    const int status = std::system(
        (testing_support::ProgramPath() + " " + arguments + " >&- 2>'" + streams.File("err") + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(closed("decode '" + folder.File("in.gif") + "' '" + folder.File("out.bmp") + "'"), 0);
  EXPECT_EQ(closed("--version"), 1);
  const Bytes err = ReadFileBytes(streams.File("err"));
  EXPECT_EQ(std::string(err.begin(), err.end()), "lumikett: write error: Bad file descriptor\n");
}

// Both read a damaged GIF as Load GIF shows it, as far as its data goes, and give the same
// warning, with the same count of complete rows.
TEST(CommandLine, BothCommandsWarnOfDataThatEndsEarly) {
  testing_support::Indices picture{40, 40, {}};
  for (int i = 0; i < 40 * 40; ++i) picture.rows.push_back(static_cast<std::uint8_t>((i * 7 + i / 40 * 3) % 256));
  const Bytes whole = testing_support::EncodeToGifFile(picture);
  struct Case {
    const char* reason;
    Bytes file;
    bool warns;
  };
  const Case cases[] = {
      {"every pixel", whole, false},
      {"cut in the middle of the image data", Bytes(whole.begin(), whole.begin() + whole.size() / 2), true},
      {"cut before its last sub-block", Bytes(whole.begin(), whole.end() - 40), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TemporaryFolder folder;
    const std::string input = folder.File("in.gif");
    WriteFileBytes(input, c.file);
    std::ostringstream decoded, encoded;
    ASSERT_EQ(app::RunDecodeCommand(input, folder.File("out.bmp"), decoded), 0);
    ASSERT_EQ(app::RunEncodeCommand(input, folder.File("out.gif"), encoded), 0);
    EXPECT_EQ(encoded.str(), decoded.str());
    const std::string warning = "lumikett: warning: the image data in '" + input + "' ended early: ";
    EXPECT_EQ(decoded.str().rfind(warning, 0) == 0, c.warns) << "got \"" << decoded.str() << "\"";
    EXPECT_TRUE(FileExists(folder.File("out.gif")));
  }
}

// encode over its own IN, as `lumikett encode short.gif short.gif`, still warns of image data
// that ends early, byte for byte as decode does: IN must be read for the warning before the
// new file replaces it, after which it is whole.
TEST(CommandLine, EncodeInPlaceStillWarnsOfDataThatEndsEarly) {
  testing_support::Indices picture{40, 40, {}};
  for (int i = 0; i < 40 * 40; ++i) picture.rows.push_back(static_cast<std::uint8_t>((i * 7 + i / 40 * 3) % 256));
  const Bytes whole = testing_support::EncodeToGifFile(picture);
  TemporaryFolder folder, streams;
  const std::string in = "'" + folder.File("short.gif") + "'";
  WriteFileBytes(folder.File("short.gif"), Bytes(whole.begin(), whole.begin() + whole.size() / 2));
  const ProgramRun decoded = RunProgram("decode " + in + " '" + folder.File("out.bmp") + "'", streams);
  ASSERT_EQ(decoded.status, 0);
  ASSERT_EQ(decoded.err.rfind("lumikett: warning: ", 0), 0u) << "decode does not warn: \"" << decoded.err << "\"";

  const ProgramRun encoded = RunProgram("encode " + in + " " + in, streams);
  EXPECT_EQ(encoded.status, 0);
  EXPECT_EQ(encoded.err, decoded.err);
  const ProgramRun again = RunProgram("decode " + in + " '" + folder.File("again.bmp") + "'", streams);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "") << "the new file is not whole";
}

// The commands keep Qt's diagnostics off standard error, all but the one that ends the
// program: a command that dies of one says why. By default only a fatal message ends it;
// QT_FATAL_WARNINGS makes the first warning or critical message fatal, QT_FATAL_CRITICALS
// the first critical one. In a child under a QCoreApplication, as a command runs.
TEST(CommandLine, OfQtsMessagesOnlyTheOneThatEndsTheProgramReachesStandardError) {
  struct Case {
    const char* variable;  // set to 1 in the child, or none
    const char* written;
  };
  const Case cases[] = {
      {nullptr, "the fatal message\n"},
      {"QT_FATAL_WARNINGS", "a warning\n"},
      {"QT_FATAL_CRITICALS", "a critical message\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.variable ? row.variable : "no variable");
    TemporaryFolder streams;
    const std::string err = streams.File("err");
    const testing_support::ChildResult child = testing_support::RunInChild([&]() -> int {
      const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 64;
      const struct rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // the abort that ends it leaves no core file
      ::unsetenv("QT_FATAL_WARNINGS");
      ::unsetenv("QT_FATAL_CRITICALS");
      if (row.variable) ::setenv(row.variable, "1", 1);
      // Under a C locale Qt 6.8 warns of it as the application starts, and that warning
      // would be the fatal one.
      ::setenv("LC_ALL", "C.UTF-8", 1);
      app::KeepQtMessagesOffTheCommandLine();
      int argc = 1;
      char name[] = "lumikett";
      char* argv[] = {name, nullptr};
      const QCoreApplication application(argc, argv);
      qDebug("a debug message");
      qInfo("a note");
      qWarning("a warning");
      qCritical("a critical message");
      qFatal("the fatal message");
    });
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exit_code, 128 + SIGABRT) << "64: standard error could not be redirected";
    const Bytes written = ReadFileBytes(err);
    EXPECT_EQ(std::string(written.begin(), written.end()), row.written);
  }
}

// A damaged PNG gets one line that says why, not libpng's own line before it as well.
TEST(CommandLine, ADamagedPngIsOneLine) {
  TemporaryFolder folder, streams;
  WriteFileBytes(folder.File("damaged.png"), platform_tests::DamagedPng());
  const ProgramRun run =
      RunProgram("encode '" + folder.File("damaged.png") + "' '" + folder.File("out.gif") + "'", streams);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("lumikett: cannot read '" + folder.File("damaged.png") + "': ", 0), 0u) << run.err;
  EXPECT_FALSE(FileExists(folder.File("out.gif")));
}

}  // namespace
