// The GIF corpus of tests/data and small file-system helpers for tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/image_buffer.h"

namespace testing_support {

// tests/data/gif-corpus in the source tree, as the build found it.
std::string CorpusDir();
// The corpus file at `path` (relative to CorpusDir(), as in expected.tsv). Throws when the
// corpus holds no such regular file: a test that needs a file fails without it, and a
// missing file must not pass for one the reader refuses.
std::string CorpusFile(const std::string& path);
// Every .gif under CorpusDir(), relative to it, sorted.
std::vector<std::string> CorpusGifFiles();
// The lumikett program of this build, for the tests that run it whole.
std::string ProgramPath();

// One line of expected.tsv (its columns are described in the corpus' README.md): what a
// correct reader yields for a corpus file.
struct ExpectedRow {
  std::string path;  // relative to CorpusDir()
  bool ok = false;   // false: the reader must refuse the file
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::string index_sha256;    // top-down rows of exactly `width` bytes
  std::string palette_sha256;  // 768 bytes of RGB, 256 entries
};
// Every line, in the file's order. Throws on a table that cannot be read or a line that is
// not as the README describes, rather than reading it as a refusal.
std::vector<ExpectedRow> ReadExpected();

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::string& path);
// Names in a folder, sorted; hidden ones included (temporary files are hidden).
std::vector<std::string> FolderEntries(const std::string& folder);

// The picture rows of an image buffer, top row first, without padding.
std::vector<std::uint8_t> TopDownRows(const gif::BitmapInfo& info, std::span<const std::uint8_t> pixels);
// The palette as 256 RGB triples.
std::vector<std::uint8_t> PaletteRgb(const gif::BitmapInfo& info);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testing_support
