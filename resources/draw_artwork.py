#!/usr/bin/env python3
"""Draws the panel's bitmaps and its icon.

Plain Python 3 only: every shape, glyph and file format is written out here, so the
output is byte-for-byte the same on every machine and needs no imaging library.

    python3 resources/draw_artwork.py [--address www.vantrel.example] [--out DIR]

The address may also come from QUIL_WEB_ADDRESS in the environment.
"""

import argparse
import os
import struct
import sys

# --------------------------------------------------------------------------- colours

NAVY = (22, 40, 92)
NAVY_D = (12, 24, 60)
NAVY_DD = (6, 12, 32)
NAVY_L = (40, 64, 128)
NAVY_LL = (78, 104, 168)
NAVY_DOT = (30, 50, 108)
PLATE = (14, 28, 70)
TEAL = (0, 150, 160)
TEAL_D = (0, 96, 110)
TEAL_L = (96, 224, 232)
YG = (180, 212, 40)
YG_L = (222, 246, 96)
YG_D = (132, 160, 28)
WHITE = (255, 255, 255)
SNOW = (226, 232, 244)
BLACK = (0, 0, 0)
SILVER = (192, 192, 192)
SILVER_L = (224, 224, 224)
SILVER_D = (128, 128, 128)
SILVER_DD = (64, 64, 64)
TEXT_L = (196, 206, 228)
TEXT_M = (150, 164, 200)
LCD_GLASS = (186, 210, 50)
LCD_CELL = (174, 200, 44)
LCD_DOT = (40, 60, 22)
LCD_JOIN = (74, 96, 28)
LCD_JOIN_D = (118, 142, 34)
LCD_EDGE = (120, 146, 26)
LCD_SHINE = (204, 226, 84)
PCB = (22, 112, 58)
PCB_D = (10, 70, 36)
PCB_L = (40, 140, 76)
SILK = (214, 232, 214)
GOLD = (216, 184, 86)
GOLD_D = (150, 120, 50)
TIN = (198, 202, 208)
BEZEL = (32, 34, 38)
BEZEL_L = (82, 86, 94)
BEZEL_D = (10, 10, 12)
RIBBON = (178, 180, 186)
RIBBON_D = (136, 138, 146)
RIBBON_L = (206, 208, 214)
WIRE_RED = (178, 44, 44)
WIRE_RED_D = (130, 30, 30)
SMD = (24, 24, 26)
TRIM = (40, 80, 190)

CORE = [v for k, v in sorted(globals().items()) if k.isupper() and isinstance(v, tuple)]

# --------------------------------------------------------------------------- fonts

# Proportional sans, 10 rows: 0..7 above the baseline, 8..9 descenders. Rows are
# separated by '|'; short rows are padded with blanks.
SANS_SRC = {
    "a": "|||.###.|....#|.####|#...#|#...#|.####",
    "b": "#....|#....|#.##.|##..#|#...#|#...#|##..#|#.##.",
    "c": "||.##.|#..#|#...|#...|#..#|.##.",
    "d": "....#|....#|.##.#|#..##|#...#|#...#|#..##|.##.#",
    "e": "||.###.|#...#|#####|#....|#...#|.###.",
    "f": "..##|.#..|###.|.#..|.#..|.#..|.#..|.#..",
    "g": "||.##.#|#..##|#...#|#...#|#..##|.##.#|....#|.###.",
    "h": "#....|#....|#.##.|##..#|#...#|#...#|#...#|#...#",
    "i": "#||#|#|#|#|#|#",
    "j": ".#||.#|.#|.#|.#|.#|.#|.#|#.",
    "k": "#...|#...|#..#|#.#.|##..|##..|#.#.|#..#",
    "l": "#|#|#|#|#|#|#|#",
    "m": "||###.##.|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#",
    "n": "||#.##.|##..#|#...#|#...#|#...#|#...#",
    "o": "||.###.|#...#|#...#|#...#|#...#|.###.",
    "p": "||#.##.|##..#|#...#|#...#|##..#|#.##.|#....|#....",
    "q": "||.##.#|#..##|#...#|#...#|#..##|.##.#|....#|....#",
    "r": "||#.##|##..|#...|#...|#...|#...",
    "s": "||.###|#...|##..|..##|...#|###.",
    "t": "|.#..|###.|.#..|.#..|.#..|.#..|..##",
    "u": "||#...#|#...#|#...#|#...#|#..##|.##.#",
    "v": "||#...#|#...#|.#.#.|.#.#.|..#..|..#..",
    "w": "||#..#..#|#..#..#|#.#.#.#|#.#.#.#|.#...#.|.#...#.",
    "x": "||#...#|.#.#.|..#..|..#..|.#.#.|#...#",
    "y": "||#...#|#...#|.#.#.|.#.#.|..#..|..#..|.#...|#....",
    "z": "||#####|...#.|..#..|.#...|#....|#####",
    "A": "...#...|..#.#..|..#.#..|.#...#.|.#...#.|.#####.|#.....#|#.....#",
    "B": "#####.|#....#|#....#|#####.|#....#|#....#|#....#|#####.",
    "C": ".####.|#....#|#.....|#.....|#.....|#.....|#....#|.####.",
    "D": "####..|#...#.|#....#|#....#|#....#|#....#|#...#.|####..",
    "E": "#####|#....|#....|####.|#....|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....|#....",
    "G": ".####.|#....#|#.....|#.....|#..###|#....#|#...##|.###.#",
    "H": "#....#|#....#|#....#|######|#....#|#....#|#....#|#....#",
    "I": "#|#|#|#|#|#|#|#",
    "J": "...#|...#|...#|...#|...#|...#|#..#|.##.",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#....|#####",
    "M": "#.....#|##...##|#.#.#.#|#.#.#.#|#..#..#|#..#..#|#.....#|#.....#",
    "N": "#....#|##...#|#.#..#|#.#..#|#..#.#|#..#.#|#...##|#....#",
    "O": ".####.|#....#|#....#|#....#|#....#|#....#|#....#|.####.",
    "P": "#####.|#....#|#....#|#####.|#.....|#.....|#.....|#.....",
    "Q": ".####.|#....#|#....#|#....#|#....#|#..#.#|#...#.|.###.#",
    "R": "#####.|#....#|#....#|#####.|#...#.|#....#|#....#|#....#",
    "S": ".####.|#....#|#.....|.####.|.....#|.....#|#....#|.####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#....#|#....#|#....#|#....#|#....#|#....#|#....#|.####.",
    "V": "#.....#|#.....#|.#...#.|.#...#.|..#.#..|..#.#..|...#...|...#...",
    "W": "#...#...#|#...#...#|.#.#.#.#.|.#.#.#.#.|.#.#.#.#.|..#...#..|..#...#..|..#...#..",
    "X": "#....#|.#..#.|.#..#.|..##..|..##..|.#..#.|.#..#.|#....#",
    "Y": "#.....#|.#...#.|.#...#.|..#.#..|...#...|...#...|...#...|...#...",
    "Z": "######|.....#|....#.|...#..|..#...|.#....|#.....|######",
    "0": ".###.|#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "1": "...#.|..##.|.#.#.|...#.|...#.|...#.|...#.|...#.",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#....|#####",
    "3": ".###.|#...#|....#|..##.|....#|....#|#...#|.###.",
    "4": "...#.|..##.|.#.#.|.#.#.|#..#.|#####|...#.|...#.",
    "5": "#####|#....|#....|####.|....#|....#|#...#|.###.",
    "6": ".###.|#...#|#....|####.|#...#|#...#|#...#|.###.",
    "7": "#####|....#|...#.|...#.|..#..|..#..|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|#...#|.###.",
    "9": ".###.|#...#|#...#|#...#|.####|....#|#...#|.###.",
    " ": "...",
    ".": "|||||||#",
    ",": "|||||||#|#",
    ":": "|||#||||#",
    ";": "|||#||||#|#",
    "-": "||||###",
    "_": "||||||||#####",
    "/": "...#|...#|..#.|..#.|.#..|.#..|#...|#...",
    "'": "#|#",
    "!": "#|#|#|#|#|#||#",
    "?": ".###.|#...#|....#|...#.|..#..|..#..||..#..",
    "(": "..#|.#.|#..|#..|#..|#..|#..|#..|.#.|..#",
    ")": "#..|.#.|..#|..#|..#|..#|..#|..#|.#.|#..",
    "+": "||..#..|..#..|#####|..#..|..#..",
    "&": ".##..|#..#.|#..#.|.##..|#.#.#|#..#.|#..#.|.##.#",
    "~": "|||.#..#|#.##.",
    "=": "|||####||####",
}

