// Why a command failed, as the window's boxes say it: the reader's and the writer's reasons
// (codec/gif_errors.h) and the file errors beneath them, each mapped to its text of the
// window's one table (texts.h).
#pragma once

#include <QString>

#include "codec/gif_errors.h"
#include "platform/reading/file_errors.h"
#include "platform/saving/save_warnings.h"

namespace ui {

// Load GIF's failure box: why the file could not be shown.
QString ReadFailureReason(const gif::GifReadResult& result);
// Save GIF's failure box: why the file could not be saved.
QString WriteFailureReason(const gif::GifWriteResult& result);
// Save GIF's failure box when the view held no picture to save.
QString NothingToSaveReason();
// Open's box for a file that could not even be opened for Qt's reader (an InputFile error).
QString OpenFailureReason(platform::FileError error);
// Open's box for a picture the view has no memory to hold.
QString OpenOutOfMemoryReason();
// Save GIF's success box, for what the new file could not keep of the old one: a line for
// each, apart by newlines. Empty when it kept everything.
QString SaveWarningNotes(const platform::SaveWarnings& warnings);
// Load GIF's success box, for a GIF whose data ended before its last pixel: one line that
// says so, with the rows complete. Empty when every row is.
QString EarlyEndNote(const gif::GifReadResult& result);

}  // namespace ui
