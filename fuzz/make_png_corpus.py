#!/usr/bin/env python3
"""Writes the PNG fuzzer's generated seeds: tiny images in every colour type and bit depth, plain and
Adam7-interlaced, with palettes, tRNS, every ancillary chunk the decoder parses and image data split
over several IDAT chunks. Small on purpose (a few hundred bytes each) so that mutations stay cheap.

    python3 fuzz/make_png_corpus.py fuzz/corpus/png
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 5, 3  # odd sides, so that every Adam7 pass but the last is partly empty


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def channels(colour_type):
    return {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]


def row_bytes(width, colour_type, depth):
    return (width * channels(colour_type) * depth + 7) // 8


def pixel_rows(width, height, colour_type, depth, seed):
    """Rows of packed samples that vary with position, so that filters and passes matter."""
    rows = []
    for y in range(height):
        bits = []
        for x in range(width):
            for c in range(channels(colour_type)):
                maximum = (1 << depth) - 1 if colour_type != 3 else min((1 << depth) - 1, 3)
                bits.append(((x * 7 + y * 13 + c * 5 + seed) * 37) % (maximum + 1))
        packed = bytearray()
        if depth >= 8:
            for value in bits:
                packed += value.to_bytes(depth // 8, "big")
        else:
            accumulator, filled = 0, 0
            for value in bits:
                accumulator = accumulator << depth | value
                filled += depth
                if filled == 8:
                    packed.append(accumulator)
                    accumulator, filled = 0, 0
            if filled:
                packed.append(accumulator << (8 - filled))
        rows.append(bytes(packed))
    return rows


def filtered(rows, bpp):
    """Each row with a filter byte, cycling through the five filter types."""
    out = bytearray()
    previous = bytes(len(rows[0])) if rows else b""
    for index, row in enumerate(rows):
        kind = index % 5
        encoded = bytearray()
        for i, value in enumerate(row):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            upper_left = previous[i - bpp] if i >= bpp else 0
            if kind == 0:
                predictor = 0
            elif kind == 1:
                predictor = left
            elif kind == 2:
                predictor = up
            elif kind == 3:
                predictor = (left + up) // 2
            else:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
            encoded.append((value - predictor) & 0xFF)
        out.append(kind)
        out += encoded
        previous = row
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def image_data(colour_type, depth, interlaced, seed):
    bpp = max(1, channels(colour_type) * depth // 8)
    if not interlaced:
        return filtered(pixel_rows(WIDTH, HEIGHT, colour_type, depth, seed), bpp)
    out = b""
    for x0, y0, dx, dy in ADAM7:
        width = (WIDTH - x0 + dx - 1) // dx
        height = (HEIGHT - y0 + dy - 1) // dy
        if width > 0 and height > 0:
            out += filtered(pixel_rows(width, height, colour_type, depth, seed + x0 + y0), bpp)
    return out


def png(colour_type, depth, interlaced=False, trns=False, ancillary=False, split_idat=False, seed=0):
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour_type, 0, 0, int(interlaced)))
    sample = (1 << depth) - 1
    if ancillary:
        out += chunk(b"gAMA", struct.pack(">I", 45455))
        out += chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000))
        if colour_type in (3, 6):  # an embedded profile in place of sRGB, which it may not stand beside
            out += chunk(b"iCCP", b"icc\x00\x00" + zlib.compress(bytes(132)))
        else:
            out += chunk(b"sRGB", b"\x00")
        sbit = {0: 1, 2: 3, 3: 3, 4: 2, 6: 4}[colour_type]
        out += chunk(b"sBIT", bytes([min(depth, 8)] * sbit))
    if colour_type == 3:
        entries = 1 << min(depth, 2)
        out += chunk(b"PLTE", bytes((i * 70 + c * 50) % 256 for i in range(entries) for c in range(3)))
        if ancillary:
            out += chunk(b"hIST", struct.pack(">%dH" % entries, *range(1, entries + 1)))
    if trns:
        if colour_type == 0:
            out += chunk(b"tRNS", struct.pack(">H", sample // 3))
        elif colour_type == 2:
            out += chunk(b"tRNS", struct.pack(">3H", sample // 3, 0, sample))
        elif colour_type == 3:
            out += chunk(b"tRNS", bytes([0, 128][: 1 << min(depth, 2)]))
    if ancillary:
        if colour_type == 3:
            out += chunk(b"bKGD", b"\x01")
        elif colour_type in (0, 4):
            out += chunk(b"bKGD", struct.pack(">H", sample // 2))
        else:
            out += chunk(b"bKGD", struct.pack(">3H", sample, 0, sample // 2))
        out += chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
        out += chunk(b"sPLT", b"p\x00\x08" + struct.pack(">BBBBH", 10, 20, 30, 255, 1))
        out += chunk(b"tIME", struct.pack(">HBBBBB", 2024, 2, 29, 23, 59, 60))
        out += chunk(b"oFFs", struct.pack(">iiB", -3, 4, 0))
        out += chunk(b"sCAL", b"\x011.5\x002")
        out += chunk(b"tEXt", b"Title\x00seed")
        out += chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"compressed text"))
        out += chunk(b"iTXt", b"Author\x00\x01\x00en\x00Autor\x00" + zlib.compress("n\u00e4me".encode()))
        out += chunk(b"eXIf", b"MM\x00\x2a\x00\x00\x00\x08\x00\x00")
        out += chunk(b"prVt", b"a private chunk the decoder skips")
    data = zlib.compress(image_data(colour_type, depth, interlaced, seed), 9)
    if split_idat:
        pieces = [data[i : i + 7] for i in range(0, len(data), 7)]
        out += b"".join(chunk(b"IDAT", piece) for piece in pieces)
    else:
        out += chunk(b"IDAT", data)
    return out + chunk(b"IEND", b"")


DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
NAMES = {0: "grey", 2: "rgb", 3: "palette", 4: "grey-alpha", 6: "rgba"}


def seeds():
    for colour_type, depths in DEPTHS.items():
        for depth in depths:
            for interlaced in (False, True):
                name = "gen-%s%d%s" % (NAMES[colour_type], depth, "-adam7" if interlaced else "")
                trns = colour_type in (0, 2, 3) and (depth + interlaced) % 2 == 0
                yield name + ("-trns" if trns else ""), png(colour_type, depth, interlaced, trns=trns, seed=depth)
        depth = depths[-1]
        yield "gen-%s%d-ancillary" % (NAMES[colour_type], depth), png(
            colour_type, depth, trns=colour_type in (0, 2, 3), ancillary=True, split_idat=True, seed=1)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "png")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
