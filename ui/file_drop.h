#pragma once

#include <QByteArray>

#include <optional>

class QEvent;
class QMimeData;

namespace ui {

// The first local file of a dropped text/uri-list, as the bytes of its path: a file: URL of
// no host or "localhost", percent-decoded byte for byte, so that a name that is not valid
// text arrives as it is on disk. Nothing for a drop without one (text, a remote URL).
std::optional<QByteArray> FirstLocalFile(const QMimeData& data);

// For a drag over the window's native window, before Qt hands it on to the widgets: one
// that offers neither Copy nor Link (a file manager's Move and Ask) may be answered Copy.
// X's drag protocol lets a target answer Copy to any drag, and Ask reaches Qt as Move alone,
// but Qt lets a drop event take only the actions the source named. Not on Wayland, where the
// compositor holds the answer to the source's own actions: a Copy it did not offer would end
// the drag with nothing.
void AllowCopy(QEvent& event);

}  // namespace ui
