"""The falling blocks' tune as a child hears it on a busy machine: a game paused with its music
playing (heard through a PulseAudio server of the test's own, see pulse.py) while processes keep
half the processors busy.

A machine this busy holds up any client of the sound server now and then, and how often and for
how long depends on what else runs. So the test hears a plain PulseAudio client beside the program
for comparison: pacat, at the program's latency, plays a steady tone into a second null sink of
the same server over the same 40 s. The tune's gaps of exact silence, counted and added up, may
exceed pacat's by a stated margin (GAPS_MORE, SILENT_MORE); single gaps are left alone, since one
buffer held up a little longer in one stream than in the other says nothing. The program as it was
before its output was reworked had 11 gaps in such 40 s where pacat had none to two. The figures
themselves, quiet and busy, are make bench's (bench/sound_bench.py).

It loads the machine on purpose, so it runs alone (tests/e2e/CMakeLists.txt); the sanitizer build
skips it."""
import os
import subprocess
import time
import unittest

import numpy as np

import kvx
import pulse
import test_blocks
import test_sound_blocks
from test_piano_keys import Burners

SECONDS = 40
LATENCY_MS = 40  # what the program asks the server for
# How far the tune may fall behind pacat over the 40 s: half as many gaps again and four more, and
# half as much silence again and a quarter of a second more. Beside every processor kept busy the
# tune had 4 to 20 gaps (200 to 950 ms) where pacat had 3 to 25 (120 to 940 ms); the old output's
# gaps were short but many (13 and 16 where pacat had 2 and 5).
GAPS_MORE = (1.5, 4)
SILENT_MORE = (1.5, 250.0)


def plain_client(s, server, sink, seconds):
    """pacat playing a steady 440 Hz tone (float stereo) into `sink` for longer than `seconds`."""
    tone = os.path.join(s.tmp, "tone.raw")
    t = np.arange(int((seconds + 20) * pulse.RATE)) / float(pulse.RATE)
    np.repeat((0.3 * np.sin(2 * np.pi * 440.0 * t)).astype("<f4"), 2).tofile(tone)
    with open(tone, "rb") as f:
        proc = subprocess.Popen(
            ["pacat", "--playback", "-d", sink, "--raw", "--format=float32le", "--rate=%d" % pulse.RATE,
             "--channels=2", "--latency-msec=%d" % LATENCY_MS],
            stdin=f, env=s.env(**server.env()), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.procs.append(("pacat", proc))
    return proc


def busy_processors():
    return max(1, (os.cpu_count() or 2) // 2)


def tune_beside_pacat(s, seconds, busy):
    """The tune of a paused game and pacat's tone on a second sink of the same server, recorded
    over the same `seconds` while `busy` processes spin. Returns (tune, tone, whether both still
    play at the end)."""
    server = pulse.PrivatePulse(s)
    app, game = test_sound_blocks.open_blocks(s, server, pulse.SMALL_FONT, level="0", fill=False)
    rec = server.record()
    server.pactl("load-module", "module-null-sink", "sink_name=plain", "rate=%d" % pulse.RATE, "channels=2")
    plain_rec = server.record("plain")
    plain = plain_client(s, server, "plain", seconds)
    keys = pulse.XKeys(s.display)
    try:
        start = keys.key_down("F2")
        keys.key_up("F2")
        if rec.onset_after(start, within=5.0) is None:
            raise kvx.E2EError("F2 started no game that is heard")
        keys.key_down("p")
        keys.key_up("p")
        kvx.wait_for(lambda: game.title() == test_blocks.PAUSED, 5, what="the pause caption")
        if plain_rec.onset_after(start, within=5.0) is None:
            raise kvx.E2EError("pacat is not heard")
        with Burners(busy):
            t = time.monotonic()
            music = rec.clip(t + 1.0, t + 1.0 + seconds)
            tone = plain_rec.clip(t + 1.0, t + 1.0 + seconds)
    finally:
        keys.close()
    return music, tone, app.running() and plain.poll() is None


def gaps_ms(x):
    """The lengths of the gaps of exact silence in `x`, in ms."""
    return [round(n * 1000.0 / pulse.RATE, 1) for _, n in pulse.digital_gaps(x)]


def summary(gaps):
    return "%d gaps, %.0f ms silent" % (len(gaps), sum(gaps))


class TuneGaps(unittest.TestCase):
    # The sanitizer build renders many times slower; what a child hears is the plain build's.
    @unittest.skipIf(test_sound_blocks.sanitized(kvx.default_binary()), "the sanitizer build")
    def test_the_tune_has_few_more_gaps_than_a_plain_client_with_half_the_processors_busy(self):
        with kvx.Session("sound_gaps", size=(1024, 768), a11y=True) as s:
            music, tone, playing = tune_beside_pacat(s, SECONDS, busy_processors())
            gaps, plain = gaps_ms(music), gaps_ms(tone)
            print("%d s with %d of %d processors busy: the tune %s %s (level %.3f), pacat %s %s"
                  % (SECONDS, busy_processors(), os.cpu_count() or 0, summary(gaps), gaps, pulse.rms(music),
                     summary(plain), plain))
            self.assertTrue(playing, "the program or pacat ended early")
            self.assertGreater(pulse.rms(music), 3e-3, "the tune is not heard")
            self.assertGreater(pulse.rms(tone), 0.1, "pacat's tone is not heard")
            what = "the tune %s %s ms, pacat %s %s ms" % (summary(gaps), gaps, summary(plain), plain)
            self.assertLessEqual(len(gaps), GAPS_MORE[0] * len(plain) + GAPS_MORE[1], "gaps: " + what)
            self.assertLessEqual(sum(gaps), SILENT_MORE[0] * sum(plain) + SILENT_MORE[1], "silence: " + what)


if __name__ == "__main__":
    kvx.main()