# Heavy capitals for the maker's word mark, 11 rows, 2-pixel stems.
CAPS_SRC = {
    "V": "##......##|##......##|##......##|.##....##.|.##....##.|.##....##.|..##..##..|..##..##..|...####...|...####...|....##....",
    "A": "....##....|...####...|...####...|..##..##..|..##..##..|.##....##.|.##....##.|.########.|##......##|##......##|##......##",
    "N": "###....##|###....##|####...##|####...##|##.##..##|##.###.##|##..##.##|##...####|##...####|##....###|##....###",
    "T": "##########|##########|....##....|....##....|....##....|....##....|....##....|....##....|....##....|....##....|....##....",
    "R": "########.|#########|##.....##|##.....##|##.....##|#########|########.|##...##..|##....##.|##.....##|##.....##",
    "E": "########|########|##......|##......|######..|######..|##......|##......|##......|########|########",
    "L": "##......|##......|##......|##......|##......|##......|##......|##......|##......|########|########",
    " ": "....",
}

# 5x7 dot-matrix characters as a character LCD shows them.
LCD_SRC = {
    "A": ".###.|#...#|#...#|#...#|#####|#...#|#...#",
    "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.",
    "D": "###..|#..#.|#...#|#...#|#...#|#..#.|###..",
    "E": "#####|#....|#....|####.|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....",
    "G": ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "H": "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "I": ".###.|..#..|..#..|..#..|..#..|..#..|.###.",
    "J": "..###|...#.|...#.|...#.|...#.|#..#.|.##..",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#####",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "N": "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",
    "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "P": "####.|#...#|#...#|####.|#....|#....|#....",
    "Q": ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    "S": ".####|#....|#....|.###.|....#|....#|####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "W": "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",
    "X": "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",
    "Y": "#...#|#...#|#...#|.#.#.|..#..|..#..|..#..",
    "Z": "#####|....#|...#.|..#..|.#...|#....|#####",
    "a": ".....|.....|.###.|....#|.####|#...#|.####",
    "b": "#....|#....|#.##.|##..#|#...#|#...#|####.",
    "c": ".....|.....|.###.|#....|#....|#...#|.###.",
    "d": "....#|....#|.##.#|#..##|#...#|#...#|.####",
    "e": ".....|.....|.###.|#...#|#####|#....|.###.",
    "f": "..##.|.#..#|.#...|###..|.#...|.#...|.#...",
    "g": ".....|.####|#...#|#...#|.####|....#|.###.",
    "h": "#....|#....|#.##.|##..#|#...#|#...#|#...#",
    "i": "..#..|.....|.##..|..#..|..#..|..#..|.###.",
    "j": "...#.|.....|..##.|...#.|...#.|#..#.|.##..",
    "k": "#....|#....|#..#.|#.#..|##...|#.#..|#..#.",
    "l": ".##..|..#..|..#..|..#..|..#..|..#..|.###.",
    "m": ".....|.....|##.#.|#.#.#|#.#.#|#...#|#...#",
    "n": ".....|.....|#.##.|##..#|#...#|#...#|#...#",
    "o": ".....|.....|.###.|#...#|#...#|#...#|.###.",
    "p": ".....|.....|####.|#...#|####.|#....|#....",
    "q": ".....|.....|.##.#|#..##|.####|....#|....#",
    "r": ".....|.....|#.##.|##..#|#....|#....|#....",
    "s": ".....|.....|.###.|#....|.###.|....#|####.",
    "t": ".#...|.#...|###..|.#...|.#...|.#..#|..##.",
    "u": ".....|.....|#...#|#...#|#...#|#..##|.##.#",
    "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    "w": ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",
    "x": ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",
    "y": ".....|.....|#...#|#...#|.####|....#|.###.",
    "z": ".....|.....|#####|...#.|..#..|.#...|#####",
    "0": ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",
    "1": "..#..|.##..|..#..|..#..|..#..|..#..|.###.",
    "2": ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "3": "#####|...#.|..#..|...#.|....#|#...#|.###.",
    "4": "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",
    "5": "#####|#....|####.|....#|....#|#...#|.###.",
    "6": "..##.|.#...|#....|####.|#...#|#...#|.###.",
    "7": "#####|....#|...#.|..#..|.#...|.#...|.#...",
    "8": ".###.|#...#|#...#|.###.|#...#|#...#|.###.",
    "9": ".###.|#...#|#...#|.####|....#|...#.|.##..",
    " ": ".....|.....|.....|.....|.....|.....|.....",
    ":": ".....|.##..|.##..|.....|.##..|.##..|.....",
    ".": ".....|.....|.....|.....|.....|.##..|.##..",
    "-": ".....|.....|.....|#####|.....|.....|.....",
    "!": "..#..|..#..|..#..|..#..|..#..|.....|..#..",
    ">": ".#...|..#..|...#.|....#|...#.|..#..|.#...",
}


