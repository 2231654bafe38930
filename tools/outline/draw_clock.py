#!/usr/bin/env python3
"""Draws assets/hodiny_face.svg: the alarm clock picture and its window silhouette.

Not run by the build (the build reads the finished SVG); run it by hand after changing the clock's
shape:  python3 tools/outline/draw_clock.py assets/hodiny_face.svg

The clock is a cartoon alarm clock: two bells and a striker on top, a round body with the face,
one arm waving, one at its side, two shoes. Its parts are simple shapes; the silhouette is the
outline of their union, traced on a fine grid and thinned to the 255 vertices the clock window
expects. The trace starts on the left bell and ends running back over its start, so it crosses
itself twice there; the even-odd fill of those two crossings leaves only slivers under one pixel
wide, hidden in the bell's dark rim. The picture shows exactly the even-odd polygon: everything
outside it is painted black.
"""
import math
import sys

W, H = 239, 190
CX, CY = 119.5, 95.0  # where the program pivots the hands

# The trace's fixed start (up the left side of the left bell) and end (back over the same arc).
START = [(67, 30), (67, 25), (68, 22), (70, 19), (73, 15), (76, 12), (80, 10), (85, 9), (90, 8)]
END = [(73, 15), (77, 13), (81, 10), (86, 8), (91, 8)]
# From the body's upper left edge along the bell's lower chord, then just under the end arc.
RETURN = [(66, 31), (90, 9), (86, 9), (81, 11), (77, 14)]
VERTICES = 255
RIGHTMOST = (235, 37)
LOWEST = (75, 186)

# ---- the parts -------------------------------------------------------------------------------

BODY = (CX, 95.0, 92.0, 73.0)              # ellipse cx, cy, rx, ry
FACE = (CX, 95.0, 83.0, 64.0)
BELL_L = (91.0, 32.5, 24.5)                # circle cx, cy, r
BELL_R = (148.0, 32.5, 24.5)
STRIKER = (CX, 13.0, 5.0)                  # knob on its stem
STEM = (CX - 2.5, 13.0, 5.0, 14.0)         # rect x, y, w, h
ARM_L = ((52.0, 138.0), (26.0, 152.0), 3.5)     # capsule from, to, half width
HAND_L = (24.0, 152.0, 10.0)
ARM_R = ((196.0, 64.0), (222.0, 41.0), 3.5)
HAND_R = (225.0, 37.0, 10.0)
LEG_L = ((96.0, 160.0), (80.0, 178.0), 3.5)
LEG_R = ((146.0, 160.0), (162.0, 175.0), 3.5)
SHOE_L = (75.0, 180.0, 16.0, 6.0)
SHOE_R = (166.0, 177.0, 16.0, 6.0)


def in_ellipse(e, x, y):
    cx, cy, rx, ry = e
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def in_circle(c, x, y):
    cx, cy, r = c
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_rect(r, x, y):
    rx, ry, rw, rh = r
    return rx <= x <= rx + rw and ry <= y <= ry + rh


def in_capsule(cap, x, y):
    (ax, ay), (bx, by), hw = cap
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= hw * hw


def inside(x, y):
    return (in_ellipse(BODY, x, y) or in_circle(BELL_L, x, y) or in_circle(BELL_R, x, y)
            or in_circle(STRIKER, x, y) or in_rect(STEM, x, y)
            or in_capsule(ARM_L, x, y) or in_circle(HAND_L, x, y)
            or in_capsule(ARM_R, x, y) or in_circle(HAND_R, x, y)
            or in_capsule(LEG_L, x, y) or in_capsule(LEG_R, x, y)
            or in_ellipse(SHOE_L, x, y) or in_ellipse(SHOE_R, x, y))


# ---- tracing ---------------------------------------------------------------------------------

