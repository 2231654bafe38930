"""The sound files lie in the program's folder, where anything may replace them. Heard through a
PulseAudio server of the test's own (pulse.py), with the program copied into a folder of its own:

- a valid 300 MB wave file in place of the puzzle's pop: the moves are silent, as with a missing
  file, and the program neither stops answering nor grows; an empty one is silent too, and once
  the good file is back, the next move is heard;
- a SoundFont cut short: the falling blocks play without music and without a word on the
  terminal (FluidSynth's libraries would print one at every try), however often a new game tries
  again."""
import os
import shutil
import struct
import tempfile
import time
import unittest

import flows
import kvx
import pulse
import test_puzzle
import test_sound
import test_sound_blocks
import xping
from test_maze_large import resident_mb

HUGE = 300 << 20


def program_in(folder):
    """A copy of the program with its module and data files in `folder`; its path."""
    here = os.path.dirname(kvx.default_binary())
    for name in os.listdir(here):
        if os.path.isfile(os.path.join(here, name)):
            shutil.copy2(os.path.join(here, name), folder)
    return os.path.join(folder, "kvadrik")


def write_silent_wave(path, data_bytes):
    """A valid 16-bit mono wave file of `data_bytes` bytes of silence (sparse on the disk)."""
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" + struct.pack("<I", data_bytes))
        f.truncate(44 + data_bytes)


class SoundFiles(unittest.TestCase):
    def test_a_huge_or_empty_wave_file_is_silent_and_a_mended_one_is_heard(self):
        folder = tempfile.mkdtemp(prefix="kvadrik-sound-files-e2e-")
        try:
            binary = program_in(folder)
            pop = os.path.join(folder, "Zavid1.wav")
            good = os.path.join(folder, "Zavid1.good")
            shutil.move(pop, good)
            write_silent_wave(pop, HUGE)
            with kvx.Session("sound_huge_wave", size=(1024, 768), a11y=True) as s:
                server = pulse.PrivatePulse(s)
                app = s.start_app(binary=binary, env=server.env())
                menu = flows.wait_menu(s, app)
                ex = flows.open_exercise(s, app, menu, flows.FORM["Násobilka"])
                flows.click_node(s, ex.earn_reward())
                game = s.wait_window(title=test_puzzle.CAPTION, pid=app.pid)
                test_puzzle.wait_tiles(s, app, game, lambda b: len(b) == 15, "the 4 x 4 board")
                rec = server.record()
                keys = pulse.XKeys(s.display)
                pinger = xping.Pinger(s.display)
                try:
                    flows.click_button(s, app, "Zamiešať")
                    kvx.wait_for(lambda: (game.title() or "").startswith("Čas:"), 5, what="the shuffled board")
                    time.sleep(0.8)  # the shuffle's trill dies away
                    usual = resident_mb(app.pid)

                    def move(n):
                        """Moves a tile; whether it was heard, and how long the window took to answer."""
                        board = test_puzzle.wait_tiles(s, app, game, lambda b: len(b) == 15, "the board")
                        tile = test_sound.tile_beside_blank(board, n)
                        t = keys.click(*test_puzzle.centre(board[tile]))
                        self.assertTrue(pinger.ping(game.id, timeout=10), "the window does not answer")
                        answered = time.monotonic() - t
                        # A new output opens for it (the last one closed in the silence): a
                        # moment on a busy machine, far less than the two seconds listened to.
                        heard = rec.onset_after(t, within=2.0) is not None
                        test_puzzle.wait_tiles(s, app, game, lambda b, n=tile, e=board[tile]: n in b and b[n] != e,
                                               "tile %d moved" % tile)
                        return heard, answered

                    huge = [move(n) for n in range(3)]
                    grown = resident_mb(app.pid) - usual
                    print("a 300 MB pop: moves (heard, window answered in s) %s, %.1f MB grown"
                          % ([(h, round(a, 3)) for h, a in huge], grown))
                    self.assertEqual([h for h, _ in huge], [False] * 3, "a sound from the 300 MB file")
                    self.assertLess(max(a for _, a in huge), 2.0, "the window held up")
                    self.assertLess(grown, 50, "the program grew (MB)")

                    open(pop, "wb").close()
                    self.assertFalse(move(3)[0], "a sound from an empty file")
                    shutil.copy(good, pop)
                    self.assertTrue(move(4)[0], "the mended file is not heard")
                finally:
                    pinger.close()
                    keys.close()
                self.assertTrue(app.running())
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_soundfont_cut_short_says_nothing_on_the_terminal(self):
        with kvx.Session("sound_broken_font", size=(1024, 768), a11y=True) as s:
            font = os.path.join(s.tmp, "cut.sf2")
            with open(pulse.SMALL_FONT, "rb") as src, open(font, "wb") as dst:
                dst.write(src.read(os.path.getsize(pulse.SMALL_FONT) // 2))
            server = pulse.PrivatePulse(s)
            app, game = test_sound_blocks.open_blocks(s, server, font, level="0", fill=False)
            keys = pulse.XKeys(s.display)
            try:
                for _ in range(3):  # every new game tries the music again
                    keys.key_down("F2")
                    keys.key_up("F2")
                    time.sleep(1.5)
            finally:
                keys.close()
            game.key("F4")
            game.wait_gone()
            self.assertTrue(app.running())
            app.proc.terminate()
            app.wait_exit(30)
            self.assertEqual(app.log().strip(), "", "the terminal")


if __name__ == "__main__":
    kvx.main()
