// Running a piece of a test in a second process: to hold or fight over a file lock as
// another program would, to drop root, or to contain a call that might hang.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

struct ChildResult {
  bool finished = false;  // false: still running at the deadline, so it was killed
  int exit_code = -1;     // the child's exit status; 128 + n after signal n
};

// Runs `body` in a forked child and returns its exit code as the child's status. The child
// leaves with _exit, so nothing of the parent's test state runs twice.
ChildResult RunInChild(const std::function<int()>& body, int deadline_seconds = 60);

// A started child the test talks to through a pipe, one byte at a time.
class Peer {
 public:
  explicit Peer(const std::function<int(Peer&)>& body);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Either side: sends one byte / waits for one (false after the deadline or a closed pipe).
  void Send(char byte);
  bool Receive(char& byte, int deadline_milliseconds = 30000);
  // Parent: waits for the child's exit code (killed after the deadline).
  ChildResult Wait(int deadline_seconds = 60);
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
  int to_child_[2] = {-1, -1};
  int to_parent_[2] = {-1, -1};
  bool is_child_ = false;
};

// True when the process runs as root, where permission checks never refuse.
bool RunningAsRoot();

// Drops to the unprivileged user `nobody` (65534); false if that fails.
bool BecomeNobody();

}  // namespace testing_support