def trace(scale=4):
    """Outer boundary of the union, clockwise on the screen, as points in picture pixels."""
    gw, gh = W * scale, H * scale
    grid = [[inside((i + 0.5) / scale, (j + 0.5) / scale) for i in range(gw)] for j in range(gh)]

    def filled(i, j):
        return 0 <= i < gw and 0 <= j < gh and grid[j][i]

    # Directed cell edges with the filled cell on the right: clockwise on a y-down screen.
    nxt = {}
    for j in range(gh):
        for i in range(gw):
            if not grid[j][i]:
                continue
            if not filled(i, j - 1):
                nxt[(i, j)] = (i + 1, j)
            if not filled(i + 1, j):
                nxt[(i + 1, j)] = (i + 1, j + 1)
            if not filled(i, j + 1):
                nxt[(i + 1, j + 1)] = (i, j + 1)
            if not filled(i - 1, j):
                nxt[(i, j + 1)] = (i, j)
    loops = []
    seen = set()
    for start in list(nxt):
        if start in seen:
            continue
        loop, p = [], start
        while p not in seen:
            seen.add(p)
            loop.append(p)
            p = nxt[p]
        loops.append(loop)
    outer = max(loops, key=len)
    # Midpoints of the cell edges smooth the staircase a little.
    pts = []
    for k, a in enumerate(outer):
        b = outer[(k + 1) % len(outer)]
        pts.append(((a[0] + b[0]) / 2 / scale, (a[1] + b[1]) / 2 / scale))
    return pts


def nearest(pts, target):
    return min(range(len(pts)), key=lambda k: (pts[k][0] - target[0]) ** 2 + (pts[k][1] - target[1]) ** 2)


def thin(points, count, keep):
    """Visvalingam-Whyatt on an open polyline: drop the least significant vertex until count remain."""
    pts = list(points)

    def area(k):
        if k == 0 or k == len(pts) - 1 or pts[k] in keep:
            return float("inf")
        (ax, ay), (bx, by), (cx, cy) = pts[k - 1], pts[k], pts[k + 1]
        return abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2

    while len(pts) > count:
        k = min(range(len(pts)), key=area)
        del pts[k]
    return pts


def build_outline():
    contour = trace()
    first = nearest(contour, (95, 8.5))
    last = nearest(contour, (61, 39))
    middle = contour[first:last + 1] if first <= last else contour[first:] + contour[:last + 1]
    # Thinned before rounding, so the vertices sit on the curves rather than on the pixel stairs.
    def rnd(p):
        return (int(math.floor(p[0] + 0.5)), int(math.floor(p[1] + 0.5)))

    fixed = {middle[nearest(middle, RIGHTMOST)], middle[nearest(middle, LOWEST)],
             min(middle, key=lambda p: (p[0], p[1]))}
    count = VERTICES - len(START) - len(RETURN) - len(END)
    extra = 0
    while True:
        thinned = thin(middle, count + extra, fixed)
        rounded = []
        for p in thinned:
            if not rounded or rounded[-1] != rnd(p):
                rounded.append(rnd(p))
        if len(rounded) >= count:
            break
        extra += count - len(rounded)
    middle = thin(rounded, count, {rnd(p) for p in fixed})
    assert RIGHTMOST in middle and LOWEST in middle, "the shapes no longer reach their extreme points"
    # The hand and the shoe are round: keep their extreme points single, a pixel costs nothing.
    middle = [(min(x, RIGHTMOST[0] - 1), y) if (x, y) != RIGHTMOST else (x, y) for x, y in middle]
    middle = [(x, min(y, LOWEST[1] - 1)) if (x, y) != LOWEST else (x, y) for x, y in middle]
    return START + middle + RETURN + END


# ---- checks ----------------------------------------------------------------------------------

def even_odd(poly, x, y):
    inside_ = False
    n = len(poly)
    for i in range(n):
        ax, ay = poly[i]
        bx, by = poly[i - 1]
        if (ay > y) != (by > y):
            if x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside_ = not inside_
    return inside_


def check(poly):
    assert len(poly) == VERTICES, len(poly)
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    assert min(xs) >= 14 and max(xs) <= 235 and min(ys) >= 8 and max(ys) <= 186, (min(xs), max(xs), min(ys), max(ys))
    assert [p for p in poly if p[0] == 235] == [RIGHTMOST], [p for p in poly if p[0] == 235]
    assert [p for p in poly if p[1] == 186] == [LOWEST], [p for p in poly if p[1] == 186]
    area2 = sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                for i in range(len(poly)))
    assert area2 > 0, "anticlockwise"
    differ = sum(1 for y in range(H) for x in range(W)
                 if even_odd(poly, x + 0.5, y + 0.5) != inside(x + 0.5, y + 0.5))
    print(f"{len(poly)} vertices, x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}, "
          f"{differ} of {W * H} pixels differ from the shapes", file=sys.stderr)


# ---- the picture -----------------------------------------------------------------------------

