"""Monkey test: a seeded stream of random real X events at the program under Xvfb.

    /usr/bin/python3 monkey.py --binary build-asan/bin/kvadrik --seconds 60 [--seed N]

About ten events a second (XTEST, on one X connection): keys (those of the exercise boxes and of
the games: arrows, F1-F4, P, Space, Return, Esc, Ctrl, the piano's Z S X D C V G B H N J M , L . ; /,
W A S D, the keypad's 5 (Clear), Alt+M for a window's menu, digits, letters; now and then held for
a moment), clicks and drags anywhere on the
program's windows, and closing windows through the window manager. Every top-level window of the
program is a target, whatever it is: the window that has had the fewest events so far is picked
half of the time, so a window that has just opened (a reward game, its dialogs) is explored at once.
Message boxes get answered like any other window, and more often.

Part of the time the monkey plays along: in an exercise window it reads the problems from the
accessibility bus and answers them right (a click on each open box, the answer, Enter), so that
the grade reaches the reward, and it clicks the reward button when it shows; and it clicks push
buttons it has seen least, so that every exercise of the menu gets opened.

The program plays into a PulseAudio server of the run's own (a null sink), so every sound and the
synth are exercised as on a desktop.

Fails on: the program dying other than through its own exit (status 0), any sanitizer report in
its output, a hang (its event loop does not answer a _NET_WM_PING for 5 s), a modal box that is
still there after 15 s of answering, and the program left running with no window at all. The
program ends itself from the report card's OK: then it is started again until the time is up.
Every finding is kept and the run goes on; the exit status is 1 when there was any.
The seed is printed first; the same seed gives the same choices (timing may still differ). At
the end: the events each window got, the windows seen, the rounds answered and rewards opened.
"""
import argparse
import collections
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import flows  # noqa: E402
import kvx  # noqa: E402
import pulse  # noqa: E402
import xinput  # noqa: E402
import xping  # noqa: E402

SCREEN = (1024, 768)
HANG_SECONDS = 5.0
MODAL_SECONDS = 15.0
MODAL_ANSWERS = 20       # ... and at least this many answers given to it
NO_WINDOW_SECONDS = 5.0
START_SECONDS = 60.0     # a sanitizer build starts slowly on a busy machine
EVENT_GAP = (0.02, 0.07)  # seconds between events; with the held keys and drags about ten a second

GAME_KEYS = (["Left", "Right", "Up", "Down", "F1", "F2", "F3", "F4", "p", "space", "Return", "Escape",
              "Control_L", "Control_R", "ctrl+p", "ctrl+n", "KP_Begin", "alt+m"]
             + list("zsxdcvgbhnjml") + ["comma", "period", "semicolon", "slash"] + list("wasd"))
OTHER_KEYS = (["KP_Enter", "Tab", "shift+Tab", "BackSpace", "Delete", "Home", "End", "minus", "Shift_L"]
              + list("abcdefghijklmnopqrstuvwxyz") + list("0123456789"))
KEYS = GAME_KEYS + OTHER_KEYS
ANSWER_KEYS = ["Return", "Escape", "space", "Tab", "Left", "Right"]

P_SOLVE = 0.35           # an exercise window picked: read its problems and answer them right
P_BUTTON = 0.06          # any window picked: click the push button clicked least so far
P_REWARD = 0.8           # the reward button shows while answering: click it
EXERCISE_BUTTONS = ("Nové príklady", "Návrat do MENU")
A11Y_SECONDS = 15.0      # a reading of the accessibility bus that takes longer is given up
READ_EVERY = 2.0         # seconds from one reading of the bus to the next, at least
WORN_EVENTS = 250        # events a window gets before the monkey looks for a way on from it
P_MOVE_ON = 0.3


def sanitizer_env(supp):
    return {
        "ASAN_OPTIONS": "detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1"
                        ":strict_init_order=1:handle_abort=1:" + kvx.SLOW_STACKS,  # stacks through Qt (lsan.supp)
        "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % supp,
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    }


