"""Geometry and shape-text helpers for the symbol generator.

Coordinates here are in sixteenths of the symbol square (0..16, y down), so that edges on whole
numbers fall on pixel edges of the 16 x 16 bitmaps; the text written out is in units of the square.
"""
import math


def num(v):
    """A coordinate in sixteenths as text in units of the square."""
    s = ('%.4f' % (v / 16.0)).rstrip('0').rstrip('.')
    return '0' if s in ('', '-0') else s


def pt(p):
    return num(p[0]) + ' ' + num(p[1])


def poly(pts):
    """A closed polygon subpath."""
    return 'M ' + pt(pts[0]) + ' L ' + ' '.join(pt(p) for p in pts[1:]) + ' Z'


def polyline(pts):
    """An open subpath."""
    s = 'M ' + pt(pts[0])
    if len(pts) > 1:
        s += ' L ' + ' '.join(pt(p) for p in pts[1:])
    return s


def ell(cx, cy, rx, ry=None):
    return 'E %s %s %s %s' % (num(cx), num(cy), num(rx), num(rx if ry is None else ry))


def arc(cx, cy, r, a0, a1):
    return 'A %s %s %s %g %g' % (num(cx), num(cy), num(r), a0, a1)


def fill(*subs):
    return 'fill ' + ' '.join(subs)


def stroke(w, *subs):
    return 'stroke %s ' % num(w) + ' '.join(subs)


def rect(x0, y0, x1, y1):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


# ---- polygons ---------------------------------------------------------------------------------

def area(pts):
    return sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
               for i in range(len(pts))) / 2.0


def inset(pts, d):
    """The polygon moved inwards by d (mitred corners)."""
    s = 1 if area(pts) > 0 else -1
    n = len(pts)
    lines = []
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        nx, ny = -s * dy / length, s * dx / length
        lines.append(((a[0] + d * nx, a[1] + d * ny), (dx, dy)))
    out = []
    for i in range(n):
        (p1, d1), (p2, d2) = lines[i - 1], lines[i]
        den = d1[0] * d2[1] - d1[1] * d2[0]
        if abs(den) < 1e-9:
            out.append(p2)
            continue
        t = ((p2[0] - p1[0]) * d2[1] - (p2[1] - p1[1]) * d2[0]) / den
        out.append((p1[0] + t * d1[0], p1[1] + t * d1[1]))
    return out


def clip(pts, nx, ny, c):
    """The part of the polygon where nx*x + ny*y <= c."""
    out = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        fa, fb = nx * a[0] + ny * a[1] - c, nx * b[0] + ny * b[1] - c
        if fa <= 0:
            out.append(a)
        if (fa < 0 < fb) or (fb < 0 < fa):
            t = fa / (fa - fb)
            out.append((a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])))
    return out


def scale(pts, k, cx=8.0, cy=8.0):
    return [(cx + (x - cx) * k, cy + (y - cy) * k) for x, y in pts]


def move(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def rotate(pts, degrees, cx=8.0, cy=8.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def mirror_y(pts):
    return [(x, 16 - y) for x, y in pts]


def transpose(pts):
    return [(y, x) for x, y in pts]


def regular(n, r, cx=8.0, cy=8.0, start=-90.0):
    return [(cx + r * math.cos(math.radians(start + 360.0 * i / n)),
             cy + r * math.sin(math.radians(start + 360.0 * i / n))) for i in range(n)]


def star(n, r_out, r_in, cx=8.0, cy=8.0, start=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(start + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_points(cx, cy, r, a0, a1, step=10.0):
    k = max(2, int(math.ceil(abs(a1 - a0) / step)))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / k)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / k))) for i in range(k + 1)]


def rounded_rect(x0, y0, x1, y1, r):
    pts = []
    pts += arc_points(x1 - r, y0 + r, r, -90, 0, 30)
    pts += arc_points(x1 - r, y1 - r, r, 0, 90, 30)
    pts += arc_points(x0 + r, y1 - r, r, 90, 180, 30)
    pts += arc_points(x0 + r, y0 + r, r, 180, 270, 30)
    return pts


def heart_points(x0, y0, x1, y1, step=12.0):
    """A heart of two round lobes and straight sides fitted to a box, tip at the bottom."""
    r = (x1 - x0) / 4.0 + 0.35
    cy = y0 + r
    left, right = (x0 + r, cy), (x1 - r, cy)
    tip = ((x0 + x1) / 2.0, y1)
    dip = circle_intersections(left, r, right, r)
    dip = min(dip, key=lambda p: p[1])

    def tangent(c, outer_sign):
        dx, dy = tip[0] - c[0], tip[1] - c[1]
        d = math.hypot(dx, dy)
        base = math.degrees(math.atan2(dy, dx))
        off = math.degrees(math.acos(r / d))
        return base + outer_sign * off

    a_left = tangent(left, 1)     # on the left lobe's outer side
    a_dip_left = angle_of(left, dip)
    while a_dip_left <= a_left:
        a_dip_left += 360
    a_dip_right = angle_of(right, dip)
    a_right = tangent(right, -1)
    while a_right <= a_dip_right:
        a_right += 360
    return ([tip] + arc_points(left[0], left[1], r, a_left, a_dip_left, step)
            + arc_points(right[0], right[1], r, a_dip_right, a_right, step)[1:])


def circle_intersections(c0, r0, c1, r1):
    dx, dy = c1[0] - c0[0], c1[1] - c0[1]
    d = math.hypot(dx, dy)
    a = (r0 * r0 - r1 * r1 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, r0 * r0 - a * a))
    mx, my = c0[0] + a * dx / d, c0[1] + a * dy / d
    return (mx + h * dy / d, my - h * dx / d), (mx - h * dy / d, my + h * dx / d)


def angle_of(c, p):
    return math.degrees(math.atan2(p[1] - c[1], p[0] - c[0]))
