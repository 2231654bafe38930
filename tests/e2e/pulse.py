"""Sound as heard: a PulseAudio server of the test's own with a null sink, and a recording of that
sink's monitor while the test drives the program with real keys.

    with kvx.Session("sound", a11y=True) as s:
        server = pulse.PrivatePulse(s)
        app = s.start_app(env=server.env())
        rec = server.record()
        t = x.key_down("z")                     # XTEST, see XKeys; returns the monotonic time
        ...
        onset = rec.onset_after(t)              # monotonic time the first sound after t began

The recording is mono, 16 bit, 48 kHz. Each chunk is stamped with its arrival on the monotonic
clock; sample 0 is placed at the earliest time all chunks allow, so a sound's time read from the
recording is never earlier than it was played (latencies come out a little long, never short).
Needs Debian's pulseaudio, pulseaudio-utils and python3-numpy.
"""
import os
import signal
import subprocess
import threading
import time

import numpy as np

import kvx
import xinput

RATE = 48000
SINK = "kvadrik_sink"
# Debian's General MIDI SoundFonts: the small one the tests load (quick), the large one that
# default-GM.sf2 points to where fluid-soundfont-gm is installed (its load takes a while).
SMALL_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
LARGE_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"


class PrivatePulse:
    """A PulseAudio daemon with one null sink, reachable only through its own socket."""

    def __init__(self, session):
        self.session = session
        self.dir = os.path.join(session.tmp, "pulse")
        os.makedirs(os.path.join(self.dir, "runtime"), mode=0o700, exist_ok=True)
        self.socket = os.path.join(self.dir, "native")
        self.script = os.path.join(self.dir, "server.pa")
        with open(self.script, "w") as f:
            f.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % self.socket)
            f.write("load-module module-null-sink sink_name=%s rate=%d channels=2\n" % (SINK, RATE))
            f.write("set-default-sink %s\n" % SINK)
        self.proc = None
        self.starts = 0
        self.start()

    def _env(self):
        # Its own HOME and runtime folder; no D-Bus, no autospawned helpers.
        return self.session.env(HOME=self.dir, XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                                XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                                PULSE_RUNTIME_PATH=os.path.join(self.dir, "runtime"),
                                DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/kvadrik-pulse",
                                DISPLAY="")

    def env(self):
        """What a client needs to reach this server (and no other)."""
        return {"PULSE_SERVER": "unix:" + self.socket}

    def start(self):
        self.starts += 1
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        log = self.session.artifact("pulseaudio-%d.log" % self.starts)
        self.proc = self.session.spawn(
            "pulseaudio", ["pulseaudio", "-n", "-F", self.script, "--daemonize=no", "--exit-idle-time=-1",
                           "--use-pid-file=no", "--disallow-exit", "--log-target=stderr", "--log-level=warn"],
            env=self._env(), log=log)
        kvx.wait_for(lambda: self.pactl("info", check=False) is not None, 15, interval=0.1,
                     what="the private PulseAudio server")

    def kill(self):
        """The server dies at once, as a crashed or restarted one does."""
        if self.proc and self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
            self.proc.wait(timeout=5)
        self.proc = None

    def pactl(self, *args, check=True):
        r = subprocess.run(["pactl"] + list(args), env=self.session.env(**self.env()), capture_output=True,
                           timeout=10)
        if r.returncode != 0:
            if check:
                raise kvx.E2EError("pactl %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
            return None
        return r.stdout.decode(errors="replace")

    def streams(self, pid=None):
        """The playback streams on the server (of one process when `pid` is given)."""
        out = self.pactl("list", "sink-inputs")
        blocks = [b for b in out.split("Sink Input #")[1:]]
        if pid is not None:
            blocks = [b for b in blocks if 'application.process.id = "%d"' % pid in b]
        return blocks

    def record(self, sink=SINK):
        return Recorder(self, sink)


class Recorder:
    """The sink's monitor, recorded from now on in a thread of its own."""

    def __init__(self, server, sink=SINK):
        self.chunks = []          # (arrival, bytes)
        self.lock = threading.Lock()
        # Its output is read here, not logged: started by hand, ended with the session.
        self.proc = subprocess.Popen(
            ["parec", "-d", sink + ".monitor", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=5"],
            env=server.session.env(**server.env()), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, preexec_fn=kvx._die_with_parent)
        server.session.procs.append(("parec", self.proc))
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        kvx.wait_for(lambda: self.frames() > RATE // 20, 10, what="the monitor's first samples")

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            try:
                data = os.read(fd, 4096)
            except OSError:
                return
            if not data:
                return
            now = time.monotonic()
            with self.lock:
                self.chunks.append((now, data))

    def stop(self):
        self.proc.terminate()
        self.thread.join(5)

    def frames(self):
        with self.lock:
            return sum(len(d) for _, d in self.chunks) // 2

    def snapshot(self):
        """(start, samples): the monotonic time of sample 0 and every sample so far in [-1, 1]."""
        with self.lock:
            chunks = list(self.chunks)
        data = b"".join(d for _, d in chunks)
        samples = np.frombuffer(data[: len(data) // 2 * 2], dtype="<i2").astype(np.float64) / 32768.0
        start, n = None, 0
        for arrival, d in chunks:
            n += len(d) // 2
            t = arrival - n / RATE
            start = t if start is None else min(start, t)
        return start, samples

    def wait_until(self, t):
        """Waits until the recording reaches monotonic time `t`."""
        def reached():
            start, samples = self.snapshot()
            return start is not None and start + len(samples) / RATE >= t
        kvx.wait_for(reached, max(5.0, t - time.monotonic() + 5.0), interval=0.02,
                     what="the recording to reach the moment asked for")

    def clip(self, t_from, t_to):
        """The samples from monotonic time t_from to t_to (waits for them)."""
        self.wait_until(t_to)
        start, samples = self.snapshot()
        a = max(0, int(round((t_from - start) * RATE)))
        b = max(a, int(round((t_to - start) * RATE)))
        return samples[a:b]

    def onset_after(self, t, within=1.0, threshold=None, frame=0.001):
        """The monotonic time of the first 1 ms frame after `t` louder than `threshold` (default:
        ten times the quietest level of the recording, at least -60 dB); None within `within` s."""
        x = self.clip(t, t + within)
        level = threshold if threshold is not None else 1e-3
        n = int(RATE * frame)
        for i in range(0, len(x) - n + 1, n):
            if np.sqrt(np.mean(x[i:i + n] ** 2)) > level:
                return t + i / RATE
        return None


def rms(x):
    return float(np.sqrt(np.mean(np.asarray(x) ** 2))) if len(x) else 0.0


def frame_levels(x, frame=0.005):
    n = int(RATE * frame)
    m = len(x) // n
    return np.sqrt(np.mean(np.asarray(x[: m * n]).reshape(m, n) ** 2, axis=1))


def digital_gaps(x, shortest=8):
    """Runs of exact digital silence inside a sound, as (start, length) in samples: what a sound
    server plays when the program has not delivered in time. Music never has `shortest` samples of
    exact zero in a row; the silence before its first sample and after its last is left out."""
    x = np.asarray(x)
    loud = np.flatnonzero(x)
    if len(loud) == 0:
        return []
    zero = np.concatenate(([0], (x[loud[0]:loud[-1] + 1] == 0).astype(np.int8), [0]))
    edges = np.diff(zero)
    starts, ends = np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)
    return [(int(loud[0] + a), int(b - a)) for a, b in zip(starts, ends) if b - a >= shortest]


def largest_step(x):
    """The largest change from one sample to the next: a click stands far above a sound's own."""
    x = np.asarray(x)
    return float(np.max(np.abs(np.diff(x)))) if len(x) > 1 else 0.0


def pitch(x):
    """The fundamental of a steady tone: the strongest harmonic-sum peak of its spectrum."""
    x = np.asarray(x) * np.hanning(len(x))
    size = 1 << max(16, int(np.ceil(np.log2(len(x)))))
    spectrum = np.abs(np.fft.rfft(x, size))
    hz = np.fft.rfftfreq(size, 1.0 / RATE)
    best, best_f = -1.0, 0.0
    for i in range(int(50 * size / RATE), int(2000 * size / RATE)):
        total = 0.0
        for h in range(1, 6):
            j = i * h
            if j < len(spectrum):
                total += spectrum[j] / h
        if total > best:
            best, best_f = total, hz[i]
    return best_f


class XKeys(xinput.XInput):
    """Real key presses and clicks through XTEST on one connection: each event has reached the X
    server when the call returns, so its time is the moment the call returns."""

    def key_down(self, name):
        if not self.key_event(name, True):
            raise kvx.E2EError("no key %r on this keyboard" % name)
        return time.monotonic()

    def key_up(self, name):
        if not self.key_event(name, False):
            raise kvx.E2EError("no key %r on this keyboard" % name)
        return time.monotonic()

    def tap(self, name, hold=0.15):
        """Presses a key for `hold` seconds; returns the time of the press."""
        t = self.key_down(name)
        time.sleep(hold)
        self.key_up(name)
        return t

    def click(self, x, y):
        """Moves the pointer there and clicks; returns the time of the press."""
        self.move(x, y)
        time.sleep(0.02)
        self.button_event(True)
        t = time.monotonic()
        time.sleep(0.02)
        self.button_event(False)
        return t
