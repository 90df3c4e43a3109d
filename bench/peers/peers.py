#!/usr/bin/env python3
"""Byteloom beside Okteta and GHex, whole programs driven as a user drives them.

Each program runs in a virtual X server and gets the same keys, clicks and
files. For every action the harness sends the input, then watches the
program's CPU clock (and the X server's) until both stay quiet, and reads the
peak resident memory of the action (clear_refs, VmHWM). The programs take
turns in rotated order, round after round, and the machine's own limits for
the same work are measured in each round. bench/peers/run installs, builds
and calls this; see docs/PERFORMANCE.md.
"""

import argparse
import dataclasses
import hashlib
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, Xatom
from Xlib import display as xdisplay
from Xlib.ext import xtest

MiB = 1 << 20
GiB = 1 << 30
# The window every program gets, at the top left of the screen.
WIDTH, HEIGHT = 1200, 800
# Quiet for this long and an action is over.
QUIET = 0.3
# An action's CPU share below this counts as idle (caret blinking, timers).
IDLE_SHARE = 0.2
POLL = 0.004
# Needle near the end of the big file; pattern and replacement of Replace All
# (two bytes: about 1,600 hits in 100 MiB of random bytes).
NEEDLE = "5b1e77c0de42"
# The replacement cannot make a new hit with the bytes around it, so that
# every way of counting hits agrees.
PATTERN, REPLACEMENT = "c3d9", "a1b2e5"


class ActionError(Exception):
    """An action that did not happen, or did not do what it should."""


@dataclasses.dataclass
class Sample:
    wall: float  # seconds from the input to the last busy moment
    cpu: float  # the program's CPU seconds in that time
    xcpu: float  # the X server's CPU seconds in that time
    peak: int  # bytes: the highest resident size during the action


def cpu_clock(pid):
    # The process CPU clock of another process (what clock_getcpuclockid
    # gives): every thread's time, also of threads that have ended.
    return time.clock_gettime(((~pid) << 3) | 2)


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1]) * 1024
    return 0


def busy_threads(pid):
    # Running or in uninterruptible sleep (a flush to disk) counts as busy.
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return False
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        if state in ("R", "D"):
            return True
    return False


class Screen:
    """A virtual X server with a session bus, and input through XTEST."""

    def __init__(self, home):
        self.home = home
        rfd, wfd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        with os.fdopen(rfd) as r:
            number = r.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ)
        for key in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            self.env.pop(key, None)
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env.update({
            "DISPLAY": self.name, "HOME": home, "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"), "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
        })
        self.dbus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                     stdout=subprocess.PIPE, env=self.env, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.dbus.stdout.readline().strip()
        self.d = xdisplay.Display(self.name)
        self.root = self.d.screen().root
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.clipboard = self.d.intern_atom("CLIPBOARD")

    def close(self):
        self.d.close()
        for p in (self.dbus, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def cpu(self):
        return cpu_clock(self.xvfb.pid)

    def windows(self, pid):
        """The shown top-level windows of a process, largest first."""
        found = []
        for w in self.root.query_tree().children:
            try:
                prop = w.get_full_property(self.pid_atom, Xatom.CARDINAL)
                if not prop or prop.value[0] != pid:
                    continue
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
                if g.width < 40 or g.height < 40:
                    continue
                found.append((g.width * g.height, w))
            except Exception:  # a window that went away meanwhile
                continue
        return [w for _, w in sorted(found, key=lambda f: -f[0])]

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()

    def place(self, window):
        window.configure(x=0, y=0, width=WIDTH, height=HEIGHT)
        self.d.sync()

    def key(self, combo):
        """Presses keys like "ctrl+z", "Next", "a" or "alt+p"."""
        names = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L", "/": "slash", ".": "period",
                 "-": "minus", "_": "underscore"}
        codes = []
        for part in combo.split("+"):
            sym = XK.string_to_keysym(names.get(part, part))
            code = self.d.keysym_to_keycode(sym)
            if not code:
                raise ActionError(f"no key for {part!r}")
            codes.append(code)
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def type(self, text):
        for ch in text:
            self.key(ch)

    def click(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def shot(self, path):
        """The whole screen as a picture (through ImageMagick's convert)."""
        g = self.root.get_geometry()
        raw = self.root.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        rgb = bytearray(g.width * g.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        subprocess.run(["convert", "-size", f"{g.width}x{g.height}", "-depth", "8", "rgb:-", path],
                       input=bytes(rgb), check=True)

    def clipboard_owner(self):
        owner = self.d.get_selection_owner(self.clipboard)
        return owner if isinstance(owner, int) else owner.id

    def take_clipboard(self):
        """Puts a text of our own on the clipboard (xclip serves it until a
        program takes the clipboard over); returns its owner."""
        before = self.clipboard_owner()
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"peers", env=self.env, check=True)
        for _ in range(500):  # its background process takes it a moment later
            owner = self.clipboard_owner()
            if owner not in (before, X.NONE):
                return owner
            time.sleep(0.01)
        raise RuntimeError("xclip did not take the clipboard")

    def clipboard_bytes(self):
        """The clipboard as bytes where a program offers them, else as text."""
        def get(target):
            return subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target], env=self.env,
                                  capture_output=True, timeout=60).stdout
        targets = get("TARGETS").decode("latin-1").split()
        for target in ("application/octet-stream", "UTF8_STRING", "text/plain", "STRING"):
            if target in targets:
                return get(target)
        return b""


