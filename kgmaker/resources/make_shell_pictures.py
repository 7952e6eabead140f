#!/usr/bin/env python3
"""Draws the shell's program icon (shell/kgmaker.ico, 32 x 32, 16 colours)
and its cursors (shell/cur<id>.cur, 32 x 32, monochrome). Run it here to
write the files again."""
import struct

# Icon: a film frame (dark strip with sprocket holes) over a pale screen
# with a red record dot.
ICON_PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
                (128, 0, 128), (0, 128, 128), (192, 192, 192), (128, 128, 128),
                (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
                (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon_pixel(x, y):
    if x < 2 or x > 29 or y < 3 or y > 28:
        return None  # transparent
    if x < 6 or x > 25:
        if (y - 4) % 5 in (1, 2) and (x in (3, 4) or x in (27, 28)):
            return 15
        return 0
    if y < 6 or y > 25:
        return 0
    if (x - 16) ** 2 + (y - 16) ** 2 <= 16:
        return 9
    return 14 if y < 12 else 7


def write_icon(path):
    w = h = 32
    xor_rows, and_rows = [], []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        mask = 0
        mrow = bytearray()
        for x in range(0, w, 2):
            a, b = icon_pixel(x, y), icon_pixel(x + 1, y)
            row.append((a or 0) << 4 | (b or 0))
        for x in range(w):
            mask = mask << 1 | (1 if icon_pixel(x, y) is None else 0)
            if x % 8 == 7:
                mrow.append(mask)
                mask = 0
        xor_rows.append(bytes(row))
        and_rows.append(bytes(mrow))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in ICON_PALETTE)
    image = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, 0, 0, 0, 0, 0)
    image += palette + b"".join(xor_rows) + b"".join(and_rows)
    head = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as f:
        f.write(head + image)


# Cursors as text pictures: '#' black, '.' white, ' ' transparent, 'H' the
# hot spot (black).
ARROW = [
    "H", "##", "#.#", "#..#", "#...#", "#....#", "#.....#", "#......#",
    "#.......#", "#........#", "#.....#####", "#..#..#", "#.# #..#", "##  #..#",
    "#    #..#", "     #..#", "      ##",
]
HOURGLASS = [
    "###########", "#.........#", " #.......#", " #.#.#.#.#", "  #.#.#.#",
    "   #.#.#", "    #H#", "   #...#", "  #.....#", " #...#...#", " #..#.#..#",
    "#.#.#.#.#.#", "###########",
]
CROSS = [
    "      #", "      #", "      #", "      #", "      #", "      #",
    "######H######", "      #", "      #", "      #", "      #", "      #", "      #",
]
HAND = [
    "    ##", "   #..#", "   #..#", "   #..#", "   #..###", "   #..#..###",
    "## #..#..#..##", "#.##..#..#..#.#", "#..#.........#", " #...........#",
    " #...........#", "  #..........#", "  #.........#", "   #........#",
    "   #.......#", "    #......#", "    ########",
]
PEN = [
    "H#", "#..#", " #...#", "  #...#", "   #...#", "    #...#", "     #...#",
    "      #...#", "       #...#", "        #..#", "         ##",
]
CAMERA = [
    "   ####", "H#######.#####", "#............#", "#....####....#", "#...#....#...#",
    "#..#......#..#", "#..#......#..#", "#...#....#...#", "#....####....#",
    "#............#", "##############",
]
DOT = ["###", "#H#", "###"]

CURSORS = {
    199: HOURGLASS, 200: CROSS, 201: CAMERA, 202: HAND, 203: ARROW,
    204: PEN, 205: CROSS, 206: HAND, 218: ARROW, 221: DOT,
}


def write_cursor(path, art):
    w = h = 32
    hot = (0, 0)
    px = {}
    for y, line in enumerate(art):
        for x, c in enumerate(line):
            if c == "H":
                hot = (x, y)
                c = "#"
            if c != " ":
                px[(x, y)] = c
    xor_rows, and_rows = [], []
    for y in range(h - 1, -1, -1):
        xr, ar = bytearray(), bytearray()
        xv = av = 0
        for x in range(w):
            c = px.get((x, y))
            xv = xv << 1 | (1 if c == "." else 0)
            av = av << 1 | (1 if c is None else 0)
            if x % 8 == 7:
                xr.append(xv)
                ar.append(av)
                xv = av = 0
        xor_rows.append(bytes(xr))
        and_rows.append(bytes(ar))
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    image += palette + b"".join(xor_rows) + b"".join(and_rows)
    head = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", w, h, 2, 0, hot[0], hot[1], len(image), 22)
    with open(path, "wb") as f:
        f.write(head + image)


def main():
    write_icon("shell/kgmaker.ico")
    for cid, art in CURSORS.items():
        write_cursor("shell/cur%d.cur" % cid, art)


if __name__ == "__main__":
    main()
