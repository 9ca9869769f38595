// A drag source for the tests under Xvfb, as a file manager is one: a window that starts a
// drag of one file as a text/uri-list (copy or move offered) when pressed, and prints the
// action a target answers as the drag goes over it ("over copy") and the one the drop
// target took once the drag has ended ("ended copy"; "move", "link" or "none").
// Usage: ui_drag_source FILE
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <cstdio>

namespace {

void Say(const char* what, Qt::DropAction action) {
  std::printf("%s %s\n", what,
              action == Qt::CopyAction   ? "copy"
              : action == Qt::MoveAction ? "move"
              : action == Qt::LinkAction ? "link"
                                         : "none");
  std::fflush(stdout);
}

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
    // Once a target has answered: the test releases the button only then.
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) { Say("over", action); });
    Say("ended", drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction));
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
