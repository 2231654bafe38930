"""Monkey test: a seeded stream of random real X events at the program under Xvfb.

    /usr/bin/python3 monkey.py --binary build-asan/bin/kvadrik --seconds 60 [--seed N]

Keys (Return, Escape, arrows, F1-F4, Tab, letters, digits), clicks and drags anywhere on the
program's windows, and closing windows through the window manager (openbox, Alt+F4), about ten
a second. Message boxes get answered like any other window, and more often.

Fails on: the program dying other than through its own exit (status 0), any sanitizer report in
its output, a hang (its event loop does not answer a _NET_WM_PING for 5 s), a modal box that is
still there after 15 s of answering, and the program left running with no window at all. The
program ends itself from the report card's OK: then it is started again until the time is up.
Every finding is kept and the run goes on; the exit status is 1 when there was any.
The seed is printed first; the same seed gives the same choices (timing may still differ).
"""
import argparse
import os
import random
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import kvx  # noqa: E402
import xping  # noqa: E402

SCREEN = (1024, 768)
HANG_SECONDS = 5.0
MODAL_SECONDS = 15.0
MODAL_ANSWERS = 20       # ... and at least this many answers given to it
NO_WINDOW_SECONDS = 5.0
START_SECONDS = 60.0     # a sanitizer build starts slowly on a busy machine

KEYS = (["Return", "KP_Enter", "Escape", "Left", "Right", "Up", "Down", "F1", "F2", "F3", "F4",
         "Tab", "shift+Tab", "space", "BackSpace", "Delete", "Home", "End", "minus", "period"]
        + list("abcdefghijklmnopqrstuvwxyz") + list("0123456789"))
ANSWER_KEYS = ["Return", "Escape", "space", "Tab", "Left", "Right"]


def sanitizer_env(supp):
    return {
        "ASAN_OPTIONS": "detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1"
                        ":strict_init_order=1:handle_abort=1",
        "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % supp,
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    }