def parse_font(src, rows):
    font = {}
    for ch, text in src.items():
        lines = text.split("|")
        width = max(len(line) for line in lines)
        lines = [line.ljust(width, ".") for line in lines] + ["." * width] * (rows - len(lines))
        assert len(lines) == rows, ch
        font[ch] = [[c == "#" for c in line] for line in lines]
    return font


SANS = parse_font(SANS_SRC, 10)
CAPS = parse_font(CAPS_SRC, 11)
LCD = parse_font(LCD_SRC, 7)


def embolden(font):
    # Classic double-strike bold: each glyph ORed with itself one pixel to the right.
    bold = {}
    for ch, g in font.items():
        if ch == " ":
            bold[ch] = [row + [False] for row in g]
            continue
        bold[ch] = [[(x < len(row) and row[x]) or (x > 0 and row[x - 1]) for x in range(len(row) + 1)] for row in g]
    return bold


SANS_BOLD = embolden(SANS)

# --------------------------------------------------------------------------- canvas


class Canvas:
    def __init__(self, w, h, bg=None):
        self.w, self.h = w, h
        self.px = [bg] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, c, a=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h) or a <= 0:
            return
        i = y * self.w + x
        if a >= 1 or self.px[i] is None:
            self.px[i] = c
        else:
            o = self.px[i]
            self.px[i] = tuple(o[k] + (c[k] - o[k]) * a for k in range(3))

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0..x1-1, y0..y1-1."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = c

    def hline(self, x0, x1, y, c):
        self.rect(x0, y, x1 + 1, y + 1, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, y0, x + 1, y1 + 1, c)

    def bevel(self, x0, y0, x1, y1, light, dark):
        """One-pixel 3D edge around the inclusive rectangle."""
        self.hline(x0, x1, y0, light)
        self.vline(x0, y0, y1, light)
        self.hline(x0, x1, y1, dark)
        self.vline(x1, y0, y1, dark)

    def shape(self, inside, box, c, ss=4):
        """Paints c where inside(x, y) holds, with coverage from ss*ss samples."""
        x0, y0, x1, y1 = box
        n = ss * ss
        offs = [(i + 0.5) / ss for i in range(ss)]
        for y in range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.w, int(x1) + 2)):
                hit = 0
                for oy in offs:
                    for ox in offs:
                        if inside(x + ox, y + oy):
                            hit += 1
                if hit:
                    self.put(x, y, c, hit / n)

    def circle(self, cx, cy, r, c):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r), c)

    def polygon(self, pts, c):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(lambda x, y: point_in_polygon(pts, x, y), (min(xs), min(ys), max(xs), max(ys)), c)

    def rrect(self, x0, y0, x1, y1, r, c):
        """Rounded rectangle over the continuous area [x0,x1] x [y0,y1]."""

        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            dx = max(x0 + r - x, 0, x - (x1 - r))
            dy = max(y0 + r - y, 0, y - (y1 - r))
            return dx * dx + dy * dy <= r * r

        self.shape(inside, (x0, y0, x1, y1), c)

    def blit(self, src, x, y):
        for sy in range(src.h):
            for sx in range(src.w):
                p = src.get(sx, sy)
                if p is not None:
                    self.put(x + sx, y + sy, p)

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for j in range(h):
            for i in range(w):
                out.px[j * w + i] = self.get(x + i, y + j)
        return out

    def copy(self):
        out = Canvas(self.w, self.h)
        out.px = list(self.px)
        return out

    def rotated_cw(self):
        out = Canvas(self.h, self.w)
        for y in range(out.h):
            for x in range(out.w):
                out.px[y * out.w + x] = self.get(y, self.h - 1 - x)
        return out


def point_in_polygon(pts, x, y):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def text_width(font, s, spacing=1):
    return sum(len(font[ch][0]) for ch in s) + spacing * (len(s) - 1)


def draw_text(cv, font, s, x, y, c, spacing=1):
    """Draws s with its top row at y; returns the inclusive box of inked pixels."""
    box = [10**9, 10**9, -1, -1]
    for ch in s:
        g = font[ch]
        for j, row in enumerate(g):
            for i, on in enumerate(row):
                if on:
                    cv.put(x + i, y + j, c)
                    box = [min(box[0], x + i), min(box[1], y + j), max(box[2], x + i), max(box[3], y + j)]
        x += len(g[0]) + spacing
    return tuple(box)


