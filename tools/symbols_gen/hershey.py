"""Reads Hershey glyphs (Debian's hershey-fonts-data, "*.jhf") and turns them into stroked symbol
items. Only the generator reads the font files; the strokes it keeps are written into symbols.txt.

A .jhf line: columns 1-5 the glyph number, 6-8 the number of coordinate pairs, then the pairs,
each two characters whose codes less that of 'R' are x and y (y down). The first pair holds the
left and right bearings; " R" lifts the pen. Glyph i of a file is ASCII character 32 + i.
"""
import os

from geometry import polyline, stroke

FONT_DIR = '/usr/share/hershey-fonts'
_cache = {}


def font(name):
    if name not in _cache:
        path = os.path.join(FONT_DIR, name + '.jhf')
        if not os.path.exists(path):
            raise SystemExit('%s is missing: apt-get install hershey-fonts-data' % path)
        glyphs = []
        for line in open(path, encoding='ascii'):
            line = line.rstrip('\n')
            if not line.strip():
                continue
            n = int(line[5:8])
            data = line[8:8 + 2 * n]
            strokes = [[]]
            for i in range(1, n):
                a, b = data[2 * i], data[2 * i + 1]
                if a == ' ' and b == 'R':
                    strokes.append([])
                else:
                    strokes[-1].append((ord(a) - 82, ord(b) - 82))
            glyphs.append([s for s in strokes if s])
        _cache[name] = glyphs
    return _cache[name]


def glyph(name, char):
    index = char if isinstance(char, int) else ord(char) - 32
    return font(name)[index]


def bbox(strokes):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    return min(xs), min(ys), max(xs), max(ys)


def place(strokes, width, box=(2, 2, 14, 14), unit=None, max_w=None):
    """Fits the strokes (ink included) into the box, centred; `unit` fixes sixteenths per font
    unit (so that letters share one size), else the glyph is fitted to the box. Straight upright
    and level strokes are moved onto whole sixteenths so that they land on pixel edges at 16 pixels."""
    x0, y0, x1, y1 = bbox(strokes)
    bw, bh = max(x1 - x0, 1e-6), max(y1 - y0, 1e-6)
    room_w = box[2] - box[0] - width
    room_h = box[3] - box[1] - width
    k = unit if unit is not None else min(room_w / bw, room_h / bh)
    kx = k
    if max_w is not None and bw * k > max_w - width:
        kx = (max_w - width) / bw
    if bw * kx > room_w:
        kx = room_w / bw
    cx, cy = (box[0] + box[2]) / 2.0, (box[1] + box[3]) / 2.0
    # whole-pixel stroke edges need centre lines on whole numbers for even widths, halves for odd
    half = 0.5 if round(width) % 2 else 0.0
    upright, level = set(), set()
    for s in strokes:
        for a, b in zip(s, s[1:]):
            if a[0] == b[0] and abs(a[1] - b[1]) >= 2:
                upright.add(a[0])
            if a[1] == b[1] and abs(a[0] - b[0]) >= 2:
                level.add(a[1])

    def fx(x):
        v = cx + (x - (x0 + x1) / 2.0) * kx
        return round(v - half) + half if x in upright else v

    def fy(y):
        v = cy + (y - (y0 + y1) / 2.0) * k
        return round(v - half) + half if y in level else v

    return [[(fx(x), fy(y)) for x, y in s] for s in strokes]


def item(strokes, width):
    return stroke(width, *[polyline(_simplify(s)) for s in strokes])


def _simplify(points):
    """Drops repeated points (the fonts repeat some) so the text stays short."""
    out = []
    for p in points:
        q = (round(p[0], 3), round(p[1], 3))
        if not out or out[-1] != q:
            out.append(q)
    return out


def glyph_items(name, char, width=2.2, unit=None, box=(2, 2, 14, 14), max_w=None, keep=None):
    strokes = glyph(name, char)
    if keep is not None:
        strokes = [strokes[i] for i in keep]
    return [item(place(strokes, width, box, unit, max_w), width)]
