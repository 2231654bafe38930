"""Held piano keys with real X keys, counted in the MIDI messages the program sends (it writes them
to the file KVADRIK_MIDI_LOG names): a key held on a busy machine sounds once, and a key tapped
while a menu has the keyboard neither sticks nor swallows the next press."""
import os
import subprocess
import sys
import time
import unittest

import flows
import kvx
from test_piano import LARGE_SUMS, PIANO, down, piano_keys, sound_error_or_piano, wait_keys

NOTE_ON, NOTE_OFF = 0x90, 0x80

# Opens a menu of the program's menu bar through the accessibility bus (its "ShowMenu" action), as
# a screen reader does, without the window becoming the active one.
SHOW_MENU = r"""
import sys
import pyatspi

pid, name = int(sys.argv[1]), sys.argv[2]

def find(acc, depth):
    if acc is None or depth > 12:
        return None
    try:
        if acc.name == name and acc.getRoleName() in ("menu", "menu item"):
            return acc
        for i in range(acc.childCount):
            found = find(acc.getChildAtIndex(i), depth + 1)
            if found is not None:
                return found
    except Exception:
        pass
    return None

desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.get_process_id() == pid:
        menu = find(app, 0)
        if menu is None:
            sys.exit("no menu %r" % name)
        menu.queryAction().doAction(0)
        break
"""
Z_NOTE, S_NOTE = 60, 61


def open_piano(s):
    """The program with its MIDI log, the large sums answered right, the piano from the reward."""
    log = os.path.join(s.tmp, "midi.log")
    app = s.start_app(env={"KVADRIK_MIDI_LOG": log})
    menu = flows.wait_menu(s, app)
    ex = flows.open_exercise(s, app, menu, LARGE_SUMS)
    flows.click_node(s, ex.earn_reward())
    box = sound_error_or_piano(s, app)
    if box:   # no sound on this machine: the piano says so, then plays silently
        box.key("Return")
        box.wait_gone()
    piano = s.wait_window(title=PIANO, pid=app.pid)
    wait_keys(s, app, lambda ks: not down(ks), "seventeen keys, all up")
    flows.wait_painted(s, piano)
    return app, piano, log


def messages(log):
    """[(status, note)] of every message sent so far."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        words = [int(line, 16) for line in f.read().split()]
    return [(w & 0xF0, (w >> 8) & 0x7F) for w in words]


def count(log, status, note):
    return messages(log).count((status, note))


class Burners:
    """Processes that keep every processor busy while the test runs beside them."""

    def __init__(self, n):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(n)]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            p.kill()
        for p in self.procs:
            p.wait()


class PianoKeys(unittest.TestCase):
    def test_a_key_held_on_a_busy_machine_sounds_once(self):
        with kvx.Session("piano_busy", size=(1024, 768), wm="openbox", a11y=True) as s:
            app, piano, log = open_piano(s)
            piano.focus()
            burners = max(8, 2 * (os.cpu_count() or 4))
            with Burners(burners):
                time.sleep(0.3)
                for key, note, seconds in (("z", Z_NOTE, 1.5), ("s", S_NOTE, 2.0)):
                    s.xdotool("keydown", key)
                    time.sleep(seconds)
                    s.xdotool("keyup", key)
                    kvx.wait_for(lambda: count(log, NOTE_OFF, note) > 0, 20, interval=0.1,
                                 what="the release of %s" % key)
                    time.sleep(0.3)
            for key, note in (("Z", Z_NOTE), ("S", S_NOTE)):
                self.assertEqual((count(log, NOTE_ON, note), count(log, NOTE_OFF, note)), (1, 1),
                                 "key %s held on a busy machine: %s" % (key, messages(log)))
            wait_keys(s, app, lambda ks: not down(ks), "every key up again")
            self.assertTrue(app.running())

    def test_a_key_tapped_while_a_menu_is_open_neither_sticks_nor_swallows_the_next(self):
        with kvx.Session("piano_menu", size=(1024, 768), wm="openbox", a11y=True) as s:
            app, piano, log = open_piano(s)
            # "Kanál" opened from the accessibility bus while the exercise window is the active
            # one; then the window manager activates the piano and Z is tapped.
            s.wait_window(title=flows.EXERCISE, pid=app.pid).focus()
            time.sleep(0.3)
            s.run([kvx.SYSTEM_PYTHON, "-c", SHOW_MENU, str(app.pid), "Kanál"])
            s.wait_a11y(app.pid, lambda ns: any(n["name"] == "16" and n["showing"] for n in ns),
                        what="the channel menu open")
            s.xdotool("windowactivate", str(piano.id))
            time.sleep(0.3)
            s.xdotool("keydown", "z")
            time.sleep(0.2)
            s.xdotool("keyup", "z")
            time.sleep(0.5)
            self.assertEqual(count(log, NOTE_ON, Z_NOTE), count(log, NOTE_OFF, Z_NOTE), messages(log))
            self.assertEqual(down(piano_keys(s, app)), [], "a key left down")
            s.xdotool("key", "Escape")
            s.wait_a11y(app.pid, lambda ns: not any(n["name"] == "16" and n["showing"] for n in ns),
                        what="the channel menu closed")

            # The next press of Z plays, and its release lets go.
            before = count(log, NOTE_ON, Z_NOTE)
            piano.focus()
            s.xdotool("keydown", "z")
            wait_keys(s, app, lambda ks: down(ks) == ["Z"], "key Z down")
            s.xdotool("keyup", "z")
            wait_keys(s, app, lambda ks: not down(ks), "key Z up again")
            self.assertEqual(count(log, NOTE_ON, Z_NOTE), before + 1, messages(log))
            self.assertEqual(count(log, NOTE_ON, Z_NOTE), count(log, NOTE_OFF, Z_NOTE), messages(log))
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