def draw_text_centred(cv, font, s, cx, y, c, spacing=1):
    return draw_text(cv, font, s, cx - text_width(font, s, spacing) // 2, y, c, spacing)


def union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


# --------------------------------------------------------------------------- pieces

LCD_COLS = 16
CELL_W, CELL_H = 9, 15  # five dots and eight dot rows at a two-pixel pitch
CELL_PITCH_X, CELL_PITCH_Y = 10, 17
LCD_TEXT_W = LCD_COLS * CELL_PITCH_X - 1
LCD_TEXT_H = 2 * CELL_PITCH_Y - 2


def draw_lcd_text(cv, x, y, lines):
    """Two rows of 5x7 characters; unlit cells stay faintly visible as on a real panel."""
    for r, line in enumerate(lines):
        line = line.ljust(LCD_COLS)[:LCD_COLS]
        for col, ch in enumerate(line):
            cx, cy = x + col * CELL_PITCH_X, y + r * CELL_PITCH_Y
            cv.rect(cx, cy, cx + CELL_W, cy + CELL_H, LCD_CELL)
            g = LCD[ch]

            def on(i, j):
                return 0 <= i < 5 and 0 <= j < 7 and g[j][i]

            # Dots sit on a two-pixel pitch; the pixels between two lit dots are inked a
            # little lighter so strokes read as strokes but the matrix still shows.
            for j in range(7):
                for i in range(5):
                    if on(i, j):
                        cv.put(cx + 2 * i, cy + 2 * j, LCD_DOT)
                    if on(i, j) and on(i + 1, j):
                        cv.put(cx + 2 * i + 1, cy + 2 * j, LCD_JOIN)
                    if on(i, j) and on(i, j + 1):
                        cv.put(cx + 2 * i, cy + 2 * j + 1, LCD_JOIN)
                    if (on(i, j) and on(i + 1, j + 1)) or (on(i + 1, j) and on(i, j + 1)):
                        full = on(i, j) and on(i + 1, j + 1) and on(i + 1, j) and on(i, j + 1)
                        cv.put(cx + 2 * i + 1, cy + 2 * j + 1, LCD_JOIN if full else LCD_JOIN_D)


def lcd_page(lines):
    w, h = 178, 49
    cv = Canvas(w, h, BEZEL)
    # Outer rim of the bezel, lit from the top left like the rest of the window.
    cv.bevel(0, 0, w - 1, h - 1, BEZEL_L, BEZEL_D)
    cv.bevel(1, 1, w - 2, h - 2, (52, 55, 60), (20, 21, 24))
    gx0, gy0, gw, gh = 6, 5, 165, 38
    cv.rect(gx0, gy0, gx0 + gw, gy0 + gh, LCD_GLASS)
    # The glass sits below the bezel: shadow on its top and left edges.
    cv.hline(gx0, gx0 + gw - 1, gy0, LCD_EDGE)
    cv.vline(gx0, gy0, gy0 + gh - 1, LCD_EDGE)
    cv.hline(gx0 + 1, gx0 + gw - 1, gy0 + gh - 1, LCD_SHINE)
    cv.vline(gx0 + gw - 1, gy0 + 1, gy0 + gh - 1, LCD_SHINE)
    draw_lcd_text(cv, gx0 + 3, gy0 + 3, lines)
    return cv


def draw_hole(cv, cx, cy, through):
    cv.circle(cx, cy, 4.2, GOLD_D)
    cv.circle(cx - 0.3, cy - 0.3, 3.6, GOLD)
    cv.circle(cx, cy, 2.2, through)


MODULE_W = 84
MODULE_H = 228


def draw_module(cv, x0, y0, lines, behind):
    """A two-line LCD module standing upright: the panel is turned a quarter clockwise,
    the 2x8 header at the bottom, the ribbon cable leaving downwards to the canvas edge."""
    w, h = MODULE_W, MODULE_H
    # Ribbon first: it runs behind the board.
    wires = 16
    rx = x0 + w // 2 - (wires * 3) // 2
    for k in range(wires):
        xk = rx + 3 * k
        main, dark = (WIRE_RED, WIRE_RED_D) if k == 0 else (RIBBON, RIBBON_D)
        cv.rect(xk, y0 + h - 10, xk + 2, cv.h, main)
        cv.rect(xk + 2, y0 + h - 10, xk + 3, cv.h, dark)
        if k != 0:
            cv.vline(xk, y0 + h - 10, cv.h - 1, RIBBON_L)
    # Shadow the board casts on the ribbon.
    cv.rect(rx, y0 + h, rx + 3 * wires, y0 + h + 2, RIBBON_D)

    cv.rrect(x0, y0, x0 + w, y0 + h, 3, PCB_D)
    cv.rrect(x0 + 1, y0 + 1, x0 + w - 1, y0 + h - 1, 2.5, PCB)
    for hx, hy in ((x0 + 7, y0 + 7), (x0 + w - 7, y0 + 7), (x0 + 7, y0 + h - 7), (x0 + w - 7, y0 + h - 7)):
        draw_hole(cv, hx, hy, behind)

    # Bezel and glass.
    glass_w, glass_h = LCD_TEXT_H + 8, LCD_TEXT_W + 8
    bw, bh = glass_w + 16, glass_h + 16
    bx, by = x0 + (w - bw) // 2, y0 + 13
    cv.rect(bx, by, bx + bw, by + bh, BEZEL)
    cv.bevel(bx, by, bx + bw - 1, by + bh - 1, BEZEL_L, BEZEL_D)
    cv.rect(bx + bw, by + 2, bx + bw + 1, by + bh + 1, PCB_D)  # drop shadow on the board
    cv.rect(bx + 2, by + bh, bx + bw + 1, by + bh + 1, PCB_D)
    gx, gy = bx + 8, by + 8
    cv.rect(gx, gy, gx + glass_w, gy + glass_h, LCD_GLASS)
    cv.hline(gx, gx + glass_w - 1, gy, LCD_EDGE)
    cv.vline(gx, gy, gy + glass_h - 1, LCD_EDGE)
    cv.hline(gx + 1, gx + glass_w - 1, gy + glass_h - 1, LCD_SHINE)
    cv.vline(gx + glass_w - 1, gy + 1, gy + glass_h - 1, LCD_SHINE)
    flat = Canvas(LCD_TEXT_W, LCD_TEXT_H, LCD_GLASS)
    draw_lcd_text(flat, 0, 0, lines)
    cv.blit(flat.rotated_cw(), gx + 4, gy + 4)

    # Header: two rows of eight pads, pin 1 square; traces run up under the bezel.
    pitch = 7
    hx0 = x0 + w // 2 - (8 * pitch) // 2 + pitch // 2
    top_row = y0 + h - 22
    for i in range(8):
        px = hx0 + i * pitch
        cv.vline(px, by + bh + 1, top_row, PCB_L)
        for r in range(2):
            py = top_row + r * pitch
            if i == 0 and r == 0:
                cv.rect(px - 2, py - 2, px + 3, py + 3, GOLD)
                cv.bevel(px - 2, py - 2, px + 2, py + 2, GOLD, GOLD_D)
            else:
                cv.circle(px + 0.5, py + 0.5, 2.6, GOLD_D)
                cv.circle(px + 0.3, py + 0.3, 2.2, GOLD)
            cv.rect(px, py, px + 1, py + 1, (60, 50, 24))
    # Silkscreen frame round the header and the pin 1 mark.
    sx0, sy0 = hx0 - 5, top_row - 5
    sx1, sy1 = hx0 + 7 * pitch + 5, top_row + pitch + 5
    cv.hline(sx0, sx1, sy0, SILK)
    cv.hline(sx0, sx1, sy1, SILK)
    cv.vline(sx0, sy0, sy1, SILK)
    cv.vline(sx1, sy0, sy1, SILK)

    # Maker's name in silkscreen down the left margin, contrast trimmer on the right.
    name = Canvas(6 * 7 - 1, 7)
    for k, ch in enumerate("VANTREL"):
        g = LCD[ch]
        for j in range(7):
            for i in range(5):
                if g[j][i]:
                    name.put(k * 6 + i, j, SILK)
    cv.blit(name.rotated_cw(), x0 + 4, by + 40)
    tx, ty = x0 + w - 12, by + bh - 28
    cv.rect(tx, ty, tx + 7, ty + 7, TRIM)
    cv.bevel(tx, ty, tx + 6, ty + 6, (90, 130, 230), (20, 40, 110))
    cv.circle(tx + 3.5, ty + 3.5, 2.4, SNOW)
    cv.rect(tx + 3, ty + 2, tx + 4, ty + 5, SILVER_D)
    # Two chip resistors by the header.
    for ry in (ty + 14, ty + 20):
        cv.rect(tx, ry, tx + 7, ry + 3, SMD)
        cv.rect(tx, ry, tx + 2, ry + 3, TIN)
        cv.rect(tx + 5, ry, tx + 7, ry + 3, TIN)


class EmblemStyle:
    def __init__(self, ring, inner, left, right, pixel, word, glow=None):
        self.ring, self.inner, self.left, self.right = ring, inner, left, right
        self.pixel, self.word, self.glow = pixel, word, glow


NORMAL = EmblemStyle(TEAL, NAVY_D, YG, SNOW, YG, SNOW)
HOVER = EmblemStyle(TEAL_L, NAVY_L, YG_L, WHITE, YG_L, YG_L, glow=NAVY_LL)
PRESSED = EmblemStyle(TEAL_D, NAVY_DD, YG_D, TEXT_M, YG_D, TEXT_M)


def draw_emblem(cv, cx, cy, r, st):
    """The maker's mark: a ring holding a split V with one display pixel in its notch."""
    s = r / 27.0
    if st.glow:
        cv.circle(cx, cy, r + 2.5, st.glow)
    cv.circle(cx, cy, r, st.ring)
    cv.circle(cx, cy, r - 3 * s, st.inner)

    def p(x, y):
        return (cx + x * s, cy + y * s)

    cv.polygon([p(-17, -12), p(-8, -12), p(0, 3), p(0, 20)], st.left)
    cv.polygon([p(8, -12), p(17, -12), p(0, 20), p(0, 3)], st.right)
    cv.polygon([p(-3, -12), p(3, -12), p(3, -6), p(-3, -6)], st.pixel)


LOGO_W, LOGO_H = 100, 92


def draw_logo(cv, st, dx=0):
    draw_emblem(cv, 50 + dx, 34 + dx, 26, st)
    word = "VANTREL"
    draw_text_centred(cv, CAPS, word, 50 + dx, 67 + dx, st.word, spacing=2)
    cv.hline(20 + dx, 79 + dx, 82 + dx, st.ring)


def dot_grid(cv):
    # Faint dot grid, like an unlit panel seen close up.
    for y in range(2, cv.h, 4):
        for x in range(2, cv.w, 4):
            cv.put(x, y, NAVY_DOT)


def sidebar_background(w=100, h=425):
    cv = Canvas(w, h, NAVY)
    dot_grid(cv)
    cv.bevel(0, 0, w - 1, h - 1, NAVY_L, NAVY_DD)
    return cv


def draw_dot_word(cv, word, x, y, pitch, size, lit, unlit, rounded):
    """A word in 5x7 dot-matrix letters blown up to `pitch` pixels per dot."""
    for k, ch in enumerate(word):
        g = LCD[ch]
        for j in range(7):
            for i in range(5):
                dx, dy = x + (k * 6 + i) * pitch, y + j * pitch
                c = lit if g[j][i] else unlit
                if c is not None:
                    cv.rrect(dx, dy, dx + size, dy + size, rounded, c)


# --------------------------------------------------------------------------- pictures


def sidebar():
    cv = sidebar_background()
    draw_logo(cv, NORMAL)
    lines = ["Click the logo to", "visit our web site"]
    for k, line in enumerate(lines):
        draw_text_centred(cv, SANS, line, 50, 94 + 11 * k, TEXT_L)
    draw_module(cv, 8, 128, ["QUIL  by Vantrel", "Now playing 3:27"], NAVY)
    return cv


def logo_state(st, pressed):
    cv = sidebar_background().crop(0, 0, LOGO_W, LOGO_H)
    if pressed:
        # Sunken: dark on the top and left, light at the bottom and right.
        cv.bevel(2, 2, LOGO_W - 3, LOGO_H - 2, NAVY_DD, NAVY_LL)
        draw_logo(cv, st, dx=1)
    else:
        cv.bevel(2, 2, LOGO_W - 3, LOGO_H - 2, NAVY_LL, NAVY_DD)
        draw_logo(cv, st)
    return cv


def bottombar():
    w, h = 200, 100
    cv = Canvas(w, h, SILVER)
    pitch, size = 8, 7
    word = "QUIL"
    ww = (len(word) * 6 - 1) * pitch - (pitch - size)
    x0, y0 = (w - ww) // 2, 8
    # Engraved shadow and highlight first, so the lit dots stand proud of the silver.
    draw_dot_word(cv, word, x0 + 1, y0 + 1, pitch, size, SILVER_D, None, 2)
    draw_dot_word(cv, word, x0, y0, pitch, size, (176, 176, 176), (184, 184, 184), 2)
    draw_dot_word(cv, word, x0, y0, pitch, size, NAVY, None, 2)
    for k, ch in enumerate(word):
        g = LCD[ch]
        for j in range(7):
            for i in range(5):
                if g[j][i]:
                    dx, dy = x0 + (k * 6 + i) * pitch, y0 + j * pitch
                    cv.rrect(dx + 1, dy + 1, dx + 3.2, dy + 3.2, 1, NAVY_LL)
    draw_text_centred(cv, SANS, "two-line display for your player", w // 2, 74, NAVY_D)
    cv.hline(x0, x0 + ww - 1, 88, SILVER_D)
    cv.hline(x0, x0 + ww - 1, 89, WHITE)
    return cv


SPLASH_W, SPLASH_H = 400, 300
LINK_RECT = (72, 152, 256, 208)  # inclusive, where the About window takes clicks
COVER_RECT = (100, 176, 246, 218)  # inclusive, the patch that hides the invitation
PLATE_RECT = (58, 144, 270, 226)


def splash_base(address):
    """Everything but the invitation line. Returns the canvas and the address's box."""
    cv = Canvas(SPLASH_W, SPLASH_H, NAVY)
    dot_grid(cv)
    cv.bevel(0, 0, SPLASH_W - 1, SPLASH_H - 1, NAVY_L, NAVY_DD)

    # Product name as lit dots.
    pitch, size = 8, 7
    draw_dot_word(cv, "QUIL", 24, 20, pitch, size, YG, NAVY_DOT, 1.5)
    draw_text(cv, SANS, "two-line display for your player", 25, 84, TEXT_L)

    # Maker.
    draw_emblem(cv, 38, 119, 14, NORMAL)
    draw_text(cv, SANS, "by", 60, 116, TEXT_L)  # on the capitals' baseline
    draw_text(cv, CAPS, "VANTREL", 74, 113, SNOW, spacing=2)

    # The link plate; its inside is one flat colour so a plain patch can hide text on it.
    x0, y0, x1, y1 = PLATE_RECT
    cv.rrect(x0, y0, x1 + 1, y1 + 1, 4, TEAL)
    cv.rrect(x0 + 1, y0 + 1, x1, y1, 3, PLATE)
    cx = (LINK_RECT[0] + LINK_RECT[2] + 1) // 2
    font = SANS_BOLD if text_width(SANS_BOLD, address) <= 176 else SANS
    if text_width(font, address) > 176:
        sys.exit("draw_artwork: the address is too wide for the splash link: " + address)
    box = draw_text_centred(cv, font, address, cx, 158, YG)
    cv.hline(box[0], box[2], 169, YG)
    box = union(box, (box[0], 169, box[2], 169))

    # Bottom lines.
    cv.hline(24, 270, 238, TEAL_D)
    draw_text(cv, SANS, "Your player's track and time on a", 24, 248, TEXT_M)
    draw_text(cv, SANS, "character LCD at the parallel port.", 24, 260, TEXT_M)

    draw_module(cv, 300, 22, ["Welcome to QUIL!", "Now playing 3:27"], NAVY)
    return cv, box


INVITATION = ["Click here to visit", "our web site"]


def add_invitation(cv):
    cx = (LINK_RECT[0] + LINK_RECT[2] + 1) // 2
    box = None
    for k, line in enumerate(INVITATION):
        b = draw_text_centred(cv, SANS, line, cx, 183 + 12 * k, SNOW)
        box = b if box is None else union(box, b)
    return box


def icon(size):
    cv = Canvas(size, size)  # None = transparent
    if size == 32:
        cv.rect(0, 4, 32, 28, PCB_D)
        cv.rect(1, 5, 31, 27, PCB)
        for hx, hy in ((2, 6), (28, 6), (2, 24), (28, 24)):
            cv.rect(hx, hy, hx + 2, hy + 2, GOLD)
        cv.rect(5, 7, 27, 25, BEZEL)
        cv.bevel(5, 7, 26, 24, BEZEL_L, BEZEL_D)
        cv.rect(7, 9, 25, 23, LCD_GLASS)
        cv.hline(7, 24, 9, LCD_EDGE)
        cv.vline(7, 9, 22, LCD_EDGE)
        # Row one spells the name in 3x5 letters, row two is a bar of text.
        mini = {
            "Q": ["###", "#.#", "#.#", "##.", ".##"],
            "U": ["#.#", "#.#", "#.#", "#.#", "###"],
            "I": ["###", ".#.", ".#.", ".#.", "###"],
            "L": ["#..", "#..", "#..", "#..", "###"],
        }
        for k, ch in enumerate("QUIL"):
            for j, row in enumerate(mini[ch]):
                for i, c in enumerate(row):
                    if c == "#":
                        cv.put(9 + 4 * k + i, 11 + j, LCD_DOT)
        # A play mark and a bar: something is playing.
        for j, n in enumerate((1, 2, 3, 2, 1)):
            cv.rect(9, 17 + j, 9 + n, 18 + j, LCD_DOT)
        cv.rect(14, 18, 24, 21, LCD_DOT)
        for x in range(9, 29, 3):
            cv.rect(x, 28, x + 2, 30, GOLD)
    else:
        cv.rect(0, 2, 16, 14, PCB_D)
        cv.rect(1, 3, 15, 13, PCB)
        cv.rect(2, 4, 14, 12, BEZEL)
        cv.rect(3, 5, 13, 11, LCD_GLASS)
        for x in (4, 6, 8, 10):
            cv.rect(x, 6, x + 1, 8, LCD_DOT)
        for x in (4, 6, 8):
            cv.rect(x, 9, x + 1, 10, LCD_DOT)
        cv.rect(4, 9, 10, 10, LCD_DOT)
        for x in range(3, 14, 2):
            cv.put(x, 14, GOLD)
    return cv


# --------------------------------------------------------------------------- palette


def rgb_int(p):
    return tuple(int(round(v)) for v in p)


def build_palette(canvases):
    """Flat colours exactly, the blended edge colours clustered into what is left.
    Entry 0 is black: an icon's transparent pixels must be black under their mask."""
    counts = {}
    for cv in canvases:
        for p in cv.px:
            if p is None:
                continue
            q = rgb_int(p)
            counts[q] = counts.get(q, 0) + 1
    flat = set(CORE) | {c for c, n in counts.items() if n >= 24}
    core = sorted(c for c in flat if c in counts and c != BLACK)
    rest = sorted((c, n) for c, n in counts.items() if c not in flat and c != BLACK)
    slots = 255 - len(core)
    assert slots > 0, "too many flat colours"
    extra = [c for c, _ in rest] if len(rest) <= slots else median_cut(rest, slots)
    pal = [BLACK] + sorted(set(core) | (set(extra) - {BLACK}))
    assert len(pal) <= 256
    return pal


def median_cut(items, n):
    boxes = [items]
    while len(boxes) < n:
        best, best_score, axis = None, -1, 0
        for bi, b in enumerate(boxes):
            if len(b) < 2:
                continue
            for k in range(3):
                vals = [c[k] for c, _ in b]
                score = (max(vals) - min(vals)) * sum(w for _, w in b) ** 0.5
                if score > best_score:
                    best, best_score, axis = bi, score, k
        if best is None:
            break
        b = sorted(boxes.pop(best), key=lambda cw: (cw[0][axis], cw[0]))
        total = sum(w for _, w in b)
        acc, cut = 0, 1
        for i, (_, w) in enumerate(b):
            acc += w
            if acc * 2 >= total:
                cut = min(max(i + 1, 1), len(b) - 1)
                break
        boxes.append(b[:cut])
        boxes.append(b[cut:])
    out = []
    for b in boxes:
        total = sum(w for _, w in b)
        out.append(tuple(int(round(sum(c[k] * w for c, w in b) / total)) for k in range(3)))
    return out


class Quantizer:
    def __init__(self, palette):
        self.pal = palette
        self.index = {c: i for i, c in enumerate(palette)}
        self.cache = {}

    def __call__(self, p):
        q = rgb_int(p)
        if q in self.index:
            return self.index[q]
        if q not in self.cache:
            self.cache[q] = min(range(len(self.pal)), key=lambda i: sum((self.pal[i][k] - q[k]) ** 2 for k in range(3)))
        return self.cache[q]

    def indices(self, cv, transparent=0):
        return [transparent if p is None else self(p) for p in cv.px]


# --------------------------------------------------------------------------- files


def palette_bytes(pal):
    full = list(pal) + [(0, 0, 0)] * (256 - len(pal))
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in full)


BI_RGB, BI_RLE8 = 0, 1


def info_header(w, h, bpp, image_size, compression=BI_RGB, colours=None):
    if colours is None:
        colours = 256 if bpp == 8 else 0
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, image_size, 2835, 2835, colours, 0)


