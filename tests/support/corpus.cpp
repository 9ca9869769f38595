#include "tests/support/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

namespace testing_support {

std::string CorpusDir() { return LUMIKETT_CORPUS_DIR; }
std::string ProgramPath() { return std::string(LUMIKETT_BINARY_DIR) + "/lumikett"; }

std::vector<ExpectedRow> ReadExpected() {
  std::ifstream in(CorpusDir() + "/expected.tsv");
  if (!in) throw std::runtime_error("cannot read " + CorpusDir() + "/expected.tsv");
  std::vector<ExpectedRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    ExpectedRow row;
    std::string verdict, width, height, interlaced;
    std::getline(fields, row.path, '\t');
    std::getline(fields, verdict, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    std::getline(fields, interlaced, '\t');
    std::getline(fields, row.index_sha256, '\t');
    std::getline(fields, row.palette_sha256, '\t');
    row.ok = verdict == "ok";
    if (row.ok) {
      row.width = std::stoi(width);
      row.height = std::stoi(height);
      row.interlaced = interlaced == "1";
    }
    rows.push_back(row);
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
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
         !error;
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
  std::string pattern = (std::filesystem::temp_directory_path() / "lumikett-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // A test may have made a sub-folder read-only; give write access back so it can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
