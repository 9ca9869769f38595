// Why a command failed, and what a save could not keep, as the command line says it: the
// records of the codec, the platform and Qt's picture reader, each reason mapped to its line
// of the command line's one table (texts.h).
#pragma once

#include <string>
#include <vector>

#include "codec/gif_errors.h"
#include "platform/pictures/picture_loader.h"
#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"

namespace app {

// Each without a full stop, to follow "cannot read 'IN': " or the like.
std::string FileErrorWords(platform::FileError error);
std::string ReadFailureWords(const gif::GifReadResult& result);
std::string WriteFailureWords(const gif::GifWriteResult& result);
// Qt's reader's own words, or ours where the file itself could not be opened or read.
std::string PictureFailureWords(const platform::PictureLoadError& error);

// A line for each thing a save that succeeded could not keep of the old file at `path`.
std::vector<std::string> SaveWarningLines(const platform::SaveWarnings& warnings, const std::string& path);

}  // namespace app