def rows_8(idx, w, h):
    stride = (w + 3) & ~3
    out = bytearray()
    for y in range(h - 1, -1, -1):
        out += bytes(idx[y * w:(y + 1) * w]) + b"\0" * (stride - w)
    return bytes(out)


def rle8(idx, w, h):
    """The rows bottom up, run-length encoded as BI_RLE8: a run is (count, index); three or
    more indices that do not repeat go as (0, count, indices..., a pad to an even length)."""
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = idx[y * w:(y + 1) * w]
        i = 0
        while i < w:
            j = i
            while j < w and j - i < 255 and row[j] == row[i]:
                j += 1
            if j - i >= 2:
                out += bytes((j - i, row[i]))
                i = j
                continue
            # No run here: take indices up to the next run of three.
            k = i
            while k < w and k - i < 255 and not (k + 2 < w and row[k] == row[k + 1] == row[k + 2]):
                k += 1
            if k - i < 3:
                out += bytes((1, row[i]))
                i += 1
                continue
            out += bytes((0, k - i)) + bytes(row[i:k]) + b"\0" * ((k - i) & 1)
            i = k
        out += b"\0\0" if y else b"\0\1"  # end of the row; after the last, of the picture
    return bytes(out)


def unrle8(data, w, h):
    """The decoder the encoder is checked against: indices top down, as the canvas has them."""
    rows, row, i = [], [], 0
    while True:
        n, v = data[i], data[i + 1]
        i += 2
        if n:
            row += [v] * n
        elif v in (0, 1):
            rows.append(row)
            row = []
            if v == 1:
                break
        else:
            row += list(data[i:i + v])
            i += v + (v & 1)
    assert len(rows) == h and all(len(r) == w for r in rows), "RLE8 rows"
    return [p for r in reversed(rows) for p in r]