class Monkey:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.findings = []
        self.events = 0
        self.per_window = collections.Counter()   # title -> events
        self.per_id = collections.Counter()       # window id -> events
        self.starts = 0
        self.exits = 0
        self.titles = set()
        self.last_event = ""
        # Per life of the program, keyed by window id: the X server hands a restarted program the
        # id range of the one that ended, so its first windows get the very same ids.
        self.known = {}          # window id -> (title, is modal)
        self.answers = {}        # modal window id -> answers given to it
        self.buttons = collections.Counter()      # (window title, button) -> clicks
        self.rounds = 0          # exercise rows answered right by reading them
        self.rewards = 0
        self.plan = collections.deque()           # planned steps: (window id, title, what, action, events)
        self.next_event = 0.0
        self.reading = None       # the accessibility bus being read: (purpose, window, process, file, started)
        self.last_reading = 0.0
        self.log = None

    # --- bookkeeping
    def finding(self, what, app=None):
        text = "[%7.1f s] %s" % (time.monotonic() - self.t0, what)
        if app is not None:
            text += " (program log: %s)" % app.log_path
        print("MONKEY FINDING: " + text, flush=True)
        self.findings.append(text)

    def note(self, text):
        self.last_event = text
        self.log.write("%8.2f %s\n" % (time.monotonic() - self.t0, text))

    def count(self, title, n=1, wid=None):
        self.events += n
        self.per_window[title] += n
        if wid is not None:
            self.per_id[wid] += n

    def pace(self):
        """Waits for the next event's turn: about ten events a second."""
        now = time.monotonic()
        if now < self.next_event:
            time.sleep(self.next_event - now)
        self.next_event = max(now, self.next_event) + self.rng.uniform(*EVENT_GAP)

    # --- the run
    def run(self):
        print("monkey seed: %d (replay: make monkey SEED=%d SECONDS=%d)"
              % (self.args.seed, self.args.seed, self.args.seconds), flush=True)
        self.t0 = time.monotonic()
        deadline = self.t0 + self.args.seconds
        with kvx.Session("monkey", size=SCREEN, wm="openbox", a11y=True) as s:
            self.s = s
            self.log = open(s.artifact("events.log"), "w")
            self.x = xinput.XInput(s.display)
            self.pinger = xping.Pinger(s.display)
            # A sound server of its own, so the games really play their sounds and music.
            self.pulse = pulse.PrivatePulse(s)
            try:
                while time.monotonic() < deadline:
                    self.one_run(deadline)
            finally:
                self.drop_reading()
                self.x.release_all()
                self.x.close()
                self.pinger.close()
                self.log.close()
                s.screenshot("last")
        self.report()
        return 1 if self.findings else 0

    def report(self):
        elapsed = time.monotonic() - self.t0
        print("monkey: %d events in %.0f s (%.1f a second), %d program starts, %d clean exits"
              % (self.events, elapsed, self.events / max(elapsed, 1e-9), self.starts, self.exits))
        print("monkey: %d exercise rows answered right from what they show, %d reward buttons clicked"
              % (self.rounds, self.rewards))
        print("monkey: events per window:")
        for title, n in self.per_window.most_common():
            print("  %6d  %5.1f %%  %s" % (n, 100.0 * n / max(self.events, 1), title))
        quiet = sorted(self.titles - set(self.per_window))
        if quiet:
            print("monkey: windows seen without an event: %s" % ", ".join(quiet))
        for f in self.findings:
            print("  " + f)

    def start(self):
        self.starts += 1
        self.note("start #%d" % self.starts)
        env = sanitizer_env(self.args.suppressions)
        env.update(self.pulse.env())
        return self.s.start_app(self.args.binary, env=env, name="kvadrik")

    def one_run(self, deadline):
        """One life of the program: from its start to its exit, a finding, or the end of the time."""
        s = self.s
        app = self.start()
        self.known.clear()
        self.answers.clear()
        self.per_id.clear()
        self.pinger.forget()
        self.plan.clear()
        self.drop_reading()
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
            windows = self.x.windows(app.pid, self.known)
            now = time.monotonic()
            if not windows:
                no_window_since = no_window_since or now
                if now - no_window_since > NO_WINDOW_SECONDS:
                    self.finding("the program runs on with no window left, after: %s" % self.last_event, app)
                    return self.end(app)
                time.sleep(0.2)
                continue
            no_window_since = None
            for w in windows:
                self.titles.add(w.title)
            # One and the same box open for 15 s while being answered cannot be dismissed.
            modal = [w for w in windows if w.modal]
            modal_since = {w.id: modal_since.get(w.id, now) for w in modal}
            stuck = [w for w in modal if now - modal_since[w.id] > MODAL_SECONDS
                     and self.answers.get(w.id, 0) >= MODAL_ANSWERS]
            if stuck:
                self.finding("message box %r still open after %d s of answers" % (stuck[0].title, MODAL_SECONDS), app)
                s.screenshot("modal-%d" % len(self.findings))
                return self.end(app)

            # Liveness: one ping a second; an unanswered one older than 5 s, with no answer since, is a hang.
            self.pinger.poll()
            if now - last_ping >= 1.0:
                self.pinger.send(windows[0].id)
                last_ping = now
            if self.pinger.oldest_unanswered() > HANG_SECONDS:
                if app.running() and self.x.windows(app.pid, self.known):
                    self.finding("hang: the event loop did not answer for %d s (its stack is at the end of "
                                 "the program log)" % HANG_SECONDS, app)
                    s.screenshot("hang-%d" % len(self.findings))
                    return self.end(app, hung=True)
                self.pinger.forget()

            self.pace()
            self.act(app, windows, modal)
        self.end(app)

    # --- choosing
    def act(self, app, windows, modal):
        rng = self.rng
        self.read_done(app)
        # An open box blocks the program's other windows (the window manager will not even
        # activate them), so while one is open the events go to it.
        if modal:
            self.plan.clear()
            w = rng.choice(modal)
            self.answers[w.id] = self.answers.get(w.id, 0) + 1
            if rng.random() < 0.7:
                self.press(w, rng.choice(ANSWER_KEYS), "answer")
            else:
                self.click_in(w)
            return
        ids = {w.id: w for w in windows}
        while self.plan:
            wid, title, what, action, n = self.plan.popleft()
            if wid in ids:
                self.note("%s in %r" % (what, title))
                self.count(title, n, wid)
                self.safe(action)
                return
        # A window whose problems are being read gets no events meanwhile: they would make what
        # is read stale (a new round, boxes answered), and the answers wrong.
        if self.reading is not None:
            others = [w for w in windows if w.id != self.reading[1].id]
            # ... and the others only their share, not all of it.
            if not others or rng.random() < 0.5:
                return
            windows = others
        # Half of the time the window with the fewest events so far: new windows get explored.
        if rng.random() < 0.5:
            least = min(self.per_window[w.title] for w in windows)
            w = rng.choice([w for w in windows if self.per_window[w.title] == least])
        else:
            w = rng.choice(windows)
        # Reading the bus takes a while: the events go on meanwhile, and the plan follows.
        # A window that has had its share moves on: its least-clicked button (in an exercise that
        # is the way back to the menu, from where the next exercise opens).
        if self.reading is None and time.monotonic() - self.last_reading > READ_EVERY:
            worn = self.per_id[w.id] > WORN_EVENTS
            if worn and rng.random() < P_MOVE_ON:
                self.read_bus(app, w, self.plan_button)
            elif w.title == flows.EXERCISE and rng.random() < P_SOLVE:
                self.read_bus(app, w, self.plan_answers)
            elif rng.random() < P_BUTTON:
                self.read_bus(app, w, self.plan_button)
        r = rng.random()
        if r < 0.40:
            self.press(w, rng.choice(KEYS), "key")
        elif r < 0.50:
            self.press(w, rng.choice(GAME_KEYS), "hold", hold=rng.uniform(0.08, 0.4))
        elif r < 0.85:
            self.click_in(w)
        elif r < 0.98:
            start = self.point_in(w)
            end = (min(max(start[0] + rng.randint(-120, 120), 0), SCREEN[0] - 1),
                   min(max(start[1] + rng.randint(-120, 120), 0), SCREEN[1] - 1))
            button = rng.choice((1, 1, 1, 2, 3))
            self.note("drag %r from %r to %r button %d" % (w.title, start, end, button))
            self.count(w.title, wid=w.id)
            self.safe(lambda: self.x.drag(start, end, button))
        else:
            self.note("close %r" % w.title)
            self.count(w.title)
            self.safe(lambda: self.x.close_window(w.id))

    # --- playing along (the accessibility bus)
    def read_bus(self, app, w, then):
        """Starts reading the program's accessible objects; then(w, nodes) plans from them."""
        out = tempfile.TemporaryFile()
        proc = subprocess.Popen([kvx.SYSTEM_PYTHON, os.path.join(kvx.HERE, "a11y_dump.py"), str(app.pid)],
                                env=self.s.env(), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.DEVNULL)
        self.reading = (then, w, proc, out, time.monotonic())
        self.last_reading = time.monotonic()

    def drop_reading(self):
        if self.reading is not None:
            _, _, proc, out, _ = self.reading
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            out.close()
            self.reading = None

    def read_done(self, app):
        """Plans from a finished reading of the bus (if any)."""
        if self.reading is None:
            return
        then, w, proc, out, started = self.reading
        if proc.poll() is None:
            if time.monotonic() - started > A11Y_SECONDS:
                self.note("  (accessibility bus: no answer in %d s)" % A11Y_SECONDS)
                self.drop_reading()
            return
        out.seek(0)
        try:
            nodes = json.loads(out.read().decode("utf-8", errors="replace") or "[]")
        except ValueError:
            nodes = []
        self.drop_reading()
        if proc.returncode != 0 or not nodes:
            return
        # The window may have moved since: places are kept relative to the window as the bus saw
        # it, and clicks go to where the window is when they are made.
        frames = [n for n in nodes if len(n["path"]) == 1 and n["name"] == w.title and n.get("extents")]
        if not frames:
            return
        now = self.x.rect(w.id) or w.rect
        frame = min(frames, key=lambda n: abs(n["extents"][0] - now[0]) + abs(n["extents"][1] - now[1]))
        x, y, ww, hh = frame["extents"]
        inside = []
        for n in nodes:
            e = n.get("extents")
            if (e and n["showing"] and len(n["path"]) >= 2 and n["path"][1] == w.title and e[2] > 0 and e[3] > 0
                    and x <= e[0] < x + ww and y <= e[1] < y + hh):
                n["rel"] = (e[0] - x, e[1] - y, e[2], e[3])
                inside.append(n)
        then(w, inside)

    def click_rel(self, wid, node):
        """A click on the middle of an accessible object, wherever its window now is."""
        r = self.x.rect(wid)
        if r is not None:
            self.x.click(r[0] + node["rel"][0] + node["rel"][2] // 2, r[1] + node["rel"][1] + node["rel"][3] // 2)

    def plan_answers(self, w, nodes):
        """Plans the right answers of the open boxes of an exercise window, or a click on its
        reward button when that shows (most of the time). False when there is nothing to do."""
        if not nodes:
            return False
        buttons = [n for n in nodes if n["role"] == "push button"]
        reward = [n for n in buttons if n["description"].strip() and n["description"].strip() not in EXERCISE_BUTTONS]
        if reward and self.rng.random() < P_REWARD:
            button = reward[0]
            self.rewards += 1
            self.buttons[(w.title, button["description"])] += 1
            self.plan.append((w.id, w.title, "reward button %r" % button["description"],
                              lambda b=button: self.click_rel(w.id, b), 1))
            return True
        boxes = flows.Exercise.boxes(nodes)
        if len(boxes) != 9:
            return False
        planned = False
        ex = flows.Exercise(self.s, None, None, None)
        for tokens, box in ex.problems(nodes):
            if box["text"] != "":
                continue
            try:
                answer = str(flows.solve(tokens))
            except (ValueError, KeyError, IndexError):
                continue
            self.plan.append((w.id, w.title, "click box of %s" % "".join(tokens),
                              lambda b=box: self.click_rel(w.id, b), 1))
            self.plan.append((w.id, w.title, "type %s" % answer, lambda a=answer: self.x.type(a), len(answer)))
            self.plan.append((w.id, w.title, "key Return", lambda: self.x.key("Return"), 1))
            self.rounds += 1
            planned = True
        return planned

    def plan_button(self, w, nodes):
        """Plans a click on the push button of w that has been clicked least so far."""
        buttons = [n for n in nodes if n["role"] == "push button"]
        if not buttons:
            return False

        def key(n):
            return (w.title, n["name"] or n["description"])

        # The report card's OK ends the program (it is started again), losing the exercises'
        # progress towards their rewards: it is pressed only now and then.
        if w.title == flows.CARD and self.rng.random() < 0.8:
            return False
        least = min(self.buttons[key(n)] for n in buttons)
        button = self.rng.choice([n for n in buttons if self.buttons[key(n)] == least])
        self.buttons[key(button)] += 1
        self.plan.append((w.id, w.title, "button %r" % (key(button)[1],),
                          lambda b=button: self.click_rel(w.id, b), 1))
        return True

    # --- events
    def press(self, w, key, what, hold=0.0):
        self.note("%s %s to %r%s" % (what, key, w.title, " for %.2f s" % hold if hold else ""))
        self.count(w.title, wid=w.id)

        def action():
            self.x.activate(w.id)
            self.x.key(key, hold)
        self.safe(action)

    def point_in(self, w):
        """A random screen point on the part of the window that is on the screen."""
        x, y, ww, hh = w.rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = max(min(x + ww, SCREEN[0]), x0 + 1), max(min(y + hh, SCREEN[1]), y0 + 1)
        return self.rng.randrange(x0, x1), self.rng.randrange(y0, y1)

    def click_in(self, w):
        p = self.point_in(w)
        button = self.rng.choice((1, 1, 1, 1, 3, 2))
        self.note("click %r at %r button %d" % (w.title, p, button))
        self.count(w.title, wid=w.id)
        self.safe(lambda: self.x.click(p[0], p[1], button))

    def safe(self, action):
        # Windows come and go between choosing and acting: a failed call is no finding.
        try:
            action()
        except (kvx.E2EError, OSError) as e:
            self.note("  (%s)" % e)

    # --- the end of one life
    def exited(self, app):
        self.x.release_all()
        self.drop_reading()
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
        self.x.release_all()
        self.drop_reading()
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
