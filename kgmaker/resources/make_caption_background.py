#!/usr/bin/env python3
"""Draws 1MERVO.BMP, the default caption background: a pale yellow note
with a rounded dark blue frame and a soft shadow line, as a 16-colour BMP.
Run it here to write the file again."""
import struct

W, H = 240, 64
PALETTE = [(0, 0, 0), (255, 255, 225), (0, 0, 128), (128, 128, 128),
           (255, 255, 255), (192, 192, 192)] + [(0, 0, 0)] * 10
PAPER, FRAME, SHADOW, LIGHT = 1, 2, 3, 4


def pixel(x, y):
    # Rounded corners: outside a radius of 6 the note is white (the
    # transparent colour of captions).
    r = 6
    cx = r if x < r else W - 1 - r if x > W - 1 - r else x
    cy = r if y < r else H - 1 - r if y > H - 1 - r else y
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    if d2 > r * r:
        return LIGHT
    if d2 > (r - 2) ** 2 or x < 2 or y < 2 or x > W - 3 or y > H - 3:
        return FRAME
    if y == H - 4 and 4 <= x <= W - 5:
        return SHADOW
    return PAPER


def main():
    stride = ((W * 4 + 31) // 32) * 4
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(0, W, 2):
            row.append(pixel(x, y) << 4 | pixel(x + 1, y))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    bits = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(bits), 0, 0, 16, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open("1MERVO.BMP", "wb") as f:
        f.write(head + info + palette + bits)


if __name__ == "__main__":
    main()
