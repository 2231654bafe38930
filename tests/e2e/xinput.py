"""Fast X access for the monkey and the sound tests: the program's top-level windows and real
input events (XTEST), through libX11 and libXtst with ctypes on one connection, so that ten events
a second cost next to nothing (the X tools of tests/e2e start one process per call).

Needs a window manager that keeps _NET_CLIENT_LIST (openbox).
"""
import ctypes
import ctypes.util
import time

_x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

Atom = ctypes.c_ulong
XID = ctypes.c_ulong
IsViewable = 2
ClientMessage = 33
SubstructureRedirectMask = 1 << 20
SubstructureNotifyMask = 1 << 19


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", XID), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", XID), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", XID), ("message_type", Atom),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _sig(f, res, *args):
    f.restype, f.argtypes = res, list(args)


_sig(_x.XOpenDisplay, ctypes.c_void_p, ctypes.c_char_p)
_sig(_x.XCloseDisplay, ctypes.c_int, ctypes.c_void_p)
_sig(_x.XDefaultRootWindow, XID, ctypes.c_void_p)
_sig(_x.XInternAtom, Atom, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int)
_sig(_x.XGetWindowProperty, ctypes.c_int, ctypes.c_void_p, XID, Atom, ctypes.c_long, ctypes.c_long,
     ctypes.c_int, Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p))
_sig(_x.XGetWindowAttributes, ctypes.c_int, ctypes.c_void_p, XID, ctypes.POINTER(_XWindowAttributes))
_sig(_x.XTranslateCoordinates, ctypes.c_int, ctypes.c_void_p, XID, XID, ctypes.c_int, ctypes.c_int,
     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(XID))
_sig(_x.XFree, ctypes.c_int, ctypes.c_void_p)
_sig(_x.XFlush, ctypes.c_int, ctypes.c_void_p)
_sig(_x.XSync, ctypes.c_int, ctypes.c_void_p, ctypes.c_int)
_sig(_x.XStringToKeysym, ctypes.c_ulong, ctypes.c_char_p)
_sig(_x.XKeysymToKeycode, ctypes.c_ubyte, ctypes.c_void_p, ctypes.c_ulong)
_sig(_x.XGetInputFocus, ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XID), ctypes.POINTER(ctypes.c_int))
_sig(_x.XSendEvent, ctypes.c_int, ctypes.c_void_p, XID, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent))
_sig(_x.XCreateSimpleWindow, XID, ctypes.c_void_p, XID, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
     ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong)
_sig(_x.XStoreName, ctypes.c_int, ctypes.c_void_p, XID, ctypes.c_char_p)
_sig(_x.XSelectInput, ctypes.c_int, ctypes.c_void_p, XID, ctypes.c_long)
_sig(_x.XMapWindow, ctypes.c_int, ctypes.c_void_p, XID)
_sig(_x.XDestroyWindow, ctypes.c_int, ctypes.c_void_p, XID)
_sig(_x.XChangeProperty, ctypes.c_int, ctypes.c_void_p, XID, Atom, Atom, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
     ctypes.c_int)
_sig(_x.XDeleteProperty, ctypes.c_int, ctypes.c_void_p, XID, Atom)
_sig(_x.XPending, ctypes.c_int, ctypes.c_void_p)
_sig(_x.XNextEvent, ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XEvent))
_sig(_x.XConnectionNumber, ctypes.c_int, ctypes.c_void_p)
_sig(_xtst.XTestFakeKeyEvent, ctypes.c_int, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong)
_sig(_xtst.XTestFakeButtonEvent, ctypes.c_int, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong)
_sig(_xtst.XTestFakeMotionEvent, ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
     ctypes.c_ulong)

# Windows vanish between listing and acting: their errors are expected, not fatal.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_x.XSetErrorHandler(_ERROR_HANDLER)

StructureNotifyMask = 1 << 17
MapNotify = 19


