#include "app/standard_output.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/texts.h"

namespace app {
namespace {

void CloseStandardOutput() {
  const bool pending = __fpending(stdout) != 0;
  const bool failed_before = std::ferror(stdout) != 0;
  errno = 0;
  const bool close_failed = std::fclose(stdout) != 0;
  const int error = close_failed ? errno : 0;
  // A standard output closed by the caller (EBADF) is no failure when nothing was meant for it.
  if (!failed_before && (!close_failed || (!pending && error == EBADF))) return;
  const std::string line =
      error != 0 ? Line(LineId::kWriteErrorBecause, {std::strerror(error)}) : Line(LineId::kWriteError);
  std::fprintf(stderr, "%s\n", line.c_str());
  // _exit: the handlers still to run would only write to the closed stream again.
  ::_exit(1);
}

// A standard descriptor the caller closed would be the next file opened, and what is meant
// for standard output would go into it. It is held by /dev/null opened the wrong way round
// instead, so that a write to it fails as it would have (EBADF) and nothing else gets it.
void HoldClosedStandardDescriptors() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", (descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (opened != descriptor && opened != -1) ::close(opened);
  }
}

}  // namespace

void FailOnStandardOutputErrors() {
  HoldClosedStandardDescriptors();
  std::atexit(CloseStandardOutput);
}

}  // namespace app
