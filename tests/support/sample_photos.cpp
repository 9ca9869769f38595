/*
 * Turns a sample photograph's file name into a full path: the result is either a path with
 * `problem` cleared, or an empty string with `problem` filled in.
 */
#include "tests/support/sample_photos.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testing_support {

std::string SamplePhotoPath(const std::string& name, std::string& problem) {
  const char* chosen = std::getenv("LUMIKETT_SAMPLE_PHOTOS_DIR");
  // A variable that is set but empty counts as unset, so the folder compiled in is used.
  const std::string folder = chosen != nullptr && *chosen != '\0' ? chosen : LUMIKETT_SAMPLE_PHOTOS_DIR;
  if (folder.empty()) {
    problem =
        "scikit-image's sample photographs were not found when the build was configured: install "
        "python3-skimage (tools/install-deps.sh test) and configure again";
    return {};
  }
  const std::string path = folder + "/" + name;
  std::error_code error;
  // With an error_code, a path that cannot be examined counts as no file instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) {
    problem = "no " + path + "; python3-skimage ships it (tools/install-deps.sh test)";
    return {};
  }
  problem.clear();
  return path;
}

}  // namespace testing_support
