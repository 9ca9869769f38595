// A drag source for the tests under Xvfb, as a file manager is one: a window that starts a
// drag of one file as a text/uri-list (copy or move offered) when pressed, and prints the
// action the drop target took ("copy", "move", "link" or "none") once the drag has ended.
// Usage: ui_drag_source FILE
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <cstdio>

namespace {

class Source final : public QLabel {
 public:
  explicit Source(QByteArray uri) : QLabel(QStringLiteral("drag me")), uri_(std::move(uri)) {
    setWindowTitle(QStringLiteral("drag source"));
    setAlignment(Qt::AlignCenter);
    resize(160, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* list = new QMimeData;
    list->setData(QStringLiteral("text/uri-list"), uri_ + "\r\n");
    // On the heap and kept: the target reads the data after exec() has returned here.
    auto* drag = new QDrag(this);
    drag->setMimeData(list);
    const Qt::DropAction taken = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    std::printf("%s\n", taken == Qt::CopyAction   ? "copy"
                        : taken == Qt::MoveAction ? "move"
                        : taken == Qt::LinkAction ? "link"
                                                  : "none");
    std::fflush(stdout);
  }

 private:
  QByteArray uri_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) return 2;
  // The name's bytes as they are, percent-encoded: the drop must get them back unchanged.
  Source source("file://" + QByteArray(argv[1]).toPercentEncoding("/"));
  source.move(20, 20);
  source.show();
  return application.exec();
}
