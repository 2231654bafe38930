"""The piano from the large sums' reward: a key played on the computer keyboard or with the mouse
shows down while it is held and comes up when it is let go, also when the window loses the focus.
On a machine without sound the piano first says so in a message box, and then plays silently."""
import json
import unittest

import flows
import kvx

LARGE_SUMS = flows.FORM["Veľká"]
PIANO = "Mini klavír"           # the harness drops the " - Kvadrik" ending of window titles
CAPTION = "Mini klavír - Kvadrik"
BOX = "Kvadrik"                 # a message box without a title of its own shows the program's name
SOUND_ERROR = "Nastala chyba v zvuku. Tóny klavíra nebude počuť"
KEY_CAPTIONS = list("ZSXDCVGBHNJM,L.;/")

# The piano's keys as the accessibility bus shows them: check boxes that are checked while down.
KEYS_SCRIPT = r"""
import json, sys
import pyatspi

pid = int(sys.argv[1])
out = []

def walk(acc, depth):
    if acc is None or depth > 12:
        return
    try:
        if acc.getRoleName() == "check box":
            st = acc.getState()
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            out.append({"name": acc.name or "", "checked": st.contains(pyatspi.STATE_CHECKED),
                        "showing": st.contains(pyatspi.STATE_SHOWING),
                        "extents": [e.x, e.y, e.width, e.height]})
        for i in range(acc.childCount):
            walk(acc.getChildAtIndex(i), depth + 1)
    except Exception:
        pass

desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    try:
        if app is not None and app.get_process_id() == pid:
            walk(app, 0)
    except Exception:
        pass
json.dump(out, sys.stdout)
"""


def piano_keys(s, app):
    """{caption: key} of the showing piano keys."""
    out = s.run([kvx.SYSTEM_PYTHON, "-c", KEYS_SCRIPT, str(app.pid)])
    return {k["name"]: k for k in json.loads(out) if k["showing"]}


def wait_keys(s, app, predicate, what):
    found = {}

    def check():
        found.clear()
        found.update(piano_keys(s, app))
        return len(found) == len(KEY_CAPTIONS) and predicate(found)

    kvx.wait_for(check, 10, interval=0.1, what=what)
    return found


def sound_error_or_piano(s, app):
    """Waits for the piano or, on a machine without sound, its message box first; returns the
    box (None when the piano came at once)."""
    seen = {}

    def box_or_piano():
        seen["box"] = s.windows(pid=app.pid, title=BOX)
        seen["piano"] = s.windows(pid=app.pid, title=PIANO)
        return seen["box"] or seen["piano"]

    kvx.wait_for(box_or_piano, 30, interval=0.1, what="the piano or its sound error")
    return seen["box"][0] if seen["box"] else None


def down(keys):
    return sorted(name for name, k in keys.items() if k["checked"])


def bluish(pixel):
    """A pressed white key is tinted blue; a released one is white or a light grey."""
    r, g, b = pixel
    return b - r >= 20


class Piano(unittest.TestCase):
    def test_reward_opens_the_piano_and_its_keys_go_down_and_up(self):
        with kvx.Session("piano_from_large_sums", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            ex = flows.open_exercise(s, app, menu, LARGE_SUMS)
            flows.click_node(s, ex.earn_reward())

            # Without an audio device the piano says so once, then opens all the same.
            box = sound_error_or_piano(s, app)
            if box:
                s.wait_a11y(app.pid, lambda ns: any(n["name"] == SOUND_ERROR for n in ns),
                            what="the sound error's text")
                box.key("Return")
                box.wait_gone()
            piano = s.wait_window(title=PIANO, pid=app.pid)
            self.assertEqual(s.windows(pid=app.pid, title=BOX), [], "a second error box")
            nodes = s.a11y_tree(app.pid)
            self.assertTrue(any(n["name"] == CAPTION and len(n["path"]) == 1 for n in nodes), "no window %r" % CAPTION)
            for item in ("Zvuk Midi", "Kanál", "Výška tónu"):
                self.assertTrue(any(n["name"] == item and n["showing"] for n in nodes), item)
            keys = wait_keys(s, app, lambda ks: not down(ks), "seventeen keys, all up")
            self.assertEqual(sorted(keys), sorted(KEY_CAPTIONS))
            flows.wait_painted(s, piano)
            piano.screenshot("1_opened")

            zx, zy, zw, zh = keys["Z"]["extents"]
            z_spot = (zx + 4, zy + zh // 2)   # left of the black key S, which covers Z's right edge
            self.assertFalse(bluish(s.grab().pixel(*z_spot)), "key Z drawn down before any press")

            # Z on the computer keyboard: down while held, up when let go.
            piano.focus()
            s.xdotool("keydown", "z")
            keys = wait_keys(s, app, lambda ks: down(ks) == ["Z"], "key Z down")
            shot = piano.screenshot("2_z_down")
            self.assertTrue(bluish(s.grab().pixel(*z_spot)), "key Z not drawn down (%s)" % shot)
            s.xdotool("keyup", "z")
            wait_keys(s, app, lambda ks: not down(ks), "key Z up again")
            self.assertFalse(bluish(s.grab().pixel(*z_spot)), "key Z still drawn down")

            # The mouse on X: the same, with the right button as with the left.
            for button in (1, 3):
                x, y, w, h = keys["X"]["extents"]
                s.pointer_to(x + w // 2, y + h - 10)
                s.xdotool("mousedown", button)
                wait_keys(s, app, lambda ks: down(ks) == ["X"], "key X down under button %d" % button)
                s.xdotool("mouseup", button)
                wait_keys(s, app, lambda ks: not down(ks), "key X up after button %d" % button)

            # A chord, then the focus goes to the exercise window while C is still held: it comes up.
            piano.focus()
            s.xdotool("keydown", "c")
            s.xdotool("keydown", "b")
            wait_keys(s, app, lambda ks: down(ks) == ["B", "C"], "keys C and B down")
            piano.screenshot("3_chord")
            s.xdotool("keyup", "b")
            wait_keys(s, app, lambda ks: down(ks) == ["C"], "key B up, C still down")
            ex.window.focus()
            wait_keys(s, app, lambda ks: not down(ks), "key C up once the piano lost the focus")
            s.xdotool("keyup", "c")
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
