#!/usr/bin/env python3
"""Draws Corvane's icons and bitmaps and writes them into resources/images/.

Python 3 standard library only: the BMP and ICO bytes are written here.
Run it from anywhere; it writes next to the repository's resources:

    python3 tools/make-images.py [output-directory]

Small images are drawn as pixel grids (one character per pixel, see PALETTE);
the 32 px icons and the about picture are drawn from shapes. Icons and the
toolbar use the 16 standard Windows colours so that they look the same in a
4-bit image list and so that the toolbar's colour-table mapping of light grey
to the button face works.
"""

import math
import os
import struct
import sys

# The 16 standard Windows colours, in the system's order.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Grid characters. '.' is transparent in icons and the background in bitmaps.
PALETTE = {
    'K': VGA[0], 'R': VGA[1], 'G': VGA[2], 'O': VGA[3],
    'N': VGA[4], 'P': VGA[5], 'T': VGA[6], 'S': VGA[7],
    'D': VGA[8], 'r': VGA[9], 'g': VGA[10], 'Y': VGA[11],
    'B': VGA[12], 'M': VGA[13], 'C': VGA[14], 'W': VGA[15],
}
K, R, G, O, N, P, T, S, D, r_, g_, Y, B, M, C, W = VGA
BUTTON_FACE = S


