"""The falling blocks with sounds on, heard through a PulseAudio server of the test's own (see
pulse.py): level 9 with the board filled, games played to the end with Down held while the tune
plays (25 of them in the sanitizer build), the tune heard during a game and gone when F4 closes
the window, no stream left on the server; and with the large SoundFont, the window answers after
every F2. How soon the tune stops and the window answers depends on how busy the machine is: those
figures are make bench's (bench/sound_bench.py); the bounds here are ones only a fault exceeds."""
import os
import time
import unittest

import flows
import kvx
import pulse
import test_blocks
import xping

# The window answers a ping after F2 within this long, however busy the machine.
ANSWERED_WITHIN = 2.0
# A second after the window is gone the tune has stopped, however busy the machine.
SILENT_AFTER = 1.0


def sanitized(binary):
    """Whether the program is the sanitizer build (it loads the AddressSanitizer's library)."""
    with open(binary, "rb") as f:
        return b"libasan.so" in f.read()


def games_to_play():
    """Games played to the end with the tune: many under the sanitizers, which would catch a tune
    stopped while it is rendered; a few otherwise."""
    return 25 if sanitized(kvx.default_binary()) else 8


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
    def play_to_the_end(self, s, app, game, rec, keys, after_f2=None, timeout=120):
        """F2 with Down held: the game is heard at once and ends by itself. Its end is when its
        sounds and its tune stop and the board stands still. `after_f2(time of F2)` runs as soon as
        F2 is pressed. Returns the time of F2."""
        start = keys.key_down("F2")
        keys.key_up("F2")
        if after_f2:
            after_f2(start)
        if rec.onset_after(start, within=5.0) is None:
            raise kvx.E2EError("F2 started no game that is heard")
        end = start + timeout
        while time.monotonic() < end:
            if not app.running():
                raise kvx.E2EError("the program ended during a game (status %s)" % app.proc.poll())
            now = time.monotonic()
            if pulse.rms(rec.clip(now - 0.5, now)) < 1e-3:
                board = test_blocks.board_pixels(s, game)
                time.sleep(0.3)
                if test_blocks.board_pixels(s, game) == board:
                    return start
            time.sleep(0.2)
        raise kvx.E2EError("a game with Down held did not end within %d s" % timeout)

    def test_games_to_the_end_with_the_tune_then_f4_silences_it(self):
        with kvx.Session("sound_blocks", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = open_blocks(s, server, pulse.SMALL_FONT)
            rec = server.record()
            keys = pulse.XKeys(s.display)
            try:
                keys.key_down("Down")
                for number in range(games_to_play()):
                    with self.subTest(game=number + 1):
                        self.play_to_the_end(s, app, game, rec, keys)
                keys.key_up("Down")
                self.assertTrue(app.running())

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
                gone = time.monotonic()
                after = pulse.rms(rec.clip(gone + SILENT_AFTER, gone + SILENT_AFTER + 0.5))
                print("tune %.4f while paused, %.5f from %g s after the window went (%.0f ms after F4)"
                      % (tune, after, SILENT_AFTER, (gone - closed) * 1000))
                self.assertGreater(tune, 3e-3, "the tune is not heard during the game")
                self.assertLess(after, 0.03 * tune,
                                "the tune still sounds %g s after F4 closed the window" % SILENT_AFTER)
                kvx.wait_for(lambda: server.streams(app.pid) == [], 10, interval=0.2,
                             what="the program's stream to leave the server")
                self.assertTrue(app.running())
            finally:
                keys.key_up("Down")
                keys.close()

    @unittest.skipUnless(os.path.exists(pulse.LARGE_FONT), "the large SoundFont (fluid-soundfont-gm) is not installed")
    def test_with_the_large_soundfont_every_f2_is_answered_at_once(self):
        with kvx.Session("sound_blocks_large_font", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = open_blocks(s, server, pulse.LARGE_FONT)
            rec = server.record()
            keys = pulse.XKeys(s.display)
            pinger = xping.Pinger(s.display)
            answers = []

            def ping(pressed):
                self.assertTrue(pinger.ping(game.id, timeout=10), "no answer after F2")
                answers.append(time.monotonic() - pressed)

            try:
                keys.key_down("Down")
                for _ in range(4):
                    self.play_to_the_end(s, app, game, rec, keys, after_f2=ping)
                keys.key_up("Down")
                print("answers after F2: " + ", ".join("%.0f ms" % (a * 1000) for a in answers))
                self.assertLess(max(answers), ANSWERED_WITHIN, "the window held up after F2")
            finally:
                keys.key_up("Down")
                pinger.close()
                keys.close()


if __name__ == "__main__":
    kvx.main()