class Program:
    """One editor: how it starts and how each action is given to it."""

    name = ""
    extra_env = {}
    rss_limit = 8 * GiB

    def __init__(self, screen, exe):
        self.screen = screen
        self.exe = exe
        self.proc = None

    @property
    def pid(self):
        return self.proc.pid

    # -- life ---------------------------------------------------------------
    def start(self, path, timeout):
        """Starts the program, with a file or none; returns the start's Sample."""
        env = dict(self.screen.env, **self.extra_env)
        args = [self.exe] + ([path] if path else [])
        x0 = self.screen.cpu()
        t0 = time.monotonic()
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        return watch(self, t0, 0.0, x0, timeout, until=lambda: bool(self.screen.windows(self.pid)))

    def stop(self):
        if not self.proc:
            return
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def main_window(self):
        windows = self.screen.windows(self.pid)
        if not windows:
            raise ActionError("its window is gone")
        return windows[0]

    def ready(self):
        """Brings the main window to the same place and size, with focus."""
        w = self.main_window()
        self.screen.place(w)
        self.screen.focus(w)

    def refocus(self):
        self.screen.focus(self.main_window())

    def dialogs(self):
        return len(self.screen.windows(self.pid)) - 1

    # -- input, overridden where a program differs ---------------------------
    def key(self, combo):
        self.screen.key(combo)

    def top(self):
        self.key("ctrl+Home")

    def toggle_insert(self):
        self.key("Insert")

    def undo(self):
        self.key("ctrl+z")

    def select_all(self):
        self.key("ctrl+a")

    def copy(self):
        self.key("ctrl+c")

    def save(self):
        self.key("ctrl+s")

    # The shortcuts of the find and replace dialogs or bars.
    FIND_KEY, REPLACE_KEY = "ctrl+f", "ctrl+r"

    def open_find(self, hexdigits):
        self.key(self.FIND_KEY)
        settle(self)
        self.screen.type(hexdigits)

    def run_find(self):
        self.key("Return")

    def open_replace(self, find, replace):
        self.key(self.REPLACE_KEY)
        settle(self)
        self.screen.type(find)
        self.key("Tab")
        self.screen.type(replace)

    def run_replace(self):
        self.key("Return")

    def after_replace(self):
        """Closes what the program shows when Replace All is done."""
        if self.dialogs() > 0:
            self.key("Return")


class Byteloom(Program):
    name = "Byteloom"

    # Tool bar buttons (31 x 30 pixels, separators of 8) from the left edge.
    BUTTONS = {"save": 62, "search": 326, "replace": 357}

    def button(self, which):
        self.screen.click(self.BUTTONS[which] + 15, 15)

    def save(self):
        self.button("save")

    def open_find(self, hexdigits):
        self.button("search")
        settle(self)
        self.screen.type(hexdigits)

    def open_replace(self, find, replace):
        self.button("replace")
        settle(self)
        self.screen.type(find)
        self.key("Tab")
        self.screen.type(replace)
        # "Prompt on replace" is on at first.
        self.key("alt+p")

    def run_replace(self):
        self.key("alt+a")


