"""The geometric symbol shapes: outlines and the ways of drawing them (filled, hollow, half filled,
with a mark inside, small). Every function returns a list of shape items."""
import math

from geometry import (angle_of, arc, arc_points, circle_intersections, clip, ell, fill, heart_points,
                      inset, mirror_y, move, poly, polyline, rect, regular, rotate, rounded_rect, scale,
                      star, stroke, transpose)

FRAME = 2.0  # outline width of hollow shapes, in sixteenths


class Poly:
    """A polygon outline."""

    def __init__(self, pts, centre=(8.0, 8.0)):
        self.pts = pts
        self.centre = centre

    def sub(self):
        return poly(self.pts)

    def hole(self, d):
        return poly(inset(self.pts, d))

    def half(self, nx, ny, c=None):
        """Subpath of the part where nx*x + ny*y <= c (c through the centre by default)."""
        if c is None:
            c = nx * self.centre[0] + ny * self.centre[1]
        return poly(clip(self.pts, nx, ny, c))

    def scaled(self, k):
        return Poly(scale(self.pts, k, *self.centre), self.centre)


class Circle:
    def __init__(self, cx=8.0, cy=8.0, r=6.5):
        self.cx, self.cy, self.r = cx, cy, r
        self.centre = (cx, cy)

    def sub(self):
        return ell(self.cx, self.cy, self.r)

    def hole(self, d):
        return ell(self.cx, self.cy, self.r - d)

    def half(self, nx, ny, c=None):
        """The half on the side the normal points away from (as Poly.half)."""
        a = math.degrees(math.atan2(-ny, -nx))
        if c is None:
            return arc(self.cx, self.cy, self.r, a - 90, a + 90) + ' Z'
        # a segment cut by a line nx*x+ny*y = c
        d = c - (nx * self.cx + ny * self.cy)
        h = math.degrees(math.acos(max(-1.0, min(1.0, -d / self.r))))
        return arc(self.cx, self.cy, self.r, a - h, a + h) + ' Z'

    def sector(self, a0, a1):
        return 'M %s %s ' % (_n(self.cx), _n(self.cy)) + arc(self.cx, self.cy, self.r, a0, a1) + ' Z'

    def scaled(self, k):
        return Circle(self.cx, self.cy, self.r * k)


def _n(v):
    from geometry import num
    return num(v)


# ---- outlines -----------------------------------------------------------------------------------

SQUARE = Poly([(2, 2), (14, 2), (14, 14), (2, 14)])
CIRCLE = Circle()
TRI_UP = Poly([(8, 1.5), (14.8, 14), (1.2, 14)], (8, 9.5))
TRI_DOWN = Poly(mirror_y(TRI_UP.pts), (8, 6.5))
TRI_LEFT = Poly(transpose(TRI_UP.pts), (9.5, 8))
TRI_RIGHT = Poly(transpose(TRI_DOWN.pts), (6.5, 8))
DIAMOND = Poly([(8, 0.8), (15.2, 8), (8, 15.2), (0.8, 8)])
STAR5 = Poly(star(5, 7.6, 3.1, 8, 8.7), (8, 8.7))
STAR5_FAT = Poly(star(5, 7.6, 3.7, 8, 8.7), (8, 8.7))
STAR6 = Poly(star(6, 7.2, 4.1), (8, 8))
STAR4 = Poly(star(4, 7.4, 2.4), (8, 8))
STAR8 = Poly(star(8, 7.4, 3.6, start=-90), (8, 8))
HEART = Poly(heart_points(1, 2, 15, 14.6), (8, 7.5))
HEXAGON = Poly([(4.5, 3), (11.5, 3), (15.2, 8), (11.5, 13), (4.5, 13), (0.8, 8)])
HEXAGON_UP = Poly(transpose(HEXAGON.pts))
PENTAGON = Poly(regular(5, 7.3, 8, 8.7), (8, 8.7))
PENTAGON_DOWN = Poly(mirror_y(PENTAGON.pts), (8, 7.3))
OCTAGON = Poly([(5.6, 1.5), (10.4, 1.5), (14.5, 5.6), (14.5, 10.4), (10.4, 14.5), (5.6, 14.5), (1.5, 10.4),
                (1.5, 5.6)])
CROSS = Poly([(6, 1.5), (10, 1.5), (10, 6), (14.5, 6), (14.5, 10), (10, 10), (10, 14.5), (6, 14.5), (6, 10),
              (1.5, 10), (1.5, 6), (6, 6)])
SALTIRE = Poly(rotate([(6.5, 0.6), (9.5, 0.6), (9.5, 6.5), (15.4, 6.5), (15.4, 9.5), (9.5, 9.5), (9.5, 15.4),
                       (6.5, 15.4), (6.5, 9.5), (0.6, 9.5), (0.6, 6.5), (6.5, 6.5)], 45))
