"""The report card of a run without exercises, its OK ending the program, and the floating clock
beside an exercise: its place, its shape and the question a click on its face asks."""
import unittest

import flows
import kvx

SCREEN = (1024, 768)
CARD_SIZE = (357, 458)          # client area 5355 x 6870 twips
CLOCK_PICTURE = (239, 190)
FACE = (120, 60)                # a point on the clock's face, away from the elapsed-time labels
OUTSIDE_OUTLINE = (2, 2)        # the window's corner, outside the alarm clock's outline
HIDE_QUESTION = "Schovať hodiny?"


class ReportCard(unittest.TestCase):
    def test_no_exercise_shows_seven_zeros_and_ok_ends_the_program(self):
        with kvx.Session("report_zeros", size=SCREEN, a11y=True) as s:
            app, menu = flows.start(s)
            card, nodes = flows.open_report_card(s, app, menu)
            flows.wait_painted(s, card)
            card.screenshot("report_card")
            self.assertEqual(flows.card_grades(nodes), {f.name: "0" for f in flows.FORMS})
            x, y, w, h = card.geometry()
            self.assertEqual((w, h), CARD_SIZE)
            self.assertEqual((x, y), ((SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2), "report card not centred")
            self.assertEqual([win.title() for win in app.windows()], [flows.CARD], "the menu is still shown")
            flows.click_button(s, app, "OK")
            self.assertEqual(app.wait_exit(30), 0)


class Clock(unittest.TestCase):
    def open_clock(self, s, name):
        app, menu = flows.start(s)
        ex = flows.open_exercise(s, app, menu, flows.FORM["Delenie"])
        clock = s.wait_window(title=flows.CLOCK, pid=app.pid)
        flows.wait_painted(s, clock)
        clock.screenshot(name)
        return app, ex, clock

    def ask(self, s, app, clock):
        """Clicks the face; returns the question box once its text is on the accessibility bus."""
        flows.click(s, clock, *FACE)
        nodes = s.wait_a11y(app.pid, lambda ns: any(n["role"] == "label" and n["name"] == HIDE_QUESTION
                                                    and n["path"][1:2] == [flows.CLOCK] for n in ns),
                            what="the question %r" % HIDE_QUESTION)
        alerts = [n for n in nodes if n["role"] in ("alert", "dialog") and n["name"] == flows.CLOCK]
        self.assertEqual(len(alerts), 1, "the question box is not titled %r" % flows.CLOCK)
        boxes = kvx.wait_for(lambda: [w for w in s.windows(title=flows.CLOCK, pid=app.pid) if w.id != clock.id],
                             10, what="the question box's window")
        self.assertEqual(len(boxes), 1)
        return boxes[0], nodes

    def test_top_left_shaped_and_hidden_only_on_yes(self):
        with kvx.Session("clock_question", size=SCREEN, a11y=True) as s:
            app, ex, clock = self.open_clock(s, "1_clock")
            x, y, w, h = clock.geometry()
            self.assertEqual((x, y), (0, 0), "the clock is not at the screen's top-left")
            shape = clock.shape_extents()
            self.assertIsNotNone(shape, "the clock has no window shape")
            sx, sy, sw, sh = shape
            self.assertTrue(sx >= 0 and sy >= 0 and sx + sw <= CLOCK_PICTURE[0] and sy + sh <= CLOCK_PICTURE[1],
                            "shape %r outside the clock picture" % (shape,))
            self.assertNotEqual(shape, (0, 0, w, h), "the shape is the window's rectangle")
            self.assertEqual(s.pointer_window(*OUTSIDE_OUTLINE), s.root_id(), "the corner is not cut away")
            self.assertEqual(s.pointer_window(*FACE), clock.id)

            # No (Escape) keeps the clock.
            box, _ = self.ask(s, app, clock)
            box.screenshot("2_question")
            box.key("Escape")
            box.wait_gone()
            self.assertTrue(clock.is_viewable(), "No hid the clock")
            self.assertEqual(clock.geometry()[:2], (0, 0))

            # Yes (Enter, the default button) takes it away; the exercise stays.
            box, _ = self.ask(s, app, clock)
            box.key("Return")
            box.wait_gone()
            clock.wait_gone()
            self.assertEqual(s.windows(title=flows.CLOCK, pid=app.pid), [])
            self.assertTrue(ex.window.is_viewable(), "the exercise went with the clock")
            ex.wait_round()
            s.screenshot("3_clock_hidden")
            self.assertTrue(app.running())

    def test_question_buttons_speak_slovak(self):
        with kvx.Session("clock_buttons", size=SCREEN, a11y=True) as s:
            app, _, clock = self.open_clock(s, "clock")
            box, nodes = self.ask(s, app, clock)
            buttons = sorted(n["name"] for n in nodes if n["role"] == "push button"
                             and n["path"][1:2] == [flows.CLOCK])
            box.screenshot("question")
            self.assertEqual(buttons, ["Nie", "Áno"])


if __name__ == "__main__":
    kvx.main()
