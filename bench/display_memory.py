#!/usr/bin/env python3
"""The viewer's memory with a large picture on a real display server, as a Markdown table:
`lumikett GIF` on Xvfb and natively on weston (headless, pixman), each at 1600x1000 and a
server of its own. Once the window is up and the program's resident size has stopped
changing: its resident size and peak, what of it is anonymous memory (the picture, the
heap), shared-memory buffers (the window's pixels handed to the server) and mapped files
(libraries, fonts; of them, the graphics stack's: Mesa's EGL, its drivers and LLVM), and how much the server's own resident size grew meanwhile (an X server
keeps window pixels of its own; a Wayland compositor maps the client's buffers).
Usage: display_memory.py LUMIKETT GIF"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20
SCREEN = (1600, 1000)


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")


# The libraries of the graphics stack (Mesa's EGL and drivers, and LLVM, which its drivers
# link), by name.
GRAPHICS = re.compile(r"/(libLLVM|libEGL|libGL|libgbm|libglapi|libdrm|libgallium|libvulkan|[^/]*_dri\.so)")


def parts_kib(pid):
    """Resident KiB by kind of mapping: anonymous, shared-memory buffers, files, and of the
    files those of the graphics stack."""
    parts = {"anonymous": 0, "buffers": 0, "files": 0, "graphics": 0}
    kinds = ("anonymous",)
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
            if head:
                name = head.group(1)
                if name.startswith("/memfd:") or name.startswith("/SYSV") or name.startswith("/dev/shm"):
                    kinds = ("buffers",)
                elif name.startswith("/"):
                    kinds = ("files", "graphics") if GRAPHICS.search(name) else ("files",)
                else:
                    kinds = ("anonymous",)  # the heap, the stack, and mappings without a name
            elif line.startswith("Rss:"):
                for kind in kinds:
                    parts[kind] += int(line.split()[1])
    return parts


def settled(pid, seconds=2.0, limit=30.0):
    """Waits until the resident size of pid has not changed for `seconds`."""
    end = time.monotonic() + limit
    last, since = -1, time.monotonic()
    while time.monotonic() < end:
        now = status_kib(pid, "VmRSS")
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return
        time.sleep(0.1)
    raise RuntimeError("the program's resident size did not settle")


def start_xvfb(folder):
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = os.read(read, 64).decode().strip()
    os.close(read)
    if not number:
        raise RuntimeError("Xvfb did not start")
    environment = {"DISPLAY": f":{number}", "QT_QPA_PLATFORM": "xcb"}
    return server, environment


def start_weston(folder):
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    socket = "wayland-memory"
    server = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={socket}",
                               f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0"],
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(os.path.join(runtime, socket)):
            break
        if server.poll() is not None:
            break
        time.sleep(0.1)
    else:
        raise RuntimeError("weston did not start")
    time.sleep(1)  # its shell draws the desktop once it accepts clients
    environment = {"WAYLAND_DISPLAY": socket, "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "wayland"}
    return server, environment


def measure(name, start, lumikett, gif, extra):
    with tempfile.TemporaryDirectory() as folder:
        server, variables = start(folder)
        try:
            settled(server.pid)
            server_before = status_kib(server.pid, "VmRSS")
            environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            environment.update(variables)
            environment.update(extra)
            viewer = subprocess.Popen([lumikett, gif], env=environment, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            try:
                time.sleep(1)
                settled(viewer.pid)
                resident, peak = status_kib(viewer.pid, "VmRSS"), status_kib(viewer.pid, "VmHWM")
                parts = parts_kib(viewer.pid)
                server_growth = status_kib(server.pid, "VmRSS") - server_before
            finally:
                viewer.terminate()
                viewer.wait()
        finally:
            server.terminate()
            server.wait()
    mib = lambda kib: f"{kib * 1024 / MIB:.0f} MiB"
    print(f"| {name} | {mib(resident)} | {mib(peak)} | {mib(parts['anonymous'])} | {mib(parts['buffers'])} | "
          f"{mib(parts['files'])} | {mib(parts['graphics'])} | {mib(server_growth)} |")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    lumikett, gif = argv
    print("| display | resident | peak | anonymous | shared buffers | files | of them the graphics stack's | "
          "server's growth |")
    print("|---|---|---|---|---|---|---|---|")
    # The last row tells what Qt's Wayland plugin loads for its decoration: without one it
    # does not ask whether the graphics stack could draw it, and loads none of it.
    for name, program, start, extra in (
            ("X (Xvfb)", "Xvfb", start_xvfb, {}),
            ("Wayland (weston)", "weston", start_weston, {}),
            ("Wayland, no decoration (QT_WAYLAND_DISABLE_WINDOWDECORATION=1)", "weston", start_weston,
             {"QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"})):
        if shutil.which(program) is None:
            print(f"| {name} | no {program} here | | | | | | |")
            continue
        measure(name, start, lumikett, gif, extra)


if __name__ == "__main__":
    main(sys.argv[1:])