HOUSE = Poly([(8, 1.2), (14.5, 7), (14.5, 14.5), (1.5, 14.5), (1.5, 7)], (8, 9))
TRAPEZOID = Poly([(5, 3), (11, 3), (15, 13), (1, 13)])
PARALLELOGRAM = Poly([(5.5, 3), (15, 3), (10.5, 13), (1, 13)])
KITE = Poly([(8, 1), (13.5, 6.5), (8, 15), (2.5, 6.5)], (8, 7))
LOZENGE = Poly([(8, 1), (12.5, 8), (8, 15), (3.5, 8)])
LOZENGE_WIDE = Poly(transpose(LOZENGE.pts))
RECT_TALL = Poly([(4, 2), (12, 2), (12, 14), (4, 14)])
RECT_WIDE = Poly(transpose(RECT_TALL.pts))
ROUNDED = Poly(rounded_rect(2, 2, 14, 14, 4))
SHIELD = Poly([(2, 2), (14, 2), (14, 8), (12.8, 11), (10.5, 13.3), (8, 14.6), (5.5, 13.3), (3.2, 11), (2, 8)],
              (8, 7.5))
RIGHT_TRI_BL = Poly([(2, 2), (14, 14), (2, 14)])
RIGHT_TRI_BR = Poly([(14, 2), (14, 14), (2, 14)])
RIGHT_TRI_TL = Poly([(2, 2), (14, 2), (2, 14)])
RIGHT_TRI_TR = Poly([(2, 2), (14, 2), (14, 14)])
ARROW_UP = Poly([(8, 1), (15, 8), (10.5, 8), (10.5, 15), (5.5, 15), (5.5, 8), (1, 8)])
CHEVRON_UP = Poly([(8, 2), (15, 9), (15, 14), (8, 7), (1, 14), (1, 9)])
DROP = Poly([(8, 1)] + arc_points(8, 10, 4.8, -30, 210, 15), (8, 10))
TREE = Poly([(8, 1), (12.5, 6), (10.5, 6), (14.5, 11), (9.5, 11), (9.5, 15), (6.5, 15), (6.5, 11), (1.5, 11),
             (5.5, 6), (3.5, 6)])
BOLT = Poly([(10, 1), (3, 9), (7.5, 9), (5.5, 15), (13, 6.5), (8.5, 6.5), (11, 1)])
PLUS_THIN = Poly([(7, 2), (9, 2), (9, 7), (14, 7), (14, 9), (9, 9), (9, 14), (7, 14), (7, 9), (2, 9), (2, 7),
                  (7, 7)])


def rotated(shape, degrees):
    return Poly(rotate(shape.pts, degrees, *shape.centre), shape.centre)


# ---- ways of drawing an outline -------------------------------------------------------------------

def filled(s):
    return [fill(s.sub())]


def hollow(s, w=FRAME):
    return [fill(s.sub(), s.hole(w))]


def pierced(s, r=2.0):
    """Filled with a round hole in the middle."""
    return [fill(s.sub(), ell(s.centre[0], s.centre[1], r))]


def with_dot(s, r=2.0, w=FRAME):
    return hollow(s, w) + [fill(ell(s.centre[0], s.centre[1], r))]


def nested(s, k=0.45, w=FRAME):
    """Hollow with a small filled copy inside."""
    return hollow(s, w) + [fill(s.scaled(k).sub())]


def double(s, k=0.5, w=FRAME):
    """Hollow with a small hollow copy inside."""
    return hollow(s, w) + hollow(s.scaled(k), 1.6)


def small(s, k=2.0 / 3):
    return [fill(s.scaled(k).sub())]


def small_hollow(s, k=2.0 / 3, w=2.0):
    return hollow(s.scaled(k), w)


def half(s, side, w=FRAME):
    """Hollow, with the half towards `side` (left, right, top, bottom, or a diagonal such as
    'bottomleft') filled."""
    normals = {'left': (1, 0), 'right': (-1, 0), 'top': (0, 1), 'bottom': (0, -1),
               'topleft': (1, 1), 'topright': (-1, 1), 'bottomleft': (1, -1), 'bottomright': (-1, -1)}
    nx, ny = normals[side]
    return hollow(s, w) + [fill(s.half(nx, ny))]


def quarter(s, corner, w=FRAME):
    """Hollow square-ish shape with one quarter (by the centre lines) filled."""
    cx, cy = s.centre
    x = {'topleft': 0, 'topright': 1, 'bottomleft': 0, 'bottomright': 1}[corner]
    y = {'topleft': 0, 'topright': 0, 'bottomleft': 1, 'bottomright': 1}[corner]
    if isinstance(s, Circle):
        a0 = {(1, 0): -90, (1, 1): 0, (0, 1): 90, (0, 0): 180}[(x, y)]
        return hollow(s, w) + [fill(s.sector(a0, a0 + 90))]
    pts = s.pts
    pts = clip(pts, 1 if x == 0 else -1, 0, cx if x == 0 else -cx)
    pts = clip(pts, 0, 1 if y == 0 else -1, cy if y == 0 else -cy)
    return hollow(s, w) + [fill(poly(pts))]


def checker(s, flip=False, w=FRAME):
    """Two opposite quarters filled."""
    a, b = ('topleft', 'bottomright') if not flip else ('topright', 'bottomleft')
    return quarter(s, a, w) + quarter(s, b, w)[1:]


