"""The seven exercise windows: each opens from its menu button, one round answered right with real
key presses gives the grade "1" and shows its reward button, and the report card then shows seven
grades "1"."""
import unittest

import flows
import kvx

SCREEN = (1024, 768)
BOOK = (536, 501)


class Exercises(unittest.TestCase):
    def check_fresh(self, ex, nodes):
        x, y, w, h = ex.window.geometry()
        self.assertEqual((w, h), BOOK, ex.form)
        self.assertEqual((x, y), ((SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2), "%s not centred" % ex.form)
        self.assertIsNotNone(ex.window.shape_extents(), "%s has no window shape" % ex.form)
        self.assertEqual(ex.grade(nodes), "", ex.form)
        self.assertEqual(ex.counts(nodes), ("0", "0"), ex.form)
        self.assertIsNone(ex.reward(nodes), "%s shows its reward before any answer" % ex.form)

    def test_a_right_round_in_every_exercise_then_seven_ones(self):
        with kvx.Session("exercises_all_seven", size=SCREEN, a11y=True) as s:
            app, menu = flows.start(s)
            for form in flows.FORMS:
                with self.subTest(form=form.name):
                    ex = flows.open_exercise(s, app, menu, form)
                    self.assertEqual(s.windows(title=flows.MENU, pid=app.pid), [], "menu still shown")
                    s.wait_window(title=flows.CLOCK, pid=app.pid)
                    nodes = ex.wait_round()
                    self.check_fresh(ex, nodes)
                    ex.window.screenshot("%d_%s_opened" % (flows.FORMS.index(form) + 1, form.name))
                    rows, answers = ex.answer_round(nodes)
                    nodes = ex.wait_graded("1", 9, 0)
                    reward = ex.reward(nodes)
                    self.assertIsNotNone(reward, "%s: no reward button at 100 %%" % form)
                    ex.window.screenshot("%d_%s_graded" % (flows.FORMS.index(form) + 1, form.name))
                    menu = ex.back_to_menu()
            card, nodes = flows.open_report_card(s, app, menu)
            card.screenshot("report_card")
            self.assertEqual(flows.card_grades(nodes), {f.name: "1" for f in flows.FORMS})
            self.assertEqual([w.title() for w in app.windows()], [flows.CARD], "only the report card stays")
            flows.click_button(s, app, "OK")
            self.assertEqual(app.wait_exit(30), 0)


class Problems(unittest.TestCase):
    """The reading of the problems the tests above rely on."""

    def test_solve(self):
        cases = [
            (["8", " : ", "4", "?"], 2),
            (["6", " x ", "7", "?"], 42),
            (["40", " - ", "5", "?"], 35),
            (["12 -  7 -  3 + 5+2", "?"], 9),
            (["(12 + 30) -  (5 + 7)+3", "?"], 33),
            (["3", " + ", "?", "6"], 3),
            (["?", " - ", "2", "5"], 7),
            (["0", " + ", "?", "9"], 9),
            (["7", " - ", "?", "5"], 2),
        ]
        for tokens, want in cases:
            with self.subTest(tokens=tokens):
                self.assertEqual(flows.solve(tokens), want)
        for bad in (["7 : 2", "?"], ["import os", "?"], ["1", "?", "2", "3"]):
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                flows.solve(bad)


if __name__ == "__main__":
    kvx.main()
