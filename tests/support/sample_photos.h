// scikit-image's sample photographs (python3-skimage), found once when the build is
// configured: the colour reduction's quality is measured on real photographs.
#pragma once

#include <string>

namespace testing_support {

// The path of the photo `name` (such as "astronaut.png"), or an empty string with `problem`
// saying what is missing and how to get it. LUMIKETT_SAMPLE_PHOTOS_DIR in the environment
// names another folder.
std::string SamplePhotoPath(const std::string& name, std::string& problem);

}  // namespace testing_support
