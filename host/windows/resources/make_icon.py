#!/usr/bin/env python3
"""Writes the program's icon: one 256 by 256 picture of 32 bits per pixel, stored as PNG inside
an .ico file. The picture is a rounded violet square with a light "V"."""
import struct
import sys
import zlib

SIZE = 256


def pixel(x, y):
    # Rounded square.
    r = 48
    cx = min(max(x, r), SIZE - 1 - r)
    cy = min(max(y, r), SIZE - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    # A "V" of two strokes meeting at the bottom middle.
    u = (x - 128) / 128.0
    v = (y - 60) / 140.0
    if 0 <= v <= 1 and abs(abs(u) - (1 - v) * 0.55) < 0.09:
        return (245, 242, 255, 255)
    return (106, 63, 196, 255)


def png():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def ico(image):
    # One entry; 0 for width and height means 256.
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(ico(png()))
