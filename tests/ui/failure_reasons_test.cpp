// Why a command failed, as its box says it: each fault of reading and saving through the real
// Load GIF and Save GIF commands, the line for data that ends early, and Open's Chinese texts.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "codec/gif_errors.h"
#include "tests/support/code_packer.h"
#include "tests/support/corpus.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/gif_builder.h"
#include "tests/support/hostile_gifs.h"
#include "tests/support/tmpfs.h"
#include "tests/ui/helper_failure.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_test_main.h"
#include "tests/ui/window_fixture.h"
#include "ui/failure_reasons.h"

using testing_support::Bytes;
using testing_support::GifBuilder;
using ui_test::ModalScript;
using ui_test::WindowFixture;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

void Write(const QString& path, const Bytes& bytes) { testing_support::WriteFileBytes(Local(path), bytes); }

// What a box showed: its text, the reason below it, and its icon.
struct Box {
  QString text;
  QString reason;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool reason_shown = false;  // the reason's label is in the box and visible
};

ModalScript::Step Read(Box* seen, const std::function<void()>& first = {}) {
  return [seen, first](QWidget* modal) {
    if (first) first();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen->text = box->text();
      seen->reason = box->informativeText();
      seen->icon = box->icon();
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
      seen->reason_shown = label != nullptr && label->isVisible() && label->text() == seen->reason;
    }
    ui_test::Message ignored;
    ui_test::Acknowledge (&ignored)(modal);
  };
}

// Where the tests run as root, whom file permissions never stop: this thread (the window's)
// gives up overriding them for a while, as an ordinary user never had it.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutPermissionOverride() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// What holds while the command runs: from the file's choice until its box shows.
enum class During { kNothing, kNoPermissionOverride, kSmallHeap };

// One fault: what makes it (the path to choose, or why it cannot be made here) and the
// reason its box must give.
struct Fault {
  const char* name;
  std::function<QString(WindowFixture&, QString& skip)> make;
  QString reason;
  During during = During::kNothing;
};

// Chooses the path in the command's dialog (past the dialog's own checks, as a file system
// that changed after the choice) and reads the box that follows.
Box RunCommand(WindowFixture& fixture, const char* item, const QString& path, During during, QString& problems) {
  std::unique_ptr<WithoutPermissionOverride> permissions;
  const auto begin = [&] {
    if (during == During::kNoPermissionOverride) permissions = std::make_unique<WithoutPermissionOverride>();
    if (during == During::kSmallHeap) testing_support::SetHeapLimit(testing_support::HeapLive() + 16 * kMiB);
  };
  const auto end = [&] {
    permissions.reset();
    testing_support::SetHeapLimit(SIZE_MAX);
  };
  Box seen;
  ModalScript script;
  script.Then([&](QWidget* modal) {
    begin();
    // Typed as a user types it, and taken past the dialog's own checks (a file system that
    // changed after the choice); closed at once, so no listing of a folder comes between.
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (QFileInfo(path).absoluteDir().exists()) dialog->setDirectory(QFileInfo(path).absolutePath());
      if (auto* list = dialog->findChild<QListView*>("listView")) list->clearSelection();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    }
  });
  script.Then(Read(&seen, end));
  fixture.Window().findChild<QAction*>(QString::fromLatin1(item))->trigger();
  end();
  problems = script.Finish().join("; ");
  return seen;
}

// Runs every fault through the command; true when each gave its failure box with its reason,
// each reason different from every other one, else false with the rows that did not. `release`
// runs after each row, before its fixture's folder is removed: a disk mounted in that folder
// must be gone first.
[[nodiscard]] bool ReasonsAsExpected(
    const char* item, const QString& failure_text, const std::vector<Fault>& faults,
    const std::function<bool(WindowFixture&)>& set_up, const std::function<void()>& release = [] {}) {
  struct Release {
    const std::function<void()>& call;
    ~Release() { call(); }
  };
  QStringList wrong;
  QStringList reasons;
  for (const Fault& fault : faults) {
    WindowFixture fixture;
    const Release after_the_row{release};  // destroyed before the fixture
    if (!fixture.Show() || !set_up(fixture)) return false;
    QString skip;
    const QString path = fault.make(fixture, skip);
    if (!skip.isEmpty()) {
      qInfo("%s: not made here: %s", fault.name, qPrintable(skip));
      continue;
    }
    QString problems;
    const Box seen = RunCommand(fixture, item, path, fault.during, problems);
    if (!problems.isEmpty() || seen.text != failure_text || seen.icon != QMessageBox::Critical ||
        seen.reason != fault.reason || !seen.reason_shown) {
      wrong << QString("%1: got \"%2\" / \"%3\"%4 %5, want \"%6\" / \"%7\"")
                   .arg(fault.name, seen.text, seen.reason, seen.reason_shown ? "" : " (not shown)", problems,
                        failure_text, fault.reason);
    }
    reasons << seen.reason;
  }
  if (!wrong.isEmpty()) return ui_test::Fail(wrong.join('\n'));
  return QSet<QString>(reasons.begin(), reasons.end()).size() == reasons.size() ||
         ui_test::Fail("two faults gave the same reason: " + reasons.join(" | "));
}

