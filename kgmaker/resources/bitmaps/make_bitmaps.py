#!/usr/bin/env python3
"""Draws the dialogs' pictures as small 16-colour, RLE8-packed BMP files.

Run once from this folder; the files it writes are kept in the repository
and compiled into KGMAKER by dialogs.rc.
"""
import math
import struct

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)


class Canvas:
    def __init__(self, width, height, background):
        self.w, self.h = width, height
        self.px = [[background] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, light, dark):
        for x in range(x0, x1):
            self.put(x, y0, light)
            self.put(x, y1 - 1, dark)
        for y in range(y0, y1):
            self.put(x0, y, light)
            self.put(x1 - 1, y, dark)

    def button(self, x0, y0, x1, y1):
        self.rect(x0, y0, x1, y1, SILVER)
        self.frame(x0, y0, x1, y1, WHITE, GREY)
        self.frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, BLACK, BLACK)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, width, c):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                d = math.hypot(x - cx, y - cy)
                if r - width < d <= r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            self.rect(x - width // 2, y - width // 2, x - width // 2 + width, y - width // 2 + width, c)

    def triangle(self, pts, c):
        (ax, ay), (bx, by), (cx, cy) = pts

        def side(px, py, qx, qy, rx, ry):
            return (qx - px) * (ry - py) - (qy - py) * (rx - px)

        for y in range(min(ay, by, cy), max(ay, by, cy) + 1):
            for x in range(min(ax, bx, cx), max(ax, bx, cx) + 1):
                d1 = side(ax, ay, bx, by, x, y)
                d2 = side(bx, by, cx, cy, x, y)
                d3 = side(cx, cy, ax, ay, x, y)
                if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                    self.put(x, y, c)

    def save(self, name):
        rows = []
        for y in range(self.h - 1, -1, -1):  # bottom row first
            row = self.px[y]
            out = bytearray()
            x = 0
            while x < self.w:
                n = 1
                while x + n < self.w and n < 255 and row[x + n] == row[x]:
                    n += 1
                out += bytes((n, row[x]))
                x += n
            out += b"\x00\x00"  # end of line
            rows.append(bytes(out))
        bits = b"".join(rows)[:-2] + b"\x00\x01"  # end of bitmap
        colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 1, len(bits), 0, 0, 16, 16)
        offset = 14 + len(info) + len(colours)
        head = b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset)
        with open(name, "wb") as f:
            f.write(head + info + colours + bits)


