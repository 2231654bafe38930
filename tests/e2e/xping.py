"""Asks a program's event loop whether it is alive, the way window managers do (_NET_WM_PING).

A ping is a WM_PROTOCOLS client message sent to one of the program's windows; a program whose
event loop runs sends it straight back to the root window. Qt answers from its GUI thread, so an
answer proves the event loop turns. Talks to libX11 through ctypes (no python3-xlib needed).
"""
import ctypes
import ctypes.util
import select
import time

_x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

MapNotify = 19
ClientMessage = 33
StructureNotifyMask = 1 << 17
SubstructureNotifyMask = 1 << 19


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class _Map(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("xmap", _Map),
                ("pad", ctypes.c_long * 24)]


_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                          ctypes.POINTER(_XEvent)]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
_x.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
_x.XFree.argtypes = [ctypes.c_void_p]

# A window that goes away between choosing it and pinging it is not an error of ours.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_x.XSetErrorHandler(_ERROR_HANDLER)


class Pinger:
    def __init__(self, display):
        self.dpy = _x.XOpenDisplay((":%d" % display).encode() if isinstance(display, int) else display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display %r" % display)
        self.root = _x.XDefaultRootWindow(self.dpy)
        self.wm_protocols = _x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.net_wm_ping = _x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.wm_delete = _x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        # Replies are sent to the root window for structure-notify listeners.
        _x.XSelectInput(self.dpy, self.root, StructureNotifyMask | SubstructureNotifyMask)
        _x.XSync(self.dpy, 0)
        self.serial = 0x5A000000
        self.pending = {}      # serial -> (window, time sent)
        self.last_answer = None
        self.maps = []         # (time seen, window) of top-level windows mapped, without a window manager

    def close(self):
        if self.dpy:
            _x.XCloseDisplay(self.dpy)
            self.dpy = None

    def _client_message(self, window, protocol, serial):
        ev = _XEvent()
        ev.xclient.type = ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.wm_protocols
        ev.xclient.format = 32
        ev.xclient.l[0] = protocol
        ev.xclient.l[1] = serial
        ev.xclient.l[2] = window
        _x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        _x.XFlush(self.dpy)

    def send(self, window):
        """Sends one ping; answers are collected by poll()."""
        self.serial += 1
        self.pending[self.serial] = (window, time.monotonic())
        self._client_message(window, self.net_wm_ping, self.serial)
        return self.serial

    def poll(self, timeout=0.0):
        """Reads the answers that have arrived (waiting up to timeout for the first)."""
        fd = _x.XConnectionNumber(self.dpy)
        if not _x.XPending(self.dpy) and timeout > 0:
            select.select([fd], [], [], timeout)
        ev = _XEvent()
        while _x.XPending(self.dpy):
            _x.XNextEvent(self.dpy, ctypes.byref(ev))
            if ev.type == MapNotify:
                self.maps.append((time.monotonic(), ev.xmap.window))
                continue
            if ev.type != ClientMessage:
                continue
            c = ev.xclient
            if c.window == self.root and c.message_type == self.wm_protocols and c.l[0] == self.net_wm_ping:
                serial = c.l[1] & 0xFFFFFFFF
                if serial in self.pending:
                    del self.pending[serial]
                    self.last_answer = time.monotonic()

    def ping(self, window, timeout=5.0):
        """True when the program owning window answers within timeout seconds."""
        serial = self.send(window)
        deadline = time.monotonic() + timeout
        while serial in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                del self.pending[serial]
                return False
            self.poll(min(left, 0.1))
        return True

    def name(self, window):
        """WM_NAME of a window, or None."""
        p = ctypes.c_char_p()
        if not _x.XFetchName(self.dpy, window, ctypes.byref(p)) or not p.value:
            return None
        value = p.value.decode("utf-8", errors="replace")
        _x.XFree(p)
        return value

    def wait_map(self, title, timeout=30.0):
        """Time (time.monotonic()) at which a window named title was mapped; waits for it."""
        deadline = time.monotonic() + timeout
        checked = 0
        while True:
            for when, window in self.maps[checked:]:
                if self.name(window) == title:
                    return when
            checked = len(self.maps)
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.poll(min(left, 0.5))

    def oldest_unanswered(self):
        """Seconds the oldest unanswered ping has waited, when nothing was answered since it was
        sent; 0 otherwise."""
        if not self.pending:
            return 0.0
        oldest = min(t for _, t in self.pending.values())
        if self.last_answer is not None and self.last_answer > oldest:
            return 0.0
        return time.monotonic() - oldest

    def forget(self):
        self.pending.clear()

    def delete_window(self, window):
        """Asks a window to close, as a window manager's close button does."""
        self._client_message(window, self.wm_delete, 0)
