"""Football from the division reward: the start window, the opponent choice, a one-player match
driven with held arrow keys, the pause and the way back; a two-player match with W and the up
arrow held together; the reward held down while the division's next round is due still opens the
game on its release."""
import time
import unittest

import flows
import kvx

START = "Vavu dadare - hra len pre tých najlepších"
CHOICE = "Výber protihráča"
ONE_PLAYER = "Vavu dadare - hráč + počítač"
TWO_PLAYERS = "Vavu dadare - 2 hráči"

ONE_PLAYER_BUTTON = (3720 + 1452 // 2, 2880 + 324 // 2)   # cmd1Player's centre, twips
TWO_PLAYER_BUTTON = (600 + 1452 // 2, 2880 + 324 // 2)    # cmd2Player's centre
PORTRAIT3 = (2760 + 1680 // 2, 120 + 1440 // 3)           # picOpponent(3), above its name
REWARD_BUTTON = (4800 + 615 // 2, 6720 + 615 // 2)        # the division window's reward button's centre
PITCH_HEIGHT = {ONE_PLAYER: 8265, TWO_PLAYERS: 8295}     # the client area below the menu bar
PLAYER = 495
RED, BLUE = (255, 0, 0), (0, 0, 255)


def px(t):
    return kvx.twips(t)


def open_start_window(s):
    """Division round answered right, its reward clicked: the football start window."""
    app, menu = flows.start(s)
    division = flows.open_exercise(s, app, menu, flows.FORM["Delenie"])
    flows.click_node(s, division.earn_reward())
    start = s.wait_window(title=START, pid=app.pid)
    wait_label(s, app, "Ovládanie hry")
    return app, start


def clock_seconds(nodes):
    """The time the clock beside an exercise window has counted (its hours, minutes and seconds
    labels, left to right; the minutes stay blank until the first minute), or None."""
    labels = sorted((n for n in nodes if n["role"] == "label" and len(n["path"]) > 1 and n["path"][1] == flows.CLOCK
                     and n["showing"]), key=lambda n: n["extents"][0])
    if len(labels) != 3:
        return None
    h, m, sec = (int(n["name"]) if n["name"].strip() else 0 for n in labels)
    return h * 3600 + m * 60 + sec


def wait_label(s, app, text):
    s.wait_a11y(app.pid, lambda ns: any(n["role"] == "label" and n["name"] == text and n["showing"] for n in ns),
                what="the label %r" % text)


def open_choice(s, app, start, first_name):
    """Clicks the one-player button of the start window; returns the opponent choice once the
    portrait named first_name shows."""
    start.click(px(ONE_PLAYER_BUTTON[0]), px(ONE_PLAYER_BUTTON[1]))
    choice = s.wait_window(title=CHOICE, pid=app.pid)
    wait_label(s, app, first_name)
    return choice


def choose(s, app, choice, portrait, name, shot=None):
    """Presses and releases the left button over a portrait (twips); returns the one-player match
    once it is drawn and names the opponent. `shot` names a screenshot of the highlight."""
    choice.move_pointer(px(portrait[0]), px(portrait[1]))
    time.sleep(0.2)
    if shot:
        choice.screenshot(shot)
    s.xdotool("mousedown", 1)
    s.xdotool("mouseup", 1)
    match = s.wait_window(title=ONE_PLAYER, pid=app.pid)
    choice.wait_gone()
    wait_label(s, app, "Súper : " + name)
    flows.wait_painted(s, match)
    return match


def pitch_image(s, window):
    """The pitch of a match window (the client area below its menu bar) as an image."""
    x, y, w, h = window.geometry()
    pitch_h = px(PITCH_HEIGHT[window.title()])
    return s.grab().crop(x, y + h - pitch_h, w, pitch_h)


def has_colour_at(img, left, top, colour, size=PLAYER):
    """Whether the object whose top-left corner is at these twips shows this colour at its centre."""
    cx, cy = px(left + size // 2), px(top + size // 2)
    return any(img.pixel(cx + dx, cy + dy) == colour for dx in (-2, 0, 2) for dy in (-2, 0, 2))


def hold(s, window, keys, seconds):
    window.focus()
    s.xdotool("keydown", *keys)
    time.sleep(seconds)
    s.xdotool("keyup", *keys)


def label_text(s, app, window, prefix):
    for n in flows.window_nodes(s, app, window):
        if n["role"] == "label" and n["name"].startswith(prefix):
            return n["name"]
    return None


class Football(unittest.TestCase):
    def test_one_player_against_kamilo(self):
        with kvx.Session("football_one_player", size=(1024, 768), a11y=True) as s:
            app, start = open_start_window(s)
            # The start window lies wholly on the exercise book: it shows its own yellow heading.
            flows.wait_painted(s, start)
            x, y, w, h = start.geometry()
            shown = s.grab().crop(x, y, w, h)
            self.assertTrue(any(shown.pixel(i, j) == (255, 255, 0) for i in range(0, w, 2) for j in range(0, h // 8)),
                            "no yellow heading on the start window")
            start.screenshot("1_start_window")

            choice = open_choice(s, app, start, "Kamilo")
            self.assertFalse(start.is_viewable(), "the start window stays on the screen")
            # The pointer over portrait 3, a press and a release there.
            match = choose(s, app, choice, PORTRAIT3, "Kamilo", shot="2_choice_highlight")
            match.focus()
            before = pitch_image(s, match)
            self.assertTrue(has_colour_at(before, 10920, 3960, BLUE), "Blue is not at its kick-off spot")
            self.assertTrue(has_colour_at(before, 360, 3960, RED), "Red is not at its kick-off spot")
            match.screenshot("3_kick_off")

            # A held arrow runs Blue up to the top limit, smoothly, without key repeats.
            hold(s, match, ["Up"], 0.4)
            time.sleep(0.1)
            after = pitch_image(s, match)
            match.screenshot("4_blue_moved_up")
            self.assertNotEqual(before.rgb, after.rgb, "the pitch did not change")
            self.assertFalse(has_colour_at(after, 10920, 3960, BLUE), "Blue did not leave its spot")
            self.assertTrue(has_colour_at(after, 10920, 360, BLUE), "Blue is not at the top limit")

            # F2 pauses: a held arrow moves nobody and the clock stands.
            match.key("F2")
            time.sleep(0.2)
            clock = label_text(s, app, match, "Časomiera : ")
            self.assertIsNotNone(clock)
            hold(s, match, ["Down"], 0.4)
            time.sleep(1.3)
            paused = pitch_image(s, match)
            self.assertTrue(has_colour_at(paused, 10920, 360, BLUE), "Blue moved during the pause")
            self.assertEqual(label_text(s, app, match, "Časomiera : "), clock, "the clock ran during the pause")
            match.screenshot("5_paused")

            # Esc: back to the start window; the match window goes.
            match.key("Escape")
            match.wait_gone()
            kvx.wait_for(start.is_viewable, 10, what="the start window back")
            start.screenshot("6_back_to_start")
            self.assertTrue(app.running())

    def test_two_players_at_one_keyboard(self):
        with kvx.Session("football_two_players", size=(1024, 768), a11y=True) as s:
            app, start = open_start_window(s)
            start.click(px(TWO_PLAYER_BUTTON[0]), px(TWO_PLAYER_BUTTON[1]))
            match = s.wait_window(title=TWO_PLAYERS, pid=app.pid)
            flows.wait_painted(s, match)
            self.assertTrue(start.is_viewable(), "the start window left the screen")
            s.wait_a11y(app.pid, lambda ns: any(n["role"] == "label" and n["name"].startswith("Časomiera: ")
                                                for n in ns), what="the two-player clock")
            before = pitch_image(s, match)
            self.assertTrue(has_colour_at(before, 360, 3960, RED))
            self.assertTrue(has_colour_at(before, 10920, 3960, BLUE))

            # W and the up arrow held together: both players run up at once.
            hold(s, match, ["w", "Up"], 0.4)
            time.sleep(0.1)
            after = pitch_image(s, match)
            match.screenshot("1_both_moved_up")
            self.assertTrue(has_colour_at(after, 360, 360, RED), "Red is not at the top limit")
            self.assertTrue(has_colour_at(after, 10920, 360, BLUE), "Blue is not at the top limit")
            self.assertFalse(has_colour_at(after, 360, 3960, RED))
            self.assertFalse(has_colour_at(after, 10920, 3960, BLUE))

            match.key("Escape")
            match.wait_gone()
            self.assertTrue(start.is_viewable())
            self.assertTrue(app.running())

    def test_the_reward_held_down_while_the_next_round_is_due_opens_the_game(self):
        with kvx.Session("football_reward_held", size=(1024, 768), a11y=True) as s:
            app, menu = flows.start(s)
            division = flows.open_exercise(s, app, menu, flows.FORM["Delenie"])
            rows = division.problems(division.wait_round())
            answers = [str(flows.solve(tokens)) for tokens, _ in rows]
            flows.click_node(s, rows[0][1])
            for a in answers[:-1]:
                division.answer(a)
            # The last answer's Return shows the reward button under the pointer and starts the 3 s
            # to the next round; the press goes out with it (one xdotool run), right behind it.
            division.window.move_pointer(px(REWARD_BUTTON[0]), px(REWARD_BUTTON[1]))
            division.window.type(answers[-1])
            s.xdotool("key", "--delay", "30", "Return", "mousedown", 1)
            nodes = division.wait_graded("1", 9, 0)
            self.assertIsNotNone(division.reward(nodes))
            # The clock counts in the same event loop: once it has counted five seconds more, the
            # round's time has come there too.
            counted = clock_seconds(s.a11y_tree(app.pid))
            self.assertIsNotNone(counted, "no clock beside the exercise")
            s.wait_a11y(app.pid, lambda ns: (clock_seconds(ns) or 0) >= counted + 5, what="five seconds on the clock")
            self.assertEqual([b["text"] for b in flows.Exercise.boxes(division.nodes())], answers,
                             "a new round came while the reward was held down")
            s.xdotool("mouseup", 1)
            s.wait_window(title=START, pid=app.pid)
            wait_label(s, app, "Ovládanie hry")
            # The round held back comes once the button is up.
            division.wait_round()
            self.assertTrue(app.running())


if __name__ == "__main__":
    kvx.main()