class Okteta(Program):
    name = "Okteta"


class GHex(Program):
    name = "GHex"
    # GTK would otherwise draw through OpenGL in software on this machine.
    extra_env = {"GSK_RENDERER": "cairo"}

    # Buttons of the find and replace bars, from the window's top left.
    FIND_NEXT = (63, 136)
    REPLACE_ALL = (426, 223)
    REPLACE_KEY = "ctrl+h"

    def run_find(self):
        self.screen.click(*self.FIND_NEXT)

    def close_bar(self):
        self.key("Escape")

    def run_replace(self):
        self.screen.click(*self.REPLACE_ALL)


def watch(program, t0, c0, x0, timeout, until=None, rss_limit=None):
    """Waits until the program and the X server have been quiet for QUIET
    seconds (and `until` holds); returns what the action took."""
    pid = program.pid
    last_t, last_c, last_x = t0, c0, x0
    prev_t, prev_c, prev_x = t0, c0, x0
    limit = rss_limit or program.rss_limit
    while True:
        time.sleep(POLL)
        if program.proc.poll() is not None:
            raise ActionError(f"it ended (exit status {program.proc.returncode})")
        t, c, x = time.monotonic(), cpu_clock(pid), program.screen.cpu()
        # Runnable counts as busy: on a loaded machine a program may wait
        # for a core before it gets to the input.
        busy = ((c - prev_c) + (x - prev_x) > IDLE_SHARE * (t - prev_t) or busy_threads(pid)
                or busy_threads(program.screen.xvfb.pid))
        if busy:
            last_t, last_c, last_x = t, c, x
        prev_t, prev_c, prev_x = t, c, x
        if status_field(pid, "VmRSS") > limit:
            raise ActionError(f"more than {limit // GiB} GiB resident")
        if t - last_t >= QUIET and t - t0 >= QUIET and (until is None or until()):
            return Sample(last_t - t0, last_c - c0, last_x - x0, status_field(pid, "VmHWM"))
        if t - t0 > timeout:
            raise ActionError(f"not done after {timeout:.0f} s")


def measure(program, action, timeout):
    pid = program.pid
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
    c0, x0 = cpu_clock(pid), program.screen.cpu()
    t0 = time.monotonic()
    action()
    sample = watch(program, t0, c0, x0, timeout)
    if sample.cpu == 0:
        # Now and then, on a loaded machine, an input never reaches the
        # program (not one nanosecond of CPU): it is sent once more, timed
        # from the second sending.
        print(f"  {program.name}: no response, input sent again", file=sys.stderr, flush=True)
        c0, x0 = cpu_clock(pid), program.screen.cpu()
        t0 = time.monotonic()
        action()
        sample = watch(program, t0, c0, x0, timeout)
        if sample.cpu == 0:
            raise ActionError("no response to the input")
    return sample


def settle(program, timeout=60):
    """Waits out an unmeasured step."""
    pid = program.pid
    return watch(program, time.monotonic(), cpu_clock(pid), program.screen.cpu(), timeout)


SHOTS = None  # a folder for a picture after every step (--shots)


def step(program, action, timeout=60):
    action()
    settle(program, timeout)
    if SHOTS:
        program.screen.shot(os.path.join(SHOTS, f"{time.monotonic():.3f}-{program.name}.png"))


