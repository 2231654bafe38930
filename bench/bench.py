"""Benchmark report: start-up, peak memory and idle CPU of the program against the floor program.

    /usr/bin/python3 bench/bench.py --build build-bench [--runs 7] [--idle-seconds 60] [--idle-runs 3] [--idle-only]

Everything is measured from outside, under Xvfb at 1024 x 768 without a window manager:
- start-up: from just before the process is started until the X server reports its window mapped
  (MapNotify of the window named "Kvadrik Menu", or "Kvadrik Floor" for the floor);
- peak memory: maximum resident set size from /usr/bin/time, the program ended by SIGTERM one
  second after its window was mapped;
- CPU: user + system time of the process (/proc/<pid>/stat) over the idle period, as per cent of
  one core, with nobody touching it: at the main menu, the clock alone, and with the division
  exercise opened by a real click on the menu's "A : B" button (its window and the clock then open);
- wakeups: the voluntary context switches of all the process's threads (/proc/<pid>/task/*/status)
  over the same period, per second: each is a thread going to sleep, to be woken again later. A
  thread that ends during the period is left out. The threads that woke most are listed by name.
  The involuntary switches (a running thread preempted, mostly by the X server it has just handed
  a repaint to) wake nothing; they are printed beside, as preemptions;
- repaints: the X server's damage reports (XDamage, raw rectangles) on the clock's and the
  exercise's windows over the idle period: pixels repainted a second, and for the clock, the
  redraws of its hands (the repaints that cover the face's middle, where every hand starts; the
  elapsed-time counters lie below it): how many a second, and how long after the change of the
  second of the time of day each arrives (the wall-clock time at which the report is read, modulo
  one second; the program takes its time of day from the same system clock).
Figures are medians of the runs. Idle runs go side by side, each on its own X server.
"""
import argparse
import collections
import contextlib
import ctypes
import ctypes.util
import glob
import os
import signal
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import kvx  # noqa: E402
import xping  # noqa: E402

