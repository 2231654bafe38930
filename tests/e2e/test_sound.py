"""What a child hears: the program plays into a PulseAudio server of the test's own (a null sink),
whose monitor is recorded while real keys and clicks drive the puzzle and the piano.

- The puzzle: every tile move after a shuffle is heard; a move after a pause long enough for the
  output to close is heard whole, from the first sample of its file.
- The piano: Z held for a second is middle C, unbroken, and sounds while the key is down; a
  piano left alone holds no stream on the server and does not keep a processor busy.

How soon a sound comes and what an idle piano costs depend on how busy the machine is: those
figures are make bench's (bench/sound_bench.py). The bounds here are ones only a fault exceeds.
- The server killed and started again: the next key of the open piano is heard, and nothing on
  the terminal says there is no sound.
"""
import os
import time
import unittest

import flows
import kvx
import pulse
import test_nosound
import test_puzzle

PIANO = "Mini klavír"
MIDDLE_C = 261.63
# A sound not heard within this long after its key or click is missing, however busy the machine.
HEARD_WITHIN = 1.0
# The share of the held notes' 5-ms frames that may be silent: a note that stops halfway or an
# output that delivers every other buffer loses half.
HELD_SILENT_AT_MOST = 0.25
# An idle piano's share of a core that only a fault reaches.
IDLE_SHARE_AT_MOST = 0.10


def cpu_seconds(pid):
    """Processor time the process has used so far, all its threads."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_heard(rec, press, what, attempts=60):
    """Plays a key until it is heard (the synth loads in the background when the piano opens)."""
    for _ in range(attempts):
        t = press()
        if rec.onset_after(t, within=0.4) is not None:
            return
        time.sleep(0.3)
    raise kvx.E2EError("%s never heard" % what)


# The small SoundFont loads in a moment; what the piano plays does not depend on the font.
def open_piano(s, server, font=pulse.SMALL_FONT):
    """The piano from the large sums' reward, left alone: its exercise goes back to the menu, so
    nothing else of the program ticks. Returns the program, its menu and the piano."""
    app, menu = flows.start(s, env=dict(server.env(), KVADRIK_SOUNDFONT=font))
    large = flows.open_exercise(s, app, menu, flows.FORM["Veľká"])
    flows.click_node(s, large.earn_reward())
    piano = s.wait_window(title=PIANO, pid=app.pid)
    menu = large.back_to_menu()
    s.xdotool("windowactivate" if s.wm else "windowfocus", str(piano.id))
    return app, menu, piano


def heard_piano(s):
    """A piano on a sound server of its own, heard once (its synth loaded): the server, the
    program, its menu, the piano, a recording of the server and the keys."""
    server = pulse.PrivatePulse(s)
    app, menu, piano = open_piano(s, server)
    rec = server.record()
    keys = pulse.XKeys(s.display)
    wait_heard(rec, lambda: keys.tap("x"), "the piano")
    return server, app, menu, piano, rec, keys


def open_puzzle(s, server):
    """The puzzle from the multiplication's reward, on the given sound server, its board shown."""
    app, menu = flows.start(s, env=server.env())
    ex = flows.open_exercise(s, app, menu, flows.FORM["Násobilka"])
    flows.click_node(s, ex.earn_reward())
    game = s.wait_window(title=test_puzzle.CAPTION, pid=app.pid)
    test_puzzle.wait_tiles(s, app, game, lambda t: len(t) == 15, "the 4 x 4 board")
    return app, game


