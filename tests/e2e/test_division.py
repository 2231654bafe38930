"""Division from the menu: a round answered right with real key presses, an empty answer and its
message, and the grade on the report card."""
import unittest

import flows
import kvx

DIVISION = flows.FORM["Delenie"]
EMPTY_BOX_TEXT = "Okienko nesmie byť prázdne, alebo obsahovať TEXT!\r\n Vždy zadajte číslo - prosím"
GRADE_AT = (1920, 6720)          # Label39, the running grade
CORRECTION_ROW1_AT = (6000, 360)  # Label4, the right result shown after a wrong answer in row 1
GREEN = (0, 255, 0)              # Label39's back colour for "1"


def same_text(shown, expected):
    return shown.replace("\r\n", "\n") == expected.replace("\r\n", "\n")


class Division(unittest.TestCase):
    def check_problems(self, rows):
        self.assertEqual(len(rows), 9)
        for tokens, _ in rows:
            self.assertEqual(len(tokens), 4, tokens)
            n, op, d, box = tokens
            self.assertEqual((op, box), (" : ", "?"), tokens)
            self.assertTrue(1 <= int(n) <= 10 and int(n) % int(d) == 0, tokens)

    def test_right_round_empty_answer_and_report_card(self):
        with kvx.Session("division_round", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            ex = flows.open_exercise(s, app, menu, DIVISION)
            nodes = ex.wait_round()
            rows = ex.problems(nodes)
            self.check_problems(rows)
            ex.window.screenshot("1_problems")

            # Round 1: nine right answers typed, each box closed with Enter; the focus moves on by itself.
            ex.answer_round(nodes)
            nodes = ex.wait_graded("1", 9, 0)
            reward = ex.reward(nodes)
            self.assertIsNotNone(reward, "the reward button is hidden at 100 %")
            self.assertEqual(reward["rel"][:2], (kvx.twips(4800), kvx.twips(6720)))
            shot = ex.window.screenshot("2_graded")
            grade = flows.at(nodes, GRADE_AT, "label")
            self.assertIsNotNone(grade, "no grade label at its place")
            gx, gy, _, _ = grade["extents"]
            self.assertEqual(s.grab().pixel(gx + 3, gy + 3), GREEN, "grade 1 not on green (%s)" % shot)

            # Round 2 comes by itself; Enter in the empty first box brings the message, and after OK
            # the focus is already in the second box.
            nodes = ex.wait_round()
            rows = ex.problems(nodes)
            self.check_problems(rows)
            ex.window.key("Return")
            box = s.wait_window(title=flows.EMPTY_BOX_TITLE, pid=app.pid)
            s.wait_a11y(app.pid, lambda ns: any(n["role"] == "label" and same_text(n["name"], EMPTY_BOX_TEXT)
                                                for n in ns), what="the empty-box message's text")
            box.screenshot("3_empty_box_message")
            box.key("Return")
            box.wait_gone()
            ex.answer(str(flows.solve(rows[1][0])))
            nodes = ex.wait(lambda ns: ex.counts(ns) == ("10", "1"), "counts 10 right, 1 wrong")
            correction = flows.at(nodes, CORRECTION_ROW1_AT, "label")
            self.assertEqual(correction["name"] if correction else None, str(flows.solve(rows[0][0])))
            self.assertEqual(ex.grade(nodes), "1", "the grade changed before box 9 was answered")
            ex.window.screenshot("4_after_empty_answer")

            menu = ex.back_to_menu()
            self.assertEqual(s.windows(title=flows.CLOCK, pid=app.pid), [], "the clock outlived the exercise")
            card, nodes = flows.open_report_card(s, app, menu)
            card.screenshot("5_report_card")
            want = {f.name: "0" for f in flows.FORMS}
            want["Delenie"] = "1"
            self.assertEqual(flows.card_grades(nodes), want)
            flows.click_button(s, app, "OK")
            self.assertEqual(app.wait_exit(30), 0)


if __name__ == "__main__":
    kvx.main()
