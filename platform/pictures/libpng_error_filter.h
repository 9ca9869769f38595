// libpng prints its own error line to stderr ("libpng error: ...") before Qt's PNG reader
// reports the failure, so a damaged PNG would get that line beside the program's own. While
// a picture is read, stderr is a stream that drops those lines and passes every other on.
#pragma once

namespace platform {

// stderr filtered for as long as one lives. stderr is one for the whole process, so reads
// on several threads share the swap: the first filter to come swaps it, the last to go
// gives the stream back, whatever order they end in.
class LibpngErrorFilter {
 public:
  LibpngErrorFilter();
  ~LibpngErrorFilter();
  LibpngErrorFilter(const LibpngErrorFilter&) = delete;
  LibpngErrorFilter& operator=(const LibpngErrorFilter&) = delete;
};

}  // namespace platform