MENU = "Kvadrik Menu"
flows_exercise = "Malá Kvadrik"   # every exercise window carries the template's caption
FLOOR = "Kvadrik Floor"
# The "A : B" button: twips (360, 1680), 855 x 375; its middle in pixels.
DIVISION_BUTTON = (kvx.twips(360 + 855 // 2), kvx.twips(1680 + 375 // 2))
STARTUP_GOAL_RATIO = 1.3
MEMORY_GOAL_MB = 10.0
CLOCK_CPU_GOAL = 0.15          # % of one core
CLOCK_WAKEUP_GOAL = 3          # a second, all threads
EXERCISE_CPU_GOAL = 0.3
EXERCISE_WAKEUP_GOAL = 12
HANDS_LATENCY_GOAL_MS = 100
# The middle of the clock face in its window, where all three hands start: a repaint that covers
# it is a redraw of the hands (the elapsed-time counters lie below it).
CLOCK_CENTRE = (121, 97)
SETTLE_SECONDS = 1.0


def xcb_env(session):
    return session.env(QT_QPA_PLATFORM="xcb")


def startup_and_memory(session, pinger, binary, title, tag):
    """One start: (milliseconds to the window mapped, peak RSS in MB)."""
    rss_file = session.artifact("%s.rss" % tag)
    pinger.poll()
    pinger.maps.clear()
    t0 = time.monotonic()
    p = session.spawn(tag, ["/usr/bin/time", "-f", "%M", "-o", rss_file, binary], env=xcb_env(session),
                      log=session.artifact("%s.log" % tag))
    mapped = pinger.wait_map(title, timeout=60)
    if mapped is None:
        raise kvx.E2EError("%s: no window %r within 60 s" % (binary, title))
    time.sleep(SETTLE_SECONDS)
    for pid in kvx.descendants(p.pid):
        os.kill(pid, signal.SIGTERM)
    p.wait(timeout=30)
    with open(rss_file) as f:
        rss_kb = int(f.read().split()[-1])
    return (mapped - t0) * 1000.0, rss_kb / 1024.0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        stat = f.read()
    fields = stat[stat.rfind(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def thread_switches(pid):
    """{thread id: (name, voluntary switches so far, involuntary switches so far)} of every thread
    of the process."""
    out = {}
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/status") as f:
                status = f.read()
        except OSError:
            continue
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        try:
            voluntary = int(fields["voluntary_ctxt_switches"])
            involuntary = int(fields["nonvoluntary_ctxt_switches"])
        except (KeyError, ValueError):
            continue
        out[int(os.path.basename(task))] = (fields.get("Name", "?").strip(), voluntary, involuntary)
    return out


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", _DamageNotify), ("pad", ctypes.c_long * 24)]


class Repaints:
    """The damage reports of one window, read on a connection of our own. `mark` is a point of
    the window that only some repaints cover (the clock's centre, where every hand starts)."""

    def __init__(self, display, window, mark=None):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        dmg = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in (x.XPending, x.XConnectionNumber, x.XCloseDisplay):
            f.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        dmg.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
        dmg.XDamageCreate.restype = ctypes.c_ulong
        dmg.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.x = x
        self.mark = mark
        self.dpy = x.XOpenDisplay((":%d" % display).encode())
        base, err = ctypes.c_int(), ctypes.c_int()
        if not self.dpy or not dmg.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(err)):
            raise kvx.E2EError("no DAMAGE extension on display :%d" % display)
        self.event_type = base.value  # XDamageNotify is the extension's first event
        dmg.XDamageCreate(self.dpy, window, 0)  # XDamageReportRawRectangles
        x.XFlush(self.dpy)
        self.reports = []             # (wall-clock time, area, covers the mark)
        self.counting = False

    def poll(self):
        ev = _XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(ev))
            if ev.type == self.event_type and self.counting:
                d = ev.damage
                covers = self.mark is not None and (d.x <= self.mark[0] < d.x + d.width
                                                    and d.y <= self.mark[1] < d.y + d.height)
                self.reports.append((time.time(), d.width * d.height, covers))

    def close(self):
        self.x.XCloseDisplay(self.dpy)

    def pixels_per_second(self, seconds):
        return sum(a for _, a, _ in self.reports) / seconds

    def mark_repaints(self):
        """Wall-clock times of the repaints that cover the mark, one per burst (reports within 50 ms)."""
        times = []
        for t, _, covers in self.reports:
            if covers and (not times or t - times[-1] > 0.05):
                times.append(t)
        return times

class IdleRun:
    """One program sitting idle in a scenario, on an X server of its own."""

    def __init__(self, stack, binary, scenario, index):
        self.scenario = scenario
        self.session = stack.enter_context(kvx.Session("bench-idle-%s-%d" % (scenario, index)))
        self.note = ""
        if scenario == "floor":
            self.app = self.session.start_app(binary)
            self.session.wait_window(title=FLOOR, pid=self.app.pid, timeout=60)
            return
        if scenario == "clock":
            self.app = self.session.start_app(binary)
            self.session.wait_window(title="Hodiny", pid=self.app.pid, timeout=60)
            return
        self.app = self.session.start_app(binary)
        menu = self.session.wait_window(title=MENU, pid=self.app.pid, timeout=60)
        if scenario == "exercise":
            menu.click(*DIVISION_BUTTON)
            try:
                kvx.wait_for(lambda: [w for w in self.app.windows() if w.title() != MENU], 15,
                             what="the exercise window")
                # Whatever the exercise opens with it (the clock) gets time to appear.
                time.sleep(2)
            except kvx.E2EError:
                self.note = "no window opened"
            titles = sorted(w.title() or "?" for w in self.app.windows())
            self.note = self.note or "windows: " + ", ".join(titles)

    def watch_repaints(self):
        """Damage reports of the clock's window (and the exercise's); call before begin()."""
        self.repaints = {}
        wanted = {"clock": ("Hodiny",), "exercise": ("Hodiny", flows_exercise)}.get(self.scenario, ())
        for title in wanted:
            ws = self.session.windows(pid=self.app.pid, title=title)
            if ws:
                mark = CLOCK_CENTRE if title == "Hodiny" else None
                self.repaints[title] = Repaints(self.session.display, ws[0].id, mark)

    def poll(self):
        for r in self.repaints.values():
            r.poll()

    def begin(self):
        self.poll()
        for r in self.repaints.values():
            r.counting = True
        self.t0, self.c0 = time.monotonic(), cpu_seconds(self.app.pid)
        self.s0 = thread_switches(self.app.pid)

    def end(self):
        """(CPU % of a core, wakeups a second, {thread name: wakeups a second}, preemptions a
        second), or None."""
        if not self.app.running():
            return None
        s1 = thread_switches(self.app.pid)
        seconds = time.monotonic() - self.t0
        cpu = 100.0 * (cpu_seconds(self.app.pid) - self.c0) / seconds
        self.poll()
        for r in self.repaints.values():
            r.counting = False
        self.seconds = seconds
        per_thread = collections.Counter()
        preempted = 0.0
        for tid, (name, voluntary, involuntary) in s1.items():
            _, v0, i0 = self.s0.get(tid, (name, 0, 0))
            per_thread[name] += (voluntary - v0) / seconds
            preempted += (involuntary - i0) / seconds
        return cpu, sum(per_thread.values()), per_thread, preempted

    def close(self):
        for r in self.repaints.values():
            r.close()


def median(values):
    return statistics.median(values) if values else float("nan")


def idle_until(runs, seconds):
    """Sleeps through the idle period, reading the damage reports as they arrive."""
    import select
    deadline = time.monotonic() + seconds
    watched = [r for run in runs for r in run.repaints.values()]
    fds = {r.x.XConnectionNumber(r.dpy): r for r in watched}
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select(list(fds), [], [], left)
        for fd in ready:
            fds[fd].poll()


def hands_figures(runs):
    """(redraws of the hands a second, [ms after the change of the second of each redraw], whole
    seconds without one) over the clock's runs."""
    per_second, delays, missed = [], [], 0
    for run in runs:
        r = run.repaints.get("Hodiny")
        if r is None or not getattr(run, "seconds", 0):
            continue
        times = r.mark_repaints()
        per_second.append(len(times) / run.seconds)
        delays += [(t % 1.0) * 1000.0 for t in times]
        # Whole seconds of the period in which no redraw of the hands arrived.
        if times:
            seen = {int(t) for t in times}
            missed += sum(1 for sec in range(int(times[0]), int(times[-1]) + 1) if sec not in seen)
    return median(per_second), sorted(delays), missed


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    return sorted_values[min(len(sorted_values) - 1, int(round(p / 100.0 * (len(sorted_values) - 1))))]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--idle-seconds", type=float, default=60)
    ap.add_argument("--idle-runs", type=int, default=3)
    ap.add_argument("--idle-only", action="store_true", help="skip the start-up and memory runs")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    os.environ["KVADRIK_E2E_ARTIFACTS"] = os.path.join(build, "bench-artifacts")
    program = os.path.join(build, "bin", "kvadrik")
    floor = os.path.join(build, "bench", "kvadrik_bench_floor")
    clock = os.path.join(build, "bench", "kvadrik_bench_clock")
    for b in (program, floor, clock):
        if not os.access(b, os.X_OK):
            sys.exit("missing %s: build with -DKVADRIK_BENCH=ON first" % b)

    # Start-up and memory: one X server, the two programs in turn; a first round warms the caches.
    start = {"kvadrik": [], "floor": []}
    rss = {"kvadrik": [], "floor": []}
    if not args.idle_only:
        with kvx.Session("bench-startup") as s:
            pinger = xping.Pinger(s.display)
            try:
                for i in range(args.runs + 1):
                    for tag, binary, title in (("floor", floor, FLOOR), ("kvadrik", program, MENU)):
                        ms, mb = startup_and_memory(s, pinger, binary, title, "%s-%d" % (tag, i))
                        if i > 0:
                            start[tag].append(ms)
                            rss[tag].append(mb)
            finally:
                pinger.close()

    # Idle cost: every run of every scenario side by side, each on its own X server.
    scenarios = [("floor", floor), ("menu", program), ("clock", clock), ("exercise", program)]
    cpu = {name: [] for name, _ in scenarios}
    wakeups = {name: [] for name, _ in scenarios}
    preemptions = {name: [] for name, _ in scenarios}
    threads = {name: collections.Counter() for name, _ in scenarios}
    repainted = collections.defaultdict(list)      # (scenario, window title) -> pixels a second
    notes = {}
    with contextlib.ExitStack() as stack:
        runs = [IdleRun(stack, binary, name, i) for name, binary in scenarios for i in range(args.idle_runs)]
        for r in runs:
            r.watch_repaints()
            stack.callback(r.close)
        for r in runs:
            r.begin()
        idle_until(runs, args.idle_seconds)
        for r in runs:
            value = r.end()
            if value is not None:
                cpu[r.scenario].append(value[0])
                wakeups[r.scenario].append(value[1])
                preemptions[r.scenario].append(value[3])
                for name, rate in value[2].items():
                    threads[r.scenario][name] += rate / args.idle_runs
                for title, rep in r.repaints.items():
                    repainted[(r.scenario, title)].append(rep.pixels_per_second(r.seconds))
            if r.note:
                notes[r.scenario] = r.note
        clock_runs = [r for r in runs if r.scenario == "clock"]
        hands_rate, hands_delays, hands_missed = hands_figures(clock_runs)
    hands_p95 = percentile(hands_delays, 95)

    k_start, f_start = median(start["kvadrik"]), median(start["floor"])
    k_rss, f_rss = median(rss["kvadrik"]), median(rss["floor"])
    m = {n: (median(cpu[n]), median(wakeups[n])) for n in cpu}
    lines = [
        "Kvadrik benchmark: medians of %d start-ups and %d idle runs of %.0f s; Xvfb 1024 x 768, no window manager"
        % (args.runs, args.idle_runs, args.idle_seconds),
        "",
        "%-46s %10s %10s %14s %14s" % ("measure", "kvadrik", "floor", "vs floor", "goal"),
    ]
    if not args.idle_only:
        lines += [
            "%-46s %10.1f %10.1f %13.2fx %14s" % ("start-up to the menu mapped (ms)", k_start, f_start,
                                                 k_start / f_start, "<= %.1fx" % STARTUP_GOAL_RATIO),
            "%-46s %10.1f %10.1f %+11.1f MB %14s" % ("peak memory, max RSS (MB)", k_rss, f_rss, k_rss - f_rss,
                                                    "<= +%.0f MB" % MEMORY_GOAL_MB),
        ]
    lines += [
        "%-46s %10.2f %10.2f %14s %14s" % ("CPU idle at the menu (% of one core)", m["menu"][0], m["floor"][0], "",
                                          "< 0.5 %"),
        "%-46s %10.1f %10.1f %14s %14s" % ("wakeups idle at the menu (a second)", m["menu"][1], m["floor"][1], "", ""),
        "%-46s %10.2f %10s %14s %14s" % ("CPU idle, the clock alone (% of one core)", m["clock"][0], "", "",
                                        "<= %.2f %%" % CLOCK_CPU_GOAL),
        "%-46s %10.1f %10s %14s %14s" % ("wakeups idle, the clock alone (a second)", m["clock"][1], "", "",
                                        "<= %d" % CLOCK_WAKEUP_GOAL),
        "%-46s %10.2f %10s %14s %14s" % ("CPU idle, exercise + clock (% of one core)", m["exercise"][0], "", "",
                                        "<= %.1f %%" % EXERCISE_CPU_GOAL),
        "%-46s %10.1f %10s %14s %14s" % ("wakeups idle, exercise + clock (a second)", m["exercise"][1], "", "",
                                        "<= %d" % EXERCISE_WAKEUP_GOAL),
        "%-46s %10.1f %10s %14s %14s" % ("preemptions idle, exercise + clock (a second)",
                                        median(preemptions["exercise"]), "", "", ""),
        "%-46s %10.2f %10s %14s %14s" % ("clock hands redrawn a second", hands_rate, "", "", "1"),
        "%-46s %10.0f %10s %14s %14s" % ("hands redrawn after the second, median (ms)",
                                        percentile(hands_delays, 50), "", "", ""),
        "%-46s %10.0f %10s %14s %14s" % ("hands redrawn after the second, 95 % (ms)", hands_p95, "", "",
                                        "<= %d" % HANDS_LATENCY_GOAL_MS),
        "%-46s %10.0f %10s %14s %14s" % ("hands redrawn after the second, latest (ms)",
                                        percentile(hands_delays, 100), "", "", ""),
        "%-46s %10d %10s %14s %14s" % ("seconds without a hands redraw", hands_missed, "", "", "0"),
    ]
    for (scenario, title), values in sorted(repainted.items()):
        lines.append("%-46s %10.0f" % ("pixels repainted a second, %s: %s" % (scenario, title), median(values)))
    lines += [
        "",
        "start-up runs (ms): kvadrik %s; floor %s" % (
            " ".join("%.0f" % v for v in start["kvadrik"]), " ".join("%.0f" % v for v in start["floor"])),
        "idle runs (%% core): menu %s; clock %s; exercise %s; floor %s" % tuple(
            " ".join("%.2f" % v for v in cpu[n]) for n in ("menu", "clock", "exercise", "floor")),
        "idle runs (wakeups a second): menu %s; clock %s; exercise %s; floor %s" % tuple(
            " ".join("%.1f" % v for v in wakeups[n]) for n in ("menu", "clock", "exercise", "floor")),
    ]
    for scenario in ("menu", "clock", "exercise"):
        busiest = ", ".join("%s %.1f" % (name, rate) for name, rate in threads[scenario].most_common(8) if rate >= 0.05)
        lines.append("threads waking, %s (a second, mean of the runs): %s" % (scenario, busiest or "none"))
    for scenario, note in sorted(notes.items()):
        lines.append("%s scenario: %s" % (scenario, note))
    verdict = []
    if not args.idle_only:
        if k_start > STARTUP_GOAL_RATIO * f_start:
            verdict.append("start-up over %.1fx the floor" % STARTUP_GOAL_RATIO)
        if k_rss > f_rss + MEMORY_GOAL_MB:
            verdict.append("peak memory over floor + %.0f MB" % MEMORY_GOAL_MB)
    if m["menu"][0] >= 0.5:
        verdict.append("menu idle CPU at or over 0.5 %")
    if m["clock"][0] > CLOCK_CPU_GOAL or m["clock"][1] > CLOCK_WAKEUP_GOAL:
        verdict.append("clock idle over %.2f %% or %d wakeups a second" % (CLOCK_CPU_GOAL, CLOCK_WAKEUP_GOAL))
    if m["exercise"][0] > EXERCISE_CPU_GOAL or m["exercise"][1] > EXERCISE_WAKEUP_GOAL:
        verdict.append("exercise idle over %.1f %% or %d wakeups a second" % (EXERCISE_CPU_GOAL, EXERCISE_WAKEUP_GOAL))
    if not (0.9 <= hands_rate <= 1.1) or not hands_p95 <= HANDS_LATENCY_GOAL_MS or hands_missed:
        verdict.append("the hands are not redrawn once a second within %d ms of its change" % HANDS_LATENCY_GOAL_MS)
    lines.append("goals: " + ("all met" if not verdict else "NOT met: " + "; ".join(verdict)))
    report = "\n".join(lines)
    print(report)
    with open(os.path.join(build, "bench-artifacts", "report.txt"), "w") as f:
        f.write(report + "\n")


if __name__ == "__main__":
    main()
