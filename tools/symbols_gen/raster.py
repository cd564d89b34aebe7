"""A mirror of the program's shape parser and rasteriser (src/resources/symbol_shape.cpp), used by
the generator to compare bitmaps while it chooses symbols. The program's own rasteriser makes the
bitmaps that are shipped; this one only has to agree closely enough to rank candidates."""
import math

SIDE = 16
SAMPLES = 16


def parse(text):
    """Shape text -> list of (fill, width, [(points, closed)]) in units of the square."""
    items = []
    for raw in text.replace(';', '\n').split('\n'):
        words = raw.split()
        if not words:
            continue
        if words[0] == 'fill':
            fill, width, pos = True, 0.0, 1
        elif words[0] == 'stroke':
            fill, width, pos = False, float(words[1]), 2
        else:
            raise ValueError('bad item ' + raw)
        subs = []
        cur = None

        def numbers():
            nonlocal pos
            out = []
            while pos < len(words):
                try:
                    out.append(float(words[pos]))
                except ValueError:
                    break
                pos += 1
            return out

        while pos < len(words):
            cmd = words[pos]
            pos += 1
            if cmd in ('M', 'L'):
                v = numbers()
                if cmd == 'M':
                    cur = ([], False)
                    subs.append(cur)
                cur[0].extend(zip(v[0::2], v[1::2]))
            elif cmd == 'A':
                cx, cy, r, a0, a1 = numbers()
                if cur is None:
                    cur = ([], False)
                    subs.append(cur)
                steps = max(2, int(math.ceil(abs(a1 - a0) / 5.0)))
                for i in range(steps + 1):
                    a = math.radians(a0 + (a1 - a0) * i / steps)
                    cur[0].append((cx + r * math.cos(a), cy + r * math.sin(a)))
            elif cmd == 'E':
                cx, cy, rx, ry = numbers()
                subs.append(([(cx + rx * math.cos(2 * math.pi * i / 72), cy + ry * math.sin(2 * math.pi * i / 72))
                              for i in range(72)], True))
                cur = None
            elif cmd == 'Z':
                subs[-1] = (subs[-1][0], True)
                cur = None
            else:
                raise ValueError('bad command ' + cmd)
        items.append((fill, width, subs))
    return items


def _span(row, n, s, x0, x1):
    i0 = max(0, int(math.ceil(x0 * s - 0.5)))
    i1 = min(n, int(math.ceil(x1 * s - 0.5)))
    for i in range(i0, i1):
        row[i] = 1


def render(text, side=SIDE, samples=SAMPLES):
    """A side x side bitmap as a tuple of 0/1 (rows from the top)."""
    n = side * samples
    mask = [[0] * n for _ in range(n)]
    for fill, width, subs in parse(text):
        if fill:
            edges = []
            for pts, _ in subs:
                for i in range(len(pts)):
                    a, b = pts[i], pts[(i + 1) % len(pts)]
                    if a[1] != b[1]:
                        edges.append((a[0] * side, a[1] * side, b[0] * side, b[1] * side))
            for r in range(n):
                y = (r + 0.5) / samples
                xs = sorted(e[0] + (y - e[1]) * (e[2] - e[0]) / (e[3] - e[1]) for e in edges
                            if (e[1] <= y < e[3]) or (e[3] <= y < e[1]))
                for i in range(0, len(xs) - 1, 2):
                    _span(mask[r], n, samples, xs[i], xs[i + 1])
        else:
            h = width * side / 2
            for pts, closed in subs:
                p = [(x * side, y * side) for x, y in pts]
                if closed and len(p) > 2:
                    p.append(p[0])
                if len(p) == 1:
                    p.append(p[0])
                for (ax, ay), (bx, by) in zip(p, p[1:]):
                    top, bottom = min(ay, by) - h, max(ay, by) + h
                    r0 = max(0, int(math.floor(top * samples)))
                    r1 = min(n - 1, int(math.floor(bottom * samples)))
                    dx, dy = bx - ax, by - ay
                    length = math.hypot(dx, dy)
                    for r in range(r0, r1 + 1):
                        y = (r + 0.5) / samples
                        lo, hi = None, None
                        for cx, cy in ((ax, ay), (bx, by)):
                            if abs(y - cy) <= h:
                                w = math.sqrt(h * h - (y - cy) ** 2)
                                lo = cx - w if lo is None else min(lo, cx - w)
                                hi = cx + w if hi is None else max(hi, cx + w)
                        if length > 1e-9:
                            l, rr = -1e300, 1e300
                            for k, c, low, high in ((dx, -dx * ax + dy * (y - ay), 0, length * length),
                                                    (-dy, dx * (y - ay) + dy * ax, -h * length, h * length)):
                                if abs(k) < 1e-9:
                                    if c < low or c > high:
                                        l, rr = 1, 0
                                    continue
                                x0, x1 = sorted(((low - c) / k, (high - c) / k))
                                l, rr = max(l, x0), min(rr, x1)
                            if l <= rr:
                                lo = l if lo is None else min(lo, l)
                                hi = rr if hi is None else max(hi, rr)
                        if lo is not None:
                            _span(mask[r], n, samples, lo, hi)
    total = samples * samples
    out = []
    for py in range(side):
        for px in range(side):
            count = 0
            for j in range(samples):
                row = mask[py * samples + j]
                count += sum(row[px * samples:(px + 1) * samples])
            out.append(1 if (count * 255 + total // 2) // total >= 128 else 0)
    return tuple(out)


def distance(a, b):
    return sum(1 for x, y in zip(a, b) if x != y)
