"""Benchmark report: start-up, peak memory and idle CPU of the program against the floor program.

    /usr/bin/python3 bench/bench.py --build build-bench [--runs 7] [--idle-seconds 60] [--idle-runs 3]

Everything is measured from outside, under Xvfb at 1024 x 768 without a window manager:
- start-up: from just before the process is started until the X server reports its window mapped
  (MapNotify of the window named "Kvadrik Menu", or "Kvadrik Floor" for the floor);
- peak memory: maximum resident set size from /usr/bin/time, the program ended by SIGTERM one
  second after its window was mapped;
- CPU: user + system time of the process (/proc/<pid>/stat) over the idle period, as per cent of
  one core, with nobody touching it: at the main menu, and with the division exercise opened by a
  real click on the menu's "A : B" button (its window and the clock then open).
Figures are medians of the runs. Idle runs go side by side, each on its own X server.
"""
import argparse
import contextlib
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
FLOOR = "Kvadrik Floor"
# The "A : B" button: twips (360, 1680), 855 x 375; its middle in pixels.
DIVISION_BUTTON = (kvx.twips(360 + 855 // 2), kvx.twips(1680 + 375 // 2))
STARTUP_GOAL_RATIO = 1.3
MEMORY_GOAL_MB = 10.0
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

    def begin(self):
        self.t0, self.c0 = time.monotonic(), cpu_seconds(self.app.pid)

    def end(self):
        if not self.app.running():
            return None
        return 100.0 * (cpu_seconds(self.app.pid) - self.c0) / (time.monotonic() - self.t0)


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--idle-seconds", type=float, default=60)
    ap.add_argument("--idle-runs", type=int, default=3)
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

    # Idle CPU: every run of every scenario side by side, each on its own X server.
    scenarios = [("floor", floor), ("menu", program), ("clock", clock), ("exercise", program)]
    cpu = {name: [] for name, _ in scenarios}
    notes = {}
    with contextlib.ExitStack() as stack:
        runs = [IdleRun(stack, binary, name, i) for name, binary in scenarios for i in range(args.idle_runs)]
        for r in runs:
            r.begin()
        time.sleep(args.idle_seconds)
        for r in runs:
            value = r.end()
            if value is not None:
                cpu[r.scenario].append(value)
            if r.note:
                notes[r.scenario] = r.note

    k_start, f_start = median(start["kvadrik"]), median(start["floor"])
    k_rss, f_rss = median(rss["kvadrik"]), median(rss["floor"])
    lines = [
        "Kvadrik benchmark: medians of %d start-ups and %d idle runs of %.0f s; Xvfb 1024 x 768, no window manager"
        % (args.runs, args.idle_runs, args.idle_seconds),
        "",
        "%-44s %10s %10s %14s %12s" % ("measure", "kvadrik", "floor", "vs floor", "goal"),
        "%-44s %10.1f %10.1f %13.2fx %12s" % ("start-up to the menu mapped (ms)", k_start, f_start,
                                             k_start / f_start, "<= %.1fx" % STARTUP_GOAL_RATIO),
        "%-44s %10.1f %10.1f %+11.1f MB %12s" % ("peak memory, max RSS (MB)", k_rss, f_rss, k_rss - f_rss,
                                                "<= +%.0f MB" % MEMORY_GOAL_MB),
        "%-44s %10.2f %10.2f %14s %12s" % ("CPU idle at the menu (% of one core)", median(cpu["menu"]),
                                          median(cpu["floor"]), "", "< 0.5 %"),
        "%-44s %10.2f %10s %14s %12s" % ("CPU idle, the clock alone (% of one core)",
                                        median(cpu["clock"]), "", "", "< 0.5 %"),
        "%-44s %10.2f %10s %14s %12s" % ("CPU idle, exercise + clock (% of one core)",
                                        median(cpu["exercise"]), "", "", "< 1 %"),
        "",
        "start-up runs (ms): kvadrik %s; floor %s" % (
            " ".join("%.0f" % v for v in start["kvadrik"]), " ".join("%.0f" % v for v in start["floor"])),
        "idle runs (%% core): menu %s; clock %s; exercise %s; floor %s" % tuple(
            " ".join("%.2f" % v for v in cpu[n]) for n in ("menu", "clock", "exercise", "floor")),
    ]
    for scenario, note in sorted(notes.items()):
        lines.append("%s scenario: %s" % (scenario, note))
    verdict = []
    if k_start > STARTUP_GOAL_RATIO * f_start:
        verdict.append("start-up over %.1fx the floor" % STARTUP_GOAL_RATIO)
    if k_rss > f_rss + MEMORY_GOAL_MB:
        verdict.append("peak memory over floor + %.0f MB" % MEMORY_GOAL_MB)
    if median(cpu["menu"]) >= 0.5:
        verdict.append("menu idle CPU at or over 0.5 %")
    if median(cpu["clock"]) >= 0.5:
        verdict.append("clock idle CPU at or over 0.5 %")
    if median(cpu["exercise"]) >= 1.0:
        verdict.append("exercise idle CPU at or over 1 %")
    lines.append("goals: " + ("all met" if not verdict else "NOT met: " + "; ".join(verdict)))
    report = "\n".join(lines)
    print(report)
    with open(os.path.join(build, "bench-artifacts", "report.txt"), "w") as f:
        f.write(report + "\n")


if __name__ == "__main__":
    main()
