"""How the program ends: the X server going away under an exercise window, the clock and a
message box (as at a logout), and the termination signals. Every way out ends the process with
its own exit status, never with a signal."""
import signal
import unittest

import flows
import kvx

X_KILL_ROUNDS = 10
CRASH_MARKS = ("Segmentation fault", "core dumped", "Aborted", "terminate called", "QWidget: Must construct",
               "QPixmap: Must construct")


def x_server(s):
    return next(p for name, p in s.procs if name == "Xvfb")


def box_over_exercise(s):
    """Starts the program and opens the small sums with their clock and the empty-answer box."""
    app, menu = flows.start(s)
    ex = flows.open_exercise(s, app, menu, flows.FORM["Malá"])
    s.wait_window(title=flows.CLOCK, pid=app.pid)
    nodes = ex.wait_round()
    flows.click_node(s, ex.boxes(nodes)[0])
    ex.answer("")
    box = s.wait_window(title=flows.EMPTY_BOX_TITLE, pid=app.pid)
    return app, ex, box


class Shutdown(unittest.TestCase):
    def assert_ended(self, app, status, what):
        code = app.wait_exit(30)
        log = app.log()
        self.assertGreaterEqual(code, 0, "%s: killed by signal %d\n%s" % (what, -code, log[-3000:]))
        self.assertEqual(code, status, "%s: exit status\n%s" % (what, log[-3000:]))
        for mark in CRASH_MARKS:
            self.assertNotIn(mark, log, what)

    def test_x_server_killed_under_windows_and_a_box_ten_times(self):
        for i in range(X_KILL_ROUNDS):
            with kvx.Session("shutdown_x_killed_%d" % i, size=(1024, 768), a11y=True) as s:
                app, _, _ = box_over_exercise(s)
                x = x_server(s)
                x.kill()
                x.wait(10)
                # Qt ends the program with status 1 when its display is gone.
                self.assert_ended(app, 1, "round %d" % (i + 1))

    def test_termination_signals_end_with_their_status(self):
        for sig, where in ((signal.SIGTERM, "box"), (signal.SIGINT, "menu"), (signal.SIGHUP, "box")):
            with kvx.Session("shutdown_%s_%s" % (sig.name, where), size=(1024, 768), a11y=True) as s:
                if where == "box":
                    app, _, _ = box_over_exercise(s)
                else:
                    app, _ = flows.start(s)
                app.proc.send_signal(sig)
                self.assert_ended(app, 128 + sig, "%s at the %s" % (sig.name, where))
                self.assertTrue(x_server(s).poll() is None)


if __name__ == "__main__":
    kvx.main()
