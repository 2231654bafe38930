"""The falling blocks' tune as a child hears it on a busy machine: a game paused with its music
playing (heard through a PulseAudio server of the test's own, see pulse.py) while processes keep
half the processors busy. In 40 s of the tune the server plays at most one gap of exact silence
for want of samples, and that one is shorter than 5 ms.

It loads the machine on purpose, so it runs alone (tests/e2e/CMakeLists.txt); the sanitizer build
skips it."""
import os
import time
import unittest

import kvx
import pulse
import test_blocks
import test_sound_blocks
from test_piano_keys import Burners

SECONDS = 40


class TuneGaps(unittest.TestCase):
    # The sanitizer build renders many times slower; what a child hears is the plain build's.
    @unittest.skipIf(test_sound_blocks.sanitized(kvx.default_binary()), "the sanitizer build")
    def test_the_tune_has_no_gaps_with_half_the_processors_busy(self):
        with kvx.Session("sound_gaps", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, game = test_sound_blocks.open_blocks(s, server, pulse.SMALL_FONT, level="0", fill=False)
            rec = server.record()
            keys = pulse.XKeys(s.display)
            try:
                start = keys.key_down("F2")
                keys.key_up("F2")
                self.assertIsNotNone(rec.onset_after(start, within=5.0), "F2 started no game that is heard")
                keys.key_down("p")
                keys.key_up("p")
                kvx.wait_for(lambda: game.title() == test_blocks.PAUSED, 5, what="the pause caption")
                with Burners(max(1, (os.cpu_count() or 2) // 2)):
                    t = time.monotonic()
                    music = rec.clip(t + 1.0, t + 1.0 + SECONDS)
                self.assertTrue(app.running())
            finally:
                keys.close()
            gaps = pulse.digital_gaps(music)
            ms = [round(n * 1000.0 / pulse.RATE, 1) for _, n in gaps]
            print("tune, %d s with %d of %d processors busy: %d gaps %s ms, level %.3f"
                  % (SECONDS, max(1, (os.cpu_count() or 2) // 2), os.cpu_count() or 0, len(gaps), ms,
                     pulse.rms(music)))
            self.assertGreater(pulse.rms(music), 3e-3, "the tune is not heard")
            self.assertLessEqual(len(gaps), 1, "gaps of silence in the tune (ms): %s" % ms)
            self.assertTrue(all(m < 5.0 for m in ms), "a gap of 5 ms or more: %s" % ms)


if __name__ == "__main__":
    kvx.main()
