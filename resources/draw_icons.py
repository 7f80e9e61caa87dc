#!/usr/bin/python3
"""Draws the program's own 16 x 16 toolbar and menu pictures as PNG files in icons/.

They are the fallback where the desktop's icon theme has no fitting picture. Run it again
after changing a drawing; the PNG files are kept in the repository.
"""
import os
import struct
import zlib

SIZE = 16
INK = (40, 40, 48, 255)
PAPER = (252, 252, 248, 255)
BLUE = (52, 101, 164, 255)
LIGHT_BLUE = (114, 159, 207, 255)
YELLOW = (237, 212, 0, 255)
DARK_YELLOW = (196, 160, 0, 255)
RED = (204, 0, 0, 255)
GREEN = (78, 154, 6, 255)
BROWN = (143, 89, 2, 255)
GREY = (136, 138, 133, 255)
LIGHT_GREY = (211, 215, 207, 255)


class Icon:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r + 0.3:
                    self.dot(x, y, ring if ring and d > r - 0.9 else c)

    def page(self, x0, y0, x1, y1):
        self.fill(x0, y0, x1, y1, PAPER)
        self.box(x0, y0, x1, y1, INK)
        for y in range(y0 + 3, y1 - 1, 2):
            self.line(x0 + 2, y, x1 - 2, y, LIGHT_GREY)

    def write(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def floppy(i, pencil=False):
    i.fill(1, 1, 14, 14, BLUE)
    i.box(1, 1, 14, 14, INK)
    i.fill(4, 2, 11, 6, PAPER)
    i.fill(9, 3, 10, 5, GREY)
    i.fill(3, 9, 12, 14, LIGHT_GREY)
    if pencil:
        for k in range(6):
            i.dot(9 + k, 14 - k, YELLOW)
            i.dot(10 + k, 14 - k, DARK_YELLOW)
        i.dot(8, 15, INK)


def magnifier(i, cx=6, cy=6):
    i.disc(cx, cy, 4, LIGHT_BLUE, INK)
    for k in range(5):
        i.dot(cx + 3 + k, cy + 3 + k, INK)
        i.dot(cx + 4 + k, cy + 3 + k, INK)


def draw():
    icons = {}

    i = Icon()
    i.page(2, 1, 12, 14)
    i.line(13, 1, 15, 3, YELLOW)
    i.fill(11, 0, 13, 2, YELLOW)
    icons["document-new"] = i

    i = Icon()
    i.fill(1, 4, 14, 13, DARK_YELLOW)
    i.fill(1, 3, 6, 4, DARK_YELLOW)
    i.fill(3, 7, 15, 13, YELLOW)
    i.box(1, 3, 14, 13, INK)
    icons["document-open"] = i

    i = Icon()
    for k in range(-1, 2):
        i.line(3 + k, 3, 12 + k, 12, RED)
        i.line(12 + k, 3, 3 + k, 12, RED)
    icons["window-close"] = i

    i = Icon()
    floppy(i)
    icons["document-save"] = i

    i = Icon()
    floppy(i, pencil=True)
    icons["document-save-as"] = i

    i = Icon()
    i.disc(4, 12, 2, PAPER, INK)
    i.disc(11, 12, 2, PAPER, INK)
    i.line(5, 10, 10, 1, GREY)
    i.line(10, 10, 5, 1, GREY)
    icons["edit-cut"] = i

    i = Icon()
    i.page(1, 1, 9, 11)
    i.page(6, 4, 14, 14)
    icons["edit-copy"] = i

    i = Icon()
    i.fill(2, 2, 13, 15, BROWN)
    i.box(2, 2, 13, 15, INK)
    i.fill(5, 1, 10, 3, GREY)
    i.page(4, 5, 11, 14)
    icons["edit-paste"] = i

    i = Icon()
    for x in range(4, 12):
        i.dot(x, 5, BLUE)
        i.dot(x, 6, BLUE)
    i.line(12, 6, 13, 8, BLUE)
    i.line(12, 5, 14, 8, BLUE)
    i.line(14, 8, 14, 12, BLUE)
    i.line(13, 8, 13, 12, BLUE)
    i.line(2, 5, 6, 1, BLUE)
    i.line(2, 6, 6, 10, BLUE)
    i.line(3, 5, 6, 2, BLUE)
    i.line(3, 6, 6, 9, BLUE)
    icons["edit-undo"] = i

    i = Icon()
    magnifier(i)
    icons["edit-find"] = i

    i = Icon()
    magnifier(i, 5, 5)
    i.line(9, 14, 15, 14, RED)
    i.line(13, 12, 15, 14, RED)
    icons["edit-find-replace"] = i

    i = Icon()
    i.disc(8, 8, 6, (0, 0, 0, 0), GREEN)
    i.fill(8, 0, 15, 7, (0, 0, 0, 0))
    i.line(8, 2, 8, 2, GREEN)
    i.fill(10, 1, 14, 2, GREEN)
    i.fill(13, 1, 14, 5, GREEN)
    icons["document-revert"] = i

    i = Icon()
    i.disc(8, 8, 6, LIGHT_BLUE, BLUE)
    i.line(2, 8, 14, 8, BLUE)
    i.line(8, 2, 8, 14, BLUE)
    i.line(4, 4, 12, 4, BLUE)
    i.line(4, 12, 12, 12, BLUE)
    icons["document-print-preview"] = i

    i = Icon()
    for k in range(-1, 1):
        i.line(2, 8 + k, 6, 12 + k, GREEN)
        i.line(6, 12 + k, 14, 3 + k, GREEN)
    icons["tools-check-spelling"] = i

    i = Icon()
    i.page(4, 1, 11, 6)
    i.fill(1, 6, 14, 12, GREY)
    i.box(1, 6, 14, 12, INK)
    i.page(4, 10, 11, 15)
    i.dot(12, 8, GREEN)
    icons["document-print"] = i

    i = Icon()
    i.fill(1, 1, 7, 7, RED)
    i.fill(8, 1, 14, 7, YELLOW)
    i.fill(1, 8, 7, 14, GREEN)
    i.fill(8, 8, 14, 14, BLUE)
    i.box(1, 1, 14, 14, INK)
    icons["color-picker"] = i

    i = Icon()
    i.disc(8, 8, 7, BLUE)
    for x, y in [(6, 4), (7, 3), (8, 3), (9, 3), (10, 4), (10, 5), (9, 6), (8, 7), (8, 8), (8, 9)]:
        i.dot(x, y, PAPER)
        i.dot(x + 1 if x < 8 else x, y, PAPER)
    i.fill(7, 11, 8, 12, PAPER)
    icons["help-contents"] = i

    i = Icon()
    i.fill(2, 1, 9, 14, BROWN)
    i.box(2, 1, 9, 14, INK)
    i.dot(8, 8, YELLOW)
    i.line(9, 8, 15, 8, RED)
    i.line(12, 5, 15, 8, RED)
    i.line(12, 11, 15, 8, RED)
    icons["application-exit"] = i

    i = Icon()
    i.fill(1, 12, 14, 14, GREY)
    i.box(1, 12, 14, 14, INK)
    i.fill(6, 5, 9, 10, GREEN)
    for k in range(5):
        i.line(7 - k, 1 + k, 8 + k, 1 + k, GREEN)
    icons["network-server"] = i
    return icons


if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
    os.makedirs(here, exist_ok=True)
    names = []
    for name, icon in sorted(draw().items()):
        icon.write(os.path.join(here, name + ".png"))
        names.append(name)
    with open(os.path.join(os.path.dirname(here), "icons.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/icons">\n')
        for name in names:
            f.write(f'    <file alias="{name}.png">icons/{name}.png</file>\n')
        f.write("  </qresource>\n</RCC>\n")
