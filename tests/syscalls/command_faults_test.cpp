// `lumikett decode` and `lumikett encode` with each of their file calls failed in turn. A
// normal run is logged first, so that the points follow the code as it changes; then every
// call is failed with each error its kind can give, one run per failure, in a fresh folder.
// A run holds when it either ends as the normal run did (OUT the same bytes, keeping all the
// old file kept, nothing else in the folder, nothing said) or fails with one line that names
// the file and the cause and leaves the folder as it was, the old OUT byte for byte with its
// inode, mode, owner, attributes and ACL. EINTR and a short read or write must end as the
// normal run did; a refused fchown (EPERM), an attribute only root may set and a folder that
// cannot be synced once the file is in place must succeed with one warning line that says so.
// A stale temporary file beside OUT is removed by the save; a failure in its clean-up may
// leave it there but never fails the save, and EINTR must not even leave it.
#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QRgb>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/syscalls/fault_plan.h"
#include "tests/syscalls/fault_sweep.h"

namespace {

using fault_sweep::Call;
using fault_sweep::Difference;
using fault_sweep::Expectation;
using fault_sweep::FileState;
using fault_sweep::LeftAsBefore;
using fault_sweep::SavedAsNormal;
using fault_sweep::StateOf;
using testing_support::Bytes;
using testing_support::TemporaryFolder;

// Random indices compress badly: a GIF of three reads of the reader's 32 KiB.
Bytes InputGif() {
  std::mt19937 random(7);
  testing_support::Indices picture{256, 300, Bytes(256 * 300)};
  for (std::uint8_t& index : picture.rows) index = static_cast<std::uint8_t>(random());
  return testing_support::EncodeToGifFile(picture);
}

// A PNG of noise, about 60 KB: several of the reads Qt's reader makes.
Bytes InputPng(const std::string& scratch) {
  std::mt19937 random(11);
  // 256 colours, so that the GIF keeps them all without the quantiser's time.
  QImage image(240, 250, QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (int i = 0; i < 256; ++i) colours << qRgb(i, (i * 7) % 256, 255 - i);
  image.setColorTable(colours);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, static_cast<uint>(random() % 256));
  }
  const std::string path = scratch + "/input.png";
  image.save(QString::fromStdString(path), "PNG");
  return testing_support::ReadFileBytes(path);
}

const Bytes kOldOut(5000, 0x4F);

struct Scenario {
  const char* command;  // decode or encode
  const char* in_name;
  const char* out_name;
  bool old_out;  // an old OUT with the traits GiveTraits gives
  bool named;    // the file system makes no unnamed files: a hidden temporary name
  bool stale;    // beside OUT lies the temporary file of a save that was killed
};

// By the pattern of the save's own temporary names, as a killed save leaves one.
std::string StaleName(const std::string& out_name) { return "." + out_name + ".0123456789abcdef.tmp"; }

struct Outcome {
  int status = -1;
  std::string errors;
  std::vector<Call> calls;
  FileState before;  // OUT as the run found it
  FileState out;     // and as it left it
  std::vector<std::string> entries;
};

class Sweep {
 public:
  Sweep(const Scenario& scenario, Bytes input) : scenario_(scenario), input_(std::move(input)) {}

