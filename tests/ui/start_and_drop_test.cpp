// How the window meets a desktop user: `lumikett FILE` sized to the picture, boxes that
// wait for the window and sit over it, and files dropped on it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"
#include "ui/file_drop.h"

using ui_test::Acknowledge;
using ui_test::Cancel;
using ui_test::Message;
using ui_test::ModalScript;
using ui_test::WentAsScripted;
using ui_test::WindowFixture;
using ui_test::WriteGif;

namespace {

QByteArray FileUrl(const QString& path) { return "file://" + QFile::encodeName(path).toPercentEncoding("/"); }

// Where a box sat and what it belonged to, seen while it was up.
struct Placement {
  Message message;
  bool owned_by_window = false;
  // Exposed at the moment the box was up, not merely shown: this is what tells a box that waited
  // for the window from one that came too early.
  bool window_on_screen = false;
  QPoint off_centre;  // the box's centre less the window's
  int width = 0;
};

// Builds a step that measures the box and then closes it through Acknowledge. It keeps a reference
// to the window and the pointer `seen`, so both must outlive the script; the tests declare them
// first.
ModalScript::Step Record(const ui::FrmMain& window, Placement* seen) {
  return [&window, seen](QWidget* modal) {
    seen->owned_by_window = modal->parentWidget() == &window;
    // The handle is null until the window has a native window, so it is tested before isExposed().
    seen->window_on_screen = window.windowHandle() != nullptr && window.windowHandle()->isExposed();
    // Both are top-level windows, so the two frame rectangles share screen coordinates and can be
    // subtracted.
    seen->off_centre = modal->frameGeometry().center() - window.frameGeometry().center();
    seen->width = modal->width();
    // Acknowledge only makes a step; it is called here at once. It fills in the message and queues
    // the close, so the measurements above are taken while the box is still up.
    Acknowledge (&seen->message)(modal);
  };
}

}  // namespace

class StartAndDropTest final : public QObject {
  Q_OBJECT

