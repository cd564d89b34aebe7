#!/usr/bin/env python3
"""Writes resources/symbols/symbols.txt, the source of the chart symbols.

Run by hand from the repository root, then commit the result:
    python3 tools/symbols_gen/make_symbols.py
It needs Debian's hershey-fonts-data for the letters and signs (read here only: the build reads
symbols.txt and nothing else).

The first hundred symbols of the default order are listed by rank below (clearest first) and
given the numbers that order hands out first; the rest come from a pool of families, each
candidate kept only when its 16 x 16 bitmap is far enough from every symbol kept before it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hershey as H  # noqa: E402
import raster  # noqa: E402
from geometry import ell, fill, polyline, rect, stroke, poly as poly_pts  # noqa: E402
from shapes import *  # noqa: E402,F401,F403
import shapes as S  # noqa: E402

# The default order's first hundred symbol numbers (less 20000), rank by rank.
DEFAULT_ORDER = [2, 1, 3, 4, 6, 7, 30, 15, 17, 23, 20, 31, 9, 16, 12, 32, 28, 27, 51, 18, 26, 19, 22, 21, 11, 8,
                 13, 10, 40, 39, 52, 36, 37, 14, 35, 42, 34, 25, 33, 41, 45, 44, 5, 43, 55, 56, 54, 65, 24, 38, 46,
                 97, 47, 81, 48, 49, 57, 50, 72, 82, 80, 86, 79, 68, 96, 67, 66, 71, 62, 61, 87, 78, 98, 69, 29, 88,
                 89, 53, 91, 60, 77, 95, 85, 99, 70, 84, 83, 90, 59, 100, 76, 94, 64, 93, 75, 63, 92, 74, 58, 73]

FIRST_SYMBOL = 20001
TOTAL = 520
MIN_FIRST = 12  # least pixel difference among the first hundred
MIN_REST = 7    # least pixel difference of every later symbol from all before it

LETTER_W = 2.0          # stroke width of letters, in sixteenths
LETTER_UNIT = 9.6 / 21  # sixteenths per font unit: capitals 21 units high
SIGN_W = 1.9


def letter(ch, font='futural', width=LETTER_W, unit=LETTER_UNIT, max_w=None, keep=None):
    return H.glyph_items(font, ch, width, unit, max_w=max_w, keep=keep)


def sign(font, index, width=SIGN_W, box=(2, 2, 14, 14), keep=None):
    return H.glyph_items(font, index, width, None, box, keep=keep)


def lower(ch, width=LETTER_W, font='futural'):
    return H.glyph_items(font, ch, width, None, (2.5, 2, 13.5, 14))


# ---- the first hundred, clearest first ----------------------------------------------------------

FIRST = [
    ('square', filled(SQUARE)),
    ('circle-hollow', hollow(CIRCLE)),
    ('triangle-up', filled(TRI_UP)),
    ('cross-diagonal', lines(2.6, [(3, 3), (13, 13)], [(13, 3), (3, 13)])),
    ('diamond', filled(DIAMOND)),
    ('square-hollow', hollow(SQUARE)),
    ('circle', filled(CIRCLE)),
    ('plus', bars([(6.5, 2, 9.5, 14), (2, 6.5, 6.5, 9.5), (9.5, 6.5, 14, 9.5)])),
    ('triangle-up-hollow', hollow(TRI_UP)),
    ('star', filled(STAR5)),
    ('diamond-hollow', hollow(DIAMOND)),
    ('triangle-down', filled(TRI_DOWN)),
    ('heart', filled(HEART)),
    ('slash', lines(3, [(3.5, 12.5), (12.5, 3.5)])),
    ('circle-half-left', half(CIRCLE, 'left')),
    ('triangle-down-hollow', hollow(TRI_DOWN)),
    ('star-hollow', hollow(STAR5_FAT, 1.4)),
    ('square-half-left', half(SQUARE, 'left')),
    ('triangle-right', filled(TRI_RIGHT)),
    ('triangle-left', filled(TRI_LEFT)),
    ('heart-hollow', hollow(HEART)),
    ('bar-horizontal', bars([(2, 6, 14, 10)])),
    ('bar-vertical', bars([(6, 2, 10, 14)])),
    ('backslash', lines(3, [(3.5, 3.5), (12.5, 12.5)])),
    ('square-cross', lines_in(SQUARE, 'x')),
    ('circle-plus', lines_in(CIRCLE, 'plus')),
    ('circle-cross', lines_in(CIRCLE, 'x')),
    ('square-plus', lines_in(SQUARE, 'plus')),
    ('letter-A', letter('A')),
    ('triangle-right-hollow', hollow(TRI_RIGHT)),
    ('triangle-left-hollow', hollow(TRI_LEFT)),
    ('hexagon', filled(HEXAGON)),
    ('hexagon-hollow', hollow(HEXAGON)),
    ('square-small', bars([(4, 4, 12, 12)])),
    ('dot', [fill(ell(8, 8, 3))]),
    ('square-half-diagonal', half(SQUARE, 'bottomleft')),
    ('circle-half-bottom', half(CIRCLE, 'bottom')),
    ('circle-half-right', half(CIRCLE, 'right')),
    ('club', club()),
    ('spade', spade()),
    ('arrow-up', filled(ARROW_UP)),
    ('arrow-right', filled(rotated(ARROW_UP, 90))),
    ('hash', bars([(4, 2, 6.5, 14), (9.5, 2, 12, 14), (2, 4, 4, 6.5), (6.5, 4, 9.5, 6.5), (12, 4, 14, 6.5),
                   (2, 9.5, 4, 12), (6.5, 9.5, 9.5, 12), (12, 9.5, 14, 12)])),
    ('equals', bars([(2, 3.5, 14, 6.5), (2, 9.5, 14, 12.5)])),
    ('circle-dot', with_dot(CIRCLE)),
    ('square-nested', hollow(SQUARE) + bars([(6, 6, 10, 10)])),
    ('diamond-dot', with_dot(DIAMOND)),
    ('pentagon', filled(PENTAGON)),
    ('letter-B', letter('B')),
    ('crescent', crescent()),
    ('hourglass', [fill(poly_pts([(2, 1.5), (14, 1.5), (8, 8)]), poly_pts([(8, 8), (14, 14.5), (2, 14.5)]))]),
    ('bowtie', [fill(poly_pts([(1.5, 2), (8, 8), (1.5, 14)]), poly_pts([(14.5, 2), (14.5, 14), (8, 8)]))]),
    ('pentagon-hollow', hollow(PENTAGON)),
    ('lines-three', bars([(2, 2, 14, 4.5), (2, 6.75, 14, 9.25), (2, 11.5, 14, 14)])),
    ('lines-three-vertical', bars([(2, 2, 4.5, 14), (6.75, 2, 9.25, 14), (11.5, 2, 14, 14)])),
    ('square-checker', checker(SQUARE)),
    ('square-quarter', quarter(SQUARE, 'topleft')),
    ('asterisk', lines(2.2, [(8, 1.5), (8, 14.5)], [(2.4, 4.75), (13.6, 11.25)], [(2.4, 11.25), (13.6, 4.75)])),
    ('chevron-up', lines(2.6, [(2.5, 11.5), (8, 4.5), (13.5, 11.5)])),
    ('chevron-down', lines(2.6, [(2.5, 4.5), (8, 11.5), (13.5, 4.5)])),
    ('letter-Y', letter('Y')),
    ('letter-T', letter('T')),
    ('letter-L', letter('L')),
    ('square-circle', hollow(SQUARE) + [fill(ell(8, 8, 3))]),
    ('donut', donut(3.0)),
    ('square-small-hollow', small_hollow(SQUARE)),
    ('circle-small-hollow', small_hollow(CIRCLE, 0.6)),
    ('dots-two', dots([(4.5, 8), (11.5, 8)], 2.3)),
    ('dots-three', dots([(8, 4), (4, 11.5), (12, 11.5)], 2.2)),
    ('dots-four', dots([(4.5, 4.5), (11.5, 4.5), (4.5, 11.5), (11.5, 11.5)], 2.2)),
    ('letter-H', letter('H')),
    ('letter-S', letter('S')),
    ('letter-E', letter('E')),
    ('letter-K', letter('K')),
    ('letter-N', letter('N')),
    ('letter-Z', letter('Z')),
    ('digit-2', letter('2')),
    ('digit-3', letter('3')),
    ('digit-4', letter('4')),
    ('digit-5', letter('5')),
    ('digit-7', letter('7')),
    ('letter-C', letter('C')),
    ('letter-P', letter('P')),
    ('letter-R', letter('R')),
    ('digit-8', letter('8')),
    ('letter-F', letter('F')),
    ('letter-W', letter('W')),
    ('letter-D', letter('D')),
    ('letter-U', letter('U')),
    ('letter-J', letter('J')),
    ('letter-M', letter('M')),
    ('digit-1', letter('1')),
    ('digit-9', letter('9')),
    ('star-six', filled(STAR6)),
    ('cross-greek', filled(CROSS)),
    ('octagon-hollow', hollow(OCTAGON)),
    ('arrow-down', filled(rotated(ARROW_UP, 180))),
    ('arrow-left', filled(rotated(ARROW_UP, 270))),
    ('square-half-top', half(SQUARE, 'top')),
    ('star-four', filled(STAR4)),
]


# ---- the pool, in the order the rest of the numbers are handed out -------------------------------

def pool():
    out = []

    def add(name, items):
        out.append((name, items))

    # the ways of drawing that still read at 16 pixels, shape by shape
    variants = {'dot': with_dot, 'nested': nested, 'pierced': pierced, 'double': double, 'small': small,
                'small-hollow': small_hollow}
    primary = [('square', SQUARE, 'dot pierced'), ('circle', CIRCLE, 'nested pierced double small'),
               ('diamond', DIAMOND, 'nested pierced double small-hollow'),
               ('triangle-up', TRI_UP, 'small pierced'), ('triangle-down', TRI_DOWN, 'small pierced'),
               ('star', STAR5, 'small pierced'), ('heart', HEART, 'small pierced nested'),
               ('hexagon', HEXAGON, 'pierced small'), ('pentagon', PENTAGON, 'pierced small'),
               ('triangle-left', TRI_LEFT, 'small pierced'), ('triangle-right', TRI_RIGHT, 'small pierced')]
    for name, s, ways in primary:
        for way in ways.split():
            add(name + '-' + way, variants[way](s))
    add('square-nested-square', hollow(SQUARE) + bars([(5, 5, 11, 11)]))

    # filled shapes cut by white lines
    add('square-cut-plus', bars([(2, 2, 7, 7), (9, 2, 14, 7), (2, 9, 7, 14), (9, 9, 14, 14)]))
    add('square-cut-x', [fill(poly_pts([(3.4, 2), (12.6, 2), (8, 6.6)]), poly_pts([(14, 3.4), (14, 12.6), (9.4, 8)]),
                              poly_pts([(12.6, 14), (3.4, 14), (8, 9.4)]), poly_pts([(2, 12.6), (2, 3.4), (6.6, 8)]))])
    add('square-cut-h', bars([(2, 2, 14, 7), (2, 9, 14, 14)]))
    add('square-cut-v', bars([(2, 2, 7, 14), (9, 2, 14, 14)]))
    add('circle-cut-plus', circle_cut(True, True))
    add('circle-cut-h', circle_cut(True, False))
    add('circle-cut-v', circle_cut(False, True))
    add('diamond-cut-plus', [fill(*[poly_pts(p) for p in (
        [(7, 1.8), (7, 7), (1.8, 7)], [(9, 1.8), (14.2, 7), (9, 7)], [(9, 9), (14.2, 9), (9, 14.2)],
        [(7, 9), (7, 14.2), (1.8, 9)])])])
    add('squares-two', bars([(2, 2, 8, 8), (8, 8, 14, 14)]))
    add('squares-two-2', bars([(8, 2, 14, 8), (2, 8, 8, 14)]))
    add('squares-four', bars([(2, 2, 6, 6), (10, 2, 14, 6), (2, 10, 6, 14), (10, 10, 14, 14), (6, 6, 10, 10)]))
    add('squares-corners', bars([(2, 2, 6, 6), (10, 2, 14, 6), (2, 10, 6, 14), (10, 10, 14, 14)]))
    add('square-corner-dots', hollow(SQUARE) + bars([(5, 5, 7, 7), (9, 5, 11, 7), (5, 9, 7, 11), (9, 9, 11, 11)]))
    add('triangles-two', [fill(poly_pts([(8, 1.5), (13, 7.5), (3, 7.5)]), poly_pts([(8, 8.5), (13, 14.5), (3, 14.5)]))])
    add('triangles-two-down', [fill(poly_pts([(3, 1.5), (13, 1.5), (8, 7.5)]), poly_pts([(3, 8.5), (13, 8.5), (8, 14.5)]))])
    add('triangles-facing', [fill(poly_pts([(1.5, 3), (7, 8), (1.5, 13)]), poly_pts([(14.5, 3), (9, 8), (14.5, 13)]))])
    add('triangles-apart', [fill(poly_pts([(7, 3), (1.5, 8), (7, 13)]), poly_pts([(9, 3), (14.5, 8), (9, 13)]))])

    for side in ('right', 'bottom', 'top', 'topright', 'topleft', 'bottomright'):
        add('square-half-' + side, half(SQUARE, side))
    for corner in ('topright', 'bottomleft', 'bottomright'):
        add('square-quarter-' + corner, quarter(SQUARE, corner))
    add('square-checker-2', checker(SQUARE, True))
    for side in ('top', 'topleft', 'topright', 'bottomleft', 'bottomright'):
        add('circle-half-' + side, half(CIRCLE, side))
    for corner in ('topleft', 'topright', 'bottomleft', 'bottomright'):
        add('circle-quarter-' + corner, quarter(CIRCLE, corner))
    add('circle-checker', checker(CIRCLE))
    add('circle-checker-2', checker(CIRCLE, True))
    for side in ('left', 'right', 'top', 'bottom', 'topleft', 'topright'):
        add('diamond-half-' + side, half(DIAMOND, side))
    add('diamond-checker', checker(DIAMOND))
    for name, s in (('triangle-up', TRI_UP), ('triangle-down', TRI_DOWN)):
        for side in ('left', 'right'):
            add(name + '-half-' + side, half(s, side))
    for side in ('left', 'right'):
        add('heart-half-' + side, half(HEART, side))

    for kind in ('h', 'v', 'slash', 'backslash'):
        add('square-line-' + kind, lines_in(SQUARE, kind))
        add('circle-line-' + kind, lines_in(CIRCLE, kind))
    for kind in ('plus', 'x', 'h', 'v'):
        add('diamond-line-' + kind, lines_in(DIAMOND, kind))
    add('square-stripes', stripes(SQUARE))
    add('square-stripes-vertical', stripes(SQUARE, True))
    add('circle-triangle', hollow(CIRCLE) + filled(TRI_UP.scaled(0.45)))
    add('square-triangle', hollow(SQUARE) + filled(TRI_UP.scaled(0.5)))
    add('diamond-square', hollow(DIAMOND) + [fill(rect(6, 6, 10, 10))])
    add('square-circle-hollow', hollow(SQUARE) + hollow(CIRCLE.scaled(0.55), 1.6))
    add('square-in-diamond-hollow', hollow(DIAMOND) + hollow(SQUARE.scaled(0.45), 1.6))

    others = [('octagon', OCTAGON), ('cross', CROSS), ('saltire', SALTIRE), ('house', HOUSE),
              ('trapezoid', TRAPEZOID), ('parallelogram', PARALLELOGRAM), ('kite', KITE), ('lozenge', LOZENGE),
              ('lozenge-wide', LOZENGE_WIDE), ('rect-tall', RECT_TALL), ('rect-wide', RECT_WIDE),
              ('shield', SHIELD), ('star-six', STAR6), ('star-four', STAR4),
              ('star-eight', STAR8), ('drop', DROP), ('tree', TREE), ('bolt', BOLT), ('chevron', CHEVRON_UP),
              ('corner-bottomleft', RIGHT_TRI_BL), ('corner-bottomright', RIGHT_TRI_BR),
              ('corner-topleft', RIGHT_TRI_TL), ('corner-topright', RIGHT_TRI_TR),
              ('hexagon-upright', HEXAGON_UP), ('pentagon-down', PENTAGON_DOWN),
              ('house-down', S.Poly(S.mirror_y(HOUSE.pts), (8, 7))),
              ('chevron-down', rotated(CHEVRON_UP, 180)), ('chevron-left', rotated(CHEVRON_UP, 270)),
              ('chevron-right', rotated(CHEVRON_UP, 90)), ('drop-down', S.Poly(S.mirror_y(DROP.pts), (8, 6))),
              ('trapezoid-down', S.Poly(S.mirror_y(TRAPEZOID.pts))),
              ('parallelogram-2', S.Poly(S.mirror_y(PARALLELOGRAM.pts))),
              ('kite-down', S.Poly(S.mirror_y(KITE.pts), (8, 9)))]
    plain = ('star-four', 'star-eight', 'tree', 'bolt', 'chevron', 'chevron-down', 'chevron-left', 'chevron-right')
    for name, s in others:
        add(name, filled(s))
        if name not in plain:
            add(name + '-hollow', hollow(s))
    for name, ways in (('octagon', 'dot half pierced'), ('house', 'dot half pierced'),
                       ('trapezoid', 'half pierced'), ('rect-tall', 'dot half pierced'),
                       ('rect-wide', 'dot half pierced'),
                       ('shield', 'dot half pierced'), ('house-down', 'dot half pierced'),
                       ('trapezoid-down', 'half pierced'), ('drop', 'half pierced'), ('drop-down', 'pierced')):
        s = dict(others)[name]
        for way in ways.split():
            add(name + '-' + way, {'dot': with_dot, 'pierced': pierced, 'half': lambda x: half(x, 'left')}[way](s))

    for name, shape in (('cross', CROSS), ('saltire', SALTIRE), ('house', HOUSE), ('star-six', STAR6),
                        ('arrow', ARROW_UP)):
        add(name + '-small', small(shape))
    add('crescent-left', crescent(facing=180))
    add('crescent-up', crescent(facing=-90))
    add('crescent-down', crescent(facing=90))
    add('flower', flower())
    add('flower-five', flower(5, 2.7, 3.9))
    add('flower-centre', flower() + [fill(ell(8, 8, 1.4))])
    add('sun', sun())
    add('donut-thin', donut(4.5))
    add('rings', hollow(CIRCLE, 1.6) + hollow(CIRCLE.scaled(0.45), 1.6))
    add('oval-wide', [fill(ell(8, 8, 6.8, 4.2))])
    add('oval-tall', [fill(ell(8, 8, 4.2, 6.8))])
    add('oval-wide-hollow', [fill(ell(8, 8, 6.8, 4.2), ell(8, 8, 5, 2.4))])
    add('oval-tall-hollow', [fill(ell(8, 8, 4.2, 6.8), ell(8, 8, 2.4, 5))])
    add('half-disc-up', [fill('A 0.5 0.625 0.40625 180 360 Z')])
    add('half-disc-down', [fill('A 0.5 0.375 0.40625 0 180 Z')])
    add('half-disc-left', [fill('A 0.625 0.5 0.40625 90 270 Z')])
    add('half-disc-right', [fill('A 0.375 0.5 0.40625 -90 90 Z')])
    add('quarter-disc-1', [fill('M 0.125 0.875 A 0.125 0.875 0.75 -90 0 Z')])
    add('quarter-disc-2', [fill('M 0.875 0.875 A 0.875 0.875 0.75 180 270 Z')])
    add('quarter-disc-3', [fill('M 0.875 0.125 A 0.875 0.125 0.75 90 180 Z')])
    add('quarter-disc-4', [fill('M 0.125 0.125 A 0.125 0.125 0.75 0 90 Z')])
    add('arc-up', [stroke(2.2, 'A 0.5 0.6875 0.375 180 360')])
    add('arc-down', [stroke(2.2, 'A 0.5 0.3125 0.375 0 180')])
    add('arc-left', [stroke(2.2, 'A 0.6875 0.5 0.375 90 270')])
    add('arc-right', [stroke(2.2, 'A 0.3125 0.5 0.375 -90 90')])

    for a, name in ((45, 'right'), (135, 'down'), (225, 'left'), (315, 'up')):
        add('pie-' + name, [fill(CIRCLE.sector(a, a + 270))])
    for side, a in (('up', 180), ('down', 0), ('left', 90), ('right', 270)):
        c = {'up': (8, 11), 'down': (8, 5), 'left': (11, 8), 'right': (5, 8)}[side]
        outer = S.arc_points(c[0], c[1], 6.5, a, a + 180, 10)
        inner = S.arc_points(c[0], c[1], 4.5, a + 180, a, 10)
        add('dome-hollow-' + side, [fill(poly_pts(outer + inner))])
    for corner in ('topleft', 'topright', 'bottomleft', 'bottomright'):
        q = quarter(SQUARE, corner)
        add('square-three-quarters-' + corner, hollow(SQUARE) + [fill(rect(2, 2, 14, 14), q[1][5:])])
    add('checker-four', bars([(x, y, x + 3, y + 3) for y in (2, 5, 8, 11) for x in (2, 5, 8, 11)
                              if (x + y) % 2 == 0]))
    add('checker-four-2', bars([(x, y, x + 3, y + 3) for y in (2, 5, 8, 11) for x in (2, 5, 8, 11)
                                if (x + y) % 2 == 1]))

    # lines and marks
    add('slash-thin', lines(1.8, [(3, 13), (13, 3)]))
    add('slash-double', lines(2.2, [(2.5, 10.5), (10.5, 2.5)], [(5.5, 13.5), (13.5, 5.5)]))
    add('backslash-double', lines(2.2, [(2.5, 5.5), (10.5, 13.5)], [(5.5, 2.5), (13.5, 10.5)]))
    add('bars-two-vertical', bars([(3.5, 2, 6.5, 14), (9.5, 2, 12.5, 14)]))
    add('bar-horizontal-thin', bars([(2, 7, 14, 9)]))
    add('bar-vertical-thin', bars([(7, 2, 9, 14)]))
    add('plus-thin', [fill(PLUS_THIN.sub())])
    add('cross-thin', lines(1.8, [(3, 3), (13, 13)], [(13, 3), (3, 13)]))
    add('star-lines', lines(1.8, [(8, 2), (8, 14)], [(2, 8), (14, 8)], [(3.8, 3.8), (12.2, 12.2)],
                            [(12.2, 3.8), (3.8, 12.2)]))
    add('asterisk-sideways', lines(2.2, [(1.5, 8), (14.5, 8)], [(4.75, 2.4), (11.25, 13.6)],
                                   [(11.25, 2.4), (4.75, 13.6)]))
    add('y-shape', lines(2.4, [(8, 8), (8, 14.5)], [(8, 8), (2.5, 2.5)], [(8, 8), (13.5, 2.5)]))
    add('y-shape-down', lines(2.4, [(8, 8), (8, 1.5)], [(8, 8), (2.5, 13.5)], [(8, 8), (13.5, 13.5)]))
    add('grid', lines(1.8, [(5.5, 2), (5.5, 14)], [(10.5, 2), (10.5, 14)], [(2, 5.5), (14, 5.5)],
                      [(2, 10.5), (14, 10.5)]))
    add('chevron-left-line', lines(2.6, [(11.5, 2.5), (4.5, 8), (11.5, 13.5)]))
    add('chevron-right-line', lines(2.6, [(4.5, 2.5), (11.5, 8), (4.5, 13.5)]))
    add('chevrons-up', lines(2.2, [(2.5, 8), (8, 3), (13.5, 8)], [(2.5, 13), (8, 8), (13.5, 13)]))
    add('chevrons-down', lines(2.2, [(2.5, 3), (8, 8), (13.5, 3)], [(2.5, 8), (8, 13), (13.5, 8)]))
    add('chevrons-left', lines(2.2, [(8, 2.5), (3, 8), (8, 13.5)], [(13, 2.5), (8, 8), (13, 13.5)]))
    add('chevrons-right', lines(2.2, [(3, 2.5), (8, 8), (3, 13.5)], [(8, 2.5), (13, 8), (8, 13.5)]))
    add('corner-L', bars([(2.5, 2, 5.5, 14), (5.5, 11, 14, 14)]))
    add('corner-J', bars([(10.5, 2, 13.5, 14), (2, 11, 10.5, 14)]))
    add('corner-7', bars([(2, 2, 14, 5), (10.5, 5, 13.5, 14)]))
    add('corner-r', bars([(2, 2, 14, 5), (2.5, 5, 5.5, 14)]))
    add('tee-up', bars([(2, 11, 14, 14), (6.5, 2, 9.5, 11)]))
    add('tee-left', bars([(11, 2, 14, 14), (2, 6.5, 11, 9.5)]))
    add('tee-right', bars([(2, 2, 5, 14), (5, 6.5, 14, 9.5)]))
    add('bracket-left', bars([(3.5, 2, 6.5, 14), (6.5, 2, 12, 5), (6.5, 11, 12, 14)]))
    add('bracket-right', bars([(9.5, 2, 12.5, 14), (4, 2, 9.5, 5), (4, 11, 9.5, 14)]))
    add('bracket-top', bars([(2, 3.5, 14, 6.5), (2, 6.5, 5, 12), (11, 6.5, 14, 12)]))
    add('bracket-bottom', bars([(2, 9.5, 14, 12.5), (2, 4, 5, 9.5), (11, 4, 14, 9.5)]))
    add('zigzag', lines(2, [(1.5, 10.5), (4.75, 5.5), (8, 10.5), (11.25, 5.5), (14.5, 10.5)]))
    add('zigzag-vertical', lines(2, [(10.5, 1.5), (5.5, 4.75), (10.5, 8), (5.5, 11.25), (10.5, 14.5)]))
    add('wave', [stroke(2, 'A 0.3125 0.5 0.1875 180 360 A 0.6875 0.5 0.1875 180 0')])
    add('wave-vertical', [stroke(2, 'A 0.5 0.3125 0.1875 -90 90 A 0.5 0.6875 0.1875 270 90')])
    add('steps', lines(2.2, [(2, 13), (2, 9.5), (6, 9.5), (6, 6), (10, 6), (10, 2.5), (14, 2.5)]))
    add('square-wave', lines(2, [(1.5, 11), (5, 11), (5, 5), (11, 5), (11, 11), (14.5, 11)]))
    add('loop', [stroke(2, 'A 0.5 0.375 0.25 90 450')] + lines(2, [(8, 10), (8, 14.5)]))
    add('infinity', [stroke(2, 'E 0.3125 0.5 0.1875 0.1875', 'E 0.6875 0.5 0.1875 0.1875')])
    for d, name in ((45, 'upright'), (135, 'downright'), (225, 'downleft'), (315, 'upleft')):
        shaft = S.rotate([(8, 4), (8, 14.5)], d)
        head = S.rotate([(3.5, 7.5), (8, 3), (12.5, 7.5)], d)
        add('arrow-line-' + name, lines(2.2, shaft, head))
    add('arrows-updown', lines(2, [(8, 2.5), (8, 13.5)], [(4, 6), (8, 2), (12, 6)], [(4, 10), (8, 14), (12, 10)]))
    add('arrows-leftright', lines(2, [(2.5, 8), (13.5, 8)], [(6, 4), (2, 8), (6, 12)], [(10, 4), (14, 8), (10, 12)]))

    # dots
    add('dot-small', [fill(ell(8, 8, 2.2))])
    add('dot-big', [fill(ell(8, 8, 5))])
    add('dots-two-vertical', dots([(8, 4.5), (8, 11.5)], 2.3))
    add('dots-two-diagonal', dots([(4.5, 11.5), (11.5, 4.5)], 2.3))
    add('dots-two-diagonal-2', dots([(4.5, 4.5), (11.5, 11.5)], 2.3))
    add('dots-three-row', dots([(3, 8), (8, 8), (13, 8)], 1.9))
    add('dots-three-column', dots([(8, 3), (8, 8), (8, 13)], 1.9))
    add('dots-three-down', dots([(8, 12), (4, 4.5), (12, 4.5)], 2.2))
    add('dots-three-diagonal', dots([(3.5, 12.5), (8, 8), (12.5, 3.5)], 1.9))
    add('dots-five', dots([(4, 4), (12, 4), (8, 8), (4, 12), (12, 12)], 1.9))
    add('dots-four-diamond', dots([(8, 3.5), (12.5, 8), (8, 12.5), (3.5, 8)], 2))
    add('dots-six', dots([(4.5, 3.5), (11.5, 3.5), (4.5, 8), (11.5, 8), (4.5, 12.5), (11.5, 12.5)], 1.7))
    add('dot-ring', [fill(ell(8, 8, 2.5))] + hollow(CIRCLE, 1.5))
    add('dots-square', hollow(SQUARE.scaled(1.0), 1.6) + dots([(8, 8)], 1.8))

    # letters, digits, Greek
    for ch in 'GIOQVX':
        add('letter-' + ch, letter(ch))
    for ch in '6':
        add('digit-' + ch, letter(ch))
    for ch in 'abdefghkmnqrtuy':
        add('lower-' + ch, lower(ch))
    greek_upper = {35: 'Gamma', 36: 'Delta', 40: 'Theta', 43: 'Lambda', 46: 'Xi', 48: 'Pi', 50: 'Sigma',
                   53: 'Phi', 55: 'Psi', 56: 'Omega'}
    for i, name in greek_upper.items():
        add('greek-' + name, H.glyph_items('greeks', i, LETTER_W, LETTER_UNIT))
    greek_lower = {65: 'alpha', 66: 'beta', 67: 'gamma', 68: 'delta', 69: 'epsilon', 71: 'eta',
                   75: 'lambda', 80: 'pi', 81: 'rho', 82: 'sigma', 83: 'tau', 74: 'kappa', 77: 'nu', 84: 'upsilon',
                   85: 'phi', 86: 'chi', 88: 'omega'}
    for i, name in greek_lower.items():
        add('greek-' + name, H.glyph_items('greeks', i, LETTER_W, None, (2.5, 2, 13.5, 14)))
    for i, name in ((5, 'percent'), (31, 'question'), (1, 'exclamation'),
                    (6, 'ampersand')):
        add('sign-' + name, sign('greeks', i, LETTER_W))

    # signs drawn from the Hershey fonts
    for i, name in ((1, 'pisces'), (3, 'sun'), (5, 'venus'), (7, 'mars'), (10, 'jupiter'),
                    (11, 'saturn'), (15, 'neptune'), (32, 'aries'), (59, 'taurus'),
                    (61, 'gemini'), (62, 'cancer'), (63, 'leo'), (91, 'scorpio'),
                    (92, 'sagittarius'), (30, 'node')):
        add('astro-' + name, sign('astrology', i, 1.6))
    for i, name in ((7, 'sharp'), (8, 'natural'), (9, 'flat'), ):
        add('music-' + name, sign('music', i))
    for i, name in ((1, 'plus-minus'), (6, 'less-equal'), (7, 'greater-equal'), (31, 'not-equal'),
                    (32, 'identical'), (63, 'infinity'), (66, 'root'), (69, 'union'), (71, 'intersection'),
                    (68, 'subset'), (70, 'superset'), (72, 'element'), (77, 'partial'), (78, 'nabla'),
                    (80, 'integral'), (86, 'exists'), (88, 'divide'), (90, 'perpendicular'), (92, 'angle'),
                    (62, 'proportional')):
        add('math-' + name, sign('mathlow', i))
    for i, name in ((56, 'anchor'), (57, 'cross-latin'), (65, 'bell'), (66, 'palm'), 
                    (69, 'balloon'), (71, 'concave'), (72, 'shamrock'), 
                    (74, 'dagger'), (94, 'pentagram'), (54, 'flag'), (62, 'cross-pattee'),
                    (64, 'hexagram')):
        add('sign-' + name, sign('symbolic', i))
    for i, name in ((1, 'weather-1'), (4, 'weather-4'), (6, 'weather-6'), (7, 'weather-7')):
        add('sign-' + name, sign('meteorology', i))

    # Cyrillic capitals unlike Latin and Greek ones
    cyrillic = {34: 'be', 35: 'e', 36: 'de', 37: 'i', 40: 'zhe', 42: 'che', 44: 'el', 49: 'sha', 53: 'yu',
                55: 'shcha', 62: 'ya', 64: 'tse'}
    for i, name in cyrillic.items():
        add('cyrillic-' + name, sign('cyrillic', i, 1.8))

    # Japanese characters whose strokes stay apart at 16 pixels
    kanji = {3: 'sun', 10: 'middle', 8: 'person', 6: 'big', 15: 'above', 4: 'yen', 11: 'book'}
    for i, name in kanji.items():
        add('kanji-' + name, sign('japanese', i, 1.8))
    kana = {119: 'ki', 133: 'na', 148: 'ya', 142: 'ho', 123: 'sa', 147: 'mo', 153: 'ra', 152: 'yo', 150: 'yu',
            132: 'to', 139: 'hi', 155: 'ru', 145: 'mu', 121: 'ke', 125: 'su', 113: 'a', 118: 'ka', 117: 'o',
            136: 'ne', 116: 'e', 157: 'ro', 158: 'wa', 140: 'fu', 131: 'te', 129: 'chi', 114: 'i', 115: 'u',
            120: 'ku', 128: 'ta', 124: 'shi', 146: 'me', 144: 'mi', 135: 'nu', 126: 'se', 138: 'ha', 141: 'he'}
    for i, name in kana.items():
        add('kana-' + name, sign('japanese', i, 1.8))
    return out


# ---- choosing and writing --------------------------------------------------------------------------

def shape_text(items):
    return '\n'.join(items)


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    out_path = os.path.join(root, 'resources', 'symbols', 'symbols.txt')
    if len(FIRST) != 100:
        raise SystemExit('the first hundred has %d symbols' % len(FIRST))
    chosen = []  # (number, name, items, bitmap)
    problems = []
    for name, items in FIRST + pool():
        for _, _, subs in raster.parse(shape_text(items)):
            if any(not (-1e-9 <= v <= 1 + 1e-9) for pts, _ in subs for p in pts for v in p):
                problems.append('%s leaves the square' % name)
                break
    for rank, (name, items) in enumerate(FIRST):
        bmp = raster.render(shape_text(items))
        for number, other, _, b in chosen:
            d = raster.distance(bmp, b)
            if d < MIN_FIRST:
                problems.append('%s and %s are %d pixels apart' % (name, other, d))
        chosen.append((20000 + DEFAULT_ORDER[rank], name, items, bmp))
    number = FIRST_SYMBOL + 100
    skipped = []
    names = {c[1] for c in chosen}
    for name, items in pool():
        if number >= FIRST_SYMBOL + TOTAL:
            break
        if name in names:
            continue
        bmp = raster.render(shape_text(items))
        near = min(((raster.distance(bmp, c[3]), c[1]) for c in chosen), default=(256, ''))
        if near[0] < MIN_REST:
            skipped.append('%s (%d from %s)' % (name, near[0], near[1]))
            continue
        names.add(name)
        chosen.append((number, name, items, bmp))
        number += 1
    if number < FIRST_SYMBOL + TOTAL:
        problems.append('only %d symbols' % (number - FIRST_SYMBOL))
    chosen.sort()
    with open(out_path, 'w', encoding='ascii', newline='\n') as f:
        f.write(HEADER)
        for num, name, items, _ in chosen:
            f.write('\n%d %s\n' % (num, name))
            for it in items:
                f.write('    %s\n' % it)
            if name in HAND_TUNED:
                f.write('    bitmap\n')
                for row in HAND_TUNED[name]:
                    f.write('    %s\n' % row)
    print('wrote %s: %d symbols' % (out_path, len(chosen)))
    if skipped:
        print('skipped %d: %s' % (len(skipped), '; '.join(skipped)))
    for p in problems:
        print('PROBLEM: ' + p)
    return 1 if problems else 0


HEADER = """\
# The chart symbols: written by tools/symbols_gen/make_symbols.py (edit that, not this file).
# A symbol is its number and name on one line, then its shape items indented, one a line, and
# optionally "bitmap" and 16 rows of hand-tuned pixels ('#' ink). See README.md.
"""

# Hand-tuned 16 x 16 bitmaps, by symbol name.
HAND_TUNED = {}

if __name__ == '__main__':
    sys.exit(main())
