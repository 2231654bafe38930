"""The largest maze the program accepts (1638 x 1638 cells) from the small sums' reward button: its
window lies on the screen, frame and all, shows the figure on the start in its middle, the arrow
keys walk the figure with the part shown following it, and the program answers the window manager
all along. (A maze that fits the screen keeps its own size and place: test_maze.py.)"""
import os
import shutil
import tempfile
import time
import unittest

import flows
import kvx
import xping
from test_maze import MAZE, greenish, program_in, reach_reward

SIDE = 1638
START = (819, 700)
SCREEN = (1024, 768)


def write_maze(path, side, start):
    """Walls all round and on every third cell of every fourth row (the start's row kept open),
    the finish in the far corner."""
    with open(path, "w", encoding="ascii") as f:
        f.write("%d,%d\n" % (side, side))
        for r in range(1, side + 1):
            row = [" "] * side
            for c in range(1, side + 1):
                if r in (1, side) or c in (1, side) or (r % 4 == 0 and c % 3 == 0 and r != start[0]):
                    row[c - 1] = "#"
            if r == start[0]:
                row[start[1] - 1] = "S"
            if r == side - 1:
                row[side - 2] = "F"
            f.write("".join(row) + "\n")


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def frame_extents(window):
    """(left, right, top, bottom) of the window manager's frame."""
    v = window.prop("_NET_FRAME_EXTENTS") or ""
    values = [int(n) for n in v.split("=")[-1].split(",")] if "=" in v else []
    return tuple(values) if len(values) == 4 else (0, 0, 0, 0)


class LargeMaze(unittest.TestCase):
    def test_largest_maze_opens_on_the_screen_and_follows_the_figure(self):
        folder = tempfile.mkdtemp(prefix="kvadrik-maze-large-e2e-")
        try:
            # The program in a folder of its own, with the largest maze beside it.
            binary = program_in(folder)
            write_maze(os.path.join(folder, "bludisko.txt"), SIDE, START)
            with kvx.Session("maze_largest", size=SCREEN, wm="openbox", a11y=True) as s:
                app = s.start_app(binary=binary)
                menu = flows.wait_menu(s, app)
                sums, reward = reach_reward(s, app, menu)
                usual = resident_mb(app.pid)
                t0 = time.monotonic()
                flows.click_node(s, reward)
                maze = s.wait_window(title=MAZE, pid=app.pid, timeout=120)
                flows.wait_painted(s, maze, timeout=120)
                # Figures for the record; the goals are measured in bench/.
                print("largest maze: drawn %.2f s after the click, %.1f MB above the usual %.1f MB"
                      % (time.monotonic() - t0, resident_mb(app.pid) - usual, usual))
                maze.screenshot("1_opened")

                x, y, w, h = maze.geometry()
                left, right, top, bottom = frame_extents(maze)
                self.assertGreaterEqual(x - left, 0, "the frame reaches off the screen's left")
                self.assertGreaterEqual(y - top, 0, "the frame reaches off the screen's top")
                self.assertLessEqual(x + w + right, SCREEN[0], "the frame reaches off the screen's right")
                self.assertLessEqual(y + h + bottom, SCREEN[1], "the frame reaches off the screen's bottom")

                # The figure on the start, in the middle of the window.
                img = s.grab().crop(x, y, w, h)
                self.assertTrue(greenish(img.pixel(w // 2, h // 2)), "no figure in the middle")

                # Right along the open row: past the middle half the part shown follows, keeping
                # the figure a quarter of the window from its right edge.
                maze.key(*["Right"] * 30)
                figure = (w - w // 4 - 10, h // 2)
                kvx.wait_for(lambda: greenish(s.grab().crop(x, y, w, h).pixel(*figure)), 10,
                             what="the figure a quarter of the window from the right edge")
                maze.screenshot("2_thirty_steps_right")
                pinger = xping.Pinger(s.display)
                try:
                    self.assertTrue(pinger.ping(maze.id, timeout=5), "the window thread does not answer")
                finally:
                    pinger.close()

                # The close box ends the game; the exercise goes on.
                maze.close()
                maze.wait_gone()
                self.assertTrue(sums.window.is_viewable())
                self.assertTrue(app.running())
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    kvx.main()
