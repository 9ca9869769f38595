// The program's words in their tables: the command line's line for each reason no command
// run here reaches, the lines' placeholders, and no text standing outside its table (Chinese
// outside ui/texts.cpp, an English line of the command line outside app/texts.cpp), so that a
// wording change or a translation touches one file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/failure_lines.h"
#include "app/texts.h"

namespace {

TEST(CommandLineTexts, EachReasonReadsAsItsLine) {
  struct Case {
    const char* reason;
    std::string words;
    std::string want;
  };
  const auto read = [](gif::GifReadFailure failure, platform::FileError error = {}) {
    return app::ReadFailureWords({failure, error, 65535, 32768, 0});
  };
  const auto write = [](gif::GifWriteFailure failure, platform::FileError error = {}) {
    return app::WriteFailureWords({failure, error, {}});
  };
  using Read = gif::GifReadFailure;
  using Write = gif::GifWriteFailure;
  const Case cases[] = {
      {"a file that cannot be opened, no cause known", read(Read::kFile), "the file cannot be opened"},
      {"a file another program holds locked", read(Read::kFile, platform::kFileInUse),
       "the file is in use by another program (it holds a lock on it)"},
      {"a read error, in the system's words", read(Read::kFile, {EIO}), "Input/output error"},
      {"the caller's record", read(Read::kUnusableRecord), "the image buffer handed to the reader is unusable"},
      {"a picture over 1 GiB", read(Read::kTooLarge),
       "its image of 65535 x 32768 pixels needs more than the 1 GiB a picture may take"},
      {"a code size above 11", read(Read::kCodeSizeTooLarge), "its LZW minimum code size is above 11"},
      {"no memory to read", read(Read::kOutOfMemory), "not enough memory for its image"},
      {"no bitmap", write(Write::kNotABitmap), "the picture is not a bitmap"},
      {"too wide", write(Write::kTooLarge), "the picture is wider or taller than 65535 pixels"},
      {"no pixels", write(Write::kConversion), "the picture cannot be converted to 256 colours"},
      {"no memory to save", write(Write::kOutOfMemory), "not enough memory to save the picture"},
      {"a write that failed, no cause known", write(Write::kFile), "write failed"},
      {"another user's link", write(Write::kFile, platform::kUnsafeSymbolicLink),
       "refusing to follow a symbolic link that another user made in a shared folder"},
      {"a FIFO", app::FileErrorWords(platform::kNotARegularFile), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(c.words, c.want);
  }
}

TEST(CommandLineTexts, ASaveSaysEachThingItCouldNotKeep) {
  platform::SaveWarnings warnings;
  warnings.owner_error = {EPERM};
  warnings.attributes_left = {"security.capability", "trusted.x"};
  warnings.attributes_error = {EPERM};
  warnings.folder_sync_error = {EIO};
  EXPECT_EQ(app::SaveWarningLines(warnings, "out.gif"),
            (std::vector<std::string>{
                "'out.gif' is saved, but not with its old owner and group (Operation not permitted): it is yours now",
                "'out.gif' is saved without its attribute security.capability (Operation not permitted): only root "
                "may set it",
                "'out.gif' is saved without its attribute trusted.x (Operation not permitted): only root may set it",
                "'out.gif' is saved, but its folder could not be synced (Input/output error): the new file may not "
                "survive a crash"}));
  EXPECT_TRUE(app::SaveWarningLines({}, "out.gif").empty());
}

// A name that holds "%2" is a name: the line is filled once, left to right.
TEST(CommandLineTexts, AFillIsNeverReadAsAPlaceholder) {
  EXPECT_EQ(app::Line(app::LineId::kCannotRead, {"100%2.gif", "it holds no image"}),
            "lumikett: cannot read '100%2.gif': it holds no image");
  EXPECT_EQ(app::Line(app::LineId::kEndedEarly, {"a.gif", "3", "40"}),
            "the image data in 'a.gif' ended early: 3 of 40 rows are complete");
}

// The string literals of a C++ source, line by line; comments skipped.
struct Literal {
  int line;
  std::string text;
};

std::vector<Literal> StringLiterals(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<Literal> literals;
  std::string line;
  bool in_comment = false;
  for (int number = 1; std::getline(in, line); ++number) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (in_comment) {
        if (line.compare(i, 2, "*/") == 0) {
          in_comment = false;
          ++i;
        }
      } else if (line.compare(i, 2, "//") == 0) {
        break;
      } else if (line.compare(i, 2, "/*") == 0) {
        in_comment = true;
        ++i;
      } else if (line[i] == '"' || line[i] == '\'') {
        const char quote = line[i];
        std::string text;
        for (++i; i < line.size() && line[i] != quote; ++i) {
          if (line[i] == '\\' && i + 1 < line.size()) text += line[i++];
          text += line[i];
        }
        if (quote == '"') literals.push_back({number, text});
      }
    }
  }
  return literals;
}

