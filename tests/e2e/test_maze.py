"""The maze from the small sums' reward button: the shipped maze opens, the arrow keys walk the
green figure (what the window shows changes), the finish asks about another game; without the maze
file the child gets a message and the small-sums window goes on working."""
import collections
import os
import shutil
import tempfile
import unittest

import flows
import kvx

MAZE = "Kvadrik - hra Bludisko"
WON_TITLE = " Koniec Hry "
CELL = 20
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "bludisko.txt")
WALL, PATH, FINISH = (128, 128, 128), (255, 255, 255), (255, 255, 0)
KEYS = {(0, -1): "Left", (0, 1): "Right", (-1, 0): "Up", (1, 0): "Down"}


def read_maze(path=SOURCE):
    """(rows, cols, open cells, start, finish) of a plain ASCII maze file, cells 1-based."""
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    rows, cols = (int(v) for v in lines[0].replace(",", " ").split())
    cells, start, finish = set(), None, None
    for r in range(1, rows + 1):
        line = lines[r]
        for c in range(1, cols + 1):
            ch = line[c - 1] if c <= len(line) else " "
            if ch != "#":
                cells.add((r, c))
            if ch in "sS":
                start = (r, c)
            elif ch in "fF":
                finish = (r, c)
    return rows, cols, cells, start, finish


def shortest_way(cells, start, finish):
    """The arrow keys of a shortest walk from start to finish."""
    before = {start: None}
    todo = collections.deque([start])
    while todo:
        cell = todo.popleft()
        if cell == finish:
            break
        for (dr, dc) in KEYS:
            n = (cell[0] + dr, cell[1] + dc)
            if n in cells and n not in before:
                before[n] = cell
                todo.append(n)
    keys, cell = [], finish
    while before[cell] is not None:
        prev = before[cell]
        keys.append(KEYS[(cell[0] - prev[0], cell[1] - prev[1])])
        cell = prev
    return keys[::-1]


def centre(cell):
    return (cell[1] - 1) * CELL + CELL // 2, (cell[0] - 1) * CELL + CELL // 2


def greenish(rgb):
    r, g, b = rgb
    return g > r + 40 and g > b + 40


def program_in(folder):
    """A copy of the program, with its animated book, in `folder`; its path."""
    binary = os.path.join(folder, "kvadrik")
    shutil.copy2(kvx.default_binary(), binary)
    ani = os.path.join(os.path.dirname(kvx.default_binary()), "kniha.ANI")
    if os.path.exists(ani):
        shutil.copy2(ani, folder)
    return binary


def reach_reward(s, app, menu):
    """Opens the small sums, answers a round right and returns the exercise and its reward."""
    sums = flows.open_exercise(s, app, menu, flows.FORM["Malá"])
    return sums, sums.earn_reward()


class Maze(unittest.TestCase):
    def pixels(self, s, window):
        """The window's inner area as an image."""
        x, y, w, h = window.geometry()
        return s.grab().crop(x, y, w, h)

    def test_reward_opens_the_maze_and_the_arrows_walk_to_the_finish(self):
        rows, cols, cells, start, finish = read_maze()
        way = shortest_way(cells, start, finish)
        self.assertGreater(len(way), 4)
        with kvx.Session("maze_from_small_sums", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            sums, reward = reach_reward(s, app, menu)
            flows.click_node(s, reward)
            maze = s.wait_window(title=MAZE, pid=app.pid)
            self.assertTrue(sums.window.is_viewable(), "the small-sums window closed")
            kvx.wait_for(lambda: maze.geometry()[2:] == (cols * CELL, rows * CELL), 10,
                         what="the maze window sized to %d x %d cells" % (cols, rows))
            flows.wait_painted(s, maze)
            maze.screenshot("1_start")

            img = self.pixels(s, maze)
            self.assertEqual(img.pixel(*centre(finish)), FINISH)
            self.assertEqual(img.pixel(1, 1), WALL)
            self.assertTrue(greenish(img.pixel(*centre(start))), "no figure on the start")

            # A few steps of the way: the figure leaves the start and stands on its new cell.
            maze.key(*way[:3])
            cell = start
            for k in way[:3]:
                dr, dc = next(d for d, name in KEYS.items() if name == k)
                cell = (cell[0] + dr, cell[1] + dc)
            kvx.wait_for(lambda: greenish(self.pixels(s, maze).pixel(*centre(cell))), 10,
                         what="the figure three steps on")
            after = self.pixels(s, maze)
            maze.screenshot("2_three_steps")
            self.assertNotEqual(after.rgb, img.rgb, "the window looks the same after the arrow keys")
            self.assertEqual(after.pixel(*centre(start)), PATH, "the start was not cleared")

            # The rest of the way to the finish, then No: the maze closes, the exercise stays.
            maze.key(*way[3:])
            box = s.wait_window(title=WON_TITLE, pid=app.pid)
            texts = s.a11y_texts(app.pid, "label")
            self.assertTrue(any(t.startswith("Zvíťazil si  za ") and t.replace("\r\n", "\n").endswith(
                " sekúnd.\nChceš hrať znova?") for t in texts), texts)
            self.assertTrue(greenish(self.pixels(s, maze).pixel(*centre(finish))), "no figure on the finish")
            s.screenshot("3_finish")
            s.click_a11y(app.pid, "Nie")
            box.wait_gone()
            maze.wait_gone()
            self.assertTrue(sums.window.is_viewable())
            self.assertTrue(app.running())

    def test_missing_maze_file_gives_a_message_and_the_sums_go_on(self):
        folder = tempfile.mkdtemp(prefix="kvadrik-maze-e2e-")
        try:
            # The program alone in a folder of its own: no bludisko.txt beside it.
            binary = program_in(folder)
            with kvx.Session("maze_missing_file", size=(1024, 768), a11y=True) as s:
                app = s.start_app(binary=binary)
                menu = flows.wait_menu(s, app)
                sums, reward = reach_reward(s, app, menu)
                flows.click_node(s, reward)
                box = s.wait_window(title=MAZE, pid=app.pid)
                texts = s.a11y_texts(app.pid, "label")
                message = [t for t in texts if t.startswith("Bludisko sa nedá otvoriť.")]
                self.assertTrue(message, texts)
                self.assertIn("Súbor s bludiskom sa nenašiel.", message[0])
                self.assertIn(os.path.join(folder, "bludisko.txt"), message[0])
                s.screenshot("1_message")
                s.click_a11y(app.pid, "OK")
                box.wait_gone()
                s.wait_no_window(title=MAZE, pid=app.pid)

                # The small sums take the next round's answers as before.
                nodes = sums.wait_round()
                rows = sums.problems(nodes)
                flows.click_node(s, rows[0][1])
                sums.answer(str(flows.solve(rows[0][0])))
                sums.wait(lambda ns: sums.counts(ns) == ("10", "0"), "the tenth right answer counted")
                self.assertTrue(app.running())
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    kvx.main()
