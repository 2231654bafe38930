"""Held arrows in the one-player match with real X keys: an arrow let go while the "Hra" menu has
the keyboard is up after it (one held through the menu still runs Blue), and a held arrow runs Blue
again after a new match (F1, or a return to the window from another window of the program)."""
import time
import unittest

import flows
import kvx
from test_football import BLUE, PORTRAIT3, choose, has_colour_at, label_text, open_choice, open_start_window, \
    pitch_image

KICK_OFF = (10920, 3960)     # Blue's kick-off spot, twips
BOTTOM = (10920, 7560)       # Blue at the bottom limit below it
MENU_AT = (20, 10)           # "Hra" on the menu bar, window-relative pixels
CLOCK = "Časomiera : "


def blue_at(s, match, spot):
    return has_colour_at(pitch_image(s, match), spot[0], spot[1], BLUE)


def blue_left_kick_off(s, match):
    """Blue moves off its kick-off spot within a few seconds (with Up held it goes in 40 ms)."""
    try:
        kvx.wait_for(lambda: not blue_at(s, match, KICK_OFF), 3.0, interval=0.05, what="Blue moving")
        return True
    except AssertionError:
        return False


class FootballKeys(unittest.TestCase):
    def open_match(self, s):
        app, start = open_start_window(s)
        choice = open_choice(s, app, start, "Kamilo")
        match = choose(s, app, choice, PORTRAIT3, "Kamilo")
        match.focus()
        return app, match

    def test_an_arrow_let_go_while_the_menu_is_open_is_up_after_it(self):
        with kvx.Session("football_keys_menu", size=(1024, 768), wm="openbox", a11y=True) as s:
            app, match = self.open_match(s)
            # Paused, Blue stands on its spot whatever is held.
            ways = (
                ("the mouse, Esc, F2", lambda: match.click(*MENU_AT), lambda: s.xdotool("key", "Escape", "F2")),
                ("Alt+H, Pokračovať", lambda: s.xdotool("key", "alt+h"), lambda: s.xdotool("key", "p")),
            )
            for what, open_menu, close_and_go_on in ways:
                with self.subTest(what):
                    match.key("F2")
                    time.sleep(0.2)
                    self.assertTrue(blue_at(s, match, KICK_OFF), "Blue is not on its spot")
                    s.xdotool("keydown", "Down")
                    time.sleep(0.1)
                    open_menu()
                    time.sleep(0.3)
                    s.xdotool("keyup", "Down")
                    time.sleep(0.1)
                    close_and_go_on()
                    time.sleep(0.8)
                    match.screenshot("after_%s" % what.split(",")[0].replace(" ", "_"))
                    self.assertTrue(blue_at(s, match, KICK_OFF), "Blue ran on with Down let go in the menu")
                    match.key("F1")   # a new match, running
                    time.sleep(0.2)

            # Down held through the menu: once the match goes on, Blue runs down.
            match.key("F2")
            time.sleep(0.2)
            s.xdotool("keydown", "Down")
            time.sleep(0.1)
            match.click(*MENU_AT)
            time.sleep(0.3)
            s.xdotool("key", "Escape", "F2")
            kvx.wait_for(lambda: blue_at(s, match, BOTTOM), 2.0, interval=0.05, what="Blue at the bottom")
            s.xdotool("keyup", "Down")
            self.assertTrue(app.running())

    def test_a_held_arrow_runs_blue_again_after_a_new_match(self):
        with kvx.Session("football_keys_new_match", size=(1024, 768), wm="openbox", a11y=True) as s:
            app, match = self.open_match(s)
            s.xdotool("keydown", "Up")
            time.sleep(1.0)
            self.assertFalse(blue_at(s, match, KICK_OFF), "Blue did not leave its spot")
            # F1 with Up still held.
            s.xdotool("key", "F1")
            self.assertTrue(blue_left_kick_off(s, match), "Blue stands at kick-off with Up held after F1")
            match.screenshot("1_after_f1")

            # Away to the exercise window and back, Up still held: a new match, and Blue runs again.
            # Far enough into this match that the new one's clock stands above it for seconds,
            # however slowly a busy machine reads the accessibility bus.
            def seconds_left():
                text = label_text(s, app, match, CLOCK) or ""
                return int(text[len(CLOCK):]) if text[len(CLOCK):].isdigit() else None

            kvx.wait_for(lambda: (seconds_left() or 90) <= 84, 20, interval=0.2, what="the clock running")
            before = seconds_left() or 84
            s.wait_window(title=flows.EXERCISE, pid=app.pid).focus()
            time.sleep(0.5)
            match.focus()
            kvx.wait_for(lambda: (seconds_left() or 0) > before, 5, interval=0.1,
                         what="a new match after the return")
            self.assertTrue(blue_left_kick_off(s, match), "Blue stands at kick-off with Up held after the return")
            match.screenshot("2_after_the_return")
            s.xdotool("keyup", "Up")
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
