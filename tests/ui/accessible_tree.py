"""The real program as a screen reader finds it through AT-SPI: every window's tree of
roles and names, read as Orca reads it, against the outlines below; the focus and a scroll
from the keyboard; a box opened by its access keys. Run under a session bus of its own
(with_session_bus.sh) and with_xvfb.sh --openbox, which give the keys to the active window.
The program is started as a desktop with its screen reader on starts it: the session's
accessibility switch (org.a11y.Status IsEnabled) is on, nothing else is asked of Qt.
Each tree is printed as it was read; the program must print nothing on standard error.
Usage: accessible_tree.py LUMIKETT FOLDER
Needs pyatspi (python3-pyatspi), python3-dbus and Pillow, as Debian's python3 has them."""
import os
import re
import subprocess
import sys
import time

import dbus
import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_picture  # noqa: E402  (the same known-pixels GIF as the Wayland test)


def window_outline(view):
    """The main window, with `view` the picture view's name."""
    return f"""\
frame 'Lumikett'
  filler '图片视图'
    image '{view}'
    scroll bar '垂直滚动条'
    scroll bar '水平滚动条'
  menu bar '菜单栏'
    menu item '文件(F)'
      popup menu '文件'
        menu item '打开(O)'
        separator ''
        menu item '加载GIF(L)'
        menu item '保存GIF(S)'
        separator ''
        menu item '退出(Q)'
    menu item '帮助(H)'
      popup menu '帮助'
        menu item '关于(A)'
"""


def box_outline(title, icon, text, reason=None):
    """A message box: its title, its icon's name, its text, and the reason a failure box
    gives below it (Qt lists that label last)."""
    lines = [f"alert '{title}'", f"  image '{icon}'", f"  label '{text}'", "  panel '按钮'", "    push button '确定'"]
    return "\n".join(lines + ([f"  label '{reason}'"] if reason else [])) + "\n"


# What each start shows: the file made for it (a size for a picture of known pixels, or
# bytes), and the outline of every window that must then be open, main window first.
STARTS = [
    ("picture.gif", (1200, 900), [window_outline("图片 1200 × 900")]),
    ("damaged.gif", b"GIF89a\x01\x00", [window_outline("没有图片"), box_outline("Lumikett", "错误", "加载失败！", "文件中没有图像。")]),
]

# From the first start, in turn: what is typed (xdotool's key and type commands; {folder}
# is FOLDER), and what must then hold.
KEY_STEPS = [
    ([], "the picture view has the focus", lambda app: focused() == "image '图片 1200 × 900'"),
    (["key Tab"], "Tab takes the focus to the vertical bar", lambda app: focused() == "scroll bar '垂直滚动条'"),
    (["key End"], "End on the bar scrolls to the bottom", lambda app: bar_at_end(app, "垂直滚动条")),
    (["key Tab"], "Tab again takes it to the horizontal bar", lambda app: focused() == "scroll bar '水平滚动条'"),
    (["key End"], "End there scrolls to the right edge", lambda app: bar_at_end(app, "水平滚动条")),
    # A itself only once the menu is up: typed before, it goes to the view.
    (["key alt+h"], "Alt+H opens the Help menu", lambda app: menu_shown(app, "帮助")),
    (["key a"], "A opens the about box",
     lambda app: box_outline("关于 Lumikett", "Lumikett 图标", "Lumikett\\n作者：Ostrevi") in outlines(app)),
    (["key Return"], "Return closes it", lambda app: len(outlines(app)) == 1),
    (["key ctrl+l"], "Ctrl+L opens the file dialog, the name field focused",
     lambda app: any(text.startswith("dialog ") for text in outlines(app)) and (focused() or "").startswith("text ")),
    (["type {folder}/second.gif", "key Return"], "a name and Return load the GIF, with its box",
     lambda app: box_outline("Lumikett", "信息", "加载成功！") in [drop_time(text) for text in outlines(app)]),
    (["key Return"], "the reader is told the view's new name",
     lambda app: len(outlines(app)) == 1 and "图片 640 × 480" in NAMES_TOLD and
     window_outline("图片 640 × 480") in outlines(app)),
]
SECOND = ("second.gif", (640, 480))

NAMES_TOLD = []  # every name given in the events a reader listens to


def name_told(event):
    NAMES_TOLD.append(event.source.name)


FOCUS_TOLD = []  # every part the events said took the focus, in turn


def focus_told(event):
    if event.detail1 == 1:
        FOCUS_TOLD.append(event.source)


def drop_time(text):
    # Load GIF's box gives the seconds taken on a second line, which change from run to run.
    return re.sub(r"\\n时间：[0-9.,]+'", "'", text)


def describe(node):
    # A screen reader takes the role by its number and speaks its own word for it; the name
    # a program gives besides changes between versions (Qt 6.8 and its AT-SPI call a push
    # button "button"), so the outline spells each number as pyatspi's table does.
    role = pyatspi.role.ROLE_NAMES.get(node.getRole(), f"role {int(node.getRole())}")
    return f"{role} '{node.name}'".replace("\n", "\\n")


