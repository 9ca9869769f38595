/*
 * Runs a callable in a forked child and polls for its exit, killing it once the deadline has
 * passed. Peer makes two pipes before the fork so that both processes inherit them, then each side
 * closes the ends it does not use. Both routes collect the child through WaitFor, and Peer then
 * drops the pid, so a second Wait returns an unfinished result.
 */
#include "tests/support/child_process.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr uid_t kNobody = 65534;

ChildResult WaitFor(int pid, int deadline_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
  ChildResult result;
  int status = 0;
  for (;;) {
    const int done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return result;
    // Tested after waitpid, so a child that has already exited counts as finished even when the
    // deadline has passed.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.finished = true;
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void CloseBoth(int (&pipe_ends)[2]) {
  for (int& fd : pipe_ends) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

ChildResult RunInChild(const std::function<int()>& body, int deadline_seconds) {
  const int pid = ::fork();
  if (pid == 0) ::_exit(body());
  if (pid < 0) return {};
  return WaitFor(pid, deadline_seconds);
}

Peer::Peer(const std::function<int(Peer&)>& body) {
  if (::pipe(to_child_) != 0 || ::pipe(to_parent_) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    is_child_ = true;
    ::close(to_child_[1]);
    ::close(to_parent_[0]);
    to_child_[1] = to_parent_[0] = -1;
    ::_exit(body(*this));
  }
  ::close(to_child_[0]);
  ::close(to_parent_[1]);
  to_child_[0] = to_parent_[1] = -1;
}

Peer::~Peer() {
  // Closed before the wait, so a child blocked in Receive can see the pipe end and leave by
  // itself.
  CloseBoth(to_child_);
  CloseBoth(to_parent_);
  if (pid_ > 0) Wait(5);
}

void Peer::Send(char byte) {
  const int fd = is_child_ ? to_parent_[1] : to_child_[1];
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
}

bool Peer::Receive(char& byte, int deadline_milliseconds) {
  pollfd wanted{is_child_ ? to_child_[0] : to_parent_[0], POLLIN, 0};
  if (::poll(&wanted, 1, deadline_milliseconds) != 1) return false;
  return ::read(wanted.fd, &byte, 1) == 1;
}

ChildResult Peer::Wait(int deadline_seconds) {
  if (pid_ <= 0) return {};
  const ChildResult result = WaitFor(pid_, deadline_seconds);
  pid_ = -1;
  return result;
}

bool RunningAsRoot() { return ::geteuid() == 0; }

bool BecomeNobody() {
  // Groups go first: after setuid the process may no longer change them.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

}  // namespace testing_support