def bmp8(idx, w, h, pal):
    """8 bits a pixel, stored as BI_RLE8: the flat areas make most of every picture, and the
    system decodes it to the same pixels when the picture is loaded. The palette holds only
    the colours the picture uses."""
    used = sorted(set(idx))
    local = {i: n for n, i in enumerate(used)}
    idx = [local[i] for i in idx]
    pal = [pal[i] for i in used]
    pixels = rle8(idx, w, h)
    assert unrle8(pixels, w, h) == list(idx)
    head = info_header(w, h, 8, len(pixels), BI_RLE8, len(pal)) + palette_bytes(pal)[:4 * len(pal)]
    off = 14 + len(head)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + head + pixels


def pack(data):
    """The packed form the panel unpacks at run time (ui/unpack.h): a byte c below 0x80 and
    c + 1 bytes as they are, or a byte 0x80 + n - 3 and a distance of two bytes (low first),
    repeating n bytes (3 to 130) from that far back. Greedy, the longest of the last 64
    places where the next three bytes were seen."""
    n, out, lit, seen, i = len(data), bytearray(), bytearray(), {}, 0
    longest, farthest = 0x7F + 3, 0xFFFF

    def literals():
        for k in range(0, len(lit), 0x80):
            chunk = lit[k:k + 0x80]
            out.append(len(chunk) - 1)
            out.extend(chunk)
        lit.clear()

    while i < n:
        best, distance = 0, 0
        for j in reversed(seen.get(data[i:i + 3], [])[-64:]):
            if i - j > farthest:
                break
            length = 0
            while length < longest and i + length < n and data[j + length] == data[i + length]:
                length += 1
            if length > best:
                best, distance = length, i - j
        step = best if best >= 3 else 1
        for k in range(i, min(i + step, n - 2)):
            seen.setdefault(data[k:k + 3], []).append(k)
        if best >= 3:
            literals()
            out.append(0x80 | (best - 3))
            out += struct.pack("<H", distance)
        else:
            lit.append(data[i])
        i += step
    literals()
    return bytes(out)


