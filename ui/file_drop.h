#pragma once

#include <QByteArray>

#include <optional>

class QMimeData;

namespace ui {

// The first local file of a dropped text/uri-list, as the bytes of its path: a file: URL of
// no host or "localhost", percent-decoded byte for byte, so that a name that is not valid
// text arrives as it is on disk. Nothing for a drop without one (text, a remote URL).
std::optional<QByteArray> FirstLocalFile(const QMimeData& data);

}  // namespace ui