def tile_beside_blank(board, choice=0):
    """A tile of the 4 x 4 puzzle that lies beside the blank ({number: extents} on the screen)."""
    side = board[1][2]
    x0 = min(e[0] for e in board.values())
    y0 = min(e[1] for e in board.values())
    places = {((e[0] - x0) // side, (e[1] - y0) // side): n for n, e in board.items()}
    blank = next((c, r) for c in range(4) for r in range(4) if (c, r) not in places)
    beside = [places[p] for p in ((blank[0] - 1, blank[1]), (blank[0] + 1, blank[1]),
                                  (blank[0], blank[1] - 1), (blank[0], blank[1] + 1)) if p in places]
    return beside[choice % len(beside)]


class Sound(unittest.TestCase):
    def test_every_tile_move_of_the_puzzle_is_heard(self):
        with kvx.Session("sound_puzzle", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = open_puzzle(s, server)
            rec = server.record()
            keys = pulse.XKeys(s.display)
            try:
                flows.click_button(s, app, "Zamiešať")
                kvx.wait_for(lambda: (game.title() or "").startswith("Čas:"), 5, what="the shuffled board")
                time.sleep(0.8)  # the shuffle's trill dies away
                delays, unheard = [], []
                for move in range(12):
                    board = test_puzzle.wait_tiles(s, app, game, lambda t: len(t) == 15, "the board")
                    tile = tile_beside_blank(board, move)
                    t = keys.click(*test_puzzle.centre(board[tile]))
                    test_puzzle.wait_tiles(s, app, game, lambda b, n=tile, e=board[tile]: n in b and b[n] != e,
                                           "tile %d moved" % tile)
                    moved = time.monotonic()
                    onset = rec.onset_after(t, within=HEARD_WITHIN)
                    if onset is None:
                        # Where the nearest sound lies, if any, and when the tile was seen moved.
                        near = rec.onset_after(t - 1.0, within=1.0 + 2 * HEARD_WITHIN)
                        unheard.append((move, None if near is None else round((near - t) * 1000),
                                        round((moved - t) * 1000)))
                    else:
                        delays.append(round((onset - t) * 1000))
                    time.sleep(0.25)
                print("puzzle: click to sound %s ms" % delays)
                self.assertEqual(unheard, [], "moves not heard within %g s: (move, ms from the click to the "
                                 "nearest sound a second either way, to the tile seen moved)" % HEARD_WITHIN)
            finally:
                keys.close()

    def test_a_move_after_a_pause_is_heard_from_its_first_sample(self):
        """The output closes after 2 s of silence, and a sound server may drop the first
        milliseconds of the stream that the next sound opens. They must be silence, not the start
        of the sound: cut there, the pop would begin at full level, a click."""
        with kvx.Session("sound_puzzle_pauses", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = open_puzzle(s, server)
            rec = server.record()
            keys = pulse.XKeys(s.display)
            try:
                flows.click_button(s, app, "Zamiešať")
                kvx.wait_for(lambda: (game.title() or "").startswith("Čas:"), 5, what="the shuffled board")
                starts = []
                last = time.monotonic()
                for move in range(12):
                    # The child thinks 2.6 s after the last sound: the output closes meanwhile.
                    time.sleep(max(0.0, last + 2.6 - time.monotonic()))
                    board = test_puzzle.wait_tiles(s, app, game, lambda t: len(t) == 15, "the board")
                    tile = tile_beside_blank(board, move)
                    t = keys.click(*test_puzzle.centre(board[tile]))
                    onset = rec.onset_after(t, within=1.0)
                    self.assertIsNotNone(onset, "move %d not heard" % move)
                    # Its first 3 ms against the rest of the pop (70 ms): a sound cut at its start
                    # jumps there by ten times the largest step the pop itself makes.
                    first = pulse.largest_step(rec.clip(onset - 0.002, onset + 0.003))
                    rest = pulse.largest_step(rec.clip(onset + 0.003, onset + 0.070))
                    starts.append((move, round(first, 3), round(rest, 3)))
                    last = onset + 0.070
                    test_puzzle.wait_tiles(s, app, game, lambda b, n=tile, e=board[tile]: n in b and b[n] != e,
                                           "tile %d moved" % tile)
                print("moves after a pause (move, largest step in the first 3 ms, in the rest): %s" % starts)
                cut = [m for m in starts if m[1] > 2 * m[2]]
                self.assertEqual(cut, [], "moves heard cut at their start: (move, first 3 ms, rest)")
            finally:
                keys.close()

    def test_the_piano_sounds_clean_at_once_and_costs_nothing_when_left_alone(self):
        with kvx.Session("sound_piano", size=(1024, 768), a11y=True) as s:
            server, app, menu, piano, rec, keys = heard_piano(s)
            try:

                # Z held for a second from when it is heard, after a quiet moment (the output may
                # have closed) and right after another key (it is open): five times each way.
                frames, silent_frames = 0, 0
                for attempt in range(5):
                    time.sleep(3 if attempt % 2 else 0.3)
                    t = keys.key_down("z")
                    onset = rec.onset_after(t, within=HEARD_WITHIN)
                    if onset is not None:
                        time.sleep(max(0.0, onset + 1.0 - time.monotonic()))
                    up = keys.key_up("z")
                    self.assertIsNotNone(onset, "Z not heard within %g s of the key" % HEARD_WITHIN)
                    held = rec.clip(onset + 0.005, up)  # from the end of the attack to the release
                    levels = pulse.frame_levels(held)
                    frames += len(levels)
                    silent_frames += int((levels < 1e-3).sum())
                    hz = pulse.pitch(held[int(0.1 * pulse.RATE):])
                    print("piano: key to sound %.1f ms, %d of %d 5 ms frames silent, %.1f Hz"
                          % ((onset - t) * 1000, int((levels < 1e-3).sum()), len(levels), hz))
                    self.assertAlmostEqual(hz, MIDDLE_C, delta=MIDDLE_C * 0.02)
                # Over the five seconds of held notes: a busy machine holds up any client of the
                # sound server now and then (at a load of 45 on 8 processors, a tenth of the
                # frames were silent and a third of one note's), a choppy output or a
                # note that stops early loses far more.
                self.assertLess(silent_frames / frames, HELD_SILENT_AT_MOST, "gaps in the held notes")

                # Silence: the stream leaves the server within a few seconds, and the next ten
                # seconds keep no processor busy (an idle piano costs next to nothing: make bench
                # has the figure; one that polls or spins costs a good part of a core).
                kvx.wait_for(lambda: server.streams(app.pid) == [], 10, interval=0.2,
                             what="the piano's stream to leave the server")
                before, start = cpu_seconds(app.pid), time.monotonic()
                time.sleep(10)
                share = (cpu_seconds(app.pid) - before) / (time.monotonic() - start)
                print("piano left alone: %.2f %% of a core" % (share * 100))
                self.assertLess(share, IDLE_SHARE_AT_MOST, "an idle piano's share of a core")
                self.assertEqual(server.streams(app.pid), [], "a stream opened with nothing to play")
                self.assertTrue(app.running())
            finally:
                keys.close()

    def test_the_open_piano_plays_again_after_the_sound_server_restarts(self):
        with kvx.Session("sound_server_restart", size=(1024, 768), a11y=True) as s:
            server, app, menu, piano, rec, keys = heard_piano(s)
            try:
                # Killed while a note sounds, then started again: the next key is heard.
                keys.key_down("c")
                time.sleep(0.3)
                rec.stop()
                server.kill()
                time.sleep(0.5)
                keys.key_up("c")
                self.assertTrue(app.running(), "the program ended with the server")
                server.start()
                rec = server.record()
                # Held while it is listened for: the key opens a new output on the new server.
                t = keys.key_down("z")
                onset = rec.onset_after(t, within=HEARD_WITHIN)
                keys.key_up("z")
                self.assertIsNotNone(onset, "the first key after the restart")

                # Killed again, and played while it is away: silent and said nowhere, and heard
                # again a few seconds after the server is back.
                rec.stop()
                server.kill()
                for name in "vbn":
                    keys.tap(name)
                    time.sleep(0.3)
                server.start()
                rec = server.record()
                wait_heard(rec, lambda: keys.tap("z", hold=0.3), "the piano after its server came back",
                           attempts=20)
                self.assertTrue(app.running())
                self.assertEqual({w.id for w in app.windows()}, {piano.id, menu.id}, "a message was shown")
                # Sound was heard in this run: a server away for a moment is not "no sound output".
                self.assertNotIn(test_nosound.NO_SOUND_LINE, app.log())
            finally:
                keys.close()


if __name__ == "__main__":
    kvx.main()