def unpack(data):
    """The decoder the packer is checked against."""
    out, i = bytearray(), 0
    while i < len(data):
        c = data[i]
        i += 1
        if c < 0x80:
            out += data[i:i + c + 1]
            i += c + 1
        else:
            distance = data[i] | data[i + 1] << 8
            i += 2
            for _ in range((c & 0x7F) + 3):
                out.append(out[-distance])
    return bytes(out)


def picture(bmp):
    """The panel's resource for an 8-bit bitmap file: its BITMAPINFOHEADER (uncompressed
    rows from the bottom, each padded to four bytes) and palette, then the rows packed."""
    w, h = struct.unpack_from("<ii", bmp, 18)
    colours = struct.unpack_from("<I", bmp, 46)[0]
    off = struct.unpack_from("<I", bmp, 10)[0]
    rows = rows_8(unrle8(bmp[off:], w, h), w, h)
    packed = pack(rows)
    assert unpack(packed) == rows
    return info_header(w, h, 8, len(rows), BI_RGB, colours) + bmp[54:off] + packed


def bmp_exact(cv):
    """A picture of few colours, kept exactly: its own palette of the colours it has."""
    colours = [rgb_int(cv.get(x, y)) for y in range(cv.h) for x in range(cv.w)]
    pal = sorted(set(colours))
    assert len(pal) <= 256, "too many colours for a palette"
    index = {c: i for i, c in enumerate(pal)}
    return bmp8([index[c] for c in colours], cv.w, cv.h, pal)


