"""Noughts and crosses from the riddles' reward button: the child's click puts an "X" and the
computer answers with an "O"."""
import unittest

import flows
import kvx

# Cell i = row * 3 + column; columns at Left 240, 1080, 1800, rows at Top 120, 960, 1800 (twips).
CELL_LEFTS, CELL_TOPS, CELL_SIZE = (240, 1080, 1800), (120, 960, 1800), 615
DARK_BLUE = (0, 0, 192)


def cell_origin(i):
    return CELL_LEFTS[i % 3], CELL_TOPS[i // 3]


def cell_centre(i):
    left, top = cell_origin(i)
    return kvx.twips(left + CELL_SIZE // 2), kvx.twips(top + CELL_SIZE // 2)


def near(a, b, tolerance=48):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Noughts(unittest.TestCase):
    def cells(self, nodes):
        out = []
        for i in range(9):
            n = flows.at(nodes, cell_origin(i), "label")
            out.append(n["name"] if n else None)
        return out

    def wait_board(self, s, app, game, predicate, what):
        found = []

        def check():
            found[:] = self.cells(flows.window_nodes(s, app, game))
            return None not in found and predicate(found)

        kvx.wait_for(check, 10, interval=0.1, what=what)
        return found

    def test_reward_opens_the_game_and_the_computer_answers(self):
        with kvx.Session("noughts_from_riddles", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            riddles = flows.open_exercise(s, app, menu, flows.FORM["Hádanka"])
            nodes = riddles.wait_round()
            self.assertIsNone(riddles.reward(nodes), "the reward is shown before any answer")
            riddles.answer_round(nodes)
            nodes = riddles.wait_graded("1", 9, 0)
            reward = riddles.reward(nodes)
            self.assertIsNotNone(reward, "no reward button at 100 %")
            self.assertEqual(reward["rel"][:2], (kvx.twips(4920), kvx.twips(6720)))

            flows.click_node(s, reward)
            game = s.wait_window(title=flows.NOUGHTS, pid=app.pid)
            board = self.wait_board(s, app, game, lambda b: b == [""] * 9, "an empty board")
            self.assertTrue(riddles.window.is_viewable(), "the riddles window closed")
            flows.wait_painted(s, game)
            game.screenshot("1_empty_board")

            # The child's X in the middle, then the computer's O in one of the other cells.
            centre = cell_centre(4)
            self.assertEqual(s.pointer_window(*game.to_screen(*centre)), game.id, "the board is covered")
            flows.click(s, game, *centre)
            board = self.wait_board(s, app, game, lambda b: b.count("O") == 1, "the computer's O")
            self.assertEqual(board[4], "X", board)
            self.assertEqual((board.count("X"), board.count("O")), (1, 1), board)
            shot = game.screenshot("2_first_moves")

            img = s.grab()
            gx, gy, _, _ = game.geometry()
            x0, y0 = gx + kvx.twips(cell_origin(4)[0]), gy + kvx.twips(cell_origin(4)[1])
            cell = img.crop(x0, y0, kvx.twips(CELL_SIZE), kvx.twips(CELL_SIZE))
            self.assertTrue(any(near(cell.pixel(x, y), DARK_BLUE) for x in range(cell.width)
                                for y in range(cell.height)), "no dark-blue X drawn (%s)" % shot)

            # A click on the filled cell is ignored; the next empty one gets an X and its answer.
            second = board.index("")
            flows.click(s, game, *centre)
            flows.click(s, game, *cell_centre(second))
            board = self.wait_board(s, app, game, lambda b: b.count("O") == 2, "the computer's second O")
            self.assertEqual(board[4], "X")
            self.assertEqual(board[second], "X", board)
            self.assertEqual((board.count("X"), board.count("O")), (2, 2), board)
            game.screenshot("3_second_moves")
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
