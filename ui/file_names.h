// File names as the file system holds them (bytes) and as the window shows them (text).
#pragma once

#include <QString>

#include <string>

namespace ui {

// The bytes of the file that a path shown by Qt (a file dialog's choice) names. Qt shows
// each byte of a name that is not UTF-8 as U+FFFD, which does not convert back; a part of
// the path that holds one is looked up among its folder's entries, so that the file opened
// or written is the one that was shown, never a file under the converted name. Where two
// entries show alike the choice is ambiguous and the result is empty (a path no file has).
std::string FileSystemPath(const QString& shown);

// A path of bytes as the window shows it.
QString ShownPath(const std::string& path);

}  // namespace ui
