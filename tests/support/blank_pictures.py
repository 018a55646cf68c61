#!/usr/bin/env python3
"""Lists the PNG pictures under the given folders (build/artefacts by default) that are one colour
everywhere, that is, taken before anything was painted; exits 1 when there is one.
    tests/support/blank_pictures.py [folder...]
"""
import pathlib
import struct
import sys
import zlib


def rows_of(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if depth != 8 or interlace:
        raise ValueError("only 8-bit, non-interlaced pictures are read here")
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        yield bytes(line), channels
        previous = line


def blank(path):
    """One colour everywhere; decoding stops at the first row that shows more."""
    first = None
    for row, channels in rows_of(path):
        first = first or row[:channels]
        if row != first * (len(row) // channels):
            return False
    return True


def main(folders):
    found = []
    for folder in folders or ["build/artefacts"]:
        for path in sorted(pathlib.Path(folder).rglob("*.png")):
            if blank(path):
                found.append(path)
    for path in found:
        print(f"blank: {path}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