// Whether UTF-8 text holds a CJK character or a full-width sign (U+3000 to U+9FFF, U+FF00 to
// U+FFEF), as every Chinese text of the window does.
bool HoldsChinese(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    if ((byte(i) & 0xF0) != 0xE0) continue;
    const std::uint32_t point = (byte(i) & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
    if ((point >= 0x3000 && point <= 0x9FFF) || (point >= 0xFF00 && point <= 0xFFEF)) return true;
  }
  return false;
}

// Two words of English side by side, a mark of punctuation or a quote between them or not
// ("cannot read", "lumikett: warning", "read 'IN'"): the start of a sentence someone reads,
// where the literals the command line's code keeps (options, names, formats) are one word.
bool HoldsEnglishWords(const std::string& text) {
  const auto letter = [&](std::size_t at) {
    const char c = at < text.size() ? text[at] : '\0';
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  const auto mark = [&](std::size_t at) { return at < text.size() && std::strchr(":,;.)'\"", text[at]) != nullptr; };
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != ' ') continue;
    const bool word_before = letter(i - 1) || (i >= 2 && mark(i - 1) && letter(i - 2));
    const bool word_after = letter(i + 1) || (mark(i + 1) && letter(i + 2));
    if (word_before && word_after) return true;
  }
  return false;
}

std::vector<std::filesystem::path> Sources(const std::string& folder) {
  std::vector<std::filesystem::path> sources;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(LUMIKETT_SOURCE_DIR) + "/" + folder)) {
    const std::string extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) sources.push_back(entry.path());
  }
  return sources;
}

TEST(Texts, NoTextStandsOutsideItsTable) {
  const std::string root = LUMIKETT_SOURCE_DIR;
  std::size_t chinese_in_table = 0, english_in_table = 0;
  for (const char* folder : {"codec", "platform", "quantiser", "ui", "app"}) {
    for (const std::filesystem::path& file : Sources(folder)) {
      const std::string name = file.lexically_relative(root).string();
      // The command line's lines, where English is what the user reads: here and in the codec,
      // whose reasons the command line words.
      const bool english_is_read = name.starts_with("app/") || name.starts_with("codec/");
      for (const Literal& literal : StringLiterals(file)) {
        const std::string where = name + ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"";
        if (name == "ui/texts.cpp") {
          chinese_in_table += HoldsChinese(literal.text);
        } else {
          EXPECT_FALSE(HoldsChinese(literal.text)) << where;
        }
        if (name == "app/texts.cpp") {
          english_in_table += HoldsEnglishWords(literal.text);
        } else if (english_is_read) {
          EXPECT_FALSE(HoldsEnglishWords(literal.text)) << where;
        }
      }
    }
  }
  // The tables were found and their texts recognised: a check that sees nothing passes too.
  EXPECT_GT(chinese_in_table, 50u);
  EXPECT_GT(english_in_table, 40u);
}

}  // namespace
