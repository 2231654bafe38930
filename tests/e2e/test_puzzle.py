"""The sliding puzzle from the multiplication window's reward button: a press beside the blank
moves a tile, the shuffle starts the clock in the caption, and size 3 lays out its nine places."""
import re
import time
import unittest

import flows
import kvx

CAPTION = "Zavid"
CLOCK = re.compile(r"^Čas: (\d+) s$")


def tiles(s, app, window):
    """{number: (x, y, w, h) on the screen} of the tiles shown in the puzzle window."""
    wx, wy, ww, wh = window.geometry()
    out = {}
    for n in s.a11y_tree(app.pid):
        e = n.get("extents")
        if n["role"] != "push button" or not n["showing"] or not n["name"].isdigit() or not e:
            continue
        x, y, w, h = e
        if w > 0 and wx <= x < wx + ww and wy <= y < wy + wh:
            out[int(n["name"])] = tuple(e)
    return out


def wait_tiles(s, app, window, predicate, what):
    found = {}

    def check():
        found.clear()
        found.update(tiles(s, app, window))
        return predicate(found)

    kvx.wait_for(check, 15, interval=0.2, what=what)
    return found


def centre(extents):
    x, y, w, h = extents
    return x + w // 2, y + h // 2


def window_pixels(s, window):
    x, y, w, h = window.geometry()
    return s.grab().crop(x, y, w, h).rgb


class Puzzle(unittest.TestCase):
    def open_puzzle(self, s):
        app, menu = flows.start(s)
        ex = flows.open_exercise(s, app, menu, flows.FORM["Násobilka"])
        flows.click_node(s, ex.earn_reward())
        game = s.wait_window(title=CAPTION, pid=app.pid)
        return app, game

    def test_reward_opens_the_puzzle_tiles_move_and_the_clock_counts(self):
        with kvx.Session("puzzle_from_multiplication", size=(1024, 768), a11y=True) as s:
            app, game = self.open_puzzle(s)
            board = wait_tiles(s, app, game, lambda t: sorted(t) == list(range(1, 16)),
                               "the ordered 4 x 4 board")
            side = board[1][2]
            self.assertEqual(side, 54)
            for number, (x, y, w, h) in board.items():
                place = number - 1
                self.assertEqual((x - board[1][0], y - board[1][1], w, h),
                                 (place % 4 * side, place // 4 * side, side, side), number)
            flows.wait_painted(s, game)
            game.screenshot("1_ordered")
            before = window_pixels(s, game)

            # Tile 15 stands left of the blank: a press moves it into the corner at once.
            flows.click_screen(s, *centre(board[15]))
            moved = wait_tiles(s, app, game, lambda t: 15 in t and t[15][0] == board[15][0] + side,
                               "tile 15 in the corner")
            self.assertEqual(moved[14], board[14])
            kvx.wait_for(lambda: window_pixels(s, game) != before, 5, what="the moved tile on the screen")
            game.screenshot("2_tile_moved")
            # Back again: in order, the clock never ran, the caption stays.
            flows.click_screen(s, *centre(moved[15]))
            wait_tiles(s, app, game, lambda t: 15 in t and t[15] == board[15], "tile 15 back")
            self.assertEqual(game.title(), CAPTION)

            # The shuffle starts the clock: the caption counts whole seconds, one a second (between
            # two readings, at most one more than the seconds that passed from the start of the first
            # to the end of the second, however long a busy machine takes to read a caption).
            flows.click_button(s, app, "Zamiešať")

            def clock(after=-1):
                t = time.monotonic()
                m = CLOCK.match(game.title() or "")
                return m and int(m.group(1)) > after and (int(m.group(1)), t)

            seconds, read = kvx.wait_for(clock, 5, what="the clock in the caption")
            later, _ = kvx.wait_for(lambda: clock(seconds), 5, what="the clock counting on")
            self.assertLessEqual(later - seconds, time.monotonic() - read + 1)
            s.a11y_find(app.pid, "Nová hra", "push button")
            game.screenshot("3_shuffled")
            self.assertTrue(app.running())

    def test_size_three_lays_out_nine_places(self):
        with kvx.Session("puzzle_size_three", size=(1024, 768), a11y=True) as s:
            app, game = self.open_puzzle(s)
            wait_tiles(s, app, game, lambda t: len(t) == 15, "the 4 x 4 board")
            combo = s.a11y_find(app.pid, "4", "combo box")
            flows.click_node(s, combo)
            time.sleep(0.3)  # the list drops down
            s.key("Up", "Return")
            board = wait_tiles(s, app, game, lambda t: sorted(t) == list(range(1, 9)), "the 3 x 3 board")
            side = 70
            for number, (x, y, w, h) in board.items():
                place = number - 1
                self.assertEqual((x - board[1][0], y - board[1][1], w, h),
                                 (place % 3 * side, place // 3 * side, side, side), number)
            # The ninth place, bottom right, is the blank: a press on tile 8 beside it fills it.
            flows.click_screen(s, *centre(board[8]))
            wait_tiles(s, app, game, lambda t: 8 in t and t[8][0] == board[8][0] + side, "tile 8 in the corner")
            flows.wait_painted(s, game)
            game.screenshot("size_three")
            self.assertEqual(game.title(), CAPTION)


if __name__ == "__main__":
    kvx.main()
