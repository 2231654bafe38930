"""Steps the end-to-end tests share: the menu, the exercise windows, the report card.

What the program shows is read from the accessibility bus; the exercise windows' controls have no
accessible ids, so they are told apart by role, tooltip (description) and place in their window.
"""
import ast
import operator
import re

import kvx

MENU = "Kvadrik Menu"
EXERCISE = "Malá Kvadrik"     # every exercise window carries the template's caption
CLOCK = "Hodiny"
CARD = "Vysvedčenie"
NOUGHTS = "Piškôrky"
EMPTY_BOX_TITLE = "Chyba - nebolo zadané číslo"


class Form:
    def __init__(self, name, menu_top, reward_tooltip):
        self.name, self.menu_top, self.reward_tooltip = name, menu_top, reward_tooltip

    def __repr__(self):
        return self.name


# In the menu's order, top to bottom: the button's Top (twips) and the reward button's tooltip.
FORMS = [
    Form("Malá", 240, "Bludisko"),
    Form("Veľká", 720, "Klavír"),
    Form("Násobilka", 1200, "Zavid"),
    Form("Delenie", 1680, "Minifutbal"),
    Form("Veľkéčísla", 2160, "Stavix"),
    Form("Zátvorky", 2640, "Minifutbal"),
    Form("Hádanka", 3120, "Piškôrky"),
]
FORM = {f.name: f for f in FORMS}

# Report card: window-relative top of each grade label (twips), in the store's order.
CARD_GRADE_TOPS = [("Delenie", 1080), ("Malá", 1680), ("Veľká", 2160), ("Násobilka", 2760),
                   ("Veľkéčísla", 3360), ("Zátvorky", 4680), ("Hádanka", 5280)]
CARD_GRADE_LEFTS = (3600, 3720)

# Exercise window foot: right and wrong counts (twips, window-relative).
RIGHT_COUNT_AT = (1320, 6960)
WRONG_COUNT_AT = (2880, 6960)


# ---------------------------------------------------------------------------------------------
# Accessible objects of one window


def window_nodes(s, app, window, nodes=None):
    """The accessible objects inside `window` (a kvx.Window), with window-relative extents in
    node['rel']; the window's own node is left out."""
    if nodes is None:
        nodes = s.a11y_tree(app.pid)
    wx, wy, ww, wh = window.geometry()
    title = window.title()
    out = []
    for n in nodes:
        e = n.get("extents")
        if not e or len(n["path"]) < 2 or n["path"][1] != title or not n["showing"]:
            continue
        x, y, w, h = e
        if w <= 0 or h <= 0 or not (wx <= x < wx + ww and wy <= y < wy + wh):
            continue
        n = dict(n)
        n["rel"] = (x - wx, y - wy, w, h)
        out.append(n)
    return out


def at(nodes, twips_xy, role=None, tolerance=3):
    """The node whose top-left corner is at these window-relative twips."""
    px, py = kvx.twips(twips_xy[0]), kvx.twips(twips_xy[1])
    found = [n for n in nodes if abs(n["rel"][0] - px) <= tolerance and abs(n["rel"][1] - py) <= tolerance
             and (role is None or n["role"] == role)]
    return found[0] if found else None


def pointer_position(s):
    out = s.xdotool("getmouselocation", "--shell")
    return int(re.search(r"X=(-?\d+)", out).group(1)), int(re.search(r"Y=(-?\d+)", out).group(1))


def click_screen(s, x, y, button=1):
    """A click at screen position (x, y). `xdotool mousemove --sync` waits for a motion that never
    comes when the pointer already stands there, so it is first moved one pixel aside."""
    if pointer_position(s) == (x, y):
        s.pointer_to(x + 1 if x + 1 < s.size[0] else x - 1, y)
    s.pointer_to(x, y)
    s.xdotool("click", button)


def click(s, window, x, y, button=1):
    """A click at window-relative pixels (x, y)."""
    click_screen(s, *window.to_screen(x, y), button=button)