def wm_shows_a_window(display, timeout):
    """Whether the window manager's event loop takes in a window of ours within `timeout` s: a
    window mapped now is shown only by the manager (its map request is redirected), so its
    MapNotify proves the manager handles requests. A property changed on the root window every half
    second wakes a manager that left the request waiting."""
    import select
    dpy = _x.XOpenDisplay((":%d" % display).encode())
    if not dpy:
        return False
    try:
        root = _x.XDefaultRootWindow(dpy)
        probe = _x.XCreateSimpleWindow(dpy, root, 0, 0, 16, 16, 0, 0, 0)
        _x.XStoreName(dpy, probe, b"kvx window manager probe")
        _x.XSelectInput(dpy, probe, StructureNotifyMask)
        wake = _x.XInternAtom(dpy, b"_KVX_WAKE", 0)
        cardinal = _x.XInternAtom(dpy, b"CARDINAL", 0)
        _x.XMapWindow(dpy, probe)
        _x.XFlush(dpy)
        event = _XEvent()
        fd = _x.XConnectionNumber(dpy)
        deadline = time.monotonic() + timeout
        nudged = time.monotonic()
        mapped = False
        while not mapped:
            while _x.XPending(dpy):
                _x.XNextEvent(dpy, ctypes.byref(event))
                mapped = mapped or event.type == MapNotify
            if mapped:
                break
            now = time.monotonic()
            if now >= deadline:
                return False
            if now - nudged >= 0.5:
                _x.XChangeProperty(dpy, root, wake, cardinal, 32, 0, ctypes.c_char_p(b"\0" * 8), 1)  # PropModeReplace
                _x.XFlush(dpy)
                nudged = now
            select.select([fd], [], [], 0.1)
        _x.XDestroyWindow(dpy, probe)
        _x.XDeleteProperty(dpy, root, wake)
        _x.XSync(dpy, 0)
        return True
    finally:
        _x.XCloseDisplay(dpy)


MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


class Win:
    """One top-level window of the program as listed: id, title, modal, rectangle on the screen."""

    def __init__(self, wid, title, modal, rect):
        self.id, self.title, self.modal, self.rect = wid, title, modal, rect

    def __repr__(self):
        return "Win(0x%x %r)" % (self.id, self.title)