def ico(images, quant):
    """images: canvases, None pixels transparent. 8 bpp, 256-colour palette, AND mask."""
    blobs = []
    for cv in images:
        w, h = cv.w, cv.h
        xor = rows_8(quant.indices(cv), w, h)
        mstride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(mstride)
            for x in range(w):
                if cv.get(x, y) is None:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        body = xor + bytes(mask)
        blobs.append(info_header(w, 2 * h, 8, len(body)) + palette_bytes(quant.pal) + body)
    out = struct.pack("<HHH", 0, 1, len(images))
    off = 6 + 16 * len(images)
    for cv, blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", cv.w % 256, cv.h % 256, 0, 0, 1, 8, len(blob), off)
        off += len(blob)
    return out + b"".join(blobs)


# --------------------------------------------------------------------------- main


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--address", default=os.environ.get("QUIL_WEB_ADDRESS") or "www.vantrel.example")
    ap.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    args = ap.parse_args()
    address = args.address
    for ch in address:
        if ch not in SANS:
            sys.exit("draw_artwork: no glyph for %r in the address" % ch)

    side = sidebar()
    over = logo_state(HOVER, pressed=False)
    on = logo_state(PRESSED, pressed=True)
    page1 = lcd_page(["Line 1 display", "Line 2 display"])
    page2 = lcd_page(["Line 3 display", "Line 4 display"])
    base, addr_box = splash_base(address)
    splash = base.copy()
    inv_box = add_invitation(splash)
    icons = [icon(16), icon(32)]

    pal = build_palette([side, over, on, page1, page2, splash, base] + icons)
    q = Quantizer(pal)
    idx = {name: q.indices(cv) for name, cv in
           (("side", side), ("over", over), ("on", on), ("p1", page1), ("p2", page2), ("splash", splash),
            ("base", base))}

    # The patch must show exactly what the splash shows there once the invitation is gone.
    cx0, cy0, cx1, cy1 = COVER_RECT
    cw, ch = cx1 - cx0 + 1, cy1 - cy0 + 1
    cover = [idx["base"][(cy0 + j) * SPLASH_W + cx0 + i] for j in range(ch) for i in range(cw)]
    assert len(set(cover)) == 1, "the patch area must be one flat colour"
    for y in range(SPLASH_H):
        for x in range(SPLASH_W):
            inside = cx0 <= x <= cx1 and cy0 <= y <= cy1
            a, b = idx["splash"][y * SPLASH_W + x], idx["base"][y * SPLASH_W + x]
            assert inside or a == b, "invitation ink outside the patch at %d,%d" % (x, y)
    assert cx0 <= inv_box[0] and inv_box[2] <= cx1 and cy0 <= inv_box[1] and inv_box[3] <= cy1, inv_box
    lx0, ly0, lx1, ly1 = LINK_RECT
    assert lx0 <= addr_box[0] and addr_box[2] <= lx1 and ly0 <= addr_box[1] and addr_box[3] < cy0, addr_box
    assert lx0 <= inv_box[0] and inv_box[2] <= lx1 and ly0 <= inv_box[1] and inv_box[3] <= ly1, inv_box
    # Hover and pressed logos replace the sidebar's top; their outer rim must match it.
    for other in ("over", "on"):
        for y in range(LOGO_H):
            for x in range(LOGO_W):
                if x in (0, 1, LOGO_W - 2, LOGO_W - 1) or y in (0, 1):
                    assert idx[other][y * LOGO_W + x] == idx["side"][y * 100 + x], (other, x, y)

    out = args.out
    files = {
        "sidebar.bmp": bmp8(idx["side"], 100, 425, pal),
        "logo_over.bmp": bmp8(idx["over"], LOGO_W, LOGO_H, pal),
        "logo_on.bmp": bmp8(idx["on"], LOGO_W, LOGO_H, pal),
        "bottombar.bmp": bmp_exact(bottombar()),
        "lcd_page1.bmp": bmp8(idx["p1"], 178, 49, pal),
        "lcd_page2.bmp": bmp8(idx["p2"], 178, 49, pal),
        "splash.bmp": bmp8(idx["splash"], SPLASH_W, SPLASH_H, pal),
        "coverup.bmp": bmp8(cover, cw, ch, pal),
        "quil.ico": ico(icons, q),
        "splash_address.txt": address.encode("ascii"),
    }
    # The panel stores its pictures packed; the bitmap files stay, for viewing and for the
    # benchmark's plain program, which loads them as any program would.
    for name in [n for n in files if n.endswith(".bmp")]:
        files[name[:-4] + ".pic"] = picture(files[name])
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    err = max(sum((q.pal[q(p)][k] - rgb_int(p)[k]) ** 2 for k in range(3)) ** 0.5
              for cv in (side, over, on, page1, page2, splash) for p in cv.px)
    print("palette: %d colours, worst mapping error %.1f" % (len(pal), err))
    print("address box (inclusive): x %d..%d, y %d..%d" % (addr_box[0], addr_box[2], addr_box[1], addr_box[3]))
    print("invitation box (inclusive): x %d..%d, y %d..%d" % (inv_box[0], inv_box[2], inv_box[1], inv_box[3]))


if __name__ == "__main__":
    main()
