#!/usr/bin/env python3
"""Writes the program's desktop icons from its own window icon.

The source is the 32 x 32 pixel-art bitmap the program shows in its title bar
(ui/resources/shell/MAINICON.xpm). Sizes that are whole multiples of 32 are
drawn pixel for pixel, so the art stays sharp; the others (16, 24, 48) are
area-averaged, so every source pixel counts by the share of it that a target
pixel covers. Writes hicolor/<N>x<N>/apps/cdstimer.png beside this script.
Run from this folder:  python3 make_icons.py
"""

import os
import struct
import zlib

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                      "ui", "resources", "shell", "MAINICON.xpm")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def read_xpm(path):
    """Returns (width, height, rows of (r, g, b, a) pixels)."""
    with open(path, encoding="ascii") as f:
        strings = []
        for line in f:
            line = line.strip()
            if line.startswith('"'):
                strings.append(line[1:line.rindex('"')])
    width, height, colours, chars = (int(v) for v in strings[0].split()[:4])
    palette = {}
    for entry in strings[1:1 + colours]:
        key, rest = entry[:chars], entry[chars:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            palette[key] = (0, 0, 0, 0)
        else:
            palette[key] = (int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    rows = []
    for text in strings[1 + colours:1 + colours + height]:
        rows.append([palette[text[i:i + chars]] for i in range(0, width * chars, chars)])
    return width, height, rows


def resample(rows, width, height, size):
    """Area-averaged resampling with premultiplied alpha (exact for whole multiples)."""
    out = []
    for ty in range(size):
        y0, y1 = ty * height / size, (ty + 1) * height / size
        line = []
        for tx in range(size):
            x0, x1 = tx * width / size, (tx + 1) * width / size
            acc = [0.0, 0.0, 0.0, 0.0]
            area = 0.0
            for sy in range(int(y0), min(height, int(y1 + 0.999999))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(width, int(x1 + 0.999999))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    if w <= 0:
                        continue
                    r, g, b, a = rows[sy][sx]
                    acc[0] += r * a * w
                    acc[1] += g * a * w
                    acc[2] += b * a * w
                    acc[3] += a * w
                    area += w
            alpha = acc[3] / area
            if acc[3] == 0:
                line.append((0, 0, 0, 0))
            else:
                line.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
        out.append(line)
    return out


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    width, height, rows = read_xpm(SOURCE)
    here = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        folder = os.path.join(here, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "cdstimer.png"), resample(rows, width, height, size))


if __name__ == "__main__":
    main()
