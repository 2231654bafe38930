"""Sound figures of the built program, as heard through a PulseAudio server of its own (a null
sink whose monitor is recorded; see tests/e2e/pulse.py):

- the piano: key to sound for Z (twenty presses, half after a pause long enough for the output to
  close), the share of 5 ms frames of a held note that are silent, its pitch;
- the piano left alone: its share of a core and its wakeups once its stream has left the server;
- the piano after its sound server was killed and started again: key to sound of the first key;
- the puzzle: click to sound for ten tile moves;
- the falling blocks' tune in a paused game: the whole program's share of a core and its wakeups,
  and how long it still sounds after F4 closes the window;
- the tune's gaps of exact silence against pacat's on a second sink over the same 40 s, on a
  quiet machine and with half the processors busy (what tests/e2e/test_sound_gaps.py compares);
- the falling blocks with the large SoundFont: how long the window takes to answer a ping after F2.

    /usr/bin/python3 bench/sound_bench.py --binary build-bench/bin/kvadrik
"""
import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import bench  # noqa: E402
import kvx  # noqa: E402
import pulse  # noqa: E402
import test_blocks  # noqa: E402
import test_puzzle  # noqa: E402
import test_sound  # noqa: E402
import test_sound_blocks  # noqa: E402
import xping  # noqa: E402


def spread(values, unit="ms", scale=1000.0):
    v = sorted(x * scale for x in values)
    return "median %.1f %s, max %.1f %s (%d)" % (statistics.median(v), unit, v[-1], unit, len(v))


def context_switches(pid):
    """Context switches of all the process's threads so far, voluntary or not."""
    return sum(voluntary + involuntary for _, voluntary, involuntary in bench.thread_switches(pid).values())


def piano(binary):
    with kvx.Session("bench_sound_piano", size=(1024, 768), a11y=True) as s:
        server, app, _, _, rec, keys = test_sound.heard_piano(s)
        try:
            # Z twenty times: after a pause long enough for the output to close (the key opens a
            # new one) and 0.3 s after the last note (the output runs, its buffer full).
            latencies = {True: [], False: []}
            gaps, pitches = [], []
            for attempt in range(20):
                paused = attempt % 2 == 1
                time.sleep(3.0 if paused else 0.3)
                t = keys.tap("z", hold=1.0)
                onset = rec.onset_after(t, within=0.5)
                if onset is None:
                    continue
                latencies[paused].append(onset - t)
                held = rec.clip(onset + 0.005, t + 1.0)  # from the end of the attack
                gaps.append(float((pulse.frame_levels(held) < 1e-3).mean()))
                pitches.append(pulse.pitch(held[int(0.1 * pulse.RATE):]))
            kvx.wait_for(lambda: server.streams(app.pid) == [], 10, interval=0.2, what="the stream to go")
            before, switches, start = test_sound.cpu_seconds(app.pid), context_switches(app.pid), time.monotonic()
            time.sleep(10)
            seconds = time.monotonic() - start
            idle = (test_sound.cpu_seconds(app.pid) - before) / seconds
            wakeups = (context_switches(app.pid) - switches) / seconds
        finally:
            keys.close()
    both = latencies[True] + latencies[False]
    print("piano key to sound:             %s, heard %d of 20" % (spread(both), len(both)))
    print("  the output running:           %s" % spread(latencies[False]))
    print("  the output opened by the key: %s" % spread(latencies[True]))
    print("piano held note, silent frames: %.2f %% at most" % (100 * max(gaps) if gaps else float("nan")))
    print("piano pitch of Z:               %.1f to %.1f Hz (middle C 261.6)" % (min(pitches), max(pitches)))
    print("piano left alone:               %.2f %% of a core, %.1f wakeups a second over 10 s" % (idle * 100, wakeups))


def restart(binary):
    with kvx.Session("bench_sound_restart", size=(1024, 768), a11y=True) as s:
        server, app, _, _, rec, keys = test_sound.heard_piano(s)
        try:
            time.sleep(0.5)
            rec.stop()
            server.kill()
            server.start()
            rec = server.record()
            t = keys.key_down("z")
            onset = rec.onset_after(t, within=2.0)
            keys.key_up("z")
        finally:
            keys.close()
    print("piano after a server restart:   first key to sound %s"
          % ("not heard within 2 s" if onset is None else "%.1f ms" % ((onset - t) * 1000)))


