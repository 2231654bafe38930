"""Drives the built program under Xvfb with real X tools (xdotool, xwininfo, xprop).

Run with Debian's /usr/bin/python3 (it has pyatspi for the accessibility bus); nothing from pip.

    with kvx.Session("menu_1024", size=(1024, 768), wm="openbox", a11y=True) as s:
        app = s.start_app()
        menu = s.wait_window(title="Kvadrik Menu", pid=app.pid)
        menu.click(52, 124)                  # window-relative pixels
        s.key("Return")                      # to the focused window
        s.screenshot("after_click")          # PNG in the artefacts folder
        texts = s.a11y_texts(pid=app.pid)    # names/texts of the program's accessible objects

Every process a session starts is ended by its pid when the session closes, on failure too. A
failing session leaves in its artefacts, besides failure.png, the display's window tree
(windows.txt) and where each thread of the program and of the window manager stood
(kvadrik-1.stacks.txt, openbox.stacks.txt).
"""

import ctypes
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"
TWIPS_PER_PIXEL = 15

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36


def twips(n):
    """Design twips to pixels, as the program lays its windows out."""
    return int(n) // TWIPS_PER_PIXEL


def _die_with_parent():
    # Runs in the child before exec: if the harness is killed outright, its children go too.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _install_cleanup_on_signals():
    # CTest ends a test that runs over its time with SIGTERM; turn it into an exception so that
    # the sessions' finally blocks stop what they started.
    def handler(signum, _frame):
        raise SystemExit("terminated by signal %d" % signum)

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, handler)
    # Orphaned grandchildren (daemons started by the bus) become ours, so we can find and end them.
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


_install_cleanup_on_signals()


class E2EError(AssertionError):
    pass


# What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer print.
SANITIZER_PATTERNS = [
    re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)"),
    re.compile(r"runtime error: "),
    re.compile(r"SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer)"),
]


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Polls predicate() until it returns something true; returns that value or raises."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise E2EError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


# The sanitizer's allocation stacks for the program (see App.start_app).
SLOW_STACKS = "fast_unwind_on_malloc=0:malloc_context_size=8"


def artifacts_root():
    root = os.environ.get("KVADRIK_E2E_ARTIFACTS")
    if not root:
        root = os.path.join(tempfile.gettempdir(), "kvadrik-e2e-artifacts")
    os.makedirs(root, exist_ok=True)
    return root


def default_binary():
    b = os.environ.get("KVADRIK_BIN")
    if not b:
        raise E2EError("KVADRIK_BIN is not set (the path of the built kvadrik)")
    return b


def _children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read().decode("latin-1")
        except OSError:
            continue
        # The command name may hold blanks and parentheses: the parent pid follows the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 1 and int(fields[1]) == pid:
            kids.append(int(entry))
    return kids


def descendants(pid):
    out, todo = [], [pid]
    while todo:
        for kid in _children_of(todo.pop()):
            out.append(kid)
            todo.append(kid)
    return out


