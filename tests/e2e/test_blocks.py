"""Falling blocks from the chained sums' reward button: F2 starts a game whose board changes by
itself, P pauses it with the pause caption, the options switch the sound on and write their file,
F4 closes the window with its game, no process is left behind, and the program runs on."""
import os
import time
import unittest

import flows
import kvx

TITLE = "Kvadrik - hra STAVIX"
PAUSED = "Kvadrik - hra Stavix : Pauza"
OPTIONS = "Konfigurácia STAVIX"
CLIENT = (kvx.twips(4440), kvx.twips(4650))
BOARD = (120, 120, 2460, 4380)          # twips, in the client area
LEVEL_AT = (2730, 4080)


def client_top(game):
    """The client area lies below the menu bar, at the window's bottom."""
    return game.geometry()[3] - CLIENT[1]


def board_pixels(s, game):
    x, y, _, _ = game.geometry()
    top = client_top(game)
    left, upper, w, h = (kvx.twips(v) for v in BOARD)
    return s.grab().crop(x + left + 2, y + top + upper + 2, w - 4, h - 4).rgb


class Blocks(unittest.TestCase):
    def test_reward_game_pause_options_and_close(self):
        with kvx.Session("blocks_from_chained_sums", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            sums = flows.open_exercise(s, app, menu, flows.FORM["Veľkéčísla"])
            flows.click_node(s, sums.earn_reward())

            game = s.wait_window(title=TITLE, pid=app.pid)
            self.assertEqual(game.geometry()[2], CLIENT[0])
            flows.wait_painted(s, game)
            game.screenshot("1_opened")

            # Options: level 3 and sound on, confirmed with Enter; the file lands in the config folder.
            game.key("alt+m")
            time.sleep(0.3)
            s.key("n")
            dialog = s.wait_window(title=OPTIONS, pid=app.pid)
            dialog.type("3")
            s.click_a11y(app.pid, "Zapnúť zvuk", role="check box")
            dialog.key("Return")
            dialog.wait_gone()
            ini = os.path.join(s.tmp, "config", "Kvadrik", "Tumblix32.ini")
            kvx.wait_for(lambda: os.path.exists(ini), 5, what="the option file")
            with open(ini, "rb") as f:
                self.assertEqual(f.read(), b"[Tumblix32]\r\nStarting Level=3\r\nFill Lines=False\r\n"
                                           b"Play Sounds=True\r\nHide Splash=\r\n")

            # F2: the game runs at level 3 and the board changes by itself.
            game.key("F2")
            def level_shown():
                nodes = flows.window_nodes(s, app, game)
                return any(n["role"] == "label" and n["name"] == "3"
                           and abs(n["rel"][1] - (client_top(game) + kvx.twips(LEVEL_AT[1]))) <= 3
                           for n in nodes)
            kvx.wait_for(level_shown, 10, interval=0.2, what="level 3 on the window")
            first = board_pixels(s, game)
            game.screenshot("2_running")
            kvx.wait_for(lambda: board_pixels(s, game) != first, 5, interval=0.1,
                         what="the falling piece to move")
            game.screenshot("3_fallen")

            # P: paused, with the pause caption, and the board stands still.
            game.key("p")
            kvx.wait_for(lambda: game.title() == PAUSED, 5, what="the pause caption")
            still = board_pixels(s, game)
            time.sleep(1.0)
            self.assertEqual(board_pixels(s, game), still, "the board moved during the pause")
            game.screenshot("4_paused")
            game.key("p")
            kvx.wait_for(lambda: game.title() == "Kvadrik - hra Stavix", 5, what="the caption after the pause")

            # F4: the window goes, the game and its tune with it; the program and its other windows stay.
            game.key("F4")
            game.wait_gone()
            self.assertTrue(app.running())
            self.assertTrue(sums.window.is_viewable(), "the chained sums' window closed")
            self.assertEqual(kvx.descendants(app.pid), [], "a process was left behind")
            # (That the tune is closed with the window is checked by the window's tests, which
            # record every music command; under Xvfb nothing can be heard.)
            self.assertEqual(s.windows(pid=app.pid, title=TITLE), [])


if __name__ == "__main__":
    kvx.main()
