#!/usr/bin/env python3
"""Writes the seeds of the level image fuzz target (fuzz/corpus/level_image/):
small valid PNGs in several layouts, a PNG cut short inside its image data,
headers of other formats (BMP, TGA, HDR, DDS) and a JPEG frame header
stating sides no level has, and one of our own small JPEG textures. Run from
anywhere; the files are rewritten."""

import os
import shutil
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "fuzz", "corpus", "level_image")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, bit_depth, colour_type, raw_rows, interlace=0, palette=None):
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, interlace))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += chunk(b"IDAT", zlib.compress(raw_rows, 9))
    out += chunk(b"IEND", b"")
    return out


def rgba_rows(width, height, bytes_per_channel=1):
    rows = b""
    for y in range(height):
        rows += b"\x00"
        for x in range(width):
            for c in range(4):
                v = (x * 40 + y * 70 + c * 90) % 256 if c < 3 else 255
                rows += bytes([v]) * bytes_per_channel
    return rows


def palette4_rows(width, height):
    rows = b""
    for y in range(height):
        row = [(x + y) % 13 for x in range(width)]
        row += [0] * (len(row) % 2)
        rows += b"\x00" + bytes((row[i] << 4) | row[i + 1] for i in range(0, len(row), 2))
    return rows


def le(value, size):
    return value.to_bytes(size, "little")


def main():
    os.makedirs(OUT, exist_ok=True)
    level_palette = [(i * 19, 255 - i * 19, (i * 53) % 256) for i in range(13)]
    whole = png(8, 6, 8, 6, rgba_rows(8, 6))
    idat = whole.index(b"IDAT") - 4
    # A 1 x 1 image interlaced has one pass of one row.
    seeds = {
        "rgba8.png": whole,
        "rgba16.png": png(8, 6, 16, 6, rgba_rows(8, 6, 2)),
        "palette4.png": png(9, 5, 4, 3, palette4_rows(9, 5), palette=level_palette),
        "interlaced_1x1.png": png(1, 1, 8, 6, b"\x00\x10\x20\x30\xff", interlace=1),
        "cut_in_idat.png": whole[: idat + 8 + 23],
        "bmp_65536x16384x32.png": b"BM" + le(118, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(65536, 4)
        + le(16384, 4) + le(1, 2) + le(32, 2) + le(0, 4) * 6 + b"\x7f" * 64,
        "tga_65535x65535.png": bytes([0, 0, 2]) + bytes(5) + le(0, 2) * 2 + le(65535, 2) * 2 + bytes([32, 0x28])
        + b"\x7f" * 64,
        "hdr_30000x30000.png": b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n" + b"\x7f" * 64,
        "dds_65536x65536.png": b"DDS " + le(124, 4) + le(0x100F, 4) + le(65536, 4) + le(65536, 4)
        + le(65536 * 4, 4) + bytes(52) + le(32, 4) + le(0x41, 4) + le(0, 4) + le(32, 4)
        + le(0x00FF0000, 4) + le(0x0000FF00, 4) + le(0x000000FF, 4) + le(0xFF000000, 4) + le(0x1000, 4)
        + bytes(16) + b"\x7f" * 64,
        "jpeg_65535x65535.jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
        + b"\xff\xc0\x00\x11\x08" + struct.pack(">HH", 65535, 65535)
        + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9",
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    shutil.copyfile(os.path.join(ROOT, "content", "Textures", "level_end_cap.jpg"), os.path.join(OUT, "end_cap.jpg"))


if __name__ == "__main__":
    main()
