"""Dragging the main menu by its background, with a window manager and without one."""
import time
import unittest

import kvx

MENU = "Kvadrik Menu"
BACKGROUND = (5, 150)
# Label2, the first sample label: twips (1440, 360), 1695 x 255.
LABEL = (kvx.twips(1440) + kvx.twips(1695) // 2, kvx.twips(360) + kvx.twips(255) // 2)
MOVE = (60, 40)


class Drag(unittest.TestCase):
    def run_drags(self, name, wm):
        with kvx.Session(name, size=(1024, 768), wm=wm) as s:
            app = s.start_app()
            menu = s.wait_window(title=MENU, pid=app.pid)
            kvx.wait_for(menu.is_viewable, 10, what="the menu to be viewable")
            x, y, _, _ = menu.geometry()
            menu.drag(LABEL, (LABEL[0] + MOVE[0], LABEL[1] + MOVE[1]))
            time.sleep(0.3)
            self.assertEqual(menu.geometry()[:2], (x, y), "a press on a label moved the menu")
            for button in (1, 2, 3):
                with self.subTest(button=button):
                    x, y, _, _ = menu.geometry()
                    want = (x + MOVE[0], y + MOVE[1])
                    menu.drag(BACKGROUND, (BACKGROUND[0] + MOVE[0], BACKGROUND[1] + MOVE[1]), button,
                              until=lambda: menu.geometry()[:2] == want)
                    try:
                        kvx.wait_for(lambda: menu.geometry()[:2] == want, 5,
                                     what="the menu to move to %r" % (want,))
                    except kvx.E2EError:
                        self.fail("button %d: the menu is at %r, not %r" % (button, menu.geometry()[:2], want))
                    # Once the button is up the menu stays where it was dropped.
                    menu.move_pointer(BACKGROUND[0] + 2 * MOVE[0], BACKGROUND[1] + 2 * MOVE[1])
                    menu.move_pointer(BACKGROUND[0] + 30, BACKGROUND[1] - 30)
                    time.sleep(0.3)  # a late move would show by now
                    self.assertEqual(menu.geometry()[:2], want, "button %d: the menu follows the pointer "
                                     "after the button was released" % button)
            menu.screenshot("moved")

            self.assertTrue(app.running())

    def test_drag_without_window_manager(self):
        self.run_drags("drag_no_wm", None)

    def test_click_on_background_does_not_pick_the_window_up(self):
        # A window manager that gets the move request after a quick click has been released must
        # not carry the menu to wherever the next click lands.
        with kvx.Session("click_openbox", size=(1024, 768), wm="openbox") as s:
            app = s.start_app()
            menu = s.wait_window(title=MENU, pid=app.pid)
            kvx.wait_for(menu.is_viewable, 10, what="the menu to be viewable")
            where = menu.geometry()[:2]
            for _ in range(3):
                menu.click(*BACKGROUND)
                s.click_screen(900, 700)
                time.sleep(0.3)
                self.assertEqual(menu.geometry()[:2], where)
            self.assertTrue(app.running())

    def test_drag_with_openbox(self):
        self.run_drags("drag_openbox", "openbox")


if __name__ == "__main__":
    kvx.main()
