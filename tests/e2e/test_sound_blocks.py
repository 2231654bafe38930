"""The falling blocks with sounds on, heard through a PulseAudio server of the test's own (see
pulse.py): level 9 with the board filled, 25 games played to the end with Down held while the tune
plays, the tune heard during a game and gone at once when F4 closes the window, no stream left on
the server; and with the large SoundFont, the window answers at once after every F2."""
import os
import time
import unittest

import flows
import kvx
import pulse
import test_blocks
import xping

SMALL_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
LARGE_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"


def set_options(s, app, game, level, fill=False, sounds=True):
    """The options dialog from the game's menu: the starting level, the filled board and the
    sounds switched on as asked (both start off), confirmed with Enter."""
    game.key("alt+m")
    time.sleep(0.3)
    s.key("n")
    dialog = s.wait_window(title=test_blocks.OPTIONS, pid=app.pid)
    dialog.type(level)
    wanted = (("Zaplniť",) if fill else ()) + (("Zapnúť",) if sounds else ())
    for box in s.a11y_tree(app.pid) if wanted else []:
        if box["role"] == "check box" and box["showing"] and box["name"].startswith(wanted):
            flows.click_node(s, box)
    dialog.key("Return")
    dialog.wait_gone()
    s.xdotool("windowfocus", str(game.id))


def open_blocks(s, server, font, level="9", fill=True):
    """The falling blocks from the chained sums' reward, with sounds on; the program and the game."""
    app, menu = flows.start(s, env=dict(server.env(), KVADRIK_SOUNDFONT=font))
    sums = flows.open_exercise(s, app, menu, flows.FORM["Veľkéčísla"])
    flows.click_node(s, sums.earn_reward())
    game = s.wait_window(title=test_blocks.TITLE, pid=app.pid)
    flows.wait_painted(s, game)
    set_options(s, app, game, level, fill=fill)
    return app, game


class BlocksSound(unittest.TestCase):
    def wait_game_over(self, s, app, game, timeout=120):
        """A game with Down held ends by itself: the board then stands still."""
        last, still_since = None, None
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not app.running():
                raise kvx.E2EError("the program ended during a game (status %s)" % app.proc.poll())
            now = test_blocks.board_pixels(s, game)
            if now != last:
                last, still_since = now, time.monotonic()
            elif time.monotonic() - still_since >= 1.5:
                return
            time.sleep(0.1)
        raise kvx.E2EError("a game with Down held did not end within %d s" % timeout)

    def test_25_games_with_the_tune_then_f4_silences_it(self):
        with kvx.Session("sound_blocks", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = open_blocks(s, server, SMALL_FONT)
            rec = server.record()
            keys = pulse.XKeys(s.display)
            try:
                keys.key_down("Down")
                heard = 0
                for number in range(25):
                    before = test_blocks.board_pixels(s, game)
                    start = keys.key_down("F2")
                    keys.key_up("F2")
                    kvx.wait_for(lambda: test_blocks.board_pixels(s, game) != before, 10, interval=0.05,
                                 what="game %d to start" % (number + 1))
                    self.wait_game_over(s, app, game)
                    if pulse.rms(rec.clip(start, start + 0.5)) > 1e-3:
                        heard += 1
                    self.assertTrue(app.running(), "the program ended in game %d" % (number + 1))
                keys.key_up("Down")
                self.assertEqual(heard, 25, "games with sound")

                # A paused game: only the tune sounds. F4 closes the window with its tune.
                s.xdotool("windowfocus", str(game.id))
                keys.key_down("F2")
                keys.key_up("F2")
                time.sleep(0.3)
                keys.key_down("p")
                keys.key_up("p")
                kvx.wait_for(lambda: game.title() == test_blocks.PAUSED, 5, what="the pause caption")
                time.sleep(1.0)
                t = time.monotonic()
                tune = pulse.rms(rec.clip(t - 1.0, t))
                closed = keys.key_down("F4")
                keys.key_up("F4")
                game.wait_gone()
                after = pulse.rms(rec.clip(closed + 0.3, closed + 0.8))
                print("tune %.4f while paused, %.5f from 0.3 s after F4" % (tune, after))
                self.assertGreater(tune, 3e-3, "the tune is not heard during the game")
                self.assertLess(after, 0.03 * tune, "the tune still sounds 0.3 s after F4")
                kvx.wait_for(lambda: server.streams(app.pid) == [], 10, interval=0.2,
                             what="the program's stream to leave the server")
                self.assertTrue(app.running())
            finally:
                keys.key_up("Down")
                keys.close()

    @unittest.skipUnless(os.path.exists(LARGE_FONT), "the large SoundFont (fluid-soundfont-gm) is not installed")
    def test_with_the_large_soundfont_every_f2_is_answered_at_once(self):
        with kvx.Session("sound_blocks_large_font", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = open_blocks(s, server, LARGE_FONT)
            keys = pulse.XKeys(s.display)
            pinger = xping.Pinger(s.display)
            answers = []
            try:
                for number in range(4):
                    pressed = keys.key_down("F2")
                    keys.key_up("F2")
                    self.assertTrue(pinger.ping(game.id, timeout=10), "no answer after F2")
                    answers.append(time.monotonic() - pressed)
                    keys.key_down("Down")
                    self.wait_game_over(s, app, game)
                    keys.key_up("Down")
                print("answers after F2: " + ", ".join("%.0f ms" % (a * 1000) for a in answers))
                self.assertLess(max(answers), 0.100, "the window held up after F2")
            finally:
                keys.key_up("Down")
                pinger.close()
                keys.close()


if __name__ == "__main__":
    kvx.main()
