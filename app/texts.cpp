/*
 * Holds the command line's wording in one constant table and builds finished lines from it. A
 * LineId serves directly as the index of its row, so a lookup needs no search, but the rows must
 * stand in exactly the order of the enumerators. InLineIdOrder checks that while compiling, and
 * Line relies on it when it indexes the table and replaces the numbered placeholders with the
 * caller's fills.
 */
#include "app/texts.h"

#include <cstddef>

namespace app {
namespace {

// Line reads only the text; the id is there so that the order check can compare each row with its
// position.
struct LineRow {
  LineId id;
  const char* text;  // %1, %2, %3: what the line names, in the order the caller gives it
};

// The command line's words, in the order of LineId.
constexpr LineRow kLines[] = {
    {LineId::kCannotRead, "lumikett: cannot read '%1': %2"},
    {LineId::kCannotReadAsGif, "lumikett: cannot read '%1' as a GIF file: %2"},
    {LineId::kCannotWrite, "lumikett: cannot write '%1': %2"},
    {LineId::kWarning, "lumikett: warning: %1"},
    {LineId::kEndedEarly, "the image data in '%1' ended early: %2 of %3 rows are complete"},
    {LineId::kNoMemoryForPicture, "not enough memory for the picture"},
    {LineId::kNoFileError, "no error"},
    {LineId::kFileInUse, "the file is in use by another program (it holds a lock on it)"},
    {LineId::kNotARegularFile, "not a regular file"},
    {LineId::kUnsafeLink, "refusing to follow a symbolic link that another user made in a shared folder"},
    {LineId::kNoReadFailure, "no error"},
    {LineId::kCannotOpen, "the file cannot be opened"},
    {LineId::kEmptyFile, "the file is empty"},
    {LineId::kNotAGif, "it does not start with GIF87a or GIF89a"},
    {LineId::kNoImage, "it holds no image"},
    {LineId::kUnknownBlock, "it has an unknown block where an image should start"},
    {LineId::kUnusableRecord, "the image buffer handed to the reader is unusable"},
    {LineId::kImageTooLarge, "its image of %1 x %2 pixels needs more than the 1 GiB a picture may take"},
    {LineId::kCodeSizeTooLarge, "its LZW minimum code size is above 11"},
    {LineId::kNoMemoryForImage, "not enough memory for its image"},
    {LineId::kNoWriteFailure, "no error"},
    {LineId::kNotABitmap, "the picture is not a bitmap"},
    {LineId::kPictureTooLarge, "the picture is wider or taller than 65535 pixels"},
    {LineId::kNotConvertible, "the picture cannot be converted to 256 colours"},
    {LineId::kNoMemoryToSave, "not enough memory to save the picture"},
    {LineId::kWriteFailed, "write failed"},
    {LineId::kUnknownError, "unknown error"},
    {LineId::kOwnerNotKept, "'%1' is saved, but not with its old owner and group (%2): it is yours now"},
    {LineId::kAttributeNotKept, "'%1' is saved without its attribute %2 (%3): only root may set it"},
    {LineId::kFolderNotSynced,
     "'%1' is saved, but its folder could not be synced (%2): the new file may not survive a crash"},
    {LineId::kUsage, "lumikett: %1\nTry 'lumikett --help' for more information."},
    {LineId::kMissingValue, "missing value after '%1'"},
    {LineId::kUnknownOption, "unknown option '%1'"},
    {LineId::kDecodeTakes, "decode takes IN.gif and OUT.bmp"},
    {LineId::kEncodeTakes, "encode takes IN and OUT.gif"},
    {LineId::kViewerShowsOne, "the viewer shows one FILE"},
    {LineId::kWriteError, "lumikett: write error"},
    {LineId::kWriteErrorBecause, "lumikett: write error: %1"},
    {LineId::kHelp,
     "Usage: lumikett [FILE]\n"
     "       lumikett decode IN.gif OUT.bmp\n"
     "       lumikett encode IN OUT.gif\n"
     "       lumikett --help | --help-all | --version\n"
     "\n"
     "Lumikett, a small, fast picture viewer with a GIF codec of its own.\n"
     "With no arguments it opens its window; with FILE it opens the window showing FILE\n"
     "(a GIF through Lumikett's own reader, any other picture through Qt's).\n"
     "\n"
     "Commands:\n"
     "  decode IN.gif OUT.bmp   read IN with Lumikett's GIF reader, write an 8-bit BMP\n"
     "  encode IN OUT.gif       read IN (a GIF with Lumikett's reader, others with Qt's), write a GIF\n"
     "\n"
     "Options:\n"
     "  -h, --help              show this help and exit\n"
     "  --help-all              show this help and the window system's options, and exit\n"
     "  -v, --version           show the version and exit\n"
     "\n"
     "Options may stand anywhere; \"--\" ends them: lumikett decode -- -x.gif x.bmp reads\n"
     "a file named -x.gif.\n"
     "\n"
     "Exit status: 0 on success (also when a GIF's data ends early: decode and encode\n"
     "then warn); 1 when decode or encode cannot read IN or write OUT (one line on\n"
     "standard error, OUT left as it was), when standard output cannot be written,\n"
     "or when the viewer can open no display; 2 for a wrong command line.\n"},
    {LineId::kWindowSystemOptions,
     "\n"
     "Window system options: the viewer hands them to Qt, which reads them (with one dash\n"
     "or two); the commands ignore them.\n"
     "  -platform NAME            the window system: xcb (X) or wayland, with options after ':'\n"
     "  -platformpluginpath DIR   a further folder of platform plugins\n"
     "  -platformtheme NAME       the platform theme, in place of the desktop's\n"
     "  -plugin NAME              a further input plugin to load\n"
     "  -display NAME             the X display to open (xcb only)\n"
     "  -geometry WxH+X+Y         the first window's size and place\n"
     "  -qwindowgeometry WxH+X+Y  the same\n"
     "  -qwindowicon FILE         the window's icon\n"
     "  -qwindowtitle TITLE       the first window's title\n"
     "  -session ID               the session of an X session manager to restore\n"
     "  -style NAME               the widget style (Fusion, Windows)\n"
     "  -stylesheet FILE          a Qt style sheet for the widgets\n"
     "  -reverse                  lays the window out from right to left\n"
     "  -widgetcount              prints at the end how many widgets were left\n"},
    {LineId::kVersion, "lumikett %1\n"},
    {LineId::kCannotOpenDisplay, "lumikett: cannot open a display: %1"},
    {LineId::kNoDisplayNamed, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    {LineId::kDisplayNotSet, "DISPLAY is not set"},
    {LineId::kNoPlatformReason, "the platform gave no reason"},
};

// Compares each row's id with the row's position: kCannotRead must be row 0, kCannotReadAsGif row
// 1, and so on. Two swapped rows, a doubled row or one left out of the middle give a mismatch at
// the first wrong position, and the build stops at the assertion below.
constexpr bool InLineIdOrder() {
  std::size_t index = 0;
  for (const LineRow& row : kLines) {
    // The increment happens as each row is compared, so after the loop index equals the number of
    // rows.
    if (static_cast<std::size_t>(row.id) != index++) return false;
  }
  // The loop alone would accept a table that stops too soon, since the rows it has are all in
  // place; this compares the row count with the last enumerator's value plus one. The last
  // enumerator is named by hand: when one is added after kNoPlatformReason, it has to take its
  // place here, or a missing row for it would go unnoticed and Line would index past the table.
  return index == static_cast<std::size_t>(LineId::kNoPlatformReason) + 1;
}
static_assert(InLineIdOrder(), "one line per LineId, in the order of LineId");

}  // namespace

// Scans the text once from left to right, copying characters and putting a fill wherever a usable
// placeholder stands. With the fills "a.gif" and "no error", "cannot read '%1': %2" becomes
// "cannot read 'a.gif': no error". The fills are views, so their strings must live until the call
// returns; temporaries written in the call itself do, and the result holds its own copy.
std::string Line(LineId id, std::initializer_list<std::string_view> fills) {
  // No range check is made: the id must be one of the enumerators, for which the compile-time
  // check vouches that a row exists.
  const std::string_view text = kLines[static_cast<std::size_t>(id)].text;
  std::string line;
  // Only a starting size, the length of the unfilled text; the string still grows when the fills
  // are longer than their placeholders.
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The zero byte stands in for a character after the end, so a percent sign that closes the
    // text is copied as it is.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // Testing for at least '1' first keeps the difference from going negative before the cast to
    // an unsigned type. A placeholder is a single digit counted from 1, so %1 takes fill 0. One
    // without a fill stays in the text: with two fills, %3 gives 2 < 2, which is false, and is
    // copied as written.
    if (text[i] == '%' && next >= '1' && static_cast<std::size_t>(next - '1') < fills.size()) {
      // The fill goes into the result, which is not scanned again, so a file named "%2.gif" keeps
      // its name.
      line += fills.begin()[next - '1'];
      // Steps over the digit, as the loop's own increment passes only the percent sign; otherwise
      // %1 would leave a stray 1 after its fill.
      ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

}  // namespace app
