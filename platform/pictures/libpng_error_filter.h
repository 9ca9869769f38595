// libpng prints its own error line to stderr ("libpng error: ...") before Qt's PNG reader
// reports the failure, so a damaged PNG would get that line beside the program's own. While
// a picture is read, stderr is a stream that drops those lines and passes every other on.
#pragma once

#include <cstdio>

namespace platform {

// stderr filtered for as long as one lives.
class LibpngErrorFilter {
 public:
  LibpngErrorFilter();
  ~LibpngErrorFilter();
  LibpngErrorFilter(const LibpngErrorFilter&) = delete;
  LibpngErrorFilter& operator=(const LibpngErrorFilter&) = delete;

 private:
  std::FILE* saved_;
};

}  // namespace platform
