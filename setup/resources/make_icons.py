#!/usr/bin/env python3
"""Draws the installer's step icons once: 32 x 32, 16 colours, written as
.ico files beside this script.

  main.ico      the main program (icon 104): a film frame with a red dot
  player.ico    the player (icon 114): a film frame with a play triangle
  settings.ico  the settings step (icon 107): a sheet with lines
  group.ico     the group step (icon 108): a group window with small icons
"""
import os
import struct

# The 16 colours of the standard VGA palette, as (blue, green, red).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, DARKRED, GREY, DARKGREY, RED, BLUE, YELLOW, WHITE, NAVY = 0, 1, 7, 8, 9, 12, 11, 15, 4
CLEAR = None
SIZE = 32


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    rect(img, x0, y0, x1, y0 + 1, colour)
    rect(img, x0, y1 - 1, x1, y1, colour)
    rect(img, x0, y0, x0 + 1, y1, colour)
    rect(img, x1 - 1, y0, x1, y1, colour)


def film(img):
    rect(img, 2, 6, 30, 26, BLACK)
    for x in range(4, 28, 4):
        rect(img, x, 7, x + 2, 9, WHITE)
        rect(img, x, 23, x + 2, 25, WHITE)
    rect(img, 5, 10, 27, 22, GREY)
    frame(img, 5, 10, 27, 22, DARKGREY)


def main_icon():
    img = blank()
    film(img)
    for y in range(12, 21):
        for x in range(11, 21):
            if (x - 15.5) ** 2 + (y - 16) ** 2 <= 16:
                img[y][x] = RED
    return img


def player_icon():
    img = blank()
    film(img)
    for y in range(12, 21):
        half = 4 - abs(y - 16)
        rect(img, 13, y, 13 + 2 * half + 1, y + 1, BLUE)
    return img


def settings_icon():
    img = blank()
    rect(img, 7, 3, 25, 29, WHITE)
    frame(img, 7, 3, 25, 29, BLACK)
    for y in range(7, 26, 3):
        rect(img, 10, y, 22, y + 1, NAVY)
    rect(img, 18, 20, 28, 30, YELLOW)
    frame(img, 18, 20, 28, 30, BLACK)
    return img


def group_icon():
    img = blank()
    rect(img, 2, 4, 30, 28, WHITE)
    frame(img, 2, 4, 30, 28, BLACK)
    rect(img, 3, 5, 29, 9, NAVY)
    for x in (6, 13, 20):
        rect(img, x, 13, x + 6, 19, RED if x == 6 else BLUE)
        frame(img, x, 13, x + 6, 19, BLACK)
    return img


def ico(img):
    xor_rows, and_rows = [], []
    for row in reversed(img):  # bottom-up, as in a DIB
        nibbles = [0 if c is CLEAR else c for c in row]
        xor_rows.append(bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for c in row:
            bits = bits << 1 | (1 if c is CLEAR else 0)
        and_rows.append(bits.to_bytes(SIZE // 8, 'big'))
    xor, mask = b''.join(xor_rows), b''.join(and_rows)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    colours = b''.join(struct.pack('BBBB', b, g, r, 0) for (b, g, r) in PALETTE)
    image = header + colours + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in (('main.ico', main_icon), ('player.ico', player_icon),
                       ('settings.ico', settings_icon), ('group.ico', group_icon)):
        with open(os.path.join(here, name), 'wb') as f:
            f.write(ico(draw()))
