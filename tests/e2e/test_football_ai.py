"""The computer opponent from the division reward: against the fifth opponent Red leaves its
kick-off spot within two seconds of the match's start, while the child has not touched a key."""
import time
import unittest

import flows

import kvx
from test_football import CHOICE, ONE_PLAYER, ONE_PLAYER_BUTTON, RED, has_colour_at, open_start_window, \
    pitch_image, px, wait_label

PORTRAIT5 = (5400 + 1680 // 2, 120 + 1440 // 3)   # picOpponent(5), above its name


class FootballOpponent(unittest.TestCase):
    def test_ferino_runs_at_once(self):
        with kvx.Session("football_ferino", size=(1024, 768), a11y=True) as s:
            app, start = open_start_window(s)
            start.click(px(ONE_PLAYER_BUTTON[0]), px(ONE_PLAYER_BUTTON[1]))
            choice = s.wait_window(title=CHOICE, pid=app.pid)
            wait_label(s, app, "Ferino")
            choice.move_pointer(px(PORTRAIT5[0]), px(PORTRAIT5[1]))
            time.sleep(0.2)
            s.xdotool("mousedown", 1)
            s.xdotool("mouseup", 1)

            match = s.wait_window(title=ONE_PLAYER, pid=app.pid)
            choice.wait_gone()
            wait_label(s, app, "Súper : Ferino")
            flows.wait_painted(s, match)

            def red_left_home():
                return not has_colour_at(pitch_image(s, match), 360, 3960, RED)

            kvx.wait_for(red_left_home, 2.0, interval=0.1, what="Red leaving its kick-off spot")
            match.screenshot("1_red_on_its_way")
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
