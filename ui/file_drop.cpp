#include "ui/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include "ui/frm_main.h"

namespace ui {
namespace {

std::optional<QByteArray> LocalPath(QByteArray uri) {
  // The scheme is case-insensitive; "file:/path" (no authority) is seen as well.
  if (!uri.left(5).toLower().startsWith("file:")) return std::nullopt;
  uri.remove(0, 5);
  if (uri.startsWith("//")) {
    const qsizetype slash = uri.indexOf('/', 2);
    if (slash < 0) return std::nullopt;
    const QByteArray host = uri.mid(2, slash - 2);
    if (!host.isEmpty() && host.toLower() != "localhost") return std::nullopt;
    uri.remove(0, slash);
  }
  if (!uri.startsWith('/')) return std::nullopt;
  // A query or fragment is not part of a file's name; a '?' or '#' in one is written %3F, %23.
  for (const char mark : {'?', '#'}) {
    const qsizetype at = uri.indexOf(mark);
    if (at >= 0) uri.truncate(at);
  }
  QByteArray path = QByteArray::fromPercentEncoding(uri);
  if (path.contains('\0')) return std::nullopt;
  return path;
}

// Qt keeps a drop event's possible actions to itself; only a class derived from the event
// reaches them.
class PossibleActions final : public QDropEvent {
 public:
  static void Add(QDropEvent& event, Qt::DropAction action) { event.*(&PossibleActions::m_actions) |= action; }
};

// Copy, never Move: a file manager that is told the file was moved deletes it.
bool AcceptAsCopy(QDropEvent* event) {
  const Qt::DropActions offered = event->possibleActions();
  if (!(offered & (Qt::CopyAction | Qt::LinkAction))) return false;
  event->setDropAction(offered & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
  event->accept();
  return true;
}

bool TakeAsCopy(QDropEvent* event) { return FirstLocalFile(*event->mimeData()) && AcceptAsCopy(event); }

}  // namespace

std::optional<QByteArray> FirstLocalFile(const QMimeData& data) {
  // The list's own bytes rather than QMimeData::urls(), which decodes names as UTF-8.
  const QByteArray list = data.data(QStringLiteral("text/uri-list"));
  for (const QByteArray& line : list.split('\n')) {
    const QByteArray uri = line.trimmed();
    if (uri.isEmpty() || uri.startsWith('#')) continue;  // a comment line
    if (std::optional<QByteArray> path = LocalPath(uri)) return path;
  }
  return std::nullopt;
}

void AllowCopy(QEvent& event) {
  const QEvent::Type type = event.type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return;
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  auto& drag = static_cast<QDropEvent&>(event);
  if (!(drag.possibleActions() & (Qt::CopyAction | Qt::LinkAction))) PossibleActions::Add(drag, Qt::CopyAction);
}

// The window takes drops on every part of it: its children take none, so Qt hands each drop
// up to here.
void FrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeAsCopy(event)) event->ignore();
}

void FrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeAsCopy(event)) event->ignore();
}

void FrmMain::dropEvent(QDropEvent* event) {
  const std::optional<QByteArray> path = FirstLocalFile(*event->mimeData());
  if (!path || !AcceptAsCopy(event)) {
    event->ignore();
    return;
  }
  // After the drop has been answered: the drag source waits for that answer, and the
  // command may show a modal box.
  QTimer::singleShot(0, this, [this, name = path->toStdString()] { ShowFile(name, FileArrival::kDrop); });
}

}  // namespace ui
