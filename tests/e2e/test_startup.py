"""Start-up: the display check's message box, and the main menu's place and shape."""
import re
import sys
import unittest

import kvx

MENU = "Kvadrik Menu"
BOX_TITLE = "Grafické nastavenie"
MENU_SIZE = (248, 285)
# The menu's outline leaves these columns and rows of its window to the screen behind it.
OUTLINE_EXTENTS = (0, 0, 241, 276)

MENU_TEXTS = [
    "1.....20", "1.....200", "A x B", "A : B", "1......X", "1.........X", "1..........?",
    "V Y S V E D Č E N I E",
    "1+1 = ?  6 - 2 = ?...", "10+25 = ?   37-15 = ?...", "2 x 4 = ?   6 x 5 = ? ...",
    "4 : 2 = ?   8 : 4 = ?...", "1+1-2+8 - 11 = ?...", "(1+25) - (11-2) + 9 = ?...",
    "1 + ? = 5     12 - ? = 2...",
]


def display_message(width, height):
    return ("Váš monitor je teraz nastavený v grafickom zobrazení na hodnotu  %d *  %d\r\n"
            "Pre tento program odporúčam nastavenie na 1024 * 768" % (width, height))


def same_text(shown, expected):
    # Accessible text may carry the line break as LF alone.
    return shown.replace("\r\n", "\n") == expected.replace("\r\n", "\n")


class Startup(unittest.TestCase):
    def check_menu(self, s, app, screen):
        menu = s.wait_window(title=MENU, pid=app.pid)
        want = ((screen[0] - MENU_SIZE[0]) // 2, (screen[1] - MENU_SIZE[1]) // 2)
        try:
            kvx.wait_for(lambda: menu.geometry()[:2] == want, 5, what="the menu centred")
        except kvx.E2EError:
            pass
        x, y, w, h = menu.geometry()
        self.assertEqual((w, h), MENU_SIZE)
        self.assertEqual((x, y), want, "menu not centred")
        self.assertEqual(menu.shape_extents(), OUTLINE_EXTENTS, "menu has no window shape")
        # A press lands on the menu inside its outline and on the screen behind it outside.
        root = s.root_id()
        self.assertEqual(s.pointer_window(x + 120, y + 140), menu.id)
        self.assertEqual(s.pointer_window(x + 5, y + 150), menu.id)
        for rel in ((244, 140), (120, 281), (246, 283), (243, 2)):
            self.assertEqual(s.pointer_window(x + rel[0], y + rel[1]), root, "point %r" % (rel,))
        return menu

    def test_1024x768_no_message_and_centred_shaped_menu(self):
        with kvx.Session("startup_1024x768", size=(1024, 768), a11y=True) as s:
            app = s.start_app()
            menu = self.check_menu(s, app, (1024, 768))
            self.assertEqual([w.id for w in app.windows()], [menu.id], "other windows shown")
            self.assertEqual(s.windows(title=BOX_TITLE), [])
            nodes = s.wait_a11y(app.pid, lambda ns: any(n["role"] == "push button" for n in ns),
                                what="the menu's buttons on the accessibility bus")
            self.assertFalse([n for n in nodes if n["role"] in ("alert", "dialog")])
            names = [n["name"] for n in nodes]
            for text in MENU_TEXTS:
                self.assertIn(text, names)
            menu.screenshot("menu")
            s.screenshot("screen")

    def test_800x600_message_then_menu(self):
        with kvx.Session("startup_800x600", size=(800, 600), a11y=True) as s:
            app = s.start_app()
            box = s.wait_window(title=BOX_TITLE, pid=app.pid)
            # The menu comes only after the box is answered.
            self.assertEqual(s.windows(title=MENU, pid=app.pid), [])
            nodes = s.wait_a11y(app.pid, lambda ns: any(n["role"] == "label" for n in ns),
                                what="the message text on the accessibility bus")
            labels = [n for n in nodes if n["role"] == "label"]
            self.assertTrue(any(same_text(n["name"], display_message(800, 600)) for n in labels),
                            [n["name"] for n in labels])
            box.screenshot("message")
            box.key("Return")
            box.wait_gone()
            self.check_menu(s, app, (800, 600))
            self.assertEqual(s.windows(title=BOX_TITLE), [])
            s.screenshot("menu")


if __name__ == "__main__":
    kvx.main()
