#!/usr/bin/env python3
"""Draws the shipped skins: every bitmap a skin folder holds, the theme files and the
player's colour file. Python 3 standard library only; the output is deterministic, so
running it again gives the same bytes.

    tools/skinart/make_skins.py [output folder]    (default: src/res/Skin)
"""

import math
import os
import struct
import sys

# --- Canvas ------------------------------------------------------------------------------


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [[colour] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def get(self, x, y):
        return self.pixels[y][x]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        if alpha >= 1:
            self.pixels[y][x] = colour
            return
        old = self.pixels[y][x]
        self.pixels[y][x] = tuple(int(round(o + (c - o) * alpha)) for o, c in zip(old, colour))

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y][x] = colour

    def paste(self, other, dx, dy):
        for y in range(other.height):
            for x in range(other.width):
                self.set(dx + x, dy + y, other.pixels[y][x])

    def save_bmp(self, path):
        """24-bit bottom-up BMP, the format LoadImage reads from a file."""
        stride = (self.width * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.pixels[y]:
                row += bytes((b, g, r))
            row += b"\0" * (stride - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data),
                           2835, 2835, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(header + info + data)


def paint(canvas, inside, colour, box=None, samples=4):
    """Anti-aliased fill of the shape `inside(x, y)` (continuous coordinates; pixel (x, y)
    covers [x, x+1) x [y, y+1)). Shapes on whole pixel edges come out crisp."""
    x0, y0, x1, y1 = box or (0, 0, canvas.width, canvas.height)
    step = 1.0 / samples
    for py in range(max(0, int(y0)), min(canvas.height, int(math.ceil(y1)))):
        for px in range(max(0, int(x0)), min(canvas.width, int(math.ceil(x1)))):
            hits = 0
            for j in range(samples):
                for i in range(samples):
                    if inside(px + (i + 0.5) * step, py + (j + 0.5) * step):
                        hits += 1
            if hits:
                canvas.blend(px, py, colour, hits / (samples * samples))


# --- Shapes (continuous coordinates) -------------------------------------------------------


def segment(ax, ay, bx, by, radius):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy or 1)
        t = max(0.0, min(1.0, t))
        cx, cy = ax + t * dx, ay + t * dy
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner < (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def rounded_outline(x0, y0, x1, y1, radius, width=1.0):
    outer = rounded_rect(x0, y0, x1, y1, radius)
    inner = rounded_rect(x0 + width, y0 + width, x1 - width, y1 - width, max(0, radius - width))
    return lambda x, y: outer(x, y) and not inner(x, y)


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


# --- Pixel font (5 x 7, upper case) ----------------------------------------------------------

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    "I": ["111", "010", "010", "010", "010", "010", "111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10101", "10101", "10101", "11011", "10001"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    ".": ["0", "0", "0", "0", "0", "0", "1"],
    " ": ["000"],
}


def text_width(text, spacing=1):
    return sum(len(FONT[c][0]) + spacing for c in text) - spacing


def draw_text(canvas, x, y, text, colour, spacing=1):
    for c in text:
        rows = FONT[c]
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    canvas.set(x + i, y + j, colour)
        x += len(rows[0]) + spacing
    return x


# --- Skins --------------------------------------------------------------------------------


def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


SKINS = [
    {
        "id": 0, "title": "经典黑", "folder": "black",
        "outline": rgb("#0B0B0D"), "top": rgb("#303238"), "bottom": rgb("#1E1F23"),
        "sheen": rgb("#43464D"), "inner": rgb("#34373D"),
        "glyph": rgb("#C7CBD2"), "glyph_hot": rgb("#FFFFFF"),
        "hover": (rgb("#FFFFFF"), 0.10), "press": (rgb("#2A7BE4"), 1.0),
        "close_hover": rgb("#E5484D"), "close_press": rgb("#B4343A"), "close_glyph": rgb("#FFFFFF"),
        "accent": rgb("#3B8EF3"), "on_accent": rgb("#FFFFFF"),
        "panel": rgb("#232428"), "panel_line": rgb("#34373D"), "muted": rgb("#8C919A"),
        "page": rgb("#17181B"),
    },
    {
        "id": 1, "title": "喜庆红", "folder": "red",
        "outline": rgb("#4E0510"), "top": rgb("#D3283D"), "bottom": rgb("#A8152B"),
        "sheen": rgb("#EDB54A"), "inner": rgb("#BF2E43"),
        "glyph": rgb("#FFEBD2"), "glyph_hot": rgb("#FFFFFF"),
        "hover": (rgb("#FFFFFF"), 0.18), "press": (rgb("#000000"), 0.28),
        "close_hover": rgb("#FFC93D"), "close_press": rgb("#E0A81E"), "close_glyph": rgb("#7E0C1E"),
        "accent": rgb("#FFC93D"), "on_accent": rgb("#7E0C1E"),
        "panel": rgb("#8E1124"), "panel_line": rgb("#B0283D"), "muted": rgb("#F2B8B0"),
        "page": rgb("#6E0A1A"),
    },
    {
        "id": 2, "title": "体育", "folder": "sport",
        "outline": rgb("#042A16"), "top": rgb("#17904D"), "bottom": rgb("#0D6A37"),
        "sheen": rgb("#A9DE3C"), "inner": rgb("#1C7E46"),
        "glyph": rgb("#EFFFF3"), "glyph_hot": rgb("#FFFFFF"),
        "hover": (rgb("#FFFFFF"), 0.15), "press": (rgb("#000000"), 0.3),
        "close_hover": rgb("#E5484D"), "close_press": rgb("#B4343A"), "close_glyph": rgb("#FFFFFF"),
        "accent": rgb("#C6F135"), "on_accent": rgb("#0A4F29"),
        "panel": rgb("#0B5A2F"), "panel_line": rgb("#1C7E46"), "muted": rgb("#A8D9B8"),
        "page": rgb("#084424"),
    },
]

CAPTION = 32        # caption height: every caption piece and every strip row
BUTTON = 40         # caption-button width
BORDER = 4          # left, right and bottom border width
LEFT_CORNER = 196   # logo and word mark
RIGHT_CORNER = 8
MENU = 162          # menu buttons at 10..33, 58..81, 106..152
BADGE = 64
STRIP_W = BUTTON * 5
STRIP_H = CAPTION * 6


def caption_colour(skin, y):
    """Colour of caption row y: outline on top, a sheen under it, a gradient, and the inner
    line that closes the frame around the client area at the bottom."""
    if y == 0:
        return skin["outline"]
    if y == 1:
        return skin["sheen"]
    if y == CAPTION - 1:
        return skin["inner"]
    return mix(skin["top"], skin["bottom"], (y - 2) / float(CAPTION - 4))


def caption_canvas(skin, width):
    c = Canvas(width, CAPTION)
    for y in range(CAPTION):
        c.rect(0, y, width, y + 1, caption_colour(skin, y))
    return c


def border_colour(skin, depth):
    """depth 0 is the outer edge, BORDER - 1 the edge next to the client area."""
    if depth == 0:
        return skin["outline"]
    if depth == BORDER - 1:
        return skin["inner"]
    return skin["bottom"]


# --- Glyphs of the caption buttons ---------------------------------------------------------


def glyph_side_panel(c, ox, colour, skin):
    # A window with its right-hand panel: the side-panel switch.
    paint(c, rounded_outline(ox + 13, 10, ox + 27, 22, 1.5), colour)
    c.rect(ox + 22, 11, ox + 23, 21, colour)
    c.rect(ox + 23, 11, ox + 26, 21, mix(colour, c.get(ox + 24, 16), 0.45))


def glyph_pin(c, ox, colour, skin, active, hot):
    if active:
        # Pinned: filled, in the accent colour unless the button is lit.
        fill = colour if hot else skin["accent"]
        paint(c, polygon([(ox + 16, 10), (ox + 24, 10), (ox + 23, 12), (ox + 23, 16),
                          (ox + 26, 19), (ox + 14, 19), (ox + 17, 16), (ox + 17, 12)]), fill)
        c.rect(ox + 19, 19, ox + 21, 24, fill)
    else:
        paint(c, minus(polygon([(ox + 16, 10), (ox + 24, 10), (ox + 23, 12), (ox + 23, 16),
                                (ox + 26, 19), (ox + 14, 19), (ox + 17, 16), (ox + 17, 12)]),
                       polygon([(ox + 18.2, 11.2), (ox + 21.8, 11.2), (ox + 21.8, 16.5),
                                (ox + 23.4, 17.8), (ox + 16.6, 17.8), (ox + 18.2, 16.5)])),
              colour)
        c.rect(ox + 20, 19, ox + 21, 24, colour)


def glyph_minimise(c, ox, colour, skin):
    c.rect(ox + 15, 16, ox + 26, 17, colour)


def glyph_maximise(c, ox, colour, skin):
    c.rect(ox + 15, 11, ox + 25, 12, colour)
    c.rect(ox + 15, 12, ox + 25, 13, colour)  # a heavier top edge, like a title bar
    c.rect(ox + 15, 20, ox + 25, 21, colour)
    c.rect(ox + 15, 11, ox + 16, 21, colour)
    c.rect(ox + 24, 11, ox + 25, 21, colour)


def glyph_restore(c, ox, colour, skin):
    # The window behind: only its top and right edges show.
    c.rect(ox + 17, 10, ox + 26, 11, colour)
    c.rect(ox + 25, 10, ox + 26, 19, colour)
    c.rect(ox + 23, 18, ox + 25, 19, colour)
    c.rect(ox + 17, 11, ox + 18, 13, colour)
    # The window in front.
    c.rect(ox + 14, 13, ox + 23, 14, colour)
    c.rect(ox + 14, 14, ox + 23, 15, colour)
    c.rect(ox + 14, 21, ox + 23, 22, colour)
    c.rect(ox + 14, 13, ox + 15, 22, colour)
    c.rect(ox + 22, 13, ox + 23, 22, colour)


def glyph_close(c, ox, colour, skin):
    paint(c, union(segment(ox + 15.5, 11.5, ox + 24.5, 20.5, 0.75),
                   segment(ox + 24.5, 11.5, ox + 15.5, 20.5, 0.75)),
          colour, (ox + 13, 9, ox + 28, 23))


def caption_strip(skin, topmost, maximised, pressed):
    strip = Canvas(STRIP_W, STRIP_H)
    for row in range(6):
        for button in range(5):
            cell = caption_canvas(skin, BUTTON)
            hot = row == button + 1
            colour = skin["glyph"]
            if hot:
                # The highlight keeps the sheen line above it and the inner line below.
                for y in range(2, CAPTION - 1):
                    if button == 4:
                        bg = skin["close_press"] if pressed else skin["close_hover"]
                    else:
                        target, amount = skin["press"] if pressed else skin["hover"]
                        bg = mix(caption_colour(skin, y), target, amount)
                    cell.rect(0, y, BUTTON, y + 1, bg)
                colour = skin["close_glyph"] if button == 4 else skin["glyph_hot"]
            if button == 0:
                glyph_side_panel(cell, 0, colour, skin)
            elif button == 1:
                glyph_pin(cell, 0, colour, skin, topmost, hot)
            elif button == 2:
                glyph_minimise(cell, 0, colour, skin)
            elif button == 3:
                (glyph_restore if maximised else glyph_maximise)(cell, 0, colour, skin)
            else:
                glyph_close(cell, 0, colour, skin)
            strip.paste(cell, button * BUTTON, row * CAPTION)
    return strip


# --- Caption pieces ------------------------------------------------------------------------


def top_left_corner(skin):
    c = caption_canvas(skin, LEFT_CORNER)
    c.rect(0, 0, 1, CAPTION, skin["outline"])
    for x in range(1, BORDER - 1):
        c.set(x, CAPTION - 1, skin["bottom"])
    # Logo: a rounded screen with a play mark.
    paint(c, rounded_rect(12, 7, 30, 25, 4), skin["accent"])
    paint(c, polygon([(18.5, 11.5), (18.5, 20.5), (25.5, 16)]), skin["on_accent"])
    x = draw_text(c, 40, 13, "PELBO", skin["glyph_hot"])
    c.rect(x + 2, 16, x + 4, 18, skin["accent"])
    draw_text(c, x + 6, 13, "TAMRIX", skin["glyph"])
    return c


def top_right_corner(skin):
    c = caption_canvas(skin, RIGHT_CORNER)
    c.rect(RIGHT_CORNER - 1, 0, RIGHT_CORNER, CAPTION, skin["outline"])
    for x in range(RIGHT_CORNER - BORDER + 1, RIGHT_CORNER - 1):
        c.set(x, CAPTION - 1, skin["bottom"])
    return c


def menu_row(skin):
    c = caption_canvas(skin, MENU)
    g = skin["glyph"]
    # Settings (10..33): a gear.
    cx, cy = 21.5, 16.0

    def gear(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        a = (math.degrees(math.atan2(dy, dx)) + 360 + 22.5) % 45
        tooth = 14 < a < 31
        return 2.9 < r <= (7.4 if tooth else 5.5)
    paint(c, gear, g, (12, 6, 32, 27))
    # Help page (58..81): a question mark in a ring.
    cx = 69.5
    paint(c, ring(cx, 16, 7.6, 6.4), g)
    paint(c, union(
        lambda x, y: 2.0 * 2.0 < (x - cx) ** 2 + (y - 14.2) ** 2 <= 3.2 * 3.2 and
        not (x < cx and y > 14.2),
        segment(cx + 0.2, 17.1, cx, 18.6, 0.6)), g, (60, 8, 80, 25))
    paint(c, disc(cx, 21.0, 0.85), g)
    # Feedback (106..152): a speech bubble with a pencil line.
    paint(c, union(rounded_outline(117, 9, 135, 22, 3),
                   minus(polygon([(120, 21), (125, 21), (120, 26)]),
                         polygon([(121, 20.9), (123.5, 20.9), (121, 23.7)]))), g)
    for dot in (121.5, 126, 130.5):
        paint(c, disc(dot, 15.5, 1.2), g)
    # The row ends in a thin divider before the caption buttons.
    c.rect(MENU - 1, 9, MENU, CAPTION - 9, skin["inner"])
    return c


def update_badge(skin):
    c = caption_canvas(skin, BADGE)
    paint(c, rounded_rect(6, 7, BADGE - 6, 25, 9), skin["accent"])
    fg = skin["on_accent"]
    paint(c, union(polygon([(15.5, 15), (20.5, 10), (25.5, 15)]),
                   lambda x, y: 19.5 <= x <= 21.5 and 14 <= y <= 21), fg, (14, 8, 28, 23))
    draw_text(c, 29, 13, "NEW", fg)
    return c


def filler_top(skin):
    return caption_canvas(skin, 2)


# --- Border pieces -------------------------------------------------------------------------


def vertical_piece(skin, height, right_side):
    c = Canvas(BORDER, height)
    for x in range(BORDER):
        depth = BORDER - 1 - x if right_side else x
        c.rect(x, 0, x + 1, height, border_colour(skin, depth))
    return c


def horizontal_piece(skin, width):
    c = Canvas(width, BORDER)
    for y in range(BORDER):
        c.rect(0, y, width, y + 1, border_colour(skin, BORDER - 1 - y))
    return c


def bottom_corner(skin, right_side):
    c = Canvas(BORDER, BORDER)
    for y in range(BORDER):
        for x in range(BORDER):
            side = BORDER - 1 - x if right_side else x
            c.set(x, y, border_colour(skin, min(side, BORDER - 1 - y)))
    return c


def mini_frame(skin):
    # The same three pixels run across every edge, so the middle one carries the colour.
    c = Canvas(3, 3, skin["outline"])
    c.rect(1, 0, 2, 3, skin["accent"])
    c.rect(0, 1, 3, 2, skin["accent"])
    return c


# --- Dialog and window pictures --------------------------------------------------------------


def dialog_header(skin):
    return mix(skin["top"], skin["bottom"], 0.45)


def dialog_background(skin, width, height, title, sections, header=28):
    """A flat header band with the logo and a title, the panel, and a thin rule with an
    accent mark above each group of controls."""
    c = Canvas(width, height, skin["panel"])
    c.rect(0, 0, width, header, dialog_header(skin))
    c.rect(0, 0, width, 1, skin["sheen"])
    c.rect(0, header, width, header + 1, skin["outline"])
    c.rect(0, header + 1, width, header + 2, skin["panel_line"])
    top = (header - 14) // 2
    paint(c, rounded_rect(10, top, 24, top + 14, 3), skin["accent"], (9, top - 1, 25, top + 15))
    paint(c, polygon([(15, top + 3.5), (15, top + 10.5), (20.5, top + 7)]), skin["on_accent"],
          (9, top - 1, 25, top + 15))
    draw_text(c, 31, top + 4, title, skin["glyph_hot"], 2)
    for y in sections:
        c.rect(10, y - 1, 13, y + 2, skin["accent"])
        c.rect(17, y, width - 10, y + 1, skin["panel_line"])
    # A hairline edge, inside the rounded window region.
    c.rect(0, height - 1, width, height, skin["outline"])
    c.rect(0, 0, 1, height, skin["outline"])
    c.rect(width - 1, 0, width, height, skin["outline"])
    return c


def close_picture(skin):
    c = Canvas(16, 16, dialog_header(skin))
    paint(c, union(segment(4.5, 4.5, 11.5, 11.5, 0.8), segment(11.5, 4.5, 4.5, 11.5, 0.8)),
          skin["glyph_hot"])
    return c


def hover_button(skin, label, primary, width=75, height=23):
    """Three looks side by side: normal, pressed, hover."""
    strip = Canvas(width * 3, height, skin["panel"])
    for look in range(3):
        ox = look * width
        if primary:
            fill = [skin["accent"], mix(skin["accent"], (0, 0, 0), 0.25),
                    mix(skin["accent"], (255, 255, 255), 0.2)][look]
            text = skin["on_accent"]
            paint(strip, rounded_rect(ox + 1, 1, ox + width - 1, height - 1, 4), fill)
        else:
            fill = [skin["panel"], mix(skin["panel"], (0, 0, 0), 0.25),
                    mix(skin["panel"], (255, 255, 255), 0.1)][look]
            text = skin["glyph_hot"]
            paint(strip, rounded_rect(ox + 1, 1, ox + width - 1, height - 1, 4), skin["muted"])
            paint(strip, rounded_rect(ox + 2, 2, ox + width - 2, height - 2, 3), fill)
        w = text_width(label)
        shift = 1 if look == 1 else 0
        draw_text(strip, ox + (width - w) // 2 + shift, (height - 7) // 2 + shift, label, text)
    return strip


def loading_picture(skin, width=309, height=520):
    c = Canvas(width, height, skin["page"])
    cx, cy = width / 2.0, height / 2.0 - 20
    for i in range(12):
        a = math.radians(i * 30 - 90)
        shade = mix(skin["page"], skin["accent"], 0.15 + 0.85 * (i / 11.0))
        paint(c, segment(cx + 9 * math.cos(a), cy + 9 * math.sin(a),
                         cx + 16 * math.cos(a), cy + 16 * math.sin(a), 1.6), shade,
              (cx - 20, cy - 20, cx + 21, cy + 21))
    label = "LOADING"
    draw_text(c, int(cx - text_width(label, 2) / 2), int(cy + 30), label, skin["muted"], 2)
    return c


def toggle_picture(skin, pointing_right):
    c = Canvas(9, 40, skin["panel"])
    c.rect(0, 14, 9, 26, skin["panel_line"])
    if pointing_right:
        pts = [(3, 16), (6.5, 20), (3, 24)]
    else:
        pts = [(6, 16), (2.5, 20), (6, 24)]
    paint(c, union(segment(pts[0][0], pts[0][1], pts[1][0], pts[1][1], 0.7),
                   segment(pts[1][0], pts[1][1], pts[2][0], pts[2][1], 0.7)), skin["glyph_hot"])
    return c


def player_config(skin):
    def hexed(colour):
        return "#%02X%02X%02X" % colour
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<configuration skin=\"%s\">\n"
            "  <background>%s</background>\n"
            "  <panel>%s</panel>\n"
            "  <text>%s</text>\n"
            "  <accent>%s</accent>\n"
            "  <muted>%s</muted>\n"
            "</configuration>\n" % (skin["folder"], hexed(skin["page"]), hexed(skin["panel"]),
                                    hexed(skin["glyph_hot"]), hexed(skin["accent"]),
                                    hexed(skin["muted"])))


# --- Output --------------------------------------------------------------------------------


def write_skin(out, skin):
    folder = os.path.join(out, skin["folder"])

    def save(name, canvas):
        canvas.save_bmp(os.path.join(folder, name))

    save("top_left_corner.bmp", top_left_corner(skin))
    save("top_right_corner.bmp", top_right_corner(skin))
    save("topside_gradient_line.bmp", filler_top(skin))
    save("top_text.bmp", menu_row(skin))
    save("top_NewVersion.bmp", update_badge(skin))
    for pressed in (False, True):
        for maximised in (True, False):
            for topmost in (True, False):
                name = "%s_%s%s.bmp" % ("top" if topmost else "notop",
                                        "max" if maximised else "min",
                                        "_click" if pressed else "")
                save(name, caption_strip(skin, topmost, maximised, pressed))
    save("leftside_top_original.bmp", vertical_piece(skin, 40, False))
    save("leftside_gradient_line.bmp", vertical_piece(skin, 2, False))
    save("leftside_bottom_original.bmp", vertical_piece(skin, 40, False))
    save("bottom_left_corner.bmp", bottom_corner(skin, False))
    save("bottomside_left_original.bmp", horizontal_piece(skin, 40))
    save("bottomside_gradient_line.bmp", horizontal_piece(skin, 2))
    save("bottomside_right_original.bmp", horizontal_piece(skin, 40))
    save("bottom_right_corner.bmp", bottom_corner(skin, True))
    save("rightside_top_original.bmp", vertical_piece(skin, 40, True))
    save("rightside_gradient_line.bmp", vertical_piece(skin, 2, True))
    save("rightside_bottom_original.bmp", vertical_piece(skin, 40, True))
    save("Mini_3_3.bmp", mini_frame(skin))

    save("load.bmp", loading_picture(skin))
    save("op_left.bmp", toggle_picture(skin, False))
    save("op_right.bmp", toggle_picture(skin, True))
    # Sizes of the dialogs at the usual 8-point dialog font: settings 221 x 304, close
    # prompt 221 x 164, about box 263 x 73; the backgrounds are stretched to the window.
    save("set_img.bmp", dialog_background(skin, 221, 304, "SETTINGS", [52, 138, 228]))
    save("rem_img.bmp", dialog_background(skin, 221, 164, "CLOSE", []))
    save("Copyright.bmp", dialog_background(skin, 263, 73, "ABOUT", [], header=24))
    save("ok.bmp", hover_button(skin, "OK", True))
    save("Cancel.bmp", hover_button(skin, "CANCEL", False))
    save("Close.bmp", close_picture(skin))

    os.makedirs(os.path.join(folder, "player"), exist_ok=True)
    with open(os.path.join(folder, "player", "tamriconfig.xml"), "w", encoding="utf-8",
              newline="\r\n") as f:
        f.write(player_config(skin))
    with open(os.path.join(out, skin["folder"] + ".xml"), "w", encoding="utf-8",
              newline="\r\n") as f:
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<theme id=\"%d\" title=\"%s\" Folder=\"%s\"/>\n"
                % (skin["id"], skin["title"], skin["folder"]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src", "res",
                                                             "Skin")
    for skin in SKINS:
        write_skin(os.path.normpath(out), skin)


if __name__ == "__main__":
    main()
