// The code stream an encoder must write, from a model of its dictionary kept apart from the
// encoder's (a map from prefix and pixel to code), and the first place an image part's codes
// differ from it. Every string found, every code added, every width and every clear code is
// fixed, so files and digests stay the same from one build to the next.
#pragma once

#include <string>
#include <vector>

#include "tests/support/code_packer.h"
#include "tests/support/gif_builder.h"

namespace codec_tests {

using testing_support::Bytes;
using testing_support::Code;
using testing_support::Indices;

// The codes, with their widths, for the picture at minimum code size 8: the clear code, the
// strings found, the last string and the end code. Rows are walked in the order the file
// holds them.
std::vector<Code> ModelCodeStream(const Indices& picture, bool interlaced = false);

// An empty string when the image part (the descriptor, the code size byte, the sub-blocks and
// the terminator, as EncodeImagePart gives it) holds exactly `want` and nothing more; else the
// first difference, as "code 1234 of 5000 (10 bits): got 300, want 301".
std::string CodeStreamDifference(const Bytes& image_part, const std::vector<Code>& want);

}  // namespace codec_tests