class Monkey:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.findings = []
        self.events = 0
        self.starts = 0
        self.exits = 0
        self.titles = set()
        self.last_event = ""
        self.known = {}          # window id -> (title, is modal); X reuses ids only much later
        self.answers = {}        # modal window id -> answers given to it
        self.log = None

    def finding(self, what, app=None):
        text = "[%7.1f s] %s" % (time.monotonic() - self.t0, what)
        if app is not None:
            text += " (program log: %s)" % app.log_path
        print("MONKEY FINDING: " + text, flush=True)
        self.findings.append(text)

    def note(self, text):
        self.last_event = text
        self.log.write("%8.2f %s\n" % (time.monotonic() - self.t0, text))

    def run(self):
        print("monkey seed: %d (replay: make monkey SEED=%d SECONDS=%d)"
              % (self.args.seed, self.args.seed, self.args.seconds), flush=True)
        self.t0 = time.monotonic()
        deadline = self.t0 + self.args.seconds
        with kvx.Session("monkey", size=SCREEN, wm="openbox") as s:
            self.s = s
            self.log = open(s.artifact("events.log"), "w")
            self.pinger = xping.Pinger(s.display)
            try:
                while time.monotonic() < deadline:
                    self.one_run(deadline)
            finally:
                self.pinger.close()
                self.log.close()
                s.screenshot("last")
        print("monkey: %d events, %d program starts, %d clean exits, windows seen: %s"
              % (self.events, self.starts, self.exits, ", ".join(sorted(self.titles)) or "none"))
        for f in self.findings:
            print("  " + f)
        return 1 if self.findings else 0

    def start(self):
        self.starts += 1
        self.note("start #%d" % self.starts)
        env = sanitizer_env(self.args.suppressions)
        return self.s.start_app(self.args.binary, env=env, name="kvadrik")

    def one_run(self, deadline):
        """One life of the program: from its start to its exit, a finding, or the end of the time."""
        s = self.s
        app = self.start()
        self.pinger.forget()
        try:
            s.wait_window(pid=app.pid, timeout=START_SECONDS)
        except kvx.E2EError:
            if app.running():
                self.finding("no window %d s after start" % START_SECONDS, app)
                return self.end(app)
        modal_since = {}         # modal window id -> first seen
        no_window_since = None
        last_ping = 0.0
        while time.monotonic() < deadline:
            if not app.running():
                return self.exited(app)
            windows = app.windows()
            now = time.monotonic()
            if not windows:
                no_window_since = no_window_since or now
                if now - no_window_since > NO_WINDOW_SECONDS:
                    self.finding("the program runs on with no window left, after: %s" % self.last_event, app)
                    return self.end(app)
                time.sleep(0.2)
                continue
            no_window_since = None
            infos = []
            for w in windows:
                if w.id not in self.known:
                    # Qt marks its modal boxes (message boxes, input boxes) in the window state.
                    self.known[w.id] = (w.title() or "?", "_NET_WM_STATE_MODAL" in (w.prop("_NET_WM_STATE") or ""))
                title, modal = self.known[w.id]
                self.titles.add(title)
                infos.append((w, title, modal))
            # One and the same box open for 15 s while being answered cannot be dismissed.
            modal = [i for i in infos if i[2]]
            modal_since = {i[0].id: modal_since.get(i[0].id, now) for i in modal}
            stuck = [i for i in modal if now - modal_since[i[0].id] > MODAL_SECONDS
                     and self.answers.get(i[0].id, 0) >= MODAL_ANSWERS]
            if stuck:
                self.finding("message box %r still open after %d s of answers" % (stuck[0][1], MODAL_SECONDS), app)
                s.screenshot("modal-%d" % len(self.findings))
                return self.end(app)

            # Liveness: one ping a second; an unanswered one older than 5 s, with no answer since, is a hang.
            self.pinger.poll()
            if now - last_ping >= 1.0:
                self.pinger.send(windows[0].id)
                last_ping = now
            if self.pinger.oldest_unanswered() > HANG_SECONDS:
                if app.running() and app.windows():
                    self.finding("hang: the event loop did not answer for %d s (its stack is at the end of "
                                 "the program log)" % HANG_SECONDS, app)
                    s.screenshot("hang-%d" % len(self.findings))
                    return self.end(app, hung=True)
                self.pinger.forget()

            self.act(infos, modal)
            time.sleep(self.rng.uniform(0.03, 0.15))
        self.end(app)

    def act(self, infos, modal):
        rng, s = self.rng, self.s
        self.events += 1
        # An open box blocks the program's other windows (the window manager will not even
        # activate them), so while one is open the events go to it.
        if modal:
            w, title, _ = rng.choice(modal)
            self.answers[w.id] = self.answers.get(w.id, 0) + 1
            if rng.random() < 0.7:
                key = rng.choice(ANSWER_KEYS)
                self.note("answer %r key %s" % (title, key))
                self.safe(lambda: w.key(key))
            else:
                self.click_in(w, title)
            return
        w, title, _ = rng.choice(infos)
        r = rng.random()
        if r < 0.40:
            key = rng.choice(KEYS)
            self.note("key %s to %r" % (key, title))
            self.safe(lambda: w.key(key))
        elif r < 0.80:
            self.click_in(w, title)
        elif r < 0.97:
            start = self.point_in(w)
            if start is None:
                return
            end = (min(max(start[0] + rng.randint(-120, 120), 0), SCREEN[0] - 1),
                   min(max(start[1] + rng.randint(-120, 120), 0), SCREEN[1] - 1))
            button = rng.choice((1, 1, 1, 2, 3))
            self.note("drag %r from %r to %r button %d" % (title, start, end, button))
            self.safe(lambda: s.drag_screen(start, end, button, steps=4))
        else:
            self.note("close %r" % title)
            self.safe(lambda: w.close())

    def point_in(self, w):
        """A random screen point on the part of the window that is on the screen, or None."""
        try:
            x, y, ww, hh = w.geometry()
        except kvx.E2EError:
            return None
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + ww, SCREEN[0]), min(y + hh, SCREEN[1])
        if x1 <= x0 or y1 <= y0:
            return None
        return self.rng.randrange(x0, x1), self.rng.randrange(y0, y1)

    def click_in(self, w, title):
        p = self.point_in(w)
        if p is None:
            return
        button = self.rng.choice((1, 1, 1, 1, 3, 2))
        self.note("click %r at %r button %d" % (title, p, button))
        self.safe(lambda: self.s.click_screen(p[0], p[1], button))

    def safe(self, action):
        # Windows come and go between choosing and acting: a failed X tool call is no finding.
        try:
            action()
        except kvx.E2EError as e:
            self.note("  (%s)" % e)

    def exited(self, app):
        rc = app.proc.wait()
        report = app.sanitizer_report()
        if report:
            self.finding("sanitizer report:\n" + report, app)
        elif rc != 0:
            self.finding("the program ended with status %d%s" % (
                rc, " (signal %s)" % signal.Signals(-rc).name if rc < 0 else ""), app)
        else:
            self.exits += 1
            self.note("program ended itself")

    def end(self, app, hung=False):
        # The time is up (or a finding was taken): the program stops here. A report that it
        # printed while running still counts. A hung program is aborted so that the sanitizer
        # runtime prints where it was stuck.
        if app.running():
            os.kill(app.pid, signal.SIGABRT if hung else signal.SIGTERM)
            try:
                app.proc.wait(timeout=10)
            except Exception:
                os.kill(app.pid, signal.SIGKILL)
                app.proc.wait()
        report = app.sanitizer_report()
        if report and not hung:
            self.finding("sanitizer report:\n" + report, app)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", required=True)
    p.add_argument("--seconds", type=int, default=60)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--suppressions", default=os.path.join(HERE, "lsan.supp"))
    args = p.parse_args()
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(4), "little")
    args.binary = os.path.abspath(args.binary)
    return Monkey(args).run()


if __name__ == "__main__":
    sys.exit(main())