def lines_in(s, kind, w=FRAME, lw=2.0):
    """Hollow with lines through it: 'plus', 'x', 'h', 'v', 'slash', 'backslash'."""
    cx, cy = s.centre
    segs = {'plus': [((cx, 2), (cx, 14)), ((2, cy), (14, cy))],
            'x': [((2, 2), (14, 14)), ((14, 2), (2, 14))],
            'h': [((2, cy), (14, cy))], 'v': [((cx, 2), (cx, 14))],
            'slash': [((2, 14), (14, 2))], 'backslash': [((2, 2), (14, 14))]}[kind]
    # each line ends inside the frame, its round end short of the outer edge
    inner = _inset_shape(s, lw / 2.0 + 0.25)
    out = hollow(s, w)
    for a, b in segs:
        out.append(stroke(lw, polyline(_clip_segment(inner, a, b))))
    return out


def _inset_shape(s, d):
    if isinstance(s, Circle):
        return Circle(s.cx, s.cy, s.r - d)
    return Poly(inset(s.pts, d), s.centre)


def _inside(s, p):
    if isinstance(s, Circle):
        return math.hypot(p[0] - s.cx, p[1] - s.cy) <= s.r
    pts = s.pts
    inside = False
    for i in range(len(pts)):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
        if (y0 > p[1]) != (y1 > p[1]) and p[0] < x0 + (p[1] - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def _clip_segment(s, a, b, n=200):
    """The segment a-b shortened to the part inside the shape (less a little)."""
    pts = [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]
    ins = [p for p in pts if _inside(s, p)]
    if not ins:
        return [a, b]
    return [ins[0], ins[-1]]


def stripes(s, vertical=False, n=3, w=FRAME):
    """Hollow with n bars across."""
    out = hollow(s, w)
    x0, y0, x1, y1 = 2, 2, 14, 14
    step = (y1 - y0) / (n + 1)
    bars = []
    for i in range(1, n + 1):
        y = y0 + step * i
        bars.append(rect(x0, y - 1, x1, y + 1) if not vertical else rect(y - 1, x0, y + 1, x1))
    out.append(fill(*bars))
    return out


def crescent(cx=8.0, cy=8.0, r=6.5, dx=3.2, r2=5.6, facing=0):
    """A crescent opening towards angle `facing` (0 = right, 90 = down)."""
    a = math.radians(facing)
    c0 = (cx, cy)
    c1 = (cx + dx * math.cos(a), cy + dx * math.sin(a))
    back = facing + 180.0

    def rel(c, p):
        return (angle_of(c, p) - back + 180.0) % 360.0 - 180.0

    p, q = circle_intersections(c0, r, c1, r2)
    alpha, beta = abs(rel(c0, p)), abs(rel(c1, p))
    return [fill(arc(cx, cy, r, back - alpha, back + alpha) + ' '
                 + arc(c1[0], c1[1], r2, back + beta, back - beta) + ' Z')]


def club():
    return [fill(ell(8, 4.6, 3.3)), fill(ell(4.4, 9.4, 3.3)), fill(ell(11.6, 9.4, 3.3)),
            fill(poly([(8, 7), (10.5, 15), (5.5, 15)]))]


def spade():
    body = mirror_y(heart_points(1.5, 1.4, 14.5, 13))
    body = move(body, 0, -2.4)
    return [fill(poly(body)), fill(poly([(8, 8), (10.5, 15), (5.5, 15)]))]


def flower(n=4, r=3.0, d=3.6):
    out = []
    for i in range(n):
        a = math.radians(-90 + 360.0 * i / n)
        out.append(fill(ell(8 + d * math.cos(a), 8 + d * math.sin(a), r)))
    return out


def sun():
    rays = []
    for i in range(8):
        a = math.radians(360.0 * i / 8)
        rays.append(polyline([(8 + 5 * math.cos(a), 8 + 5 * math.sin(a)),
                              (8 + 6.8 * math.cos(a), 8 + 6.8 * math.sin(a))]))
    return [fill(ell(8, 8, 3.2)), stroke(1.8, *rays)]


def donut(r_in=3.0):
    return [fill(ell(8, 8, 6.5), ell(8, 8, r_in))]


def dots(points, r=1.8):
    return [fill(*[ell(x, y, r) for x, y in points])]


def bars(rects):
    return [fill(*[rect(*r) for r in rects])]


def lines(w, *segments):
    return [stroke(w, *[polyline(s) for s in segments])]


def circle_cut(h, v, r=6.5, gap=1.0):
    """A disc cut by white bars through the centre (h: level, v: upright)."""
    pts = arc_points(8, 8, r, 0, 360, 5)[:-1]
    pieces = [pts]
    if h:
        pieces = [clip(p, 0, 1, 8 - gap) for p in pieces] + [clip(p, 0, -1, -(8 + gap)) for p in pieces]
    if v:
        pieces = [clip(p, 1, 0, 8 - gap) for p in pieces] + [clip(p, -1, 0, -(8 + gap)) for p in pieces]
    return [fill(*[poly(p) for p in pieces])]