def outline(node, depth=0):
    text = "  " * depth + describe(node) + "\n"
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            text += outline(child, depth + 1)
    return text


VIEWER = None  # the program's process now running
STALE_PART = re.compile(r'qt\.accessibility\.atspi: Could not find accessible on path: "/org/a11y/atspi/accessible/[0-9]+"$')


def application():
    # By its process: a program just ended may still be listed for a while.
    desktop = pyatspi.Registry.getDesktop(0)
    # Nothing here runs the event loop that would tell the library of programs that came
    # or went since it last looked, so it looks again each time.
    desktop.clearCache()
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == VIEWER.pid:
                app.clearCache()  # names and children as they are now, not as first read
                return app
        except Exception:  # gone while it was asked
            pass
    return None


def outlines(app):
    return [outline(app.getChildAtIndex(index)) for index in range(app.childCount)]


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def focused():
    """The part a reader names as having the focus: the last that the program said took it,
    while it still has it. Qt 6.8 also calls the current entry of a closed combo box's list
    focused, which a reader never meets, since no event tells of it."""
    for node in reversed(FOCUS_TOLD):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return describe(node)
        except Exception:  # a part of a window that has closed
            pass
    return None


def bar_at_end(app, name):
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_SCROLL_BAR and node.name == name:
            value = node.queryValue()
            return value.maximumValue > 0 and value.currentValue == value.maximumValue
    return False


def menu_shown(app, name):
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_POPUP_MENU and node.name == name:
            return node.getState().contains(pyatspi.STATE_SHOWING)
    return False


def wait_until(condition, seconds=15):
    end = time.monotonic() + seconds
    while True:
        # The events that came meanwhile, as a reader's main loop would take them.
        while GLib.MainContext.default().iteration(False):
            pass
        app = application()
        try:
            if app is not None and condition(app):
                return app
        except Exception:  # a window that closed while it was read: read again
            pass
        if time.monotonic() > end:
            return None
        time.sleep(0.2)


def wait_until_registry(seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clearCache()
        if desktop.childCount >= 0:
            return desktop
        time.sleep(0.2)
    return None


def make(folder, name, content):
    path = os.path.join(folder, name)
    if isinstance(content, bytes):
        with open(path, "wb") as f:
            f.write(content)
    else:
        screen_picture.make(path, *content)
    return path


def start(program, path, folder):
    global VIEWER
    with open(os.path.join(folder, "stderr"), "wb") as errors:
        VIEWER = subprocess.Popen([program, path], stderr=errors)
    return VIEWER


def stop(viewer):
    viewer.kill()
    viewer.wait()


def main(argv):
    program, folder = argv
    os.makedirs(folder, exist_ok=True)
    # What the desktop's accessibility switch sets; Qt reads it when the program starts.
    bus = dbus.SessionBus()
    properties = dbus.Interface(bus.get_object("org.a11y.Bus", "/org/a11y/bus"), "org.freedesktop.DBus.Properties")
    properties.Set("org.a11y.Status", "IsEnabled", True)
    # The accessibility bus and its registry up before the program asks for them: a program
    # that finds no registry when it starts never joins it.
    if wait_until_registry() is None:
        print("accessible_tree.py: the AT-SPI registry did not start", file=sys.stderr)
        return 1

    pyatspi.Registry.registerEventListener(name_told, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(focus_told, "object:state-changed:focused")
    make(folder, *SECOND)
    failures = []
    for name, content, wanted in STARTS:
        viewer = start(program, make(folder, name, content), folder)
        try:
            app = wait_until(lambda app: sorted(outlines(app)) == sorted(wanted))
            now = app or application()
            got = outlines(now) if now else []
            print(f"lumikett {name}:\n" + "".join(got))
            if app is None:
                failures.append(f"lumikett {name}: got\n{''.join(got)}want\n{''.join(wanted)}")
            elif name == STARTS[0][0]:
                for typed, what, holds in KEY_STEPS:
                    for command in typed:
                        verb, words = command.format(folder=folder).split(" ", 1)
                        subprocess.run(["xdotool", verb, "--delay", "100", *(words.split() if verb == "key" else [words])],
                                       check=True)
                    if wait_until(holds) is None:
                        now = application()
                        failures.append(f"{what}: got focus on {focused()}, windows\n"
                                        + "".join(outlines(now) if now else []))
                        break
                    print(f"{', '.join(typed) or '(nothing typed)'}: {what}")
        finally:
            stop(viewer)
        with open(os.path.join(folder, "stderr"), encoding="utf-8", errors="replace") as errors:
            # Qt 6.8 warns when a reader asks after a part that exists no more, as one that
            # follows the events does while the file dialog builds its parts: the reader's
            # question, not the program's fault.
            printed = "".join(line for line in errors.read().splitlines(keepends=True)
                              if not STALE_PART.match(line))
        if printed:
            failures.append(f"lumikett {name} printed on standard error: {printed}")
    for failure in failures:
        print("accessible_tree.py: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