def puzzle(binary):
    with kvx.Session("bench_sound_puzzle", size=(1024, 768), a11y=True) as s:
        server = pulse.PrivatePulse(s)
        app, game = test_sound.open_puzzle(s, server)
        rec = server.record()
        keys = pulse.XKeys(s.display)
        delays = []
        try:
            for _ in range(10):
                board = test_puzzle.wait_tiles(s, app, game, lambda t: len(t) == 15, "the board")
                tile = test_sound.tile_beside_blank(board)
                t = keys.click(*test_puzzle.centre(board[tile]))
                onset = rec.onset_after(t, within=0.5)
                if onset is not None:
                    delays.append(onset - t)
                time.sleep(0.4)
        finally:
            keys.close()
    print("puzzle click to sound:          %s" % spread(delays))


def tune(binary):
    with kvx.Session("bench_sound_tune", size=(1024, 768), a11y=True) as s:
        server = pulse.PrivatePulse(s)
        app, game = test_sound_blocks.open_blocks(s, server, pulse.SMALL_FONT, level="0", fill=False)
        rec = server.record()
        keys = pulse.XKeys(s.display)
        try:
            t = keys.key_down("F2")
            keys.key_up("F2")
            if rec.onset_after(t, within=5.0) is None:
                raise RuntimeError("no tune heard")
            keys.key_down("p")
            keys.key_up("p")
            kvx.wait_for(lambda: game.title() == test_blocks.PAUSED, 5, what="the pause caption")
            time.sleep(2.0)
            before, switches, start = test_sound.cpu_seconds(app.pid), context_switches(app.pid), time.monotonic()
            time.sleep(10)
            seconds = time.monotonic() - start
            share = (test_sound.cpu_seconds(app.pid) - before) / seconds
            wakeups = (context_switches(app.pid) - switches) / seconds
            now = time.monotonic()
            level = pulse.rms(rec.clip(now - 1.0, now))
            closed = keys.key_down("F4")
            keys.key_up("F4")
            game.wait_gone()
            sounds = last_loud(rec.clip(closed, closed + 2.0), 0.03 * level)
        finally:
            keys.close()
    print("blocks' tune, paused game:       %.2f %% of a core (the whole program), %.0f wakeups a second"
          % (share * 100, wakeups))
    print("blocks' tune after F4:           %.0f ms until it falls below 3 %% of its level" % (sounds * 1000))


def last_loud(x, level, frame=0.005):
    """Seconds from the start of `x` to the end of its last 5-ms frame louder than `level`."""
    loud = pulse.frame_levels(x, frame) > level
    return (int(loud.nonzero()[0][-1]) + 1) * frame if loud.any() else 0.0


def gaps(binary):
    import test_sound_gaps  # its test asks for KVADRIK_BIN when it is read, set by main()

    for busy in (0, test_sound_gaps.busy_processors()):
        with kvx.Session("bench_sound_gaps", size=(1024, 768), a11y=True) as s:
            music, tone, _ = test_sound_gaps.tune_beside_pacat(s, test_sound_gaps.SECONDS, busy)
        tune_gaps, plain_gaps = test_sound_gaps.gaps_ms(music), test_sound_gaps.gaps_ms(tone)
        print("blocks' tune gaps, %d s, %d of %d processors busy: tune %s (longest %.0f ms), pacat %s (longest %.0f ms)"
              % (test_sound_gaps.SECONDS, busy, os.cpu_count() or 0, test_sound_gaps.summary(tune_gaps),
                 max(tune_gaps, default=0), test_sound_gaps.summary(plain_gaps), max(plain_gaps, default=0)))


def blocks(binary):
    if not os.path.exists(pulse.LARGE_FONT):
        print("blocks F2 with the large SoundFont: not measured (fluid-soundfont-gm not installed)")
        return
    with kvx.Session("bench_sound_blocks", size=(1024, 768), a11y=True) as s:
        server = pulse.PrivatePulse(s)
        app, game = test_sound_blocks.open_blocks(s, server, pulse.LARGE_FONT, level="0", fill=False)
        keys = pulse.XKeys(s.display)
        pinger = xping.Pinger(s.display)
        answers = []
        try:
            for _ in range(5):
                t = keys.key_down("F2")
                keys.key_up("F2")
                if pinger.ping(game.id, timeout=10):
                    answers.append(time.monotonic() - t)
                time.sleep(1.0)
                game.key("alt+m")
                time.sleep(0.3)
                s.key("k")  # Koniec Hry
                time.sleep(0.5)
        finally:
            pinger.close()
            keys.close()
    print("blocks F2 to a ping answered, large SoundFont: %s" % spread(answers))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    os.environ["KVADRIK_BIN"] = os.path.abspath(args.binary)
    print("Sound, heard through a private PulseAudio server")
    for measure in (piano, restart, puzzle, tune, gaps, blocks):
        try:
            measure(args.binary)
        except Exception as e:  # a figure that cannot be taken is said, the others still are
            print("%s: not measured (%s)" % (measure.__name__, e))


if __name__ == "__main__":
    main()
