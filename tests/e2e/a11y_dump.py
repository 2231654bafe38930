"""Prints the accessible objects of running programs as JSON (run with /usr/bin/python3).

Usage: a11y_dump.py [pid]   (DBUS_SESSION_BUS_ADDRESS points at the session's private bus)
Each object: role, name, description, text, showing, extents ([x, y, w, h] on the screen),
path (names of its ancestors), pid.
"""
import json
import sys

import pyatspi

MAX_NODES = 5000


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


def extents_of(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except Exception:
        return None


def walk(acc, path, pid, out):
    if acc is None or len(out) >= MAX_NODES:
        return
    try:
        states = acc.getState()
        node = {
            "role": acc.getRoleName(),
            "name": acc.name or "",
            "description": acc.description or "",
            "text": text_of(acc),
            "showing": states.contains(pyatspi.STATE_SHOWING),
            "extents": extents_of(acc),
            "path": path,
            "pid": pid,
        }
    except Exception:
        return
    out.append(node)
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, path + [node["name"]], pid, out)


def main():
    want = int(sys.argv[1]) if len(sys.argv) > 1 else None
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        try:
            pid = app.get_process_id()
        except Exception:
            pid = None
        if want is not None and pid != want:
            continue
        walk(app, [], pid, out)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
