"""The computer opponent from the division reward: against the fifth opponent Red leaves its
kick-off spot within two seconds of the match's start, while the child has not touched a key."""
import unittest

import kvx
from test_football import RED, choose, has_colour_at, open_choice, open_start_window, pitch_image

PORTRAIT5 = (5400 + 1680 // 2, 120 + 1440 // 3)   # picOpponent(5), above its name


class FootballOpponent(unittest.TestCase):
    def test_ferino_runs_at_once(self):
        with kvx.Session("football_ferino", size=(1024, 768), a11y=True) as s:
            app, start = open_start_window(s)
            choice = open_choice(s, app, start, "Ferino")
            match = choose(s, app, choice, PORTRAIT5, "Ferino")

            def red_left_home():
                return not has_colour_at(pitch_image(s, match), 360, 3960, RED)

            kvx.wait_for(red_left_home, 2.0, interval=0.1, what="Red leaving its kick-off spot")
            match.screenshot("1_red_on_its_way")
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