  // One run in a fresh folder; `fail` is the shim's plan, empty for none.
  Outcome Run(const std::string& fail) {
    TemporaryFolder work;
    const std::string in = work.File(scenario_.in_name), out = work.File(scenario_.out_name);
    testing_support::WriteFileBytes(in, input_);
    if (scenario_.old_out) {
      testing_support::WriteFileBytes(out, kOldOut);
      // The named temporary's runs take the old file without an ACL, so that the mode's own
      // copy is what a run must get right.
      const std::string problem = fault_sweep::GiveTraits(
          out, scenario_.named ? fault_sweep::Permissions::kModeOnly : fault_sweep::Permissions::kAcl);
      if (!problem.empty()) ADD_FAILURE() << "cannot give the old OUT its traits: " << problem;
    }
    if (scenario_.stale) testing_support::WriteFileBytes(work.File(StaleName(scenario_.out_name)), Bytes(100, 0x54));
    const std::string log = scratch_.File("calls");
    std::remove(log.c_str());
    std::vector<std::string> plan = {std::string(fault_plan::kFolder) + "=" + work.Path(),
                                     std::string(fault_plan::kLog) + "=" + log};
    if (!fail.empty()) plan.push_back(std::string(fault_plan::kFail) + "=" + fail);
    if (scenario_.named) plan.push_back(std::string(fault_plan::kNoUnnamedFiles) + "=1");
    Outcome outcome;
    outcome.before = StateOf(out);
    outcome.status = fault_sweep::RunUnderShim(testing_support::ProgramPath(), {scenario_.command, in, out}, plan,
                                               outcome.errors, scratch_.Path());
    outcome.calls = fault_sweep::ReadLog(log);
    outcome.out = StateOf(out);
    outcome.entries = testing_support::FolderEntries(work.Path());
    return outcome;
  }