QString Made(WindowFixture& fixture, const char* name, const Bytes& bytes) {
  const QString path = fixture.Path(QString::fromLatin1(name));
  Write(path, bytes);
  return path;
}

QString MadeFolder(WindowFixture& fixture, const char* name) {
  const QString path = fixture.Path(QString::fromLatin1(name));
  QDir().mkpath(path);
  return path;
}

// A GIF of a 2 x 3 picture whose code stream is `codes` (minimum code size 2: clear code 4,
// end code 5).
Bytes SmallPicture(const std::vector<testing_support::Code>& codes) {
  GifBuilder file;
  file.Header("GIF89a").Screen(2, 3, 0x00).Image(2, 3, 0x00);
  file.ImageData(2, testing_support::PackCodes(codes)).Trailer();
  return file.Built();
}

// A file held locked for writing through a descriptor of its own, as another program saving
// it would (flock locks of two opens conflict even within one process).
QString Locked(const QString& path, std::vector<int>& held) {
  const int fd = ::open(Local(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return {};
  held.push_back(fd);
  return path;
}

// A folder with a small tmpfs over it; an empty path and `skip` set where none can be mounted.
QString MountedFolder(WindowFixture& fixture, const char* options,
                      std::vector<std::unique_ptr<testing_support::Tmpfs>>& disks, QString& skip) {
  const QString folder = fixture.Path("disk");
  QDir().mkpath(folder);
  if (const std::string& why = testing_support::WhyNoTmpfs(); !why.empty()) {
    skip = QString::fromStdString(why);
    return {};
  }
  disks.push_back(std::make_unique<testing_support::Tmpfs>(Local(folder), options));
  if (!disks.back()->Mounted()) skip = QString::fromUtf8(std::strerror(disks.back()->Error()));
  return folder;
}

}  // namespace

class FailureReasonsTest final : public QObject {
  Q_OBJECT

 private slots:
  void loadGifSaysWhy() {
    std::vector<int> held;
    const Bytes good = testing_support::EncodeToGifFile({2, 2, {0, 1, 1, 0}});
    const Bytes text = {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o'};
    const std::vector<Fault> faults = {
        {"a missing file", [](WindowFixture& f, QString&) { return f.Path("missing.gif"); }, "文件不存在。"},
        {"a file without read permission",
         [&](WindowFixture& f, QString&) {
           const QString path = Made(f, "secret.gif", good);
           ::chmod(Local(path).c_str(), 0);
           return path;
         },
         "没有读取此文件的权限。", During::kNoPermissionOverride},
        {"a FIFO",
         [](WindowFixture& f, QString&) {
           ::mkfifo(Local(f.Path("fifo.gif")).c_str(), 0644);
           return f.Path("fifo.gif");
         },
         "不是普通文件。"},
        {"a folder", [](WindowFixture& f, QString&) { return MadeFolder(f, "folder.gif"); }, "这是一个文件夹。"},
        {"a file another program holds locked",
         [&](WindowFixture& f, QString&) { return Locked(Made(f, "locked.gif", good), held); },
         "文件正被另一个程序使用。"},
        {"an empty file", [](WindowFixture& f, QString&) { return Made(f, "nothing.gif", {}); },
         "文件是空的，里面没有任何内容。"},
        {"a text file", [&](WindowFixture& f, QString&) { return Made(f, "text.gif", text); },
         "这不是 GIF 文件：它不以 GIF87a 或 GIF89a 开头。"},
        {"a screen and a trailer, no image",
         [](WindowFixture& f, QString&) {
           return Made(f, "empty.gif", GifBuilder().Header().Screen(4, 4, 0x00).Trailer().Built());
         },
         "文件中没有图像。"},
        {"a byte that starts no block",
         [](WindowFixture& f, QString&) {
           return Made(f, "block.gif", GifBuilder().Header().Screen(4, 4, 0x00).Raw(Bytes{0x99}).Built());
         },
         "文件在图像应开始处有一个未知的块。"},
        {"an image larger than 1 GiB",
         [](WindowFixture& f, QString&) {
           return Made(f, "huge.gif", testing_support::DeclaredSizeTinyStream(40000, 30000));
         },
         "图像为 40000 × 30000 像素，超出一幅图片可占用的 1 GiB。"},
        {"a minimum code size of 12",
         [](WindowFixture& f, QString&) {
           GifBuilder file;
           file.Header().Screen(2, 2, 0x00).Image(2, 2, 0x00).ImageData(12, Bytes{0x00, 0x10}).Trailer();
           return Made(f, "code12.gif", file.Built());
         },
         "图像的 LZW 最小码长大于 11。"},
        {"an image the heap cannot hold",
         [](WindowFixture& f, QString&) {
           return Made(f, "64mib.gif", testing_support::DeclaredSizeTinyStream(8192, 8192));
         },
         "内存不足，无法容纳此图像。", During::kSmallHeap},
    };
    const bool expected = ReasonsAsExpected("mnuLoad", "加载失败！", faults, [](WindowFixture&) { return true; });
    for (const int fd : held) ::close(fd);
    QVERIFY(expected);
  }

  void saveGifSaysWhy() {
    std::vector<int> held;
    std::vector<std::unique_ptr<testing_support::Tmpfs>> disks;
    const Bytes old = {'G', 'I', 'F', '8', '9', 'a', 'o', 'l', 'd'};
    const std::vector<Fault> faults = {
        {"a folder that does not exist", [](WindowFixture& f, QString&) { return f.Path("missing/new.gif"); },
         "文件夹不存在。"},
        {"a folder without write permission",
         [](WindowFixture& f, QString&) {
           QDir().mkpath(f.Path("shut"));
           ::chmod(Local(f.Path("shut")).c_str(), 0555);
           return f.Path("shut/new.gif");
         },
         "没有在此处写入的权限。", During::kNoPermissionOverride},
        {"a read-only file system",
         [&](WindowFixture& f, QString& skip) {
           const QString folder = MountedFolder(f, "size=1m", disks, skip);
           if (skip.isEmpty() && !disks.back()->MakeReadOnly()) skip = "cannot remount read-only";
           return folder + "/new.gif";
         },
         "文件系统是只读的。"},
        {"a full disk",
         [&](WindowFixture& f, QString& skip) { return MountedFolder(f, "size=64k", disks, skip) + "/new.gif"; },
         "磁盘已满。"},
        {"a file another program holds locked",
         [&](WindowFixture& f, QString&) { return Locked(Made(f, "locked.gif", old), held); },
         "文件正被另一个程序使用。"},
        {"another user's link in a shared sticky folder",
         [](WindowFixture& f, QString& skip) {
           // Only root can give a link to another user.
           if (::geteuid() != 0) skip = "not root";
           const QString shared = f.Path("shared");
           QDir().mkpath(shared);
           ::chmod(Local(shared).c_str(), 01777);
           const std::string link = Local(shared + "/planted.gif");
           if (::symlink(Local(f.Path("victim.gif")).c_str(), link.c_str()) != 0 ||
               (skip.isEmpty() && ::lchown(link.c_str(), 65534, 65534) != 0)) {
             skip = QString::fromUtf8(std::strerror(errno));
           }
           return shared + "/planted.gif";
         },
         "拒绝跟随另一个用户在共享文件夹中创建的符号链接。"},
        {"a name of 300 bytes", [](WindowFixture& f, QString&) { return f.Path(QString(296, u'n') + ".gif"); },
         "文件名太长。"},
        {"a path that is a folder", [](WindowFixture& f, QString&) { return MadeFolder(f, "folder.gif"); },
         "这是一个文件夹。"},
        {"a picture whose 8-bit copy the heap cannot hold",
         [](WindowFixture& f, QString&) {
           // 20 MB of indices to render, past the 16 MiB the heap has left during the save.
           // Opened through Qt's reader, whose pixels a save renders into a copy (a picture
           // loaded as GIF lends the writer its own rows and needs none).
           QImage indices(5000, 4000, QImage::Format_Indexed8);
           indices.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
           indices.fill(1);
           const QString large = f.Path("large.bmp");
           indices.save(large, "BMP");
           f.Window().ShowFile(Local(large), ui::FrmMain::FileArrival::kCommandLine);
           return f.Path("new.gif");
         },
         "内存不足，无法保存此图片。", During::kSmallHeap},
    };
    // Many colours, little repetition: the GIF is far larger than the tiny disk.
    const bool expected = ReasonsAsExpected(
        "mnuSave", "保存失败！", faults, [](WindowFixture& f) { return f.OpenPictureOfSize(700, 500); },
        [&] { disks.clear(); });
    for (const int fd : held) ::close(fd);
    QVERIFY(expected);
  }

  // Before any picture: not a fault of the disk nor of the colours.
  void savingAnEmptyViewSaysSo() {
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    QString problems;
    const Box seen = RunCommand(fixture, "mnuSave", fixture.Path("new.gif"), During::kNothing, problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(seen.text, QString("保存失败！"));
    QCOMPARE(seen.reason, QString("视图中没有可保存的图片。"));
    QVERIFY(!QFile::exists(fixture.Path("new.gif")));
  }

  // The reasons no file can bring about through the window: a record the window always makes
  // well, and pictures the view cannot hold. Each has its own text all the same.
  void reasonsTheWindowCannotMeet() {
    gif::GifReadResult record;
    record.failure = gif::GifReadFailure::kUnusableRecord;
    const QStringList reasons = {
        ui::ReadFailureReason(record),
        ui::WriteFailureReason({gif::GifWriteFailure::kNotABitmap, 0, {}}),
        ui::WriteFailureReason({gif::GifWriteFailure::kTooLarge, 0, {}}),
        ui::WriteFailureReason({gif::GifWriteFailure::kConversion, 0, {}}),
        // Errors of the system that no named reason covers keep their number.
        ui::WriteFailureReason({gif::GifWriteFailure::kFile, EXDEV, {}}),
        ui::WriteFailureReason({gif::GifWriteFailure::kFile, ETXTBSY, {}}),
    };
    for (const QString& reason : reasons) QVERIFY2(!reason.isEmpty() && reason != "未知错误。", qPrintable(reason));
    QCOMPARE(QSet<QString>(reasons.begin(), reasons.end()).size(), reasons.size());
    QVERIFY2(reasons[4].contains(QString::number(EXDEV)), qPrintable(reasons[4]));
  }

  // Data that ends before the last pixel is shown as far as it goes, and the success box says
  // so with the rows complete, as decode warns.
  void dataThatEndsEarlyGetsOneLine_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("note");
    // Each root code is one pixel of index 1. The third code stores the entry that makes
    // NextCode 8, so codes are 4 bits wide from the fourth on.
    const auto gif = [](const std::vector<testing_support::Code>& codes) {
      const Bytes bytes = SmallPicture(codes);
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    };
    QTest::newRow("every pixel") << gif({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}, {5, 4}}) << QString();
    QTest::newRow("an end code after three pixels")
        << gif({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {5, 4}}) << QString("图像数据提前结束：3 行中有 1 行完整。");
    QTest::newRow("an end code at once") << gif({{4, 3}, {5, 3}}) << QString("图像数据提前结束：3 行中有 0 行完整。");
  }
  void dataThatEndsEarlyGetsOneLine() {
    QFETCH(QByteArray, file);
    QFETCH(QString, note);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const QString path = fixture.Path("short.gif");
    Write(path, Bytes(file.begin(), file.end()));
    Box seen;
    ModalScript script;
    script.Then(ui_test::ChooseFile(path)).Then(Read(&seen));
    fixture.Window().findChild<QAction*>("mnuLoad")->trigger();
    QVERIFY(ui_test::WentAsScripted(script));
    const QStringList lines = seen.text.split('\n');
    QCOMPARE(lines.value(0), QString("加载成功！"));
    QVERIFY2(lines.value(1).startsWith("时间："), qPrintable(seen.text));
    QCOMPARE(lines.size(), note.isEmpty() ? 2 : 3);
    QCOMPARE(lines.value(2), note);
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.reason, QString());
    QCOMPARE(fixture.PicData().PixelGeometry().size(), QSize(2, 3));
  }

  // What Open's box says for the common faults, in Chinese: Qt's translated words where Qt
  // has them, the window's where the file could not even be opened.
  void openSaysWhyInChinese_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("a file that is no picture") << "text"
                                               << "不支持的图像格式";
    QTest::newRow("a missing file") << "missing"
                                    << "文件未找到";
    QTest::newRow("a file without read permission") << "secret"
                                                    << "没有读取此文件的权限。";
    QTest::newRow("a file another program holds locked") << "locked"
                                                         << "文件正被另一个程序使用。";
  }
  void openSaysWhyInChinese() {
    QFETCH(QString, fault);
    QFETCH(QString, text);
    WindowFixture fixture;
    QVERIFY(fixture.Show());
    const QString path = fixture.Path(fault + ".bmp");
    std::vector<int> held;
    if (fault != "missing") Write(path, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    if (fault == "secret") QCOMPARE(::chmod(Local(path).c_str(), 0), 0);
    if (fault == "locked") QVERIFY(!Locked(path, held).isEmpty());
    QString problems;
    const Box seen = RunCommand(fixture, "mnuOpen", path,
                                fault == "secret" ? During::kNoPermissionOverride : During::kNothing, problems);
    for (const int fd : held) ::close(fd);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, QMessageBox::Critical);
  }
};

LUMIKETT_UI_TEST_MAIN(FailureReasonsTest)
#include "failure_reasons_test.moc"