def ellipse_point(e, angle):
    cx, cy, rx, ry = e
    return cx + rx * math.sin(angle), cy - ry * math.cos(angle)


def svg(poly):
    pts = " ".join(f"{x},{y}" for x, y in poly)
    outside = "M0,0 H%d V%d H0 Z M%s Z" % (W, H, " L".join(f"{x},{y}" for x, y in poly))
    bx, by, brx, bry = BODY
    fx, fy, frx, fry = FACE
    out = []
    a = out.append
    a(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">')
    a('  <!-- Drawn by tools/outline/draw_clock.py. The polygon "silhouette" is the clock window\'s')
    a('       shape: the build turns it into the outline table; keep it and the art in step. -->')
    a('  <defs>')
    a('    <radialGradient id="bell" cx="0.38" cy="0.3" r="0.75">')
    a('      <stop offset="0" stop-color="#fff6b0"/><stop offset="0.45" stop-color="#ffd33a"/>')
    a('      <stop offset="1" stop-color="#d99000"/></radialGradient>')
    a('    <radialGradient id="body" cx="0.35" cy="0.25" r="0.85">')
    a('      <stop offset="0" stop-color="#ff8a7a"/><stop offset="0.5" stop-color="#f03a3a"/>')
    a('      <stop offset="1" stop-color="#b3151f"/></radialGradient>')
    a('    <radialGradient id="face" cx="0.5" cy="0.45" r="0.6">')
    a('      <stop offset="0" stop-color="#ffffff"/><stop offset="0.75" stop-color="#fffbea"/>')
    a('      <stop offset="1" stop-color="#ffefc0"/></radialGradient>')
    a('    <radialGradient id="shoe" cx="0.4" cy="0.3" r="0.8">')
    a('      <stop offset="0" stop-color="#6fb6ff"/><stop offset="1" stop-color="#1d5fc0"/></radialGradient>')
    a('  </defs>')
    a(f'  <rect width="{W}" height="{H}" fill="#000000"/>')
    a('  <!-- the window\'s shape; its dark fill shows through as the outline of every part -->')
    a(f'  <polygon id="silhouette" fill="#2b2340" fill-rule="evenodd" points="{pts}"/>')
    ink = 'stroke="#2b2340" stroke-width="2"'
    # Arms and legs go behind the body.
    for (ax, ay), (bx2, by2), hw in (ARM_L, ARM_R, LEG_L, LEG_R):
        a(f'  <line x1="{ax}" y1="{ay}" x2="{bx2}" y2="{by2}" stroke="#2b2340" stroke-width="{2 * hw + 0.5}" '
          f'stroke-linecap="round"/>')
        a(f'  <line x1="{ax}" y1="{ay}" x2="{bx2}" y2="{by2}" stroke="#5a5170" stroke-width="{2 * hw - 2.5}" '
          f'stroke-linecap="round"/>')
    for (sx, sy, srx, sry) in (SHOE_L, SHOE_R):
        a(f'  <ellipse cx="{sx}" cy="{sy}" rx="{srx}" ry="{sry}" fill="url(#shoe)" {ink}/>')
        a(f'  <ellipse cx="{sx - 4}" cy="{sy - 2.5}" rx="{srx * 0.45}" ry="1.6" fill="#ffffff" fill-opacity="0.6"/>')
    # Gloves: white, round, with a cuff and finger creases.
    for (hx, hy, hr), tilt in ((HAND_L, 30), (HAND_R, -35)):
        a(f'  <g transform="rotate({tilt} {hx} {hy})">')
        a(f'    <circle cx="{hx}" cy="{hy}" r="{hr}" fill="#ffffff" {ink}/>')
        a(f'    <path d="M{hx - 3},{hy - hr + 3} V{hy - 1} M{hx + 1},{hy - hr + 2.5} V{hy - 1} '
          f'M{hx + 5},{hy - hr + 4} V{hy}" fill="none" stroke="#b8b0c8" stroke-width="1.2" stroke-linecap="round"/>')
        a(f'    <ellipse cx="{hx - hr + 2.5}" cy="{hy + 2}" rx="3" ry="4.5" fill="#ffffff" {ink}/>')
        a('  </g>')
    # Bells and the striker between them.
    for (cx, cy, r) in (BELL_L, BELL_R):
        a(f'  <circle cx="{cx}" cy="{cy}" r="{r + 0.5}" fill="url(#bell)" {ink}/>')
        a(f'  <path d="M{cx - r * 0.55},{cy - r * 0.55} A{r * 0.78},{r * 0.78} 0 0 1 {cx + r * 0.1},{cy - r * 0.78}" '
          f'fill="none" stroke="#ffffff" stroke-opacity="0.8" stroke-width="3" stroke-linecap="round"/>')
    sx, sy, sw, sh = STEM
    a(f'  <rect x="{sx}" y="{sy}" width="{sw}" height="{sh}" fill="#8c8aa0" {ink}/>')
    a(f'  <circle cx="{STRIKER[0]}" cy="{STRIKER[1]}" r="{STRIKER[2] + 0.5}" fill="#ff5a8c" {ink}/>')
    a(f'  <circle cx="{STRIKER[0] - 1.5}" cy="{STRIKER[1] - 1.5}" r="1.5" fill="#ffffff" fill-opacity="0.8"/>')
    # Body, bezel and face.
    a(f'  <ellipse cx="{bx}" cy="{by}" rx="{brx + 0.5}" ry="{bry + 0.5}" fill="url(#body)" {ink}/>')
    a(f'  <path d="M{bx - brx * 0.72},{by - bry * 0.55} A{brx * 0.92},{bry * 0.92} 0 0 1 {bx - brx * 0.2},{by - bry * 0.9}" '
      f'fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="3.5" stroke-linecap="round"/>')
    a(f'  <ellipse cx="{fx}" cy="{fy}" rx="{frx + 2.5}" ry="{fry + 2.5}" fill="#ffd33a" stroke="#b07a00" stroke-width="1.5"/>')
    a(f'  <ellipse cx="{fx}" cy="{fy}" rx="{frx}" ry="{fry}" fill="url(#face)" stroke="#d9a21b" stroke-width="1"/>')
    # Hour marks round the face; five to seven o'clock are left to the counter plate.
    colours = {0: "#2f6fe0", 3: "#22a83a", 9: "#9b3fd0"}
    mark = (fx, fy, frx - 8, fry - 7)
    for hour in range(12):
        if hour in (5, 6, 7):
            continue
        x, y = ellipse_point(mark, hour * math.pi / 6)
        if hour in colours:
            a(f'  <circle cx="{x:.2f}" cy="{y:.2f}" r="4.2" fill="{colours[hour]}" stroke="#2b2340" stroke-width="1"/>')
        else:
            a(f'  <circle cx="{x:.2f}" cy="{y:.2f}" r="2.4" fill="#e8553a"/>')
    for minute in range(60):
        if minute % 5 == 0 or 23 <= minute <= 37:
            continue
        x1, y1 = ellipse_point((fx, fy, frx - 3, fry - 3), minute * math.pi / 30)
        x2, y2 = ellipse_point((fx, fy, frx - 6, fry - 5.5), minute * math.pi / 30)
        a(f'  <line x1="{x1:.2f}" y1="{y1:.2f}" x2="{x2:.2f}" y2="{y2:.2f}" stroke="#c9b58a" stroke-width="1"/>')
    # The counter plate: three white windows for hours, minutes and seconds, with colons between.
    a('  <rect x="74.5" y="123.5" width="85" height="27" rx="6" fill="#dff0ff" stroke="#2f6fe0" stroke-width="1.5"/>')
    for left in (80, 104, 136):
        a(f'  <rect x="{left - 1.5}" y="126.5" width="20" height="20" rx="2" fill="#ffffff" stroke="#8fb3e8" stroke-width="1"/>')
    for x in (100.5, 128.5):
        a(f'  <circle cx="{x}" cy="132.5" r="1.6" fill="#2f6fe0"/>')
        a(f'  <circle cx="{x}" cy="140.5" r="1.6" fill="#2f6fe0"/>')
    # The hands' pivot.
    a(f'  <circle cx="{CX}" cy="{CY}" r="5" fill="#2b2340"/>')
    a(f'  <circle cx="{CX}" cy="{CY}" r="2" fill="#ffd33a"/>')
    a('  <!-- outside the silhouette (even-odd, as the window region): black -->')
    a(f'  <path id="outside" fill="#000000" fill-rule="evenodd" d="{outside}"/>')
    a('</svg>')
    return "\n".join(out) + "\n"


def main():
    poly = build_outline()
    check(poly)
    text = svg(poly)
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