  void Check() {
    const Outcome normal = Run("");
    ASSERT_EQ(normal.status, 0) << normal.errors;
    ASSERT_EQ(normal.errors, "");
    ASSERT_FALSE(normal.calls.empty()) << "the shim saw no call: is it preloaded?";
    // The new file keeps what the old one was; without one, the normal run says what it is.
    const FileState kept = scenario_.old_out ? normal.before : normal.out;
    ASSERT_EQ(Difference(normal.out, kept, false, false), "");
    EXPECT_EQ(fault_sweep::SyncProblems(normal.calls, scenario_.out_name), "");
    EXPECT_EQ(fault_sweep::InheritedDescriptors(normal.calls), "");
    const std::size_t placed = fault_sweep::PlacingCall(normal.calls, scenario_.out_name);
    fault_sweep::CleanUp clean_up;
    if (scenario_.stale) {
      clean_up = fault_sweep::CleanUpCalls(normal.calls, StaleName(scenario_.out_name));
      ASSERT_LT(clean_up.first, clean_up.end) << "the normal run made no call on the stale temporary file";
      ASSERT_EQ(std::count(normal.entries.begin(), normal.entries.end(), clean_up.stale), 0)
          << "the normal run left the stale temporary file";
    }

    fault_sweep::Tally tally(Name());
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < normal.calls.size(); ++i) {
      const Call& call = normal.calls[i];
      for (const int failure : fault_sweep::FailuresFor(call.kind)) {
        const Outcome run = Run(fault_sweep::FailurePlan(i + 1, failure));
        const Expectation expect = fault_sweep::Expect(call, failure, i, placed, clean_up);
        const std::string why = Judge(call, failure, expect, run, i, normal, kept, clean_up);
        tally.Count(call.kind, why.empty());
        if (!why.empty()) {
          std::ostringstream point;
          point << "call " << i + 1 << " (" << call.kind << " " << call.object
                << (call.detail.empty() ? "" : " " + call.detail) << ") " << fault_sweep::FailureName(failure) << ": "
                << why;
          problems.push_back(point.str());
        }
      }
    }
    std::ostringstream all;
    for (const std::string& problem : problems) all << "\n  " << problem;
    EXPECT_TRUE(problems.empty()) << problems.size() << " points did not hold:" << all.str();
  }

 private:
  std::string Name() const {
    return std::string(scenario_.command) + (scenario_.old_out ? " over an old OUT" : " to a new OUT") +
           (scenario_.named ? ", named temporary" : "") + (scenario_.stale ? ", beside a stale temporary" : "");
  }

  std::string Judge(const Call& call, int failure, const Expectation& expect, const Outcome& run, std::size_t index,
                    const Outcome& normal, const FileState& kept, const fault_sweep::CleanUp& clean_up) const {
    if (const std::string missed = fault_sweep::Reached(run.calls, call, index); !missed.empty()) return missed;
    const std::vector<std::string> lines = fault_sweep::Lines(run.errors);
    const bool moved = failure == fault_sweep::kShortMove || failure == fault_sweep::kOneByteMove;
    const std::string cause = moved ? "" : std::strerror(failure);
    if (run.status == 0) {
      if (run.entries != normal.entries && run.entries != WithFile(normal.entries, expect.may_leave)) {
        return "saved, but the folder holds other files than a normal run leaves";
      }
      if (const std::string wrong = SavedAsNormal(run.out, normal.out, kept, expect.warning); !wrong.empty()) {
        return wrong;
      }
      if (expect.warning.empty()) {
        return run.errors.empty() ? "" : "saved, but said \"" + run.errors + "\"";
      }
      const std::string marker = expect.warning == "folder sync" ? cause : expect.warning;
      if (lines.size() != 1 || lines[0].rfind("lumikett: warning: ", 0) != 0 ||
          lines[0].find(marker) == std::string::npos || lines[0].find(scenario_.out_name) == std::string::npos) {
        return "saved, but did not say in one warning line naming OUT and \"" + marker +
               "\" what it could not do: got \"" + run.errors + "\"";
      }
      return "";
    }
    if (run.status != 1) return "exit status " + std::to_string(run.status) + ": " + run.errors;
    if (expect.must_succeed) return "failed where the call is retried or completed: \"" + run.errors + "\"";
    if (!expect.warning.empty()) return "failed where the save may go on with a warning: \"" + run.errors + "\"";
    const bool about_input = call.object == scenario_.in_name;
    const std::string file = std::string(about_input ? scenario_.in_name : scenario_.out_name);
    if (lines.size() != 1 || lines[0].rfind("lumikett: cannot ", 0) != 0 || lines[0].find(file) == std::string::npos ||
        lines[0].find(cause) == std::string::npos) {
      return "failed without one line that names " + file + " and \"" + cause + "\": got \"" + run.errors + "\"";
    }
    if (lines[0].find("in use by another program") != std::string::npos) {
      return "says the file is in use where no lock refused it: \"" + run.errors + "\"";
    }
    std::vector<std::string> before = {scenario_.in_name};
    if (scenario_.old_out) before.push_back(scenario_.out_name);
    // Once cleaned up, a stale temporary file stays removed whatever fails later.
    if (scenario_.stale && index < clean_up.first) before.push_back(clean_up.stale);
    std::sort(before.begin(), before.end());
    return LeftAsBefore(run.entries, before, run.out, run.before);
  }

  // `entries` with `name` too, in order; just `entries` when name is empty.
  static std::vector<std::string> WithFile(std::vector<std::string> entries, const std::string& name) {
    if (name.empty()) return entries;
    entries.insert(std::upper_bound(entries.begin(), entries.end(), name), name);
    return entries;
  }

  Scenario scenario_;
  Bytes input_;
  TemporaryFolder scratch_;
};

TEST(CommandFaults, DecodeOverAnOldFileBesideAStaleTemporary) {
  Sweep({"decode", "in.gif", "out.bmp", true, false, true}, InputGif()).Check();
}
TEST(CommandFaults, DecodeOverAnOldFileWithANamedTemporary) {
  Sweep({"decode", "in.gif", "out.bmp", true, true, false}, InputGif()).Check();
}
TEST(CommandFaults, DecodeToANewFile) {
  Sweep({"decode", "in.gif", "out.bmp", false, false, false}, InputGif()).Check();
}
TEST(CommandFaults, EncodeOverAnOldFile) {
  TemporaryFolder scratch;
  Sweep({"encode", "in.png", "out.gif", true, false, false}, InputPng(scratch.Path())).Check();
}
TEST(CommandFaults, EncodeOverAnOldFileWithANamedTemporary) {
  TemporaryFolder scratch;
  Sweep({"encode", "in.png", "out.gif", true, true, false}, InputPng(scratch.Path())).Check();
}

}  // namespace
