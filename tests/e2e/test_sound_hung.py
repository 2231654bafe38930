"""A sound server that hangs never keeps the program from ending: a PulseAudio server of the test's
own frozen (SIGSTOP) after the program's output has closed, then one more sound, whose open waits
for the server for ever; and a socket that takes the connection and never answers. Each way out
(a termination signal, the report card's OK, the display going away) still ends the program at
once, with its usual status. The program keeps answering meanwhile."""
import os
import signal
import socket
import threading
import time
import unittest

import flows
import kvx
import pulse
import test_puzzle
import test_sound
import xping

# Before, a program in this state did not end at all; a second is what it takes now, with room to
# spare on a busy machine.
WITHIN = 5.0


class MuteServer:
    """A socket that accepts every connection and never says a word."""

    def __init__(self, path):
        self.path = path
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(path)
        self.sock.listen(8)
        self.conns = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.conns.append(conn)

    def close(self):
        for c in self.conns:
            c.close()
        self.sock.close()


class HungServer(unittest.TestCase):
    def assert_ends(self, app, end, status, what):
        t = time.monotonic()
        end()
        code = app.wait_exit(30)
        took = time.monotonic() - t
        print("%s: ended in %.2f s with status %d" % (what, took, code))
        self.assertEqual(code, status, "%s\n%s" % (what, app.log()[-3000:]))
        self.assertLess(took, WITHIN, what)

    def puzzle_waiting_for_a_frozen_server(self, s):
        """The puzzle on a private server, heard once, its output closed for the silence; then the
        server frozen and a tile moved, so that the program waits for it to open an output."""
        server = pulse.PrivatePulse(s)
        app, game = test_sound.open_puzzle(s, server)
        self.shuffle_heard(s, app, server.record())
        kvx.wait_for(lambda: server.streams(app.pid) == [], 10, interval=0.2,
                     what="the program's stream to leave the server")
        os.kill(server.proc.pid, signal.SIGSTOP)
        board = test_puzzle.wait_tiles(s, app, game, lambda b: len(b) == 15, "the board")
        flows.click_screen(s, *test_puzzle.centre(board[test_sound.tile_beside_blank(board)]))
        self.answers(s, game)
        return server, app, game

    def shuffle_heard(self, s, app, rec):
        """Shuffles the puzzle and waits until its trill is heard; then stops the recording."""
        button = s.a11y_find(app.pid, "Zamiešať", "push button")
        t = time.monotonic()
        flows.click_node(s, button)
        self.assertIsNotNone(rec.onset_after(t, within=10.0), "the shuffle is not heard")
        rec.stop()

    def answers(self, s, window):
        pinger = xping.Pinger(s.display)
        try:
            self.assertTrue(pinger.ping(window.id, timeout=10), "the window thread does not answer")
        finally:
            pinger.close()

    def test_a_frozen_server_and_a_termination_signal(self):
        with kvx.Session("sound_hung_signal", size=(1024, 768), a11y=True) as s:
            server, app, _ = self.puzzle_waiting_for_a_frozen_server(s)
            try:
                self.assert_ends(app, lambda: app.proc.send_signal(signal.SIGTERM), 128 + signal.SIGTERM,
                                 "SIGTERM with the sound server frozen")
            finally:
                os.kill(server.proc.pid, signal.SIGCONT)

    def test_a_frozen_server_and_the_report_card(self):
        with kvx.Session("sound_hung_report", size=(1024, 768), a11y=True) as s:
            server = pulse.PrivatePulse(s)
            app, menu = flows.start(s, env=server.env())
            ex = flows.open_exercise(s, app, menu, flows.FORM["Násobilka"])
            flows.click_node(s, ex.earn_reward())
            game = s.wait_window(title=test_puzzle.CAPTION, pid=app.pid)
            test_puzzle.wait_tiles(s, app, game, lambda b: len(b) == 15, "the 4 x 4 board")
            self.shuffle_heard(s, app, server.record())
            kvx.wait_for(lambda: server.streams(app.pid) == [], 10, interval=0.2,
                         what="the program's stream to leave the server")
            os.kill(server.proc.pid, signal.SIGSTOP)
            try:
                flows.click_button(s, app, "Nová hra")  # its sound waits for the frozen server
                self.answers(s, game)
                menu = ex.back_to_menu()
                flows.open_report_card(s, app, menu)
                ok = s.a11y_find(app.pid, "OK", "push button")
                self.assert_ends(app, lambda: flows.click_node(s, ok), 0,
                                 "the report card's OK with the sound server frozen")
            finally:
                os.kill(server.proc.pid, signal.SIGCONT)

    def test_a_frozen_server_and_the_display_gone(self):
        with kvx.Session("sound_hung_display", size=(1024, 768), a11y=True) as s:
            server, app, _ = self.puzzle_waiting_for_a_frozen_server(s)
            x = next(p for name, p in s.procs if name == "Xvfb")
            try:
                # Qt ends the program with status 1 when its display is gone.
                self.assert_ends(app, x.kill, 1, "the display gone with the sound server frozen")
            finally:
                os.kill(server.proc.pid, signal.SIGCONT)

    def test_a_server_that_never_answers(self):
        with kvx.Session("sound_mute_server", size=(1024, 768), a11y=True) as s:
            path = os.path.join(s.tmp, "mute-pulse")
            mute = MuteServer(path)
            try:
                app, menu = flows.start(s, env={"PULSE_SERVER": "unix:" + path})
                ex = flows.open_exercise(s, app, menu, flows.FORM["Násobilka"])
                flows.click_node(s, ex.earn_reward())
                game = s.wait_window(title=test_puzzle.CAPTION, pid=app.pid)
                test_puzzle.wait_tiles(s, app, game, lambda b: len(b) == 15, "the 4 x 4 board")
                flows.click_button(s, app, "Zamiešať")
                kvx.wait_for(lambda: mute.conns, 10, what="the program to call the sound server")
                self.answers(s, game)
                self.assert_ends(app, lambda: app.proc.send_signal(signal.SIGTERM), 128 + signal.SIGTERM,
                                 "SIGTERM with a sound server that never answers")
            finally:
                mute.close()


if __name__ == "__main__":
    kvx.main()