def film_strip(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, BLACK)
    for x in range(x0 + 4, x1 - 6, 14):
        c.rect(x, y0 + 3, x + 7, y0 + 8, WHITE)
        c.rect(x, y1 - 8, x + 7, y1 - 3, WHITE)
    for i, x in enumerate(range(x0 + 10, x1 - 50, 60)):
        c.rect(x, y0 + 12, x + 48, y1 - 12, [TEAL, NAVY, PURPLE][i % 3])
        c.disc(x + 24, (y0 + y1) // 2, 8, YELLOW)


def reel(c, cx, cy, r, rim, hub):
    c.disc(cx, cy, r, rim)
    for a in range(0, 360, 60):
        c.disc(cx + r * 0.55 * math.cos(math.radians(a)), cy + r * 0.55 * math.sin(math.radians(a)), r * 0.22, hub)
    c.disc(cx, cy, r * 0.15, hub)


def title():
    c = Canvas(424, 347, WHITE)
    c.rect(0, 0, 424, 220, NAVY)
    for y in range(0, 220, 8):  # a light sky fading into the band
        c.rect(0, y, 424, y + 4, BLUE if y < 100 else NAVY)
    film_strip(c, 0, 150, 424, 200)
    reel(c, 120, 80, 44, SILVER, NAVY)
    reel(c, 230, 80, 44, SILVER, NAVY)
    c.rect(100, 110, 260, 150, GREY)  # the camera body below the reels
    c.triangle([(260, 115), (310, 100), (310, 145)], GREY)
    c.disc(330, 122, 14, CYAN)
    c.rect(0, 220, 424, 224, YELLOW)
    c.frame(0, 0, 424, 347, GREY, BLACK)
    c.save("title.bmp")


def product():
    c = Canvas(32, 32, MAGENTA)
    reel(c, 16, 16, 15, BLUE, MAGENTA)
    c.ring(16, 16, 15, 2, NAVY)
    c.save("product.bmp")


def credit():
    c = Canvas(32, 32, WHITE)
    for x in range(2, 30):
        y = 16 + round(11 * math.sin((x - 2) / 27 * 4 * math.pi) * (1 - abs(x - 16) / 18))
        c.line(x, 16, x, y, GREEN)
    c.line(2, 16, 29, 16, BLACK)
    c.save("credit.bmp")


def playtime():
    c = Canvas(120, 12, CYAN)
    c.rect(0, 2, 120, 10, WHITE)
    c.frame(0, 2, 120, 10, GREY, WHITE)
    c.rect(1, 3, 70, 9, LIME)
    c.save("playtime.bmp")


def control_button(draw, name, background=CYAN, size=24):
    c = Canvas(size, size, background)
    c.button(2, 2, size - 2, size - 2)
    draw(c)
    c.save(name)


def play(c):
    c.triangle([(8, 6), (8, 17), (15, 11)], GREEN)
    c.rect(16, 7, 18, 17, BLACK)


def rewind(c):
    c.triangle([(12, 6), (12, 17), (6, 11)], BLACK)
    c.triangle([(18, 6), (18, 17), (12, 11)], BLACK)


def forward(c):
    c.triangle([(6, 6), (6, 17), (12, 11)], BLACK)
    c.triangle([(12, 6), (12, 17), (18, 11)], BLACK)


def hand():
    c = Canvas(24, 24, CYAN)
    c.rect(6, 10, 18, 20, YELLOW)
    for x in (6, 9, 12, 15):
        c.rect(x, 3, x + 3, 11, YELLOW)
        c.frame(x, 3, x + 3, 11, BLACK, BLACK)
    c.frame(6, 10, 18, 20, BLACK, BLACK)
    c.save("hand.bmp")


def soundbox():
    # White is the transparent colour of this one picture.
    c = Canvas(24, 24, WHITE)
    c.rect(3, 3, 21, 21, SILVER)
    c.frame(3, 3, 21, 21, BLACK, BLACK)
    c.triangle([(7, 12), (12, 7), (12, 17)], GREY)
    c.rect(6, 10, 9, 14, GREY)
    c.save("soundbox.bmp")


def speaker(c):
    c.rect(6, 9, 9, 14, BLACK)
    c.triangle([(8, 11), (13, 6), (13, 17)], BLACK)
    c.line(15, 8, 17, 6, BLACK)
    c.line(15, 15, 17, 17, BLACK)


def volume():
    c = Canvas(16, 48, CYAN)
    c.rect(7, 2, 9, 46, BLACK)
    c.button(3, 20, 13, 27)
    c.save("volume.bmp")


def record(c):
    c.disc(11.5, 11.5, 5, RED)


def stop(c):
    c.rect(7, 7, 17, 17, RED)


def erase(c):
    c.rect(7, 6, 17, 18, WHITE)
    c.frame(7, 6, 17, 18, BLACK, BLACK)
    c.line(7, 6, 16, 17, RED, 2)


def microphone(c):
    c.rect(10, 5, 14, 13, BLACK)
    c.ring(12, 11, 5, 1, BLACK)
    c.rect(6, 11, 18, 12, SILVER)
    c.rect(11, 16, 13, 19, BLACK)
    c.rect(8, 18, 16, 19, BLACK)


def camera(c):
    c.rect(5, 8, 15, 16, BLACK)
    c.triangle([(15, 12), (19, 8), (19, 16)], BLACK)
    c.disc(8, 6, 2, BLACK)
    c.disc(12, 6, 2, BLACK)


def both(c):
    c.rect(4, 9, 11, 15, BLACK)
    c.triangle([(11, 12), (13, 9), (13, 15)], BLACK)
    c.rect(16, 7, 19, 13, BLACK)
    c.rect(17, 14, 18, 17, BLACK)


def stop_button(name, crossed, background):
    c = Canvas(32, 32, background)
    c.button(3, 3, 29, 29)
    c.rect(10, 10, 22, 22, RED)
    if crossed:
        c.line(5, 5, 26, 26, BLACK, 3)
        c.line(26, 5, 5, 26, BLACK, 3)
    c.save(name)


def caption_editing():
    c = Canvas(64, 40, WHITE)
    c.frame(0, 0, 64, 40, BLACK, BLACK)
    c.rect(6, 8, 58, 32, YELLOW)
    for y in (13, 19, 25):
        c.rect(10, y, 50, y + 2, BLACK)
    for x, y in ((4, 6), (56, 6), (4, 30), (56, 30)):
        c.rect(x, y, x + 4, y + 4, BLACK)
    c.rect(29, 6, 35, 10, WHITE)
    c.frame(29, 6, 35, 10, BLACK, BLACK)
    c.save("captionedit.bmp")


def caption_mouse():
    c = Canvas(40, 40, WHITE)
    c.rect(8, 4, 32, 36, SILVER)
    c.frame(8, 4, 32, 36, BLACK, BLACK)
    c.line(20, 4, 20, 16, BLACK)
    c.rect(9, 5, 20, 16, BLUE)
    c.rect(8, 16, 32, 17, BLACK)
    c.save("captionmouse.bmp")


def transparency(name, see_through):
    c = Canvas(56, 40, MAGENTA)
    c.rect(4, 4, 40, 30, NAVY)  # the object behind
    c.rect(16, 12, 52, 36, MAGENTA if see_through else WHITE)
    c.frame(16, 12, 52, 36, BLACK, BLACK)
    c.rect(20, 28, 48, 31, BLACK)
    if see_through:
        c.line(18, 14, 50, 34, RED)
    c.save(name)


def main():
    title()
    product()
    credit()
    playtime()
    control_button(play, "play.bmp")
    control_button(rewind, "rewind.bmp")
    control_button(forward, "forward.bmp")
    hand()
    soundbox()
    control_button(speaker, "speaker.bmp")
    volume()
    control_button(record, "record.bmp")
    control_button(stop, "stop.bmp")
    control_button(camera, "camera.bmp")
    control_button(microphone, "microphone.bmp")
    control_button(erase, "erase.bmp")
    control_button(both, "both.bmp")
    stop_button("stopnotice.bmp", False, SILVER)
    stop_button("stopcrossed.bmp", True, CYAN)
    caption_editing()
    caption_mouse()
    transparency("opaque.bmp", False)
    transparency("seethrough.bmp", True)


if __name__ == "__main__":
    main()
