"""The falling blocks' tune as a child hears it on a busy machine: a game paused with its music
playing (heard through a PulseAudio server of the test's own, see pulse.py) while processes keep
half the processors busy.

A machine this busy can hold up any client of the sound server now and then, so the test hears a
plain PulseAudio client beside the program for comparison: pacat, at the program's latency, plays
a steady tone into a second null sink of the same server over the same 40 s. The program may have
one gap of exact silence more than pacat has, and no gap longer than pacat's longest or than the
server's smallest (the null sink fills what it lacks a 5-ms block at a time). The program as it
was before its output was reworked had 11 gaps in such 40 s.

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
# The null sink's 5 ms, and a tenth more for a sample either side that is zero by chance; a second
# block would be twice as long.
BLOCK = pulse.RATE // 200 * 11 // 10


def plain_client(s, server, sink):
    """pacat playing a steady 440 Hz tone (float stereo) into `sink` for longer than the test."""
    tone = os.path.join(s.tmp, "tone.raw")
    t = np.arange(int((SECONDS + 20) * pulse.RATE)) / float(pulse.RATE)
    np.repeat((0.3 * np.sin(2 * np.pi * 440.0 * t)).astype("<f4"), 2).tofile(tone)
    with open(tone, "rb") as f:
        proc = subprocess.Popen(
            ["pacat", "--playback", "-d", sink, "--raw", "--format=float32le", "--rate=%d" % pulse.RATE,
             "--channels=2", "--latency-msec=%d" % LATENCY_MS],
            stdin=f, env=s.env(**server.env()), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.procs.append(("pacat", proc))
    return proc


def lengths_ms(gaps):
    return [round(n * 1000.0 / pulse.RATE, 1) for _, n in gaps]


class TuneGaps(unittest.TestCase):
    # The sanitizer build renders many times slower; what a child hears is the plain build's.
    @unittest.skipIf(test_sound_blocks.sanitized(kvx.default_binary()), "the sanitizer build")
    def test_the_tune_has_no_more_gaps_than_a_plain_client_with_half_the_processors_busy(self):
        with kvx.Session("sound_gaps", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = test_sound_blocks.open_blocks(s, server, pulse.SMALL_FONT, level="0", fill=False)
            rec = server.record()
            server.pactl("load-module", "module-null-sink", "sink_name=plain", "rate=%d" % pulse.RATE,
                         "channels=2")
            plain_rec = server.record("plain")
            plain = plain_client(s, server, "plain")
            keys = pulse.XKeys(s.display)
            try:
                start = keys.key_down("F2")
                keys.key_up("F2")
                self.assertIsNotNone(rec.onset_after(start, within=5.0), "F2 started no game that is heard")
                keys.key_down("p")
                keys.key_up("p")
                kvx.wait_for(lambda: game.title() == test_blocks.PAUSED, 5, what="the pause caption")
                self.assertIsNotNone(plain_rec.onset_after(start, within=5.0), "pacat is not heard")
                with Burners(max(1, (os.cpu_count() or 2) // 2)):
                    t = time.monotonic()
                    music = rec.clip(t + 1.0, t + 1.0 + SECONDS)
                    tone = plain_rec.clip(t + 1.0, t + 1.0 + SECONDS)
                self.assertTrue(app.running())
                self.assertIsNone(plain.poll(), "pacat ended early")
            finally:
                keys.close()
            gaps, plain_gaps = pulse.digital_gaps(music), pulse.digital_gaps(tone)
            print("%d s with %d of %d processors busy: the tune %d gaps %s ms (level %.3f), pacat %d gaps %s ms"
                  % (SECONDS, max(1, (os.cpu_count() or 2) // 2), os.cpu_count() or 0, len(gaps),
                     lengths_ms(gaps), pulse.rms(music), len(plain_gaps), lengths_ms(plain_gaps)))
            self.assertGreater(pulse.rms(music), 3e-3, "the tune is not heard")
            self.assertGreater(pulse.rms(tone), 0.1, "pacat's tone is not heard")
            self.assertLessEqual(len(gaps), len(plain_gaps) + 1,
                                 "gaps of silence in the tune %s ms, pacat's %s" % (lengths_ms(gaps), lengths_ms(plain_gaps)))
            longest = max([BLOCK] + [n for _, n in plain_gaps])
            self.assertTrue(all(n <= longest for _, n in gaps),
                            "a gap longer than pacat's longest and 5 ms: %s ms, pacat's %s"
                            % (lengths_ms(gaps), lengths_ms(plain_gaps)))


if __name__ == "__main__":
    kvx.main()
