/*
 * Turns a TextId into the words the window shows. The enumerator's value is the row's index in one
 * constant table, so a lookup is a plain array access with no search. That works only while table
 * and enum keep the same order, which a compile-time check enforces: a change to TextId needs the
 * matching change here before the file builds. The table is built at compile time, so a lookup is
 * valid even while other static objects are being initialised.
 */
#include "ui/texts.h"

#include <cstddef>

namespace ui {
namespace {

// Text() reads only the words; the id is there for the order check and for whoever edits the
// table.
struct TextRow {
  TextId id;
  // QString::arg fills the lowest-numbered marker first, wherever it stands. In kEarlyEnd %2 comes
  // before %1, yet the first argument is still the count of complete rows.
  const char* text;  // UTF-8
};

// The window's words, in the order of TextId.
constexpr TextRow kTexts[] = {
    {TextId::kProgramName, "Lumikett"},
    {TextId::kMenuBar, "菜单栏"},
    {TextId::kFileMenu, "文件(&F)"},
    {TextId::kFileMenuName, "文件"},
    {TextId::kOpen, "打开(&O)"},
    {TextId::kLoadGif, "加载GIF(&L)"},
    {TextId::kSaveGif, "保存GIF(&S)"},
    {TextId::kQuit, "退出(&Q)"},
    {TextId::kHelpMenu, "帮助(&H)"},
    {TextId::kHelpMenuName, "帮助"},
    {TextId::kAbout, "关于(&A)"},
    {TextId::kPictureView, "图片视图"},
    {TextId::kViewKeys, "用方向键、Page Up、Page Down、Home 和 End 滚动图片"},
    {TextId::kNoPicture, "没有图片"},
    {TextId::kPictureOfSize, "图片 %1 × %2"},
    {TextId::kVerticalBar, "垂直滚动条"},
    {TextId::kHorizontalBar, "水平滚动条"},
    {TextId::kOpenFilter, "图像文件 (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif"},
    {TextId::kGifFilter, "GIF文件 (*.gif)|*.gif"},
    {TextId::kReadOnlyFile, "%1\n此文件为只读文件。\n请使用其他文件名。"},
    {TextId::kWriteProtectedFolder, "%1\n此文件所在的文件夹受写保护。\n请选择其他文件夹。"},
    {TextId::kLoaded, "加载成功！"},
    {TextId::kLoadFailed, "加载失败！"},
    {TextId::kSaved, "保存成功！"},
    {TextId::kSaveFailed, "保存失败！"},
    {TextId::kSecondsTaken, "时间：%1"},
    {TextId::kAboutTitle, "关于 %1"},
    {TextId::kAboutText, "作者：Ostrevi"},
    {TextId::kIconOf, "%1 图标"},
    {TextId::kInformationIcon, "信息"},
    {TextId::kErrorIcon, "错误"},
    {TextId::kButtons, "按钮"},
    {TextId::kNoSuchFile, "文件不存在。"},
    {TextId::kNoSuchFolder, "文件夹不存在。"},
    {TextId::kPathThroughAFile, "路径中的一级不是文件夹。"},
    {TextId::kNoPermissionToRead, "没有读取此文件的权限。"},
    {TextId::kNoPermissionToWrite, "没有在此处写入的权限。"},
    {TextId::kNotARegularFile, "不是普通文件。"},
    {TextId::kAFolder, "这是一个文件夹。"},
    {TextId::kInUse, "文件正被另一个程序使用。"},
    {TextId::kTryAgain, "系统暂时无法完成此操作（资源暂时不可用），请稍后再试。"},
    {TextId::kTooManyLinks, "符号链接过多（超过 40 层，或成环）。"},
    {TextId::kNameTooLong, "文件名太长。"},
    {TextId::kTooManyOpenFiles, "打开的文件太多。"},
    {TextId::kReadOnlyFileSystem, "文件系统是只读的。"},
    {TextId::kDiskFull, "磁盘已满。"},
    {TextId::kQuotaFull, "磁盘配额已用完。"},
    {TextId::kFileTooBig, "文件超出了文件系统允许的大小。"},
    {TextId::kDiskError, "磁盘读写出错。"},
    {TextId::kUnsafeLink, "拒绝跟随另一个用户在共享文件夹中创建的符号链接。"},
    {TextId::kSystemOutOfMemory, "系统内存不足。"},
    {TextId::kCannotOpen, "文件无法打开。"},
    {TextId::kCannotWrite, "文件无法写入。"},
    {TextId::kOtherFileError, "系统错误 %1：%2"},
    {TextId::kEmptyFile, "文件是空的，里面没有任何内容。"},
    {TextId::kNotAGif, "这不是 GIF 文件：它不以 GIF87a 或 GIF89a 开头。"},
    {TextId::kNoImage, "文件中没有图像。"},
    {TextId::kUnknownBlock, "文件在图像应开始处有一个未知的块。"},
    {TextId::kUnusableRecord, "交给读取器的图像记录不可用。"},
    {TextId::kImageTooLarge, "图像为 %1 × %2 像素，超出一幅图片可占用的 1 GiB。"},
    {TextId::kCodeSizeTooLarge, "图像的 LZW 最小码长大于 11。"},
    {TextId::kNoMemoryForImage, "内存不足，无法容纳此图像。"},
    {TextId::kEarlyEnd, "图像数据提前结束：%2 行中有 %1 行完整。"},
    {TextId::kNotABitmap, "图片不是位图。"},
    {TextId::kPictureTooLarge, "图片的宽或高超过 65535 像素。"},
    {TextId::kNotConvertible, "图片无法转换为 256 色。"},
    {TextId::kNoMemoryToSave, "内存不足，无法保存此图片。"},
    {TextId::kNoMemoryForPicture, "内存不足"},
    {TextId::kNothingToSave, "视图中没有可保存的图片。"},
    {TextId::kOwnerNotKept, "文件已保存，但未能保留原来的所有者和组：只有 root 能把文件交给别的用户，现在它属于你。"},
    {TextId::kAttributeNotKept, "文件已保存，但未能保留扩展属性 %1：只有 root 能设置它。"},
    {TextId::kFolderNotSynced, "文件已保存，但所在的文件夹未能同步到磁盘（%1），断电后新文件可能丢失。"},
    {TextId::kUnknown, "未知错误。"},
};

constexpr bool InTextIdOrder() {
  std::size_t index = 0;
  for (const TextRow& row : kTexts) {
    // Without the kMenuBar row, kFileMenu (2) would stand at index 1 and stop the build here; a
    // row given twice fails the same way.
    if (static_cast<std::size_t>(row.id) != index++) return false;
  }
  // Rows missing from the end pass the loop, so the count is checked too. It is taken from
  // kUnknown, which therefore has to stay the last enumerator.
  return index == static_cast<std::size_t>(TextId::kUnknown) + 1;
}
static_assert(InTextIdOrder(), "one text per TextId, in the order of TextId");

}  // namespace

// The index is not checked at run time, so `id` must be a declared enumerator, not a cast number.
// Markers and the & of access keys come back as written.
QString Text(TextId id) { return QString::fromUtf8(kTexts[static_cast<std::size_t>(id)].text); }

}  // namespace ui
