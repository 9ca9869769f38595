/*
 * Locates the corpus by a path fixed at build time, reads its table of expected results strictly,
 * and gives tests the file access they need around it. Table lines go from ReadExpected through
 * TabFields to ParseExpectedRow, where a malformed one throws. TopDownRows and PaletteRgb bring a
 * decoded image into the layout the table's hashes are taken over. TemporaryFolder ties a
 * directory on disk to the lifetime of an object.
 */
#include "tests/support/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace testing_support {

std::string CorpusDir() { return LUMIKETT_CORPUS_DIR; }
std::string ProgramPath() { return std::string(LUMIKETT_BINARY_DIR) + "/lumikett"; }

std::string CorpusFile(const std::string& path) {
  const std::string full = CorpusDir() + "/" + path;
  std::error_code error;
  // With an error code the check does not throw: a path that cannot be examined gives false and
  // ends in the same exception as a missing file.
  if (!std::filesystem::is_regular_file(full, error)) {
    throw std::runtime_error("the corpus has no file " + path + " (looked for " + full + ")");
  }
  return full;
}

std::vector<std::string> CorpusGifFiles() {
  const std::filesystem::path folder = CorpusDir();
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".gif") {
      paths.push_back(entry.path().lexically_relative(folder).string());
    }
  }
  // Directory iteration has no fixed order; sorting makes the list the same on every run.
  std::sort(paths.begin(), paths.end());
  return paths;
}

namespace {

constexpr const char* kExpectedColumns = "path\tverdict\twidth\theight\tinterlaced\tindex_sha256\tpalette_sha256";

std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  // getline yields no field after a final tab: "a\t" would give one field, and this adds the empty
  // second one, so the column count stays true.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

bool IsSha256Hex(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), IsLowerHex);
}

// A width or height as a GIF holds it: digits only, 0..65535.
bool ReadDimension(const std::string& text, int& value) {
  // Five digits at most keep stoi within int: 99999 converts and is then turned down by the range
  // check. The digit test also keeps out the signs and leading spaces stoi would accept.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  value = std::stoi(text);
  return value <= 65535;
}

ExpectedRow ParseExpectedRow(const std::string& line) {
  const std::vector<std::string> fields = TabFields(line);
  if (fields.size() != 7) throw std::runtime_error("expected.tsv: not 7 columns: " + line);
  ExpectedRow row;
  row.path = fields[0];
  if (fields[1] == "refuse") {
    // Demanding "-" in each remaining column keeps a row with real values from passing as a
    // refusal because of a wrong verdict.
    for (std::size_t i = 2; i < fields.size(); ++i) {
      if (fields[i] != "-") throw std::runtime_error("expected.tsv: a refused file with values: " + line);
    }
    return row;
  }
  if (fields[1] != "ok") throw std::runtime_error("expected.tsv: a verdict neither ok nor refuse: " + line);
  row.ok = true;
  row.index_sha256 = fields[5];
  row.palette_sha256 = fields[6];
  if (!ReadDimension(fields[2], row.width) || !ReadDimension(fields[3], row.height) ||
      (fields[4] != "0" && fields[4] != "1") || !IsSha256Hex(row.index_sha256) || !IsSha256Hex(row.palette_sha256)) {
    throw std::runtime_error("expected.tsv: a value out of shape: " + line);
  }
  row.interlaced = fields[4] == "1";
  return row;
}

}  // namespace

std::vector<ExpectedRow> ReadExpected() {
  const std::string path = CorpusDir() + "/expected.tsv";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  // ParseExpectedRow picks fields by position, so a table with reordered or renamed columns has to
  // be stopped here.
  if (!std::getline(in, line) || line != kExpectedColumns) {
    throw std::runtime_error(path + ": the first line is not the column names");
  }
  std::vector<ExpectedRow> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    rows.push_back(ParseExpectedRow(line));
  }
  return rows;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened leaves the stream failed and the write without effect, so this
  // check reports that too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as existing. A path that
  // cannot be examined counts as absent.
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> TopDownRows(const gif::BitmapInfo& info, std::span<const std::uint8_t> pixels) {
  const std::int64_t width = info.bmiHeader.biWidth;
  const std::int64_t height = info.bmiHeader.biHeight;
  const std::int64_t stride = gif::RowStride(width, 8);
  std::vector<std::uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(width * height));
  for (std::int64_t y = 0; y < height; ++y) {
    // The buffer holds the bottom row first: with height 3, picture row 0 starts at 2 * stride and
    // row 2 at 0. Only `width` bytes are copied from there, which drops the padding. The height
    // must be positive for this to hold.
    const auto start = pixels.begin() + (height - 1 - y) * stride;
    rows.insert(rows.end(), start, start + width);
  }
  return rows;
}

std::vector<std::uint8_t> PaletteRgb(const gif::BitmapInfo& info) {
  std::vector<std::uint8_t> rgb;
  for (const gif::RgbQuad& entry : info.bmiColors) {
    rgb.insert(rgb.end(), {entry.rgbRed, entry.rgbGreen, entry.rgbBlue});
  }
  return rgb;
}

TemporaryFolder::TemporaryFolder() {
  // mkdtemp overwrites the six X's in place, so the pattern has to be a modifiable string;
  // afterwards it holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "lumikett-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // Errors are collected and dropped, since an exception leaving a destructor would end the whole
  // test program.
  std::error_code ignored;
  // A test may have made a sub-folder read-only; give write access back so it can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory on the next increment, so access has to be restored before
    // that step for its contents to be reached.
    if (it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  // The walk yields only what lies inside the folder, so the folder itself is handled separately.
  // Removing its entries needs write access to it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
