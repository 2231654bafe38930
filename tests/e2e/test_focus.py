"""Keyboard focus with real keys: the menu's Tab order, and where the focus goes after an answer box
locks (the next open box, else the first box if it is open, else nowhere, so that a Space presses
no button)."""
import time
import unittest

import flows
import kvx

DIVISION = flows.FORM["Delenie"]


class Focus(unittest.TestCase):
    def open_by_keys(self, s, app, menu, tabs):
        """Gives the fresh menu the focus, presses Tab `tabs` times and then Space."""
        menu.focus()
        s.key(*(["Tab"] * tabs))
        s.key("space")

    def test_tab_order_of_the_menu(self):
        with kvx.Session("focus_menu_tabs", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            # Command1, Command2, Command3, then the division button fourth.
            self.open_by_keys(s, app, menu, 3)
            window = s.wait_window(title=flows.EXERCISE, pid=app.pid)
            ex = flows.Exercise(s, app, DIVISION, window)
            rows = ex.problems(ex.wait_round())
            self.assertTrue(all(tokens[1] == " : " for tokens, _ in rows), rows)
            window.screenshot("1_division_by_keys")

            # Back on a fresh menu, the report card comes fifth.
            menu = ex.back_to_menu()
            self.open_by_keys(s, app, menu, 4)
            card = s.wait_window(title=flows.CARD, pid=app.pid)
            flows.wait_painted(s, card)
            card.screenshot("2_report_card_by_keys")

    def test_focus_after_a_box_locks(self):
        with kvx.Session("focus_after_answers", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            ex = flows.open_exercise(s, app, menu, DIVISION)
            rows = ex.problems(ex.wait_round())
            answers = [str(flows.solve(tokens)) for tokens, _ in rows]

            def answer_by_click(k):
                flows.click_node(s, rows[k - 1][1])
                ex.answer(answers[k - 1])

            def texts():
                return [b["text"] for b in flows.Exercise.boxes(ex.nodes())]

            def wait_texts(want, what):
                found = []

                def check():
                    found[:] = texts()
                    return found == want

                try:
                    kvx.wait_for(check, 10, interval=0.2, what=what)
                except Exception:
                    self.fail("%s: boxes show %r, expected %r" % (what, found, want))

            # Box 5, then box 4: box 5 is locked, so the focus goes back to the first box.
            answer_by_click(5)
            answer_by_click(4)
            ex.window.type("1")
            want = ["1", "", "", answers[3], answers[4], "", "", "", ""]
            wait_texts(want, "the key after box 4 typed into box 1")

            # Box 1 answered (the focus moves on to box 2), then box 3: box 4 and box 1 are locked,
            # so the focus stays with the page and neither a digit nor a Space does anything.
            ex.window.key("BackSpace")
            ex.answer(answers[0])
            answer_by_click(3)
            ex.window.type("9")
            ex.window.key("space")
            time.sleep(1.0)
            want = [answers[0], "", answers[2], answers[3], answers[4], "", "", "", ""]
            wait_texts(want, "nothing typed and no new round after box 3")
            ex.window.screenshot("1_focus_nowhere")

            # The rest, box 9 last, all right. The Space right after box 9 opens no game and starts no
            # round: the next round comes by itself three seconds after box 9, so the boxes are read
            # at once.
            for k in (2, 6, 7, 8):
                answer_by_click(k)
            answer_by_click(9)
            answered = time.monotonic()
            ex.window.key("space")
            shown = texts()
            windows = sorted(w.title() for w in s.windows(pid=app.pid))
            elapsed = time.monotonic() - answered
            if elapsed < 2.5:
                self.assertEqual(shown, answers, "a Space after box 9 started a new round")
            self.assertEqual(windows, sorted([flows.EXERCISE, flows.CLOCK]), "a Space after box 9 opened a window")
            ex.window.screenshot("2_after_box_nine")
            nodes = ex.wait_round()
            self.assertIsNotNone(ex.reward(nodes), "no reward button at 100 %")
            self.assertEqual(ex.counts(nodes), ("9", "0"))


if __name__ == "__main__":
    kvx.main()
