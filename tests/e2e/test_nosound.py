"""A machine without any sound device (no PulseAudio, no ALSA card): the program starts, the games
ask for their sounds and their music, nothing is heard, one line on the terminal says why, and the
report card ends it cleanly."""
import os
import time
import unittest

import flows
import kvx
import test_blocks
import test_sound_blocks
import xping

PUZZLE = "Zavid"
NO_SOUND_LINE = "kvadrik: no sound output found (PipeWire, PulseAudio or ALSA); playing without sound"
CRASH_MARKS = ("Segmentation fault", "core dumped", "Aborted", "terminate called")


def no_sound_env(s):
    empty = os.path.join(s.tmp, "home", "empty-alsa.conf")
    open(empty, "w").close()
    # No sound server to reach, and an ALSA without a single device.
    return {"PULSE_SERVER": "unix:/nonexistent/kvadrik-no-pulse", "ALSA_CONFIG_PATH": empty}


class NoSound(unittest.TestCase):
    def test_silent_game_then_a_clean_end(self):
        with kvx.Session("nosound", size=(1024, 768), a11y=True) as s:
            app = s.start_app(env=no_sound_env(s))
            menu = flows.wait_menu(s, app)
            ex = flows.open_exercise(s, app, menu, flows.FORM["Násobilka"])
            clock = s.wait_window(title=flows.CLOCK, pid=app.pid)
            flows.click_node(s, ex.earn_reward())
            game = s.wait_window(title=PUZZLE, pid=app.pid)
            s.a11y_find(app.pid, "15", "push button")

            # The shuffle and the tile moves play their wave files: with nowhere to play them.
            flows.click_button(s, app, "Zamiešať")
            kvx.wait_for(lambda: (game.title() or "").startswith("Čas:"), 5, what="the puzzle's clock")
            for _ in range(2):
                flows.click_button(s, app, "Nová hra")
                flows.click_button(s, app, "Zamiešať")
            pinger = xping.Pinger(s.display)
            try:
                self.assertTrue(pinger.ping(game.id, timeout=5), "the window thread does not answer")
            finally:
                pinger.close()
            shown = {w.id: w.title() for w in app.windows()}
            self.assertEqual(set(shown), {ex.window.id, clock.id, game.id}, "a message was shown: %r" % shown)
            game.screenshot("puzzle_without_sound")

            menu = ex.back_to_menu()

            # The falling blocks with sounds on: effects, the synth and the tune, with nowhere to play.
            sums = flows.open_exercise(s, app, menu, flows.FORM["Veľkéčísla"])
            flows.click_node(s, sums.earn_reward())
            blocks = s.wait_window(title=test_blocks.TITLE, pid=app.pid)
            test_sound_blocks.set_options(s, app, blocks, "5")
            blocks.key("F2")
            time.sleep(3)
            blocks.key("F4")
            blocks.wait_gone()
            menu = sums.back_to_menu()

            card, _ = flows.open_report_card(s, app, menu)
            s.click_a11y(app.pid, "OK")
            code = app.wait_exit(30)
            self.assertEqual(code, 0, app.log()[-3000:])
            for mark in CRASH_MARKS:
                self.assertNotIn(mark, app.log())
            # One line on the terminal says there is no sound; nothing else is said about it.
            self.assertEqual(app.log().strip().splitlines(), [NO_SOUND_LINE])


if __name__ == "__main__":
    kvx.main()