class Canvas:
    """RGB pixels, None = transparent."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return None

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def blit(self, grid, x0, y0, colours=None):
        """Paints a pixel grid; '.' leaves the canvas as it is."""
        for dy, row in enumerate(grid):
            for dx, ch in enumerate(row):
                if ch == '.':
                    continue
                c = colours[ch] if colours and ch in colours else PALETTE[ch]
                self.set(x0 + dx, y0 + dy, c)

    def fill_rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def paint(self, mask, shade, outline=K):
        """Fills a mask (set of (x, y)); pixels on its edge get the outline,
        the others shade(x, y)."""
        for (x, y) in mask:
            edge = any((x + a, y + b) not in mask
                       for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge and outline is not None:
                self.set(x, y, outline)
            else:
                self.set(x, y, shade(x, y))

# ---------------------------------------------------------------- file writers

def _rows_4bit(canvas, index, transparent_index=0):
    rows = []
    for y in range(canvas.h - 1, -1, -1):  # bottom-up
        nib = [index[canvas.px[y][x]] if canvas.px[y][x] is not None else transparent_index
               for x in range(canvas.w)]
        if len(nib) % 2:
            nib.append(0)
        row = bytes((nib[i] << 4) | nib[i + 1] for i in range(0, len(nib), 2))
        rows.append(row + b'\0' * (-len(row) % 4))
    return b''.join(rows)


def _rows_8bit(canvas, index, transparent_index=0):
    rows = []
    for y in range(canvas.h - 1, -1, -1):
        row = bytes(index[canvas.px[y][x]] if canvas.px[y][x] is not None else transparent_index
                    for x in range(canvas.w))
        rows.append(row + b'\0' * (-len(row) % 4))
    return b''.join(rows)


def _mask_rows(canvas):
    """AND mask: 1 = transparent."""
    rows = []
    for y in range(canvas.h - 1, -1, -1):
        bits = 0
        row = bytearray()
        for x in range(canvas.w):
            bits = (bits << 1) | (1 if canvas.px[y][x] is None else 0)
            if x % 8 == 7:
                row.append(bits)
                bits = 0
        if canvas.w % 8:
            row.append(bits << (8 - canvas.w % 8))
        rows.append(bytes(row) + b'\0' * (-len(row) % 4))
    return b''.join(rows)


def _palette_of(canvas, base):
    """base colours first, then any other colour used; at most 256."""
    pal = list(base)
    seen = set(pal)
    for row in canvas.px:
        for c in row:
            if c is not None and c not in seen:
                seen.add(c)
                pal.append(c)
    assert len(pal) <= 256, 'too many colours: %d' % len(pal)
    return pal


def _check_vga(canvas, what):
    for row in canvas.px:
        for c in row:
            assert c is None or c in VGA, '%s uses %r, not a standard colour' % (what, c)


def _dib(canvas, bits, for_icon):
    """BITMAPINFOHEADER + colour table + pixels (+ AND mask for icons)."""
    if bits == 4:
        _check_vga(canvas, 'image')
        pal = VGA
        index = {c: i for i, c in enumerate(pal)}
        xor = _rows_4bit(canvas, index)
    else:
        pal = _palette_of(canvas, VGA)
        pal = pal + [(0, 0, 0)] * (256 - len(pal))
        index = {}
        for i, c in enumerate(pal):
            index.setdefault(c, i)
        xor = _rows_8bit(canvas, index)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in pal)
    andmask = _mask_rows(canvas) if for_icon else b''
    height = canvas.h * 2 if for_icon else canvas.h
    header = struct.pack('<IiiHHIIiiII', 40, canvas.w, height, 1, bits, 0,
                         len(xor) + len(andmask), 0, 0, len(pal), 0)
    return header + colours + xor + andmask


def write_bmp(path, canvas, bits=4):
    """A bitmap has no transparency: None pixels become the button face."""
    solid = Canvas(canvas.w, canvas.h)
    solid.px = [[BUTTON_FACE if c is None else c for c in row] for row in canvas.px]
    dib = _dib(solid, bits, for_icon=False)
    header_len = 40 + (16 if bits == 4 else 256) * 4
    filehdr = struct.pack('<2sIHHI', b'BM', 14 + len(dib), 0, 0, 14 + header_len)
    with open(path, 'wb') as f:
        f.write(filehdr + dib)


def write_ico(path, canvases, bits=4):
    images = [_dib(c, bits, for_icon=True) for c in canvases]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack('<BBBBHHII', c.w % 256, c.h % 256, 16 if bits == 4 else 0, 0,
                           1, bits, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


# ---------------------------------------------------------------- the mark (16 px)

ENVELOPE_16 = [
    "KKKKKKKKKKKKK",
    "KDWWWWWWWWWDK",
    "KWDWWWWWWWDWK",
    "KWWDWWWWWDWWK",
    "KWWWDWWWDWWWK",
    "KWWWWDWDWWWWK",
    "KWWWWWDWWWWWK",
    "KWWWWWWWWWWSK",
    "KSSSSSSSSSSSK",
    "KKKKKKKKKKKKK",
]

LOCK_16 = [
    "..KKKK..",
    ".KDDDDK.",
    "KDKKKKDK",
    "KDK..KSK",
    "KDK..KSK",
    "KKKKKKKK",
    "KWYYYYYK",
    "KYYKKYOK",
    "KYYKKYOK",
    "KYYYYYOK",
    "KOOOOOOK",
    "KKKKKKKK",
]

HOURGLASS_16 = [
    "KKKKKKK",
    ".KWWWK.",
    ".KWWWK.",
    ".KYYYK.",
    "..KYK..",
    ".KWYWK.",
    ".KWYWK.",
    ".KYYYK.",
    "KKKKKKK",
]


def mark_16(busy=False):
    c = Canvas(16, 16)
    c.blit(ENVELOPE_16, 0, 1)
    c.blit(LOCK_16, 8, 4)
    if busy:
        # the envelope must not show beside the hourglass's waist
        c.fill_rect(0, 7, 6, 15, None)
        c.blit(HOURGLASS_16, 0, 7)
    return c


# ---------------------------------------------------------------- shapes (32 px and up)

def rect_mask(x0, y0, x1, y1):
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}


def draw_envelope(c, x0, y0, w, h, paper=W, shade=S, fold=D):
    x1, y1 = x0 + w - 1, y0 + h - 1
    c.fill_rect(x0, y0, x1, y1, paper)
    # lower folds, faint
    mx, my = x0 + w // 2, y0 + h * 11 // 20
    c.line(x0 + 1, y1 - 1, mx - w // 8, my + h // 8, shade)
    c.line(x1 - 1, y1 - 1, mx + w // 8, my + h // 8, shade)
    c.fill_rect(x0 + 1, y1 - max(1, h // 10), x1 - 1, y1 - 1, shade)
    # the flap
    for t in range(max(1, w // 20)):
        c.line(x0 + 1, y0 + 1 + t, mx, my + t, fold)
        c.line(x1 - 1, y0 + 1 + t, mx, my + t, fold)
    for x in range(x0, x1 + 1):
        c.set(x, y0, K)
        c.set(x, y1, K)
    for y in range(y0, y1 + 1):
        c.set(x0, y, K)
        c.set(x1, y, K)


def draw_lock(c, x0, y0, w, h, open_=False, body=Y, body_shade=O, metal=S, metal_shade=D):
    """A padlock in the box (x0, y0, w, h)."""
    body_top = y0 + h * 9 // 20
    x1, y1 = x0 + w - 1, y0 + h - 1
    # shackle: a U of thickness t centred over the body
    inset = max(1, w // 7)
    ro = (w - 2 * inset) / 2.0
    t = max(3, round(w * 0.22))
    ri = ro - t
    cx = x0 + w / 2.0
    lift = (h // 6) if open_ else 0
    cy = y0 + ro - lift
    shackle = set()
    for y in range(y0 - lift, body_top + 2):
        for x in range(x0, x1 + 1):
            px, py = x + 0.5, y + 0.5
            if py < cy:
                d = math.hypot(px - cx, py - cy)
                inside = ri <= d <= ro
            else:
                d = abs(px - cx)
                inside = ri <= d <= ro
                if open_ and px > cx and py > cy + 1:
                    inside = False  # the free leg ends above the body
            if inside:
                shackle.add((x, y))
    c.paint(shackle, lambda x, y: metal if x + 0.5 < cx - (ri + ro) / 2 + 1.2 else metal_shade)
    # body
    bm = rect_mask(x0, body_top, x1, y1)
    shade_from = x1 - max(1, w // 6)

    def body_colour(x, y):
        if x >= shade_from or y >= y1 - max(1, h // 10):
            return body_shade
        if x == x0 + 1 and y == body_top + 1:
            return W
        return body

    c.paint(bm, body_colour)
    for x in range(x0 + 1, x1):
        c.set(x, body_top + 1, W if x < shade_from else body)
    # keyhole: a round top and a slot
    kx = x0 + w / 2.0
    ky = body_top + (y1 - body_top) * 0.42
    kr = max(1.0, w / 8.0)
    for y in range(body_top + 2, y1 - 1):
        for x in range(x0 + 2, x1 - 1):
            px, py = x + 0.5, y + 0.5
            if math.hypot(px - kx, py - ky) <= kr or (abs(px - kx) <= kr * 0.45 and ky <= py <= ky + kr * 2.6):
                c.set(x, y, K)


def draw_hourglass(c, x0, y0, w, h):
    x1, y1 = x0 + w - 1, y0 + h - 1
    mid = (w - 1) / 2.0
    glass = set()
    for y in range(y0 + 1, y1):
        f = abs((y - y0) - (h - 1) / 2.0) / ((h - 1) / 2.0)  # 1 at the ends, 0 in the waist
        half = max(1.0, f * (w / 2.0 - 1.0))
        for x in range(x0 + 1, x1):
            if abs(x - x0 - mid) <= half:
                glass.add((x, y))
    top_sand = y0 + h * 3 // 10
    bottom_sand = y0 + h * 7 // 10

    def sand(x, y):
        if y >= top_sand and y < y0 + h // 2:
            return Y
        if y >= bottom_sand:
            return Y
        if y >= y0 + h // 2 and abs(x - x0 - mid) < 1:
            return Y  # the falling thread
        return W

    c.paint(glass, sand)
    c.fill_rect(x0, y0, x1, y0 + 1, O)
    c.fill_rect(x0, y1 - 1, x1, y1, O)
    for x in range(x0, x1 + 1):
        c.set(x, y0, K)
        c.set(x, y1, K)
    c.set(x0, y0 + 1, K)
    c.set(x1, y0 + 1, K)
    c.set(x0, y1 - 1, K)
    c.set(x1, y1 - 1, K)


def mark_32(busy=False):
    c = Canvas(32, 32)
    draw_envelope(c, 0, 3, 26, 19)
    draw_lock(c, 15, 9, 17, 23)
    if busy:
        draw_hourglass(c, 1, 16, 12, 16)
    return c


# ---------------------------------------------------------------- toolbar (16 x 15 each)

PAGE = [
    "KKKKKKKK...",
    "KWWWWWWKK..",
    "KWWWWWWKWK.",
    "KWDDDDWKKKK",
    "KWWWWWWWWWK",
    "KWDDDDDDDWK",
    "KWWWWWWWWWK",
    "KWDDDDDDDWK",
    "KWWWWWWWWWK",
    "KWDDDDDDDWK",
    "KWWWWWWWWWK",
    "KWDDDDDWWWK",
    "KWWWWWWWWWK",
    "KKKKKKKKKKK",
]

FILE = [
    "KKKKKKKK...",
    "KWWWWWWKK..",
    "KWWWWWWKWK.",
    "KWWWWWWKKKK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KWWWWWWWWWK",
    "KKKKKKKKKKK",
]

FOLDER = [
    ".KKKK.........",
    "KYWYWK........",
    "KWYYYYKKKKKKK.",
    "KYYYYYYYYYYYOK",
    "KWYYYYYYYYYYOK",
    "KYYYYYYYYYYYOK",
    "KWYYYYYYYYYYOK",
    "KYYYYYYYYYYYOK",
    "KWYYYYYYYYYYOK",
    "KOOOOOOOOOOOOK",
    "KKKKKKKKKKKKKK",
]

TB_LOCK = [
    "..KKKK..",
    ".KDDDDK.",
    "KDKKKKDK",
    "KDK..KSK",
    "KKKKKKKK",
    "KWYYYYOK",
    "KYYKKYOK",
    "KYYKKYOK",
    "KOOOOOOK",
    "KKKKKKKK",
]

TB_LOCK_OPEN = [
    "..KKKK..",
    ".KDDDDK.",
    "KDKKKKDK",
    "KDK..KSK",
    "KDK..KKK",
    "KDK.....",
    "KKKKKKKK",
    "KWYYYYOK",
    "KYYKKYOK",
    "KOOOOOOK",
    "KKKKKKKK",
]

PEN = [
    "..KKK..",
    ".KDDDK.",
    ".KK.KK.",
    ".KD.KK.",
    ".KD....",
    "KKKKKKK",
    "KWYYYOK",
    "KYYKYOK",
    "KYYKYOK",
    "KOOOOOK",
    "KKKKKKK",
]

PEN = [
    "......KK.",
    ".....KBNK",
    "....KBNK.",
    "...KBNK..",
    "..KSDK...",
    ".KWSK....",
    ".KKK.....",
    "K........",
]

CHECK = [
    ".......KK",
    "......KGK",
    ".KK..KGK.",
    "KGGKKGK..",
    ".KGGGK...",
    "..KGK....",
    "...K.....",
]

GEAR = [
    ".....KKKK.....",
    "..KK.KSSK.KK..",
    ".KSSKKSSKKSDK.",
    ".KSSSSSSSSSDK.",
    "..KSSSKKSSDK..",
    "KKKSSK..KSDKKK",
    "KSSSK....KSDDK",
    "KSSSK....KDDDK",
    "KKKSSK..KDDKKK",
    "..KSSDKKDDDK..",
    ".KSDDDDDDDDDK.",
    ".KSDKKDDKKDDK.",
    "..KK.KDDK.KK..",
    ".....KKKK.....",
]

def toolbar_images():
    imgs = []

    def new():
        return Canvas(16, 15)

    # 0 encrypt: closed lock on a page
    c = new()
    c.blit(PAGE, 1, 0)
    c.blit(TB_LOCK, 8, 5)
    imgs.append(c)
    # 1 encrypt and sign: lock and pen on a page
    c = new()
    c.blit(PAGE, 0, 0)
    c.blit(TB_LOCK, 0, 5)
    c.blit(PEN, 7, 4)
    imgs.append(c)
    # 2 decrypt: open lock on a page
    c = new()
    c.blit(PAGE, 1, 0)
    c.blit(TB_LOCK_OPEN, 8, 4)
    imgs.append(c)
    # 3 clear sign or check: pen and check mark on a page
    c = new()
    c.blit(PAGE, 0, 0)
    c.blit(PEN, 4, 2)
    c.blit(CHECK, 7, 8)
    imgs.append(c)
    # 4 encrypt a file: folder with a closed lock
    c = new()
    c.blit(FOLDER, 0, 2)
    c.blit(TB_LOCK, 8, 5)
    imgs.append(c)
    # 5 decrypt a file: file with an open lock
    c = new()
    c.blit(FILE, 1, 0)
    c.blit(TB_LOCK_OPEN, 8, 4)
    imgs.append(c)
    # 6 options: a gear
    c = new()
    c.blit(GEAR, 1, 0)
    imgs.append(c)

    strip = Canvas(16 * len(imgs), 15)
    for i, img in enumerate(imgs):
        for y in range(15):
            for x in range(16):
                strip.px[y][16 * i + x] = img.px[y][x]
    return strip


# ---------------------------------------------------------------- key icons (16 px)

KEY_RING = [
    "..oooo..........",
    ".ohhhho.........",
    "ohhoohhooooooooo",
    "oho..ohhhhhhhhho",
    "oho..ommmmmmmmmo",
    "ohmoommoomoooomo",
    ".ommmmo.omo..omo",
    "..oooo..ooo..ooo",
]

MINI_KEY = [
    ".oooo.......",
    "ohhhhooooooo",
    "oh..hhhhhhho",
    "om..mmmmmmmo",
    "ommmmoomoomo",
    ".oooo.ooooo.",
]

KEY_COLOURS = {
    'public': {'o': K, 'h': g_, 'm': G},
    'disabled': {'o': D, 'h': W, 'm': S},
    'revoked': {'o': K, 'h': r_, 'm': R},
    'secret': {'o': K, 'h': C, 'm': T},
    'modern_public': {'o': K, 'h': B, 'm': N},
    'modern_secret': {'o': K, 'h': M, 'm': P},
    'expired': {'o': K, 'h': Y, 'm': O},
}


def key_icon(kind):
    c = Canvas(16, 16)
    c.blit(KEY_RING, 0, 4, KEY_COLOURS[kind])
    return c


def group_icon():
    c = Canvas(16, 16)
    for x, y in ((4, 0), (2, 5), (0, 10)):  # back to front
        c.blit(MINI_KEY, x, y, KEY_COLOURS['public'])
    return c


# ---------------------------------------------------------------- about picture

FONT = {
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'o': [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    'r': [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    'v': [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'a': [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    'n': [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    'e': [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    '1': ["..#", ".##", "..#", "..#", "..#", "..#", "###"],
    '.': ["..", "..", "..", "..", "..", "##", "##"],
    '4': ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    '2': [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    'f': ["..##", ".#..", ".#..", "####", ".#..", ".#..", ".#.."],
    't': [".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##"],
    'd': ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    '-': ["....", "....", "....", "####", "....", "....", "...."],
    ' ': ["...", "...", "...", "...", "...", "...", "..."],
}


def text_width(text, scale):
    return sum((len(FONT[ch][0]) + 1) * scale for ch in text) - scale


def draw_text(c, text, x, y, scale, colour, shadow=None):
    for ch in text:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit != '#':
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        if shadow is not None:
                            c.set(x + gx * scale + sx + 1, y + gy * scale + sy + 1, shadow)
                for sy in range(scale):
                    for sx in range(scale):
                        c.set(x + gx * scale + sx, y + gy * scale + sy, colour)
        x += (len(glyph[0]) + 1) * scale


def about_picture():
    w, h = 240, 120
    c = Canvas(w, h)
    # a quiet vertical gradient from deep blue to near black
    for y in range(h):
        t = y / (h - 1)
        col = (int(16 + 8 * t), int(40 - 20 * t), int(112 - 72 * t))
        for x in range(w):
            c.px[y][x] = col
    # the mark, drawn afresh at this size rather than scaled up from 32 px
    mark = Canvas(72, 72)
    draw_envelope(mark, 0, 8, 58, 42)
    draw_lock(mark, 32, 22, 38, 50)
    for y in range(mark.h):
        for x in range(mark.w):
            if mark.px[y][x] is not None:
                c.px[24 + y][12 + x] = mark.px[y][x]
    draw_text(c, "Corvane", 96, 30, 3, W, shadow=(0, 0, 32))
    draw_text(c, "1.42", 96 + 1, 62, 2, Y, shadow=(0, 0, 32))
    draw_text(c, "A front-end for PGP", 96, 86, 1, S)
    # a thin frame
    for x in range(w):
        c.px[0][x] = c.px[h - 1][x] = D
    for y in range(h):
        c.px[y][0] = c.px[y][w - 1] = D
    return c


# ---------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'images')
    os.makedirs(out, exist_ok=True)

    def p(name):
        return os.path.join(out, name)

    write_ico(p('corvane.ico'), [mark_32(), mark_16()])
    write_ico(p('tray_idle.ico'), [mark_16(), mark_32()])
    write_ico(p('tray_busy.ico'), [mark_16(busy=True), mark_32(busy=True)])
    write_bmp(p('toolbar.bmp'), toolbar_images(), bits=4)
    write_bmp(p('about.bmp'), about_picture(), bits=8)
    for kind, name in (('public', 'key_public.ico'), ('disabled', 'key_disabled.ico'),
                       ('revoked', 'key_revoked.ico'), ('secret', 'key_secret.ico')):
        write_ico(p(name), [key_icon(kind)])
    write_ico(p('key_group.ico'), [group_icon()])
    for kind, name in (('modern_public', 'key_modern_public.ico'), ('modern_secret', 'key_modern_secret.ico'),
                       ('expired', 'key_expired.ico')):
        write_ico(p(name), [key_icon(kind)])


if __name__ == '__main__':
    main()