def click_node(s, node):
    x, y, w, h = node["extents"]
    click_screen(s, x + w // 2, y + h // 2)


def click_button(s, app, name):
    """Clicks the showing push button with this accessible name."""
    click_node(s, s.a11y_find(app.pid, name, "push button"))


def by_description(nodes, text, role=None):
    return [n for n in nodes if n["description"].strip() == text and (role is None or n["role"] == role)]


# ---------------------------------------------------------------------------------------------
# Start, menu


MENU_SIZE = (248, 285)


def wait_menu(s, app):
    """Waits for the menu in its place (centred) with its buttons on the accessibility bus."""
    menu = s.wait_window(title=MENU, pid=app.pid)
    want = ((s.size[0] - MENU_SIZE[0]) // 2, (s.size[1] - MENU_SIZE[1]) // 2)
    kvx.wait_for(lambda: menu.geometry()[:2] == want, 10, what="the menu centred")
    s.wait_a11y(app.pid, lambda ns: any(n["role"] == "push button" and n["name"] == "A : B" and n["showing"]
                                        for n in ns), what="the menu's buttons")
    return menu


def start(s, env=None):
    """Starts the program (with `env` added to its environment); returns it and its menu, ready
    for clicks."""
    app = s.start_app(env=env)
    return app, wait_menu(s, app)


def click_menu_button(s, menu, form):
    click(s, menu, kvx.twips(360 + 855 // 2), kvx.twips(form.menu_top + 375 // 2))


class Exercise:
    """One open exercise window and what it shows."""

    def __init__(self, s, app, form, window):
        self.s, self.app, self.form, self.window = s, app, form, window

    def nodes(self):
        return window_nodes(self.s, self.app, self.window)

    def wait(self, predicate, what, timeout=15):
        """Polls the window's accessible objects until predicate(nodes) holds; returns them."""
        found = []

        def check():
            ns = window_nodes(self.s, self.app, self.window)
            if predicate(ns):
                found[:] = ns
                return True
            return False

        kvx.wait_for(check, timeout, interval=0.2, what=what)
        return found

    @staticmethod
    def boxes(nodes):
        return sorted((n for n in nodes if n["role"] == "text"), key=lambda n: n["rel"][1])

    def wait_round(self):
        """Waits for nine empty answer boxes (a fresh round) whose rows read the same twice running;
        returns the window's nodes. One reading of the bus takes a while: a new round that arrives
        in the middle of it gives empty boxes beside the last round's problems."""
        last = None

        def settled(ns):
            nonlocal last
            boxes = self.boxes(ns)
            rows = ([tokens for tokens, _ in self.problems(ns)]
                    if len(boxes) == 9 and all(b["text"] == "" for b in boxes) else None)
            same = rows is not None and rows == last
            last = rows
            return same

        return self.wait(settled, "nine empty answer boxes in %s" % self.form)

    def problems(self, nodes):
        """The nine rows of a fresh round as (tokens, box node): the row's non-empty labels left
        to right, with "?" where the answer box stands."""
        labels = [n for n in nodes if n["role"] == "label" and n["name"].strip()]
        rows = []
        for box in self.boxes(nodes):
            cy = box["rel"][1] + box["rel"][3] / 2
            items = [n for n in labels if abs(n["rel"][1] + n["rel"][3] / 2 - cy) < 15] + [box]
            items.sort(key=lambda n: n["rel"][0])
            rows.append(([("?" if n is box else n["name"]) for n in items], box))
        return rows

    def grade(self, nodes):
        g = by_description(nodes, "Priebežné hodnotenie", "label")
        return g[0]["name"] if g else None

    def counts(self, nodes):
        right, wrong = at(nodes, RIGHT_COUNT_AT, "label"), at(nodes, WRONG_COUNT_AT, "label")
        return (right["name"] if right else None, wrong["name"] if wrong else None)

    def reward(self, nodes):
        """The reward button if it is shown, else None."""
        r = by_description(nodes, self.form.reward_tooltip, "push button")
        return r[0] if r else None

    def answer(self, text):
        """Types into the focused box and presses Enter, with real key events."""
        if text:
            self.window.type(text)
        self.window.key("Return")

    def answer_round(self, nodes=None):
        """Clicks box 1 and answers the nine rows right in row order, letting the focus move by
        itself; returns the rows and answers typed."""
        nodes = nodes or self.wait_round()
        rows = self.problems(nodes)
        answers = [solve(tokens) for tokens, _ in rows]
        click_node(self.s, rows[0][1])
        for a in answers:
            self.answer(str(a))
        return rows, answers

    def wait_graded(self, grade, right, wrong):
        want = (grade, (str(right), str(wrong)))
        return self.wait(lambda ns: (self.grade(ns), self.counts(ns)) == want,
                         "grade %r and counts %r/%r in %s" % (grade, right, wrong, self.form))

    def earn_reward(self):
        """Answers a first round right and returns the reward button that 100 % brings."""
        self.answer_round(self.wait_round())
        reward = self.reward(self.wait_graded("1", 9, 0))
        if reward is None:
            raise kvx.E2EError("no reward button at 100 %% in %s" % self.form)
        return reward

    def back_to_menu(self):
        back = by_description(self.nodes(), "Návrat do MENU", "push button")
        if not back:
            raise kvx.E2EError("no back-to-menu button in %s" % self.form)
        click_node(self.s, back[0])
        self.window.wait_gone()
        return wait_menu(self.s, self.app)


def open_exercise(s, app, menu, form):
    """Clicks the menu button of `form`; returns the Exercise once its nine boxes are on the bus."""
    click_menu_button(s, menu, form)
    window = s.wait_window(title=EXERCISE, pid=app.pid)
    ex = Exercise(s, app, form, window)
    ex.wait(lambda ns: len(Exercise.boxes(ns)) == 9 and by_description(ns, "Nové príklady", "push button"),
            "the nine answer boxes of %s" % form)
    return ex


# ---------------------------------------------------------------------------------------------
# Problems as shown


_OPS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul}


def _value(node):
    if isinstance(node, ast.Expression):
        return _value(node.body)
    if isinstance(node, ast.Constant) and isinstance(node.value, int):
        return node.value
    if isinstance(node, ast.BinOp) and type(node.op) in _OPS:
        return _OPS[type(node.op)](_value(node.left), _value(node.right))
    if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Div):
        n, d = _value(node.left), _value(node.right)
        if d == 0 or n % d:
            raise ValueError("%d : %d is not a whole division" % (n, d))
        return n // d
    raise ValueError("unexpected piece of a problem: %s" % ast.dump(node))


def evaluate(text):
    """The value of a problem as the window writes it: "12 -  7 -  3 + 5+2", "(12 + 30) -  (5 + 7)+3",
    "6 x 7", "8 : 4"."""
    if not re.fullmatch(r"[0-9 +\-x:()]+", text):
        raise ValueError("not a problem: %r" % text)
    try:
        tree = ast.parse(text.replace("x", "*").replace(":", "/"), mode="eval")
    except SyntaxError as e:
        # A row read while the window was filling it in, say " + 53" before its first number.
        raise ValueError("not a whole problem: %r" % text) from e
    return _value(tree)


def solve(tokens):
    """The answer of one row: ["8", " : ", "4", "?"] gives 2; riddles put the box in place of an
    operand with the sum on the right: ["?", " - ", "2", "5"] gives 7, ["3", " + ", "?", "6"] 3."""
    where = tokens.index("?")
    if where == len(tokens) - 1:
        return evaluate("".join(tokens[:-1]))
    if len(tokens) != 4 or where not in (0, 2):
        raise ValueError("unexpected row %r" % tokens)
    a, op, b, rhs = tokens
    op, rhs = op.strip(), int(rhs)
    if op not in "+-" or len(op) != 1:
        raise ValueError("unexpected operator in %r" % tokens)
    if where == 0:
        return rhs - int(b) if op == "+" else rhs + int(b)
    return rhs - int(a) if op == "+" else int(a) - rhs


# ---------------------------------------------------------------------------------------------
# Report card


def open_report_card(s, app, menu):
    click(s, menu, kvx.twips(240 + 3135 // 2), kvx.twips(3600 + 375 // 2))
    card = s.wait_window(title=CARD, pid=app.pid)
    nodes = []

    def seven():
        nodes[:] = window_nodes(s, app, card)
        return len(card_grades(nodes)) == 7

    kvx.wait_for(seven, 20, interval=0.2, what="the report card's seven grades")
    return card, nodes


def card_grades(nodes):
    """{form name: grade text} read from the grade labels' places."""
    grades = {}
    for name, top in CARD_GRADE_TOPS:
        for left in CARD_GRADE_LEFTS:
            n = at(nodes, (left, top), "label")
            if n:
                grades[name] = n["name"]
                break
    return grades


# ---------------------------------------------------------------------------------------------
# Pictures


def wait_painted(s, window, timeout=10):
    """Waits until the window shows more than one colour (it has been drawn), so that a
    screenshot taken next shows it."""
    def painted():
        x, y, w, h = window.geometry()
        img = s.grab()
        x0, y0 = max(0, x), max(0, y)
        part = img.crop(x0, y0, min(w, img.width - x0), min(h, img.height - y0))
        first = bytes(part.rgb[:3])
        return any(bytes(part.rgb[i:i + 3]) != first for i in range(0, len(part.rgb), 3 * 97))

    kvx.wait_for(painted, timeout, interval=0.1, what="window 0x%x to be drawn" % window.id)
