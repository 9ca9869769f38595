// The commands under every locale a script may run them in: a C or POSIX locale, none at all
// (cron, a minimal container), one the machine does not have. Each prints exactly what it
// prints under a UTF-8 locale, to the byte, and names that are not UTF-8 reach the files
// and the messages unchanged.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"

extern char** environ;

namespace {

using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

struct Locale {
  const char* name;
  std::vector<std::string> variables;  // set after every locale variable was removed
};

struct Answer {
  int exit_code = -1;
  std::string out, err;
};

std::string FileText(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The environment of the test without a display and without any locale variable, then
// `variables`.
std::vector<std::string> Environment(const std::vector<std::string>& variables) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") || name == "DISPLAY" ||
        name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM") {
      continue;
    }
    kept.push_back(variable);
  }
  kept.insert(kept.end(), variables.begin(), variables.end());
  return kept;
}

// The program in `folder` with these argument bytes; its output goes to files beside.
Answer RunIn(const std::string& folder, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment) {
  const std::string program = testing_support::ProgramPath();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  const std::string out = folder + "/../stdout", err = folder + "/../stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  Answer run;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = FileText(out);
  run.err = FileText(err);
  return run;
}

TEST(Locales, EveryCommandPrintsWhatItPrintsUnderUtf8) {
  const std::string bad = "\xff";
  const std::vector<std::vector<std::string>> commands = {
      {"decode", "in" + bad + ".gif", "out" + bad + ".bmp"},
      {"decode", "missing" + bad + ".gif", "no.bmp"},
      {"decode", "damaged" + bad + ".gif", "damaged.bmp"},
      {"encode", "in" + bad + ".png", "out" + bad + ".gif"},
      {"--version"},
      {"--help"},
      {"--bogus"},
  };
  // The first is the reference, as a desktop session has it.
  const Locale locales[] = {
      {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8"}},
      {"LANG=C", {"LANG=C"}},
      {"LC_ALL=POSIX over a UTF-8 LANG", {"LANG=C.UTF-8", "LC_ALL=POSIX"}},
      {"no locale variable at all", {}},
      {"a locale this machine does not have", {"LANG=xx_YY.UTF-8"}},
  };

  TemporaryFolder top;
  const std::vector<std::uint8_t> gif = testing_support::EncodeToGifFile({4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1}});
  testing_support::Indices noisy{40, 30, {}};
  for (int i = 0; i < 40 * 30; ++i) noisy.rows.push_back(static_cast<std::uint8_t>(i * 7 % 13));
  const std::vector<std::uint8_t> big = testing_support::EncodeToGifFile(noisy);
  std::vector<Answer> reference;
  std::vector<std::uint8_t> reference_bmp, reference_gif;
  for (const Locale& locale : locales) {
    SCOPED_TRACE(locale.name);
    const std::string folder = top.File(std::to_string(&locale - locales));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    WriteFileBytes(folder + "/in" + bad + ".gif", gif);
    // The last bytes of the image data missing: it ends early, and decode warns.
    WriteFileBytes(folder + "/damaged" + bad + ".gif", std::vector<std::uint8_t>(big.begin(), big.end() - 40));
    ASSERT_TRUE(platform_tests::IndexedImage(5, 4, {qRgb(1, 2, 3), qRgb(200, 100, 0)}, [](int x, int) {
                  return x % 2;
                }).save(QString::fromStdString(folder + "/in.png"), "PNG"));
    ASSERT_EQ(::rename((folder + "/in.png").c_str(), (folder + "/in" + bad + ".png").c_str()), 0);

    const std::vector<std::string> environment = Environment(locale.variables);
    for (const std::vector<std::string>& arguments : commands) {
      SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
      const Answer run = RunIn(folder, arguments, environment);
      if (reference.size() < commands.size()) {
        reference.push_back(run);
        continue;
      }
      const Answer& want = reference[&arguments - commands.data()];
      EXPECT_EQ(run.exit_code, want.exit_code);
      EXPECT_EQ(run.out, want.out);
      EXPECT_EQ(run.err, want.err);
    }
    const std::vector<std::uint8_t> bmp = ReadFileBytes(folder + "/out" + bad + ".bmp");
    const std::vector<std::uint8_t> encoded = ReadFileBytes(folder + "/out" + bad + ".gif");
    if (reference_bmp.empty()) {
      reference_bmp = bmp;
      reference_gif = encoded;
    }
    EXPECT_EQ(bmp, reference_bmp);
    EXPECT_EQ(encoded, reference_gif);
  }

  // What the reference itself printed: the commands' own lines and no other, the names
  // as they were given.
  struct Want {
    int exit_code;
    std::string out_starts, err_starts;  // each stream empty when its text is empty
  };
  const Want wanted[] = {
      {0, "", ""},
      {1, "", "lumikett: cannot read 'missing" + bad + ".gif': "},
      {0, "", "lumikett: warning: the image data in 'damaged" + bad + ".gif' ended early: "},
      {0, "", ""},
      {0, "lumikett 1.0.0\n", ""},
      {0, "Usage: ", ""},
      {2, "", "lumikett: unknown option '--bogus'\n"},
  };
  for (std::size_t i = 0; i < reference.size(); ++i) {
    SCOPED_TRACE(commands[i].front() + (commands[i].size() > 1 ? " " + commands[i][1] : ""));
    const Answer& run = reference[i];
    EXPECT_EQ(run.exit_code, wanted[i].exit_code);
    EXPECT_TRUE(run.out.starts_with(wanted[i].out_starts) && run.out.empty() == wanted[i].out_starts.empty())
        << "got '" << run.out << "', want it to start with '" << wanted[i].out_starts << "'";
    EXPECT_TRUE(run.err.starts_with(wanted[i].err_starts) && run.err.empty() == wanted[i].err_starts.empty())
        << "got '" << run.err << "', want it to start with '" << wanted[i].err_starts << "'";
    if (run.exit_code != 2) {
      EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

}  // namespace
