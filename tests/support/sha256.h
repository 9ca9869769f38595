#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

// Lower-case hex SHA-256 of `bytes`, to compare with the corpus's expected.tsv.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace testing_support
