/*
 * Compares a decoded image with its row in the table by hash, and on a mismatch decodes the corpus
 * file a second, simple way to say where the difference lies. ReadPlainly walks the GIF's blocks
 * through FileBytes up to the first image, gathering the palette, and leaves the pixels to
 * PlainDecodeImagePart. Column trusts that reading as a reference only when its own hash matches
 * the table.
 */
#include "tests/support/corpus_difference.h"

#include <algorithm>
#include <cstddef>

#include "tests/support/first_difference.h"
#include "tests/support/plain_lzw_decoder.h"
#include "tests/support/sha256.h"

namespace testing_support {
namespace {

// The file as a reader sees it: bytes past its end read as 0.
class FileBytes {
 public:
  explicit FileBytes(std::span<const std::uint8_t> file) : file_(file) {}
  std::uint8_t Next() {
    // The position keeps counting past the end, so At() can exceed the file's size.
    ++at_;
    return at_ <= file_.size() ? file_[at_ - 1] : 0;
  }
  void Skip(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Next();
  }
  std::size_t At() const { return at_; }

 private:
  std::span<const std::uint8_t> file_;
  std::size_t at_ = 0;
};

void ReadTable(FileBytes& in, int entries, std::vector<std::uint8_t>& palette) {
  // Entries are 3 bytes each and fill the palette from its start, so 4 entries replace bytes 0 to
  // 11 and leave the rest as they were.
  for (int i = 0; i < 3 * entries; ++i) palette[static_cast<std::size_t>(i)] = in.Next();
}

// One of the two columns: "" when `got` hashes to `want_sha256`.
std::string Column(const char* name, std::span<const std::uint8_t> got, const std::string& want_sha256,
                   const std::vector<std::uint8_t>& plain, std::size_t row_bytes) {
  if (Sha256Hex(got) == want_sha256) return "";
  const std::string text = std::string(name) + ": ";
  if (Sha256Hex(plain) != want_sha256) {
    return text + "sha256 " + Sha256Hex(got) + ", want " + want_sha256 +
           " (the plain reading of the file does not give the row either, so it cannot say where)";
  }
  return text + FirstDifference(got, plain, row_bytes);
}

}  // namespace

PlainReading ReadPlainly(std::span<const std::uint8_t> file) {
  PlainReading reading;
  FileBytes in(file);
  in.Skip(6 + 4);  // the header and the screen's size
  const std::uint8_t screen_flags = in.Next();
  in.Skip(2);
  reading.palette.assign(768, 0);
  // The low three bits give the table's size: 1 means 2 << 1 = 4 entries, and 7 means 256, which
  // exactly fills the 768 bytes.
  if (screen_flags & 0x80) ReadTable(in, 2 << (screen_flags & 7), reading.palette);
  // Extensions are skipped; anything else before an image leaves none.
  for (std::uint8_t block = in.Next(); block != 0x2C; block = in.Next()) {
    // Past the end Next gives 0, which stops both this loop and the sub-block loop below, so a
    // file cut short cannot keep them running.
    if (block != 0x21) return reading;
    in.Next();  // the label
    for (std::uint8_t size = in.Next(); size != 0; size = in.Next()) in.Skip(size);
  }
  // Taken just after the image separator, because PlainDecodeImagePart gets the image from its
  // descriptor onwards; the reads below only serve the palette.
  const std::size_t part = in.At();
  in.Skip(8);  // left, top, width and height
  const std::uint8_t flags = in.Next();
  if (flags & 0x80) ReadTable(in, 2 << (flags & 7), reading.palette);
  // subspan must not start beyond the file, and `part` may lie there when the file is cut short.
  const PlainDecoded decoded = PlainDecodeImagePart(file.subspan(std::min(part, file.size())));
  reading.ok = decoded.ok;
  reading.width = decoded.picture.width;
  reading.height = decoded.picture.height;
  reading.indices = decoded.picture.rows;
  return reading;
}

std::string CorpusDifference(const ExpectedRow& row, std::span<const std::uint8_t> indices,
                             std::span<const std::uint8_t> palette) {
  // Matching hashes settle it without touching the file. A refused row has empty hashes, which no
  // digest equals, so this is for rows that are ok.
  if (Sha256Hex(indices) == row.index_sha256 && Sha256Hex(palette) == row.palette_sha256) return "";
  const PlainReading plain = ReadPlainly(ReadFileBytes(CorpusFile(row.path)));
  const std::string index_text =
      Column("indices", indices, row.index_sha256, plain.indices, static_cast<std::size_t>(row.width));
  const std::string palette_text = Column("palette", palette, row.palette_sha256, plain.palette, 0);
  return index_text + (!index_text.empty() && !palette_text.empty() ? "; " : "") + palette_text;
}

}  // namespace testing_support