def process_stacks(pid, timeout=60):
    """The kernel's view of every thread of a process (state, wait channel) and, when gdb is
    there, each thread's backtrace."""
    out = []
    try:
        tids = sorted(int(t) for t in os.listdir("/proc/%d/task" % pid))
    except OSError:
        return "process %d is gone\n" % pid
    for tid in tids:
        base = "/proc/%d/task/%d/" % (pid, tid)
        parts = []
        for name in ("comm", "wchan", "stat"):
            try:
                with open(base + name, "r", errors="replace") as f:
                    parts.append("%s=%s" % (name, f.read().strip()))
            except OSError:
                pass
        out.append("thread %d: %s" % (tid, "  ".join(parts)))
    gdb = shutil.which("gdb")
    if gdb:
        try:
            r = subprocess.run([gdb, "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off",
                                "-ex", "thread apply all bt"],
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
            out.append(r.stdout.decode("utf-8", errors="replace"))
            out.append(r.stderr.decode("utf-8", errors="replace")[-2000:])
        except subprocess.TimeoutExpired:
            out.append("gdb took over %d s" % timeout)
    else:
        out.append("(no gdb: thread states only)")
    return "\n".join(out) + "\n"


def _signal_pid(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


# ---------------------------------------------------------------------------------------------
# Screenshots: the XWD file of Xvfb's framebuffer, turned into PNG here (no image tools needed).


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = bytearray()
        for yy in range(y, y + h):
            i = (yy * self.width + x) * 3
            rows += self.rgb[i:i + w * 3]
        return Image(w, h, rows)

    def save_png(self, path):
        raw = bytearray()
        stride = self.width * 3
        for y in range(self.height):
            raw.append(0)
            raw += self.rgb[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
            f.write(chunk(b"IEND", b""))


def parse_xwd(data):
    h = struct.unpack(">25I", data[:100])
    header_size, fmt, depth, width, height = h[0], h[2], h[3], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    if fmt != 2 or bpp not in (24, 32) or depth not in (24, 32):
        raise E2EError("unexpected xwd format %d depth %d bpp %d" % (fmt, depth, bpp))
    masks = h[14:17]
    pixels = data[header_size + ncolors * 12:]
    rgb = bytearray(width * height * 3)
    # Byte positions of red, green and blue inside a 32-bit pixel.
    def pos(mask):
        shift = (mask & -mask).bit_length() - 1
        b = shift // 8
        return b if byte_order == 0 else 3 - b
    step = bpp // 8
    pr, pg, pb = (pos(m) - (4 - step if byte_order != 0 else 0) for m in masks)
    for y in range(height):
        row = pixels[y * bpl:y * bpl + width * step]
        out = y * width * 3
        rgb[out:out + width * 3:3] = row[pr::step]
        rgb[out + 1:out + width * 3:3] = row[pg::step]
        rgb[out + 2:out + width * 3:3] = row[pb::step]
    return Image(width, height, rgb)


# ---------------------------------------------------------------------------------------------


class App:
    """One started program."""

    def __init__(self, session, proc, log_path):
        self.session, self.proc, self.log_path = session, proc, log_path
        self.pid = proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=10.0):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("the program did not end within %.1f s" % timeout)

    def log(self):
        try:
            with open(self.log_path, "r", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def windows(self):
        return self.session.windows(pid=self.pid)

    def sanitizer_report(self):
        """The first sanitizer report in the program's output, or None."""
        log = self.log()
        for pattern in SANITIZER_PATTERNS:
            m = pattern.search(log)
            if m:
                return log[max(0, m.start() - 200):m.start() + 3000]
        return None


class Window:
    """A top-level X window; positions given to its methods are window-relative pixels."""

    def __init__(self, session, wid):
        self.session, self.id = session, int(wid)

    def __repr__(self):
        return "Window(0x%x %r)" % (self.id, self.title())

    # --- what it is
    def info(self):
        out = self.session.run(["xwininfo", "-id", str(self.id)], check=False)
        info = {}
        for key, pattern in (("x", r"Absolute upper-left X:\s+(-?\d+)"),
                             ("y", r"Absolute upper-left Y:\s+(-?\d+)"),
                             ("width", r"Width:\s+(\d+)"), ("height", r"Height:\s+(\d+)")):
            m = re.search(pattern, out)
            if m:
                info[key] = int(m.group(1))
        m = re.search(r"Map State:\s+(\w+)", out)
        info["map_state"] = m.group(1) if m else "Gone"
        return info

    def geometry(self):
        i = self.info()
        if "x" not in i:
            raise E2EError("window 0x%x is gone" % self.id)
        return i["x"], i["y"], i["width"], i["height"]

    def is_viewable(self):
        return self.info()["map_state"] == "IsViewable"

    def shape_extents(self):
        """(x, y, w, h) of the bounding shape, or None when the window is not shaped."""
        out = self.session.run(["xwininfo", "-id", str(self.id), "-shape"], check=False)
        m = re.search(r"Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", out)
        if not m:
            return None
        w, h, x, y = (int(v) for v in m.groups())
        return x, y, w, h

    def prop(self, name):
        return self.session.xprop(self.id, name)

    def title(self):
        return self.session.window_title(self.id)

    def wm_class(self):
        v = self.prop("WM_CLASS")
        return re.findall(r'"([^"]*)"', v) if v else []

    def transient_for(self):
        v = self.prop("WM_TRANSIENT_FOR")
        m = re.search(r"window id # (0x[0-9a-f]+)", v or "")
        return int(m.group(1), 16) if m else None

    # --- input
    def to_screen(self, x, y):
        wx, wy, _, _ = self.geometry()
        return wx + int(x), wy + int(y)

    def focus(self):
        self.session.focus(self.id)

    def move_pointer(self, x, y):
        self.session.pointer_to(*self.to_screen(x, y))

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.session.xdotool("click", str(button))

    def drag(self, start, end, button=1, steps=8, until=None):
        """Presses at start, moves in steps to end (both window-relative at the start), releases;
        with `until`, the button is held at end until until() is true (see drag_screen)."""
        sx, sy = self.to_screen(*start)
        ex, ey = sx + (end[0] - start[0]), sy + (end[1] - start[1])
        self.session.drag_screen((sx, sy), (ex, ey), button, steps, until)

    def key(self, *keys):
        self.focus()
        self.session.key(*keys)

    def type(self, text):
        self.focus()
        self.session.type(text)

    def close(self):
        """Asks the window to close as a window manager would (WM_DELETE_WINDOW)."""
        self.session.xdotool("windowactivate" if self.session.wm else "windowfocus", str(self.id),
                             check=False)
        if self.session.wm:
            self.session.key("alt+F4")
        else:
            raise E2EError("closing a window needs a window manager in this harness")

    def screenshot(self, name):
        x, y, w, h = self.geometry()
        img = self.session.grab()
        x0, y0 = max(0, x), max(0, y)
        w = min(w, img.width - x0)
        h = min(h, img.height - y0)
        part = img.crop(x0, y0, w, h)
        path = self.session.artifact(name + ".png")
        part.save_png(path)
        return path

    def wait_gone(self, timeout=10.0):
        wait_for(lambda: not self.is_viewable(), timeout, what="window 0x%x to close" % self.id)


class Session:
    """One private X display (Xvfb) with its own HOME and XDG folders, optionally a window
    manager and the accessibility bus. Use as a context manager."""

    def __init__(self, name, size=(1024, 768), wm=None, a11y=False, depth=24):
        self.name, self.size, self.wm, self.a11y, self.depth = name, size, wm, a11y, depth
        self.procs = []          # (name, Popen) in start order
        self.apps = []
        self.display = None
        self.bus_address = None
        self.artifacts = os.path.join(artifacts_root(), name)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.tmp = tempfile.mkdtemp(prefix="kvadrik-e2e-%s." % name)
        for sub in ("home", "config", "cache", "data"):
            os.makedirs(os.path.join(self.tmp, sub))
        os.makedirs(os.path.join(self.tmp, "runtime"), mode=0o700)
        os.chmod(os.path.join(self.tmp, "runtime"), 0o700)

    # --- life
    def __enter__(self):
        try:
            self._start_x()
            if self.a11y:
                self._start_a11y()
            if self.wm:
                self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            try:
                self.screenshot("failure")
            except Exception:
                pass
            self._save_failure_state()
            for app in self.apps:
                sys.stderr.write("---- program log (%s) ----\n%s\n" % (app.log_path, app.log()[-4000:]))
        self.close()
        if exc_type is None:
            # A sanitizer report fails the test even when everything else went right.
            for app in self.apps:
                report = app.sanitizer_report()
                if report:
                    raise E2EError("sanitizer report from the program (%s):\n%s" % (app.log_path, report))
        return False

    def _save_failure_state(self):
        """What a failure leaves to read besides the screenshot: the window tree of the display and
        where every thread of each program still running stands (a program stuck at its start
        shows where)."""
        try:
            tree = self.run(["xwininfo", "-root", "-tree"], check=False, timeout=10)
            with open(self.artifact("windows.txt"), "w", encoding="utf-8") as f:
                f.write(tree)
        except Exception as e:
            sys.stderr.write("window tree not saved: %s\n" % e)
        for app in self.apps:
            if not app.running():
                continue
            path = app.log_path[:-len(".log")] + ".stacks.txt"
            try:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(process_stacks(app.pid))
                sys.stderr.write("---- stacks of the program (pid %d): %s ----\n" % (app.pid, path))
            except Exception as e:
                sys.stderr.write("stacks of pid %d not saved: %s\n" % (app.pid, e))
        # A window manager that stopped answering leaves the program's windows unmapped.
        for name, p in self.procs:
            if name == self.wm and p.poll() is None:
                try:
                    with open(self.artifact("%s.stacks.txt" % name), "w", encoding="utf-8") as f:
                        f.write(process_stacks(p.pid))
                except Exception as e:
                    sys.stderr.write("stacks of %s not saved: %s\n" % (name, e))

    def close(self):
        # Programs first, and given time to end as on a logout: an X server going away under a
        # program that is still ending makes Qt end it with exit(1) midway, with its sound threads
        # still running. Then the window manager and buses, the X server last.
        programs = [app.proc for app in self.apps if app.proc.poll() is None]
        for p in programs:
            _signal_pid(p.pid, signal.SIGTERM)
        deadline = time.monotonic() + 10.0
        for p in programs:
            try:
                p.wait(timeout=max(0.05, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
        pids = []
        for _, p in reversed(self.procs):
            pids.extend(reversed(descendants(p.pid)))
            pids.append(p.pid)
        pids.extend(descendants(os.getpid()))
        seen = []
        for pid in pids:
            if pid not in seen:
                seen.append(pid)
        for pid in seen:
            _signal_pid(pid, signal.SIGTERM)
        deadline = time.monotonic() + 3.0
        for _, p in self.procs:
            try:
                p.wait(timeout=max(0.05, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
        for pid in seen:
            _signal_pid(pid, signal.SIGKILL)
        for _, p in self.procs:
            try:
                p.wait(timeout=2)
            except subprocess.TimeoutExpired:
                pass
        # Reap adopted grandchildren.
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                break
        for _, p in self.procs:
            if p.stdout:
                p.stdout.close()
        self.procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)

    def artifact(self, filename):
        return os.path.join(self.artifacts, filename)

    def env(self, **extra):
        e = {k: v for k, v in os.environ.items()
             if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE",
                          "QT_QPA_PLATFORM", "SESSION_MANAGER", "XAUTHORITY")}
        e.update({
            "DISPLAY": ":%d" % self.display if self.display is not None else "",
            "HOME": os.path.join(self.tmp, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "runtime"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "NO_AT_BRIDGE": "0" if self.a11y else "1",
        })
        # Without a private bus nothing should reach the developer's desktop session.
        e["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address or "unix:path=/nonexistent/kvadrik-e2e"
        # Nor its sound server: a test that listens starts one of its own (pulse.py).
        e["PULSE_SERVER"] = "unix:/nonexistent/kvadrik-e2e-pulse"
        e.update(extra)
        return e

    def spawn(self, name, argv, env=None, log=None, **kw):
        out = open(log, "wb") if log else subprocess.DEVNULL
        try:
            p = subprocess.Popen(argv, env=env or self.env(), stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=subprocess.STDOUT if log else subprocess.DEVNULL,
                                 preexec_fn=_die_with_parent, **kw)
        finally:
            if log:
                out.close()
        self.procs.append((name, p))
        return p

    def _start_x(self):
        r, w = os.pipe()
        w_, h_ = self.size
        argv = ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx%d" % (w_, h_, self.depth),
                "-nolisten", "tcp", "-noreset", "-dpi", "96", "+extension", "SHAPE", "-fbdir", self.fbdir()]
        p = self.spawn("Xvfb", argv, env=self.env(), log=self.artifact("xvfb.log"), pass_fds=(w,))
        os.close(w)
        data = b""
        deadline = time.monotonic() + 20
        import select
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or p.poll() is not None:
                os.close(r)
                raise E2EError("Xvfb did not start (see %s)" % self.artifact("xvfb.log"))
            ready, _, _ = select.select([r], [], [], left)
            if ready:
                chunk = os.read(r, 64)
                if not chunk:
                    break
                data += chunk
        os.close(r)
        self.display = int(data.strip())
        wait_for(lambda: self.run(["xdpyinfo"], check=False, quiet=True), 10, what="the X server")

    def _start_wm(self):
        if self.wm != "openbox":
            raise E2EError("unknown window manager %r" % self.wm)
        self.spawn("openbox", ["openbox", "--sm-disable", "--config-file", self._openbox_config()],
                   log=self.artifact("openbox.log"))
        # A window manager announces itself on the root window once it redirects the requests of
        # other programs' windows to itself, but it is still starting then.
        wait_for(lambda: "window id" in (self.xprop("root", "_NET_SUPPORTING_WM_CHECK") or ""), 10,
                 what="the window manager")
        # Openbox, started under load, can leave a map request that came during its start-up
        # unhandled until some later event wakes it: a program that maps its only window then would
        # never be shown. The program starts once a probe window of ours has been shown.
        import xinput
        if not xinput.wm_shows_a_window(self.display, 30):
            raise E2EError("the window manager did not show a window within 30 s (see %s)"
                           % self.artifact("%s.log" % self.wm))

    def _openbox_config(self):
        """Debian's openbox set-up with one desktop and no menus on the desktop background: a click
        there (the monkey makes many) must not switch desktops, start programs or end openbox."""
        with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as f:
            rc = f.read()
        rc = re.sub(r'(<context name="Root">).*?(</context>)', r"\1\2", rc, flags=re.S)
        rc = re.sub(r"(<desktops>.*?<number>)\d+(</number>)", r"\g<1>1\2", rc, flags=re.S)
        rc = re.sub(r'<keybind key="Print">.*?</keybind>', "", rc, flags=re.S)
        path = os.path.join(self.tmp, "home", "openbox-rc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(rc)
        return path

    def _start_a11y(self):
        p = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                             env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        self.procs.append(("dbus-daemon", p))
        self.bus_address = p.stdout.readline().decode().strip()
        if not self.bus_address:
            raise E2EError("dbus-daemon gave no address")
        launcher = next((c for c in ("/usr/libexec/at-spi-bus-launcher",
                                     "/usr/lib/at-spi2-core/at-spi-bus-launcher") if os.path.exists(c)), None)
        if not launcher:
            raise E2EError("at-spi-bus-launcher not found (package at-spi2-core)")
        self.spawn("at-spi-bus-launcher", [launcher, "--launch-immediately"],
                   log=self.artifact("at-spi.log"))
        wait_for(lambda: self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                  check=False, quiet=True), 15, what="the accessibility bus")

    # --- the program
    def start_app(self, binary=None, args=(), env=None, name="kvadrik"):
        extra = {"QT_QPA_PLATFORM": "xcb"}
        if "LSAN_OPTIONS" not in os.environ:
            # A sanitizer build run by hand leaves out the system libraries' own leaks, as the
            # quality gate does.
            extra["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.join(
                HERE, "..", "quality", "lsan.supp")
        # In a sanitizer build, the program's allocation stacks are unwound through Qt as well
        # (it keeps no frame pointers), so that the suppressions can name Qt's frames: Qt's own
        # threads live only in the program, not in the widget tests, which keep the faster way.
        # Eight frames name Qt's (the third) and reach our code in a report; each further frame
        # costs the program time at every allocation.
        asan = os.environ.get("ASAN_OPTIONS")
        extra["ASAN_OPTIONS"] = (asan + ":" if asan else "") + SLOW_STACKS
        if self.a11y:
            extra.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
        extra.update(env or {})
        log = self.artifact("%s-%d.log" % (name, len(self.apps) + 1))
        binary = binary or default_binary()
        p = self.spawn(name, [binary] + list(args), env=self.env(**extra), log=log,
                       cwd=os.path.join(self.tmp, "home"))
        app = App(self, p, log)
        self.apps.append(app)
        return app

    # --- X tools
    def run(self, argv, check=True, quiet=False, timeout=20, input=None):
        try:
            r = subprocess.run(argv, env=self.env(), input=input, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("%s took over %d s" % (" ".join(argv), timeout))
        if check and r.returncode != 0:
            raise E2EError("%s failed (%d): %s" % (" ".join(argv), r.returncode,
                                                   r.stderr.decode(errors="replace").strip()))
        if quiet:
            return r.returncode == 0
        return r.stdout.decode("utf-8", errors="replace")

    def xdotool(self, *args, check=True):
        return self.run(["xdotool"] + [str(a) for a in args], check=check)

    def xprop(self, wid, name):
        target = ["-root"] if wid == "root" else ["-id", str(wid)]
        out = self.run(["xprop"] + target + [name], check=False)
        if "not found" in out or "no such atom" in out or not out.strip():
            return None
        return out.strip()

    def window_title(self, wid):
        v = self.xprop(wid, "_NET_WM_NAME") or self.xprop(wid, "WM_NAME")
        m = re.search(r'=\s*"(.*)"\s*$', v or "", re.S)
        if not m:
            return None
        title = _unescape_xprop(m.group(1))
        # Qt adds " — <application display name>" to the window manager's title.
        for suffix in (" \u2014 Kvadrik", " - Kvadrik"):
            if title.endswith(suffix):
                title = title[:-len(suffix)]
        return title

    def windows(self, pid=None, title=None, cls=None, viewable=True):
        """Top-level windows of the program, filtered by pid, exact title and WM_CLASS part."""
        args = ["search"]
        if viewable:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", str(pid)]
        else:
            args += ["--name", "."]
        out = self.xdotool(*args, check=False)
        found = []
        for line in out.split():
            w = Window(self, int(line))
            if title is not None and w.title() != title:
                continue
            if cls is not None and cls not in w.wm_class():
                continue
            found.append(w)
        return found

    def wait_window(self, title=None, cls=None, pid=None, timeout=30.0):
        ws = wait_for(lambda: self.windows(pid=pid, title=title, cls=cls), timeout,
                      what="a window titled %r class %r" % (title, cls))
        return ws[0]

    def wait_no_window(self, title=None, cls=None, pid=None, timeout=10.0):
        wait_for(lambda: not self.windows(pid=pid, title=title, cls=cls), timeout,
                 what="no window titled %r" % title)

    def focused_window(self):
        out = self.run(["xdotool", "getwindowfocus"], check=False).strip()
        return int(out) if out.isdigit() else None

    def focus(self, wid):
        # --sync waits for the focus to arrive, which never happens for a window going away.
        if self.wm:
            self.run(["xdotool", "windowactivate", "--sync", str(wid)], check=False, timeout=5)
        self.run(["xdotool", "windowfocus", "--sync", str(wid)], check=False, timeout=5)

    def pointer_to(self, x, y):
        # "mousemove --sync" waits for the pointer to move, which never happens when it is there
        # already: step aside first.
        x, y = int(x), int(y)
        out = self.xdotool("getmouselocation", "--shell")
        at = dict(re.findall(r"(X|Y)=(-?\d+)", out))
        if at.get("X") == str(x) and at.get("Y") == str(y):
            self.xdotool("mousemove", "--sync", x + 1 if x == 0 else x - 1, y)
        self.xdotool("mousemove", "--sync", x, y)

    def pointer_window(self, x, y):
        """The window that gets a click at screen position (x, y): shapes are respected."""
        self.pointer_to(x, y)
        out = self.xdotool("getmouselocation", "--shell")
        m = re.search(r"WINDOW=(\d+)", out)
        return int(m.group(1)) if m else None

    def root_id(self):
        out = self.run(["xwininfo", "-root"], check=False)
        m = re.search(r"Window id: (0x[0-9a-f]+)", out)
        return int(m.group(1), 16)

    def click_screen(self, x, y, button=1):
        self.pointer_to(x, y)
        self.xdotool("click", button)

    def drag_screen(self, start, end, button=1, steps=8, until=None, timeout=10.0):
        """A drag as a hand does it. With `until`, the button stays down at end, the pointer
        stirring a pixel there, until until() is true (at most `timeout` s): a program slow to take
        the press may hand the move to the window manager only after the pointer got there, and a
        window manager that starts a move follows the next motion, as a hand still holding the
        button would give it."""
        self.pointer_to(*start)
        self.xdotool("mousedown", button)
        time.sleep(0.15)  # let the program take the press (and a window manager its grab)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.xdotool("mousemove", x, y)
            time.sleep(0.03)
        time.sleep(0.1)
        if until is not None:
            deadline = time.monotonic() + timeout
            while not until() and time.monotonic() < deadline:
                self.xdotool("mousemove", end[0] + 1, end[1] + 1)
                time.sleep(0.05)
                self.xdotool("mousemove", end[0], end[1])
                time.sleep(0.15)
        self.xdotool("mouseup", button)

    def key(self, *keys):
        """Real key presses (XTEST) to whatever has the focus; xdotool key names (Return, F1, a)."""
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    # --- pictures
    def fbdir(self):
        path = os.path.join(self.tmp, "framebuffer")
        os.makedirs(path, exist_ok=True)
        return path

    def grab(self):
        """The screen as it is: the server's own framebuffer (an XWD file it keeps up to date).
        `xwd -root` is not used: it translates each window through that window's colormap, and
        gets a window lying wholly inside another window of the same program wrong (black)."""
        with open(os.path.join(self.fbdir(), "Xvfb_screen0"), "rb") as f:
            return parse_xwd(f.read())

    def screenshot(self, name):
        path = self.artifact(name + ".png")
        self.grab().save_png(path)
        return path

    # --- accessibility bus
    def a11y_tree(self, pid=None, timeout=20):
        """Flat list of the accessible objects of the program(s): dicts with role, name, text,
        description, showing, path (names of ancestors), pid."""
        if not self.a11y:
            raise E2EError("the session was started without a11y=True")
        cmd = [SYSTEM_PYTHON, os.path.join(HERE, "a11y_dump.py")]
        if pid is not None:
            cmd.append(str(pid))
        out = self.run(cmd, timeout=timeout)
        return json.loads(out)

    def wait_a11y(self, pid, predicate, timeout=20, what="accessible objects"):
        """Polls the accessible tree until predicate(nodes) is true; returns the nodes."""
        found = []

        def check():
            nodes = self.a11y_tree(pid)
            if predicate(nodes):
                found[:] = nodes
                return True
            return False

        wait_for(check, timeout, interval=0.2, what=what)
        return found

    def a11y_find(self, pid, name, role=None, timeout=20):
        """The first showing accessible object with this name (and role); waits for it."""
        def match(nodes):
            return [n for n in nodes if n["name"] == name and n["showing"]
                    and (role is None or n["role"] == role)]
        nodes = self.wait_a11y(pid, match, timeout, what="accessible %r %r" % (role, name))
        return match(nodes)[0]

    def click_a11y(self, pid, name, role="push button", button=1):
        """Clicks the middle of the accessible object with this name (a button by default)."""
        node = self.a11y_find(pid, name, role)
        x, y, w, h = node["extents"]
        self.click_screen(x + w // 2, y + h // 2, button)

    def a11y_texts(self, pid=None, role=None):
        nodes = self.a11y_tree(pid)
        texts = []
        for n in nodes:
            if role is not None and n["role"] != role:
                continue
            for key in ("name", "text"):
                if n.get(key) and n[key] not in texts:
                    texts.append(n[key])
        return texts


def _unescape_xprop(s):
    # xprop writes non-ASCII bytes as octal escapes outside a UTF-8 locale.
    raw = bytearray()
    i = 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            m = re.match(r"[0-7]{3}", s[i + 1:i + 4])
            if m:
                raw.append(int(m.group(0), 8))
                i += 4
                continue
            raw += s[i + 1].encode()
            i += 2
            continue
        raw += c.encode("utf-8")
        i += 1
    return raw.decode("utf-8", errors="replace")


def main():
    """Runs the unittest cases of the calling test file, one private X session per case."""
    import unittest
    os.environ.setdefault("PYTHONDONTWRITEBYTECODE", "1")
    unittest.main(module="__main__", verbosity=2)