 private slots:
  // The first client area holds the picture and the two bars beside it, within the screen's
  // available area, and never less than 312 x 206.
  void aFileStartFitsThePicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("name");
    QTest::newRow("a GIF, shown whole") << QSize(500, 300) << "a.gif";
    QTest::newRow("a BMP, shown whole") << QSize(420, 250) << "a.bmp";
    // With the bars this needs only 56 x 36, so the lower limit of 312 x 206 decides both sides.
    QTest::newRow("a small picture: the first size") << QSize(40, 20) << "a.gif";
    // One side at a time: the width of 3016 with the bars is cut on a narrower screen, while the
    // height of 256 can still be met in full.
    QTest::newRow("wider than the screen") << QSize(3000, 240) << "a.gif";
    QTest::newRow("larger than the screen") << QSize(2500, 2000) << "a.bmp";
  }
  void aFileStartFitsThePicture() {
    QFETCH(QSize, picture);
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (name.endsWith(".gif")) {
      WriteGif(path, picture.width(), picture.height());
    } else {
      QVERIFY(ui_test::PatternImage(picture.width(), picture.height()).save(path, "BMP"));
    }
    // A script without steps counts any modal window as unexpected and closes it, so a box makes
    // WentAsScripted fail instead of hanging the test. It has to exist before StartWith.
    ModalScript script;  // no box: a viewer started on a good file just shows it
    WindowFixture fixture;
    QVERIFY(fixture.StartWith(path));
    QVERIFY(WentAsScripted(script));
    QCOMPARE(fixture.PicData().size(), picture);
    QCOMPARE(fixture.PicData().pos(), QPoint(0, 0));

    const QRect available = fixture.Window().screen()->availableGeometry();
    const QRect frame = fixture.Window().frameGeometry();
    QVERIFY2(
        available.contains(frame),
        qPrintable(QString("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // The bars take 16 pixels each way, so a picture of 500 x 300 needs a client area of 516 x
    // 316.
    const QSize whole = picture + QSize(16, 16);
    const QSize client = fixture.ClientArea().size();
    // The largest client area the screen allows: what the frame leaves unused is added to the
    // present one. With 1280 x 1000 available, a frame of 520 x 366 and a client of 516 x 316,
    // that is 1276 x 950.
    const QSize room = client + (available.size() - frame.size());
    // Either the whole picture, or as much as the screen has; the first size at the least.
    const auto expected = [](int all, int most, int least) { return std::max(std::min(all, most), least); };
    // With a room of 1276, a need of 516 gives 516, a need of 3016 gives 1276 and a need of 56
    // gives 312. The lower limit is applied last, so it wins even over a smaller room.
    QCOMPARE(client.width(), expected(whole.width(), room.width(), 312));
    QCOMPARE(client.height(), expected(whole.height(), room.height(), 206));
    // A bar is live only when the picture cannot fit even in the largest window; compared with the
    // room, not with the client area, which may be wider than the picture.
    QCOMPARE(fixture.HSol().isEnabled(), whole.width() > room.width());
    QCOMPARE(fixture.VSol().isEnabled(), whole.height() > room.height());
  }

  // At a FILE start only a failure shows a box, and only once the window is on screen: owned
  // by the window, centred over it, and wide enough for its title. The window stays, empty.
  void aFileStartThatFailsTellsOverTheWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");  // empty: Open's error text, whatever the loader says
    QTest::addColumn<QString>("title");
    QTest::newRow("a GIF: Load GIF's box") << "broken.gif"
                                           << "加载失败！"
                                           << "Lumikett";
    // This file is never created. The empty text and title switch off the exact comparisons below,
    // but some text must still be shown.
    QTest::newRow("a picture: Open's box") << "missing.jpg"
                                           << ""
                                           << "";
  }
  void aFileStartThatFailsTellsOverTheWindow() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QTemporaryDir folder;
    QFile broken(folder.filePath("broken.gif"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file exists and begins with a GIF signature, so this row is about data that does not
    // decode, not about a missing file.
    broken.write("GIF89a and then nothing a decoder wants");
    broken.close();

    ui::FrmMain window;
    Placement seen;
    ModalScript script;
    script.Then(Record(window, &seen));
    window.StartWith(QFile::encodeName(folder.filePath(name)).toStdString());
    // The box may come only after StartWith has returned. Finish runs the event loop until the
    // step has had its window, so `seen` is filled in only after this line.
    QVERIFY(WentAsScripted(script));
    if (!text.isEmpty()) QCOMPARE(seen.message.text, text);
    QVERIFY(!seen.message.text.isEmpty());
    if (!title.isEmpty()) QCOMPARE(seen.message.title, title);
    QCOMPARE(seen.message.icon, QMessageBox::Critical);
    QVERIFY(seen.owned_by_window);
    QVERIFY(seen.window_on_screen);
    // The horizontal and vertical distances are added, which leaves room for whole-pixel rounding:
    // 1 and 1 pass, 2 and 1 do not.
    QVERIFY2(seen.off_centre.manhattanLength() <= 2,
             qPrintable(QString("off centre by %1,%2").arg(seen.off_centre.x()).arg(seen.off_centre.y())));
    // Title bars often draw in bold, so the bold font gives the wider, stricter measure. It is
    // taken of the title really seen, which also covers the row that leaves the title open.
    QFont bold;
    bold.setBold(true);
    QVERIFY(seen.width >= QFontMetrics(bold).horizontalAdvance(seen.message.title) + 100);
    QVERIFY(window.isVisible());
    // A failed start leaves the first size and no picture: the client area is not fitted to
    // anything.
    QCOMPARE(window.findChild<QWidget*>("ClientArea")->size(), QSize(312, 206));
    QCOMPARE(window.findChild<QWidget*>("PicData")->size(), QSize(0, 0));
  }

  // A menu command's box, too, sits over the window, and is wide enough for "Lumikett".
  void aCommandsBoxIsCentredOverTheWindow() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    // Moved and resized after it was shown, so the box has to follow the window's present geometry
    // rather than where it started.
    fixture.Window().move(37, 51);
    QVERIFY(fixture.SetClientSize(500, 400));
    Placement seen;
    ModalScript script;
    // The steps are taken in order: the file dialog, then the failure box. Should the dialog
    // refuse the missing name with a warning of its own, that warning would take the second step
    // and the text compared below would differ.
    script.Then(ui_test::ChooseFile(fixture.Path("nothing.gif"))).Then(Record(fixture.Window(), &seen));
    // The call stays inside the command's modal loops until the script has closed their windows,
    // so the steps must be in place before it.
    fixture.Window().findChild<QAction*>("mnuLoad")->trigger();
    QVERIFY(WentAsScripted(script));
    QCOMPARE(seen.message.text, QString("加载失败！"));
    QVERIFY(seen.owned_by_window);
    QVERIFY(seen.off_centre.manhattanLength() <= 2);
    QFont bold;
    bold.setBold(true);
    QVERIFY(seen.width >= QFontMetrics(bold).horizontalAdvance("Lumikett") + 100);
  }

  // The file dialogs open large, within the screen, and their columns show their text whole.
  void theDialogsOpenRoomy() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    WriteGif(fixture.Path("a picture with a rather long name.gif"), 300, 200);
    QSize size;
    QStringList cut;
    ModalScript script;
    script.Then([&](QWidget* modal) {
      size = modal->size();
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      auto* details = modal->findChild<QTreeView*>("treeView");
      if (dialog != nullptr && details != nullptr && ui_test::ShowFolder(*dialog, fixture.Path(""))) {
        const auto cut_columns = [details] {
          QStringList cut_now;
          if (details->model()->rowCount(details->rootIndex()) == 0) return QStringList{"(no file listed)"};
          QStyleOptionViewItem option;
          option.initFrom(details);
          const QModelIndex first = details->model()->index(0, 0, details->rootIndex());
          for (int column = 1; column < details->header()->count(); ++column) {
            const QModelIndex cell = first.siblingAtColumn(column);
            const int needed = details->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
            if (details->header()->sectionSize(column) < needed) {
              cut_now << QString("%1 (%2 < %3)")
                             .arg(cell.data().toString())
                             .arg(details->header()->sectionSize(column))
                             .arg(needed);
            }
          }
          return cut_now;
        };
        // The header sizes its columns to their text in a pass of its own after the rows
        // came in.
        (void)QTest::qWaitFor([&] { return cut_columns().isEmpty(); }, 5000);
        cut = cut_columns();
      } else {
        cut << "(no detail view)";
      }
      Cancel()(modal);
    });
    fixture.Window().findChild<QAction*>("mnuOpen")->trigger();
    QVERIFY(WentAsScripted(script));
    const QSize available = fixture.Window().screen()->availableGeometry().size();
    QVERIFY2(size.width() >= std::min(900, available.width() - 40) &&
                 size.height() >= std::min(560, available.height() - 80),
             qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
    QVERIFY(size.width() <= available.width() && size.height() <= available.height());
    QVERIFY2(cut.isEmpty(), qPrintable("cut: " + cut.join(", ")));
  }

  // The first local file of a text/uri-list, as the bytes of its name.
  void theFirstLocalFileOfAUriList_data() {
    QTest::addColumn<QByteArray>("list");
    // Bytes, not QString: a file name need not be valid UTF-8, and decoding it could lose the very
    // byte a row is about.
    QTest::addColumn<QByteArray>("path");  // empty: none
    QTest::newRow("one file") << QByteArray("file:///tmp/a.gif\r\n") << QByteArray("/tmp/a.gif");
    QTest::newRow("no line end") << QByteArray("file:///tmp/a.gif") << QByteArray("/tmp/a.gif");
    QTest::newRow("the first of two") << QByteArray("file:///tmp/a.gif\r\nfile:///tmp/b.gif\r\n")
                                      << QByteArray("/tmp/a.gif");
    // Lines starting with # are comments in this format. Neither they nor a remote URL end the
    // search; the next line is tried.
    QTest::newRow("comments and remote URLs skipped")
        << QByteArray("# from a browser\r\nhttp://example.org/a.gif\r\nfile:///tmp/b.bmp\r\n")
        << QByteArray("/tmp/b.bmp");
    QTest::newRow("localhost") << QByteArray("file://localhost/tmp/a.gif") << QByteArray("/tmp/a.gif");
    QTest::newRow("no authority") << QByteArray("file:/tmp/a.gif") << QByteArray("/tmp/a.gif");
    QTest::newRow("scheme in capitals") << QByteArray("FILE:///tmp/A.GIF") << QByteArray("/tmp/A.GIF");
    QTest::newRow("percent-encoded space and Chinese")
        << QByteArray("file:///tmp/%E7%8C%AB%201.gif") << QByteArray("/tmp/\xE7\x8C\xAB 1.gif");
    QTest::newRow("a byte that is not UTF-8 stays that byte")
        << QByteArray("file:///tmp/a%FF.gif") << QByteArray("/tmp/a\xFF.gif");
    // The query is cut off at the literal question mark before the name is decoded; the other way
    // round, the name would end at "a".
    QTest::newRow("an encoded question mark is part of the name")
        << QByteArray("file:///tmp/a%3F.gif?x=1") << QByteArray("/tmp/a?.gif");
    QTest::newRow("another host is not local") << QByteArray("file://elsewhere/tmp/a.gif") << QByteArray();
    QTest::newRow("a web address") << QByteArray("https://example.org/a.gif") << QByteArray();
    // A file name cannot hold a NUL, and C functions would stop there and see "/tmp/a", a
    // different file.
    QTest::newRow("a NUL in the name") << QByteArray("file:///tmp/a%00.gif") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
  }
  void theFirstLocalFileOfAUriList() {
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, path);
    QMimeData data;
    data.setData("text/uri-list", list);
    // No file and an empty path compare alike here, which is why an empty cell can stand for none.
    QCOMPARE(ui::FirstLocalFile(data).value_or(QByteArray()), path);
  }

  // A drop anywhere on the window, as the window system hands it to the window's native
  // window, which gives it to the part under the pointer.
  void dropsOnTheWindow_data() {
    QTest::addColumn<QString>("list");     // "$" stands for the test's folder
    QTest::addColumn<int>("offered");      // Qt::DropActions
    QTest::addColumn<QString>("part");     // the widget under the pointer
    QTest::addColumn<int>("answer");       // the Qt::DropAction taken; IgnoreAction: refused
    QTest::addColumn<QString>("message");  // empty: none
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("modifiers");  // Qt::KeyboardModifiers held over the drop
    const int copy_or_move = Qt::CopyAction | Qt::MoveAction;
    const int copy = Qt::CopyAction, link = Qt::LinkAction, refused = Qt::IgnoreAction;
    QTest::newRow("a GIF on the view: Load GIF with its box")
        << "file://$/x.gif\r\n"
        << copy_or_move << "PicClip" << copy << "加载成功！" << QSize(40, 30) << 0;
    QTest::newRow("a BMP on a bar: Open") << "file://$/x.bmp\r\n"
                                          << copy_or_move << "VSol" << copy << "" << QSize(12, 34) << 0;
    QTest::newRow("on the menu bar, the first of two") << "file://$/x.bmp\r\nfile://$/x.gif\r\n"
                                                       << copy_or_move << "menuBar" << copy << "" << QSize(12, 34) << 0;
    QTest::newRow("a name with a space and Chinese")
        << "file://$/%E7%8C%AB%201.gif" << copy_or_move << "PicClip" << copy << "加载成功！" << QSize(40, 30) << 0;
    QTest::newRow("a missing GIF: Load GIF's failure")
        << "file://$/none.gif" << copy_or_move << "PicClip" << copy << "加载失败！" << QSize(0, 0) << 0;
    // What most file managers offer: the window reads the file, so it answers Copy, not Link.
    QTest::newRow("a copy, a move or a link: taken as a copy")
        << "file://$/x.gif" << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << "PicClip" << copy
        << "加载成功！" << QSize(40, 30) << 0;
    QTest::newRow("a link only, taken as a link")
        << "file://$/x.gif" << link << "PicClip" << link << "加载成功！" << QSize(40, 30) << 0;
    // gThumb's Move and Ask reach Qt as Move alone. Taking a move would tell the file manager
    // to delete the file; X lets the answer be Copy. A Wayland compositor holds the answer to
    // what the source offered, so there the drop is refused.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
      QTest::newRow("a move only: refused on Wayland")
          << "file://$/x.gif" << int(Qt::MoveAction) << "PicClip" << refused << "" << QSize(0, 0) << 0;
    } else {
      QTest::newRow("a move only: taken as a copy")
          << "file://$/x.gif" << int(Qt::MoveAction) << "PicClip" << copy << "加载成功！" << QSize(40, 30) << 0;
    }
    QTest::newRow("a move or a link: taken as a link") << "file://$/x.gif" << int(Qt::MoveAction | Qt::LinkAction)
                                                       << "PicClip" << link << "加载成功！" << QSize(40, 30) << 0;
    // Shift asks the file manager for a move, which it then proposes: still taken as a copy.
    QTest::newRow("a move proposed: taken as a copy") << "file://$/x.gif" << copy_or_move << "PicClip" << copy
                                                      << "加载成功！" << QSize(40, 30) << int(Qt::ShiftModifier);
    QTest::newRow("a web address: ignored")
        << "https://example.org/x.gif" << copy_or_move << "PicClip" << refused << "" << QSize(0, 0) << 0;
    QTest::newRow("a web address that offers a move only: ignored")
        << "https://example.org/x.gif" << int(Qt::MoveAction) << "PicClip" << refused << "" << QSize(0, 0) << 0;
  }
  void dropsOnTheWindow() {
    QFETCH(QString, list);
    QFETCH(int, offered);
    QFETCH(QString, part);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QSize, shown);
    QFETCH(int, modifiers);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    WriteGif(fixture.Path("x.gif"), 40, 30);
    WriteGif(fixture.Path("猫 1.gif"), 40, 30);
    QVERIFY(ui_test::PatternImage(12, 34).save(fixture.Path("x.bmp"), "BMP"));
    QWidget* target = part == "menuBar" ? fixture.Window().menuWidget() : fixture.Window().findChild<QWidget*>(part);
    QVERIFY(target != nullptr);
    QWindow* native = fixture.Window().windowHandle();

    QMimeData data;
    const QByteArray folder = FileUrl(fixture.Path("")).mid(7);
    data.setData("text/uri-list", list.toLatin1().replace("$", folder));
    const QPoint at = target->mapTo(&fixture.Window(), target->rect().center());
    const QWidget* under = fixture.Window().childAt(at);
    QVERIFY(under == target || target->isAncestorOf(under));
    const auto actions = Qt::DropActions(offered);
    const auto held = Qt::KeyboardModifiers(modifiers);
    const auto taken = static_cast<Qt::DropAction>(answer);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, held);
    QApplication::sendEvent(native, &enter);
    QCOMPARE(enter.isAccepted(), taken != Qt::IgnoreAction);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, held);
    QApplication::sendEvent(native, &move);
    QCOMPARE(move.isAccepted(), taken != Qt::IgnoreAction);
    if (move.isAccepted()) QCOMPARE(move.dropAction(), taken);
    Message seen;
    ModalScript script;
    if (!message.isEmpty()) script.Then(Acknowledge(&seen));
    QDropEvent drop(at, actions, &data, Qt::LeftButton, held);
    if (held & Qt::ShiftModifier) QCOMPARE(drop.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(native, &drop);
    QCOMPARE(drop.isAccepted(), taken != Qt::IgnoreAction);
    if (drop.isAccepted()) QCOMPARE(drop.dropAction(), taken);
    QVERIFY(WentAsScripted(script));  // the command runs once the drop has been answered
    QCOMPARE(seen.text.split('\n').value(0), message);
    QCOMPARE(fixture.PicData().size(), shown);
  }
};

LUMIKETT_UI_TEST_MAIN(StartAndDropTest)
#include "start_and_drop_test.moc"