class Files:
    """The test files: random bytes, a needle near the end of the big one."""

    def __init__(self, folder, limits, big, medium, small):
        self.folder, self.limits = folder, limits
        self.big = os.path.join(folder, "big.bin")
        self.medium = os.path.join(folder, "medium.bin")
        self.small = os.path.join(folder, "small.bin")
        self.medium_original = os.path.join(folder, "medium.original")
        self.sizes = {self.big: big, self.medium: medium, self.small: small}
        for path, size in self.sizes.items():
            if not os.path.exists(path) or os.path.getsize(path) != size:
                subprocess.run([limits, "gen", path, str(size), str(size % 977)], check=True)
        # The needle 4 KiB before the end, once in the whole file.
        self.needle_at = big - 4096
        with open(self.big, "r+b") as f:
            f.seek(self.needle_at)
            f.write(bytes.fromhex(NEEDLE))
        if self.count(self.big, NEEDLE) != 1:
            raise RuntimeError("the needle occurs more than once; choose another")
        shutil.copyfile(self.medium, self.medium_original)
        with open(self.medium, "rb") as f:
            data = f.read()
        self.hits = data.count(bytes.fromhex(PATTERN))
        self.replaced = hashlib.sha256(data.replace(bytes.fromhex(PATTERN), bytes.fromhex(REPLACEMENT))).digest()
        with open(self.big, "rb") as f:
            self.big_head = f.read(4096)

    def count(self, path, hexdigits):
        return int(subprocess.run([self.limits, "count", path, hexdigits], check=True, capture_output=True,
                                  text=True).stdout)

    def warm(self):
        for path in self.sizes:
            with open(path, "rb") as f:
                while f.read(16 * MiB):
                    pass

    def check_big_saved(self):
        """The big file after typing one digit at offset 0 and saving."""
        if os.path.getsize(self.big) != self.sizes[self.big]:
            raise ActionError(f"saved {os.path.getsize(self.big)} bytes, not {self.sizes[self.big]}")
        with open(self.big, "rb") as f:
            head = f.read(4096)
            f.seek(self.needle_at)
            needle = f.read(len(NEEDLE) // 2)
        # The digit lands in the byte or, where the caret is in the text
        # column, becomes the byte: either way the byte changes.
        if head[0] == self.big_head[0] or head[1:] != self.big_head[1:] or needle != bytes.fromhex(NEEDLE):
            raise ActionError("the saved file is not the edited data")

    def restore_big(self):
        with open(self.big, "r+b") as f:
            f.write(self.big_head[:1])

    def check_medium_replaced(self):
        with open(self.medium, "rb") as f:
            data = f.read()
        ok = hashlib.sha256(data).digest() == self.replaced
        left = data.count(bytes.fromhex(PATTERN)) if not ok else 0
        shutil.copyfile(self.medium_original, self.medium)
        if not ok:
            raise ActionError(f"wrong result: {left} of {self.hits} hits left, {len(data)} bytes")


# Figures in the order of the table: key, label, limit key (or None).
FIGURES = [
    ("start", "Start with no file", None),
    ("open-medium", "Open 100 MiB (start with the file, less the median start without)", "read-medium"),
    ("open-big", "Open 1 GiB (the same)", "read-big"),
    ("key-overwrite", "Keystroke at offset 0 of 1 GiB, overwrite mode", None),
    ("undo-overwrite", "Its undo (Ctrl+Z)", None),
    ("key-insert", "Keystroke at offset 0 of 1 GiB, insert mode", "memmove-big"),
    ("undo-insert", "Its undo (Ctrl+Z)", "memmove-big"),
    ("search", "Search 6 bytes 4 KiB before the end of 1 GiB", "memchr-big"),
    ("replace", "Replace All 2 -> 3 bytes in 100 MiB ({hits} hits)", "replace-medium"),
    ("copy-small", "Copy 64 MiB (select all, Ctrl+C)", "copy-small"),
    ("copy-big", "Copy 1 GiB", "copy-big"),
    ("save-big", "Save 1 GiB after one edit", "save-big"),
    ("page-down", "20 Page Downs in 1 GiB", None),
]

LIMIT_LABELS = {
    "read-medium": "read() into a reused buffer", "read-big": "read() into a reused buffer",
    "memmove-big": "memmove by one byte", "memchr-big": "memchr through 1 GiB",
    "memmem-big": "memmem", "replace-medium": "one pass: memmem + memcpy",
    "copy-small": "memcpy into a reused buffer", "copy-big": "memcpy into a reused buffer",
    "save-big": "write + fsync + rename",
}


class Run:
    def __init__(self, args):
        self.args = args
        self.results = {}  # (program, figure) -> list of Sample or error text
        self.limits = {}  # limit -> list of seconds
        self.skipped = set()  # (program, figure) that ran out of time once

    def record(self, program, figure, value):
        self.results.setdefault((program, figure), []).append(value)
        shown = value if isinstance(value, str) else (
            f"wall {value.wall * 1e3:.1f} ms, cpu {value.cpu * 1e3:.1f} ms, X {value.xcpu * 1e3:.1f} ms, "
            f"peak {value.peak / MiB:.0f} MiB")
        print(f"  {program:9} {figure:15} {shown}", file=sys.stderr, flush=True)

    def attempt(self, program, figure, action, timeout=None):
        try:
            sample = measure(program, action, timeout or self.args.timeout)
        except ActionError as e:
            self.record(program.name, figure, str(e))
            raise
        self.record(program.name, figure, sample)
        return sample

    def slow(self, program, figure, action):
        """An action that may take long: once it runs out of time, the
        program is not asked again in later rounds."""
        try:
            self.attempt(program, figure, action, self.args.slow_timeout)
        except ActionError:
            self.skipped.add((program.name, figure))
            raise

    def skip(self, program, figure):
        if (program.name, figure) not in self.skipped:
            return False
        self.record(program.name, figure, f"not done after {self.args.slow_timeout:.0f} s in an earlier round")
        return True

    def session(self, program, body):
        """Runs body; an action that fails ends the session, not the run."""
        try:
            body()
        except ActionError as e:
            print(f"  {program.name}: session ended early: {e}", file=sys.stderr, flush=True)
        finally:
            program.stop()

    def empty_start(self, program):
        def body():
            self.record(program.name, "start", program.start(None, self.args.timeout))
        self.session(program, body)

    def opened(self, program, path, figure):
        """Starts with a file and records the open as the start beyond the
        start without a file of the same round."""
        try:
            s = program.start(path, self.args.timeout)
        except ActionError as e:
            self.record(program.name, figure, str(e))
            raise
        self.record(program.name, figure, s)
        step(program, program.ready)

    def big_session(self, program, files):
        def body():
            self.opened(program, files.big, "open-big")
            p = program
            step(p, p.top)
            self.attempt(p, "key-overwrite", lambda: p.key("a"))
            self.attempt(p, "undo-overwrite", p.undo)
            step(p, p.toggle_insert)
            step(p, p.top)
            self.attempt(p, "key-insert", lambda: p.key("a"))
            self.attempt(p, "undo-insert", p.undo)
            step(p, p.toggle_insert)
            step(p, p.top)
            self.attempt(p, "page-down", lambda: [p.key("Next") for _ in range(20)])
            step(p, p.top)
            step(p, lambda: p.key("b"))
            self.attempt(p, "save-big", p.save)
            try:
                files.check_big_saved()
            except ActionError as e:
                self.results[(p.name, "save-big")][-1] = str(e)
                raise
            finally:
                files.restore_big()
            step(p, p.select_all)
            self.check_copy(p, "copy-big")
            # Last: a program may need long for it.
            step(p, p.top)
            if self.skip(p, "search"):
                return
            step(p, lambda: p.open_find(NEEDLE))
            before = p.dialogs()
            self.slow(p, "search", p.run_find)
            if p.dialogs() > before:
                self.results[(p.name, "search")][-1] = "a message instead of the match"
                raise ActionError("search showed a message")
            if isinstance(p, GHex):
                step(p, p.close_bar)
            if p.dialogs() > 0:
                step(p, lambda: p.key("Escape"))
            step(p, p.refocus)
            # The match is selected: copied, it is the needle (as bytes or
            # as digits).
            step(p, p.copy)
            copied = p.screen.clipboard_bytes()
            if bytes.fromhex(NEEDLE) not in copied and NEEDLE not in copied.decode("latin-1").lower().replace(" ", ""):
                self.results[(p.name, "search")][-1] = "the match is not selected"
                raise ActionError(f"search selected {copied[:40]!r}")
        self.session(program, body)

    def check_copy(self, p, figure):
        ours = p.screen.take_clipboard()
        self.attempt(p, figure, p.copy)
        if p.screen.clipboard_owner() in (ours, X.NONE):
            self.results[(p.name, figure)][-1] = "the clipboard was not taken"
            raise ActionError("nothing copied")

    def medium_session(self, program, files):
        def body():
            self.opened(program, files.medium, "open-medium")
            p = program
            step(p, p.top)
            if self.skip(p, "replace"):
                return
            step(p, lambda: p.open_replace(PATTERN, REPLACEMENT))
            self.slow(p, "replace", p.run_replace)
            step(p, p.after_replace)
            step(p, p.refocus)
            step(p, p.save)
            try:
                files.check_medium_replaced()
            except ActionError as e:
                self.results[(p.name, "replace")][-1] = str(e)
        self.session(program, body)

    def small_session(self, program, files):
        def body():
            program.start(files.small, self.args.timeout)
            step(program, program.ready)
            step(program, program.select_all)
            self.check_copy(program, "copy-small")
        self.session(program, body)

    def measure_limits(self, files):
        out = subprocess.run([self.args.limits, "measure", files.big, files.medium, files.small, NEEDLE, PATTERN,
                              REPLACEMENT], check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            name, value = line.split()
            if name == "replace-hits":
                if int(value) != files.hits:
                    raise RuntimeError(f"limits counted {value} hits, Python {files.hits}")
                continue
            self.limits.setdefault(name, []).append(int(value) / 1e9)

    def run(self):
        screen = Screen(self.args.home)
        try:
            files = Files(self.args.folder, self.args.limits, self.args.big, self.args.medium, self.args.small)
            self.hits = files.hits
            makers = [lambda: Byteloom(screen, self.args.byteloom), lambda: Okteta(screen, "okteta"),
                      lambda: GHex(screen, "ghex")]
            makers = [m for m in makers if m().name in self.args.programs]
            # A first start builds caches (fonts, KDE's service cache): not measured.
            for make in makers:
                p = make()
                try:
                    p.start(None, self.args.timeout)
                finally:
                    p.stop()
            for r in range(self.args.rounds):
                order = makers[r % len(makers):] + makers[:r % len(makers)]
                print(f"round {r + 1} of {self.args.rounds}: "
                      f"{', '.join(m().name for m in order)}, then the limits", file=sys.stderr, flush=True)
                for make in order:
                    files.warm()
                    self.empty_start(make())
                    files.warm()
                    self.big_session(make(), files)
                    files.warm()
                    self.medium_session(make(), files)
                    self.small_session(make(), files)
                files.warm()
                self.measure_limits(files)
        finally:
            screen.close()


# -- the table ---------------------------------------------------------------

def fmt_time(s):
    if s < 0:
        return "−" + fmt_time(-s)
    if s < 0.001:
        return f"{s * 1e6:.0f} µs"
    if s < 1:
        return f"{s * 1e3:.3g} ms"
    return f"{s:.3g} s"


def fmt_ratio(r):
    return f"{r:.0f}" if r >= 10 else f"{r:.2g}"


def fmt_size(b):
    return f"{b / GiB:.2f} GiB" if b >= GiB else f"{b / MiB:.0f} MiB"


def summary(values):
    """Median and range of the samples, or the first error."""
    samples = [v for v in values if isinstance(v, Sample)]
    errors = [v for v in values if isinstance(v, str)]
    if not samples:
        return None, errors[0] if errors else "not measured"
    return {
        "wall": statistics.median(s.wall for s in samples),
        "wall_range": (min(s.wall for s in samples), max(s.wall for s in samples)),
        "cpu": statistics.median(s.cpu + s.xcpu for s in samples),
        "cpu_range": (min(s.cpu + s.xcpu for s in samples), max(s.cpu + s.xcpu for s in samples)),
        "xcpu": statistics.median(s.xcpu for s in samples),
        "peak": statistics.median(s.peak for s in samples),
        "n": len(samples),
    }, (f"{len(errors)} of {len(values)} failed: {errors[0]}" if errors else None)


def opens(results):
    """An open is a start with the file less the program's median start
    without one: the program starts as a file manager would start it."""
    derived = dict(results)
    for (program, key), values in results.items():
        if not key.startswith("open-"):
            continue
        starts = [v for v in results.get((program, "start"), []) if isinstance(v, Sample)]
        if not starts:
            derived[(program, key)] = ["no start without a file to compare with"]
            continue
        wall, cpu, xcpu = (statistics.median(getattr(s, f) for s in starts) for f in ("wall", "cpu", "xcpu"))
        derived[(program, key)] = [Sample(v.wall - wall, v.cpu - cpu, v.xcpu - xcpu, v.peak)
                                   if isinstance(v, Sample) else v for v in values]
    return derived


def table(run, programs):
    results = opens(run.results)
    lines = []
    head = ["Figure"] + programs + ["Limit", "Byteloom ÷ best peer", "Byteloom ÷ limit"]
    lines.append("| " + " | ".join(head) + " |")
    lines.append("|" + "---|" * len(head))
    notes = []
    for key, label, limit in FIGURES:
        cells = [label.format(hits=getattr(run, "hits", "?"))]
        sums = {}
        for p in programs:
            s, err = summary(results.get((p, key), []))
            if s is None:
                cells.append(f"— ({err})")
                continue
            sums[p] = s
            cell = (f"{fmt_time(s['wall'])} ({fmt_time(s['wall_range'][0])}–{fmt_time(s['wall_range'][1])}); "
                    f"CPU {fmt_time(s['cpu'])} ({fmt_time(s['cpu_range'][0])}–{fmt_time(s['cpu_range'][1])}); "
                    f"{fmt_size(s['peak'])}")
            if err:
                cell += " ¹"
                notes.append(f"{p}, {label.split(' (')[0]}: {err}")
            cells.append(cell)
        lim = statistics.median(run.limits[limit]) if limit and run.limits.get(limit) else None
        cells.append(f"{fmt_time(lim)} ({LIMIT_LABELS[limit]})" if lim else "—")
        mine = sums.get("Byteloom")
        peers = [sums[p] for p in programs if p != "Byteloom" and p in sums]
        if mine and peers:
            best_wall = min(s["wall"] for s in peers)
            best_cpu = min(s["cpu"] for s in peers)
            cells.append(f"{fmt_ratio(mine['wall'] / best_wall)} wall, {fmt_ratio(mine['cpu'] / best_cpu)} CPU"
                         if best_wall > 0 and best_cpu > 0 else "—")
        else:
            cells.append("—")
        cells.append(fmt_ratio(mine["wall"] / lim) if mine and lim else "—")
        lines.append("| " + " | ".join(cells) + " |")
    if notes:
        lines.append("")
        lines.extend("¹ " + n for n in notes)
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--byteloom", required=True, help="the byteloom program")
    ap.add_argument("--limits", required=True, help="the limits helper program")
    ap.add_argument("--folder", required=True, help="where the test files go (about 1.2 GiB)")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--programs", default="Byteloom,Okteta,GHex")
    ap.add_argument("--big", type=int, default=GiB)
    ap.add_argument("--medium", type=int, default=100 * MiB)
    ap.add_argument("--small", type=int, default=64 * MiB)
    ap.add_argument("--timeout", type=float, default=120, help="seconds an action may take")
    ap.add_argument("--slow-timeout", type=float, default=40,
                    help="seconds a search or Replace All may take; a program that runs out is not asked again")
    ap.add_argument("--rss-limit", type=float, default=6, help="GiB a program may hold before it is stopped")
    ap.add_argument("--json", help="also write every sample here")
    ap.add_argument("--shots", help="a folder for a picture of the screen after every unmeasured step")
    args = ap.parse_args()
    args.programs = args.programs.split(",")
    Program.rss_limit = int(args.rss_limit * GiB)
    global SHOTS
    SHOTS = args.shots
    args.home = tempfile.mkdtemp(prefix="home-", dir=args.folder)
    run = Run(args)
    started = time.time()
    # Stopped from outside: still close the programs and the X server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        run.run()
    finally:
        shutil.rmtree(args.home, ignore_errors=True)
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print(f"\n{args.rounds} rounds in {time.time() - started:.0f} s; load average after: {load}. "
          "Each cell: median wall time (range); median CPU of the program and the X server (range); "
          "median peak resident memory.\n")
    print(table(run, args.programs))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"results": {f"{p}|{k}": [dataclasses.asdict(v) if isinstance(v, Sample) else v for v in vs]
                                   for (p, k), vs in run.results.items()},
                       "limits": run.limits}, f, indent=1)


if __name__ == "__main__":
    main()