class XInput:
    def __init__(self, display):
        self.dpy = _x.XOpenDisplay((":%d" % display).encode())
        if not self.dpy:
            raise RuntimeError("cannot open display :%d" % display)
        self.root = _x.XDefaultRootWindow(self.dpy)
        self._atoms = {}
        self._keycodes = {}

    def close(self):
        if self.dpy:
            _x.XCloseDisplay(self.dpy)
            self.dpy = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _x.XInternAtom(self.dpy, name.encode(), 0)
        return self._atoms[name]

    # --- properties
    def _prop(self, wid, name, kind, max_items=4096):
        actual, fmt = Atom(), ctypes.c_int()
        n, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        ok = _x.XGetWindowProperty(self.dpy, wid, self.atom(name), 0, max_items, 0, kind,
                                   ctypes.byref(actual), ctypes.byref(fmt), ctypes.byref(n),
                                   ctypes.byref(after), ctypes.byref(data))
        if ok != 0 or not data.value:
            return None, 0, 0
        return data, fmt.value, n.value

    def _longs(self, wid, name, kind):
        data, fmt, n = self._prop(wid, name, kind)
        if data is None:
            return []
        try:
            return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n]) if fmt == 32 else []
        finally:
            _x.XFree(data)

    def _text(self, wid, name, kind):
        data, fmt, n = self._prop(wid, name, kind)
        if data is None:
            return None
        try:
            return ctypes.string_at(data, n).decode("utf-8", errors="replace") if fmt == 8 else None
        finally:
            _x.XFree(data)

    def title(self, wid):
        t = self._text(wid, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        if t is None:
            t = self._text(wid, "WM_NAME", 0)
        t = t or ""
        # Qt adds " — <application display name>" to the window manager's title.
        for suffix in (" \u2014 Kvadrik", " - Kvadrik"):
            if t.endswith(suffix):
                t = t[:-len(suffix)]
        return t

    def pid_of(self, wid):
        v = self._longs(wid, "_NET_WM_PID", 6)  # XA_CARDINAL
        return v[0] if v else None

    def is_modal(self, wid):
        return self.atom("_NET_WM_STATE_MODAL") in self._longs(wid, "_NET_WM_STATE", 4)  # XA_ATOM

    def rect(self, wid):
        """(x, y, w, h) on the screen when viewable, else None."""
        attrs = _XWindowAttributes()
        if not _x.XGetWindowAttributes(self.dpy, wid, ctypes.byref(attrs)) or attrs.map_state != IsViewable:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), XID()
        if not _x.XTranslateCoordinates(self.dpy, wid, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                        ctypes.byref(child)):
            return None
        return x.value, y.value, attrs.width, attrs.height

    def windows(self, pid, known):
        """The viewable managed windows of the process; `known` caches id -> (title, modal) for one
        life of the process."""
        out = []
        for wid in self._longs(self.root, "_NET_CLIENT_LIST", 33):  # XA_WINDOW
            if self.pid_of(wid) != pid:
                continue
            r = self.rect(wid)
            if r is None:
                continue
            if wid not in known or not known[wid][0]:
                known[wid] = (self.title(wid), self.is_modal(wid))
            title, modal = known[wid]
            out.append(Win(wid, title or "?", modal, r))
        return out

    def focused(self):
        w, rev = XID(), ctypes.c_int()
        _x.XGetInputFocus(self.dpy, ctypes.byref(w), ctypes.byref(rev))
        return w.value

    # --- window manager requests
    def _root_message(self, wid, name, data):
        ev = _XEvent()
        ev.xclient.type = ClientMessage
        ev.xclient.window = wid
        ev.xclient.message_type = self.atom(name)
        ev.xclient.format = 32
        for i, v in enumerate(data):
            ev.xclient.l[i] = v
        _x.XSendEvent(self.dpy, self.root, 0, SubstructureRedirectMask | SubstructureNotifyMask, ctypes.byref(ev))
        _x.XFlush(self.dpy)

    def activate(self, wid, timeout=0.15):
        """Asks the window manager to activate the window (as a pager would) and waits briefly
        for the keyboard focus to arrive in it or one of its frames' children."""
        self._root_message(wid, "_NET_ACTIVE_WINDOW", (2, 0, 0, 0, 0))
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.focused() == wid:
                return True
            time.sleep(0.01)
        return False

    def close_window(self, wid):
        """Asks the window manager to close the window (it sends WM_DELETE_WINDOW)."""
        self._root_message(wid, "_NET_CLOSE_WINDOW", (0, 2, 0, 0, 0))

    # --- input
    def keycode(self, name):
        if name not in self._keycodes:
            sym = _x.XStringToKeysym(name.encode())
            self._keycodes[name] = _x.XKeysymToKeycode(self.dpy, sym) if sym else 0
        return self._keycodes[name]

    def key(self, combo, hold=0.0):
        """Presses a key like xdotool's names: "Return", "a", "ctrl+x", "shift+Tab"; holds it for
        `hold` seconds. Returns False when the keyboard has no such key."""
        parts = combo.split("+")
        codes = [self.keycode(MODIFIERS.get(p, p)) for p in parts]
        if not all(codes):
            return False
        for c in codes:
            _xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        _x.XFlush(self.dpy)
        time.sleep(max(hold, 0.01))
        for c in reversed(codes):
            _xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        _x.XFlush(self.dpy)
        return True

    def key_event(self, name, down):
        """Presses (down) or lets go of one key and waits until the X server has it; False when
        the keyboard has no such key."""
        code = self.keycode(MODIFIERS.get(name, name))
        if not code:
            return False
        _xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        _x.XSync(self.dpy, 0)
        return True

    def button_event(self, down, button=1):
        """Presses (down) or lets go of a mouse button and waits until the X server has it."""
        _xtst.XTestFakeButtonEvent(self.dpy, button, 1 if down else 0, 0)
        _x.XSync(self.dpy, 0)

    def type(self, text, delay=0.02):
        for ch in text:
            self.key({"-": "minus", ".": "period", ",": "comma", " ": "space"}.get(ch, ch))
            time.sleep(delay)

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        _x.XFlush(self.dpy)

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.01)
        _xtst.XTestFakeButtonEvent(self.dpy, button, 1, 0)
        _x.XFlush(self.dpy)
        time.sleep(0.02)
        _xtst.XTestFakeButtonEvent(self.dpy, button, 0, 0)
        _x.XFlush(self.dpy)

    def drag(self, start, end, button=1, steps=5):
        self.move(*start)
        time.sleep(0.02)
        _xtst.XTestFakeButtonEvent(self.dpy, button, 1, 0)
        _x.XFlush(self.dpy)
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.02)
        _xtst.XTestFakeButtonEvent(self.dpy, button, 0, 0)
        _x.XFlush(self.dpy)

    def release_all(self, keys=("Control_L", "Shift_L", "Alt_L")):
        """Lets go of modifiers and buttons, so nothing stays held when the program is restarted."""
        for k in keys:
            c = self.keycode(k)
            if c:
                _xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        for b in (1, 2, 3):
            _xtst.XTestFakeButtonEvent(self.dpy, b, 0, 0)
        _x.XFlush(self.dpy)
