#!/usr/bin/env python3
"""Draws caption_edit.cur, the cursor over a caption being edited: a
four-way arrow, black with a white outline, its hot spot in the middle."""
import struct

SIZE = 32
HOT = 15


def shape():
    black = set()
    for i in range(4, 27):  # the two bars
        for w in (-1, 0):
            black.add((HOT + w + 1, i))
            black.add((i, HOT + w + 1))
    for d in range(5):  # the four arrowheads
        for k in range(-d, d + 1):
            black.add((HOT + k, 3 + d))
            black.add((HOT + k, 27 - d))
            black.add((3 + d, HOT + k))
            black.add((27 - d, HOT + k))
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in black and 0 <= p[0] < SIZE and 0 <= p[1] < SIZE:
                    white.add(p)
    return black, white


def rows(pixels):
    out = b""
    for y in reversed(range(SIZE)):  # DIB rows go bottom up
        bits = 0
        for x in range(SIZE):
            if pixels(x, y):
                bits |= 1 << (SIZE - 1 - x)
        out += struct.pack(">I", bits)
    return out


def main():
    black, white = shape()
    xor = rows(lambda x, y: (x, y) in white)
    and_mask = rows(lambda x, y: (x, y) not in black and (x, y) not in white)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0, len(xor) + len(and_mask), 0, 0, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + palette + xor + and_mask
    data = struct.pack("<HHH", 0, 2, 1)
    data += struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOT, HOT, len(image), 6 + 16)
    with open("caption_edit.cur", "wb") as f:
        f.write(data + image)


if __name__ == "__main__":
    main()
