#!/usr/bin/env python3
"""Writes the hostile files that once cost the readers gigabytes of memory or
seconds of CPU, into the folder given (one subfolder per fuzz target, as in
fuzz/seeds/). They are made here instead of kept in the repository because
some are large; the fuzz replay tests and bench/hostile/run both use them.

usage: make_hostile.py OUTDIR

  gif/one-pixel-frames-2mb.gif, gif/one-pixel-frames-10mb.gif
      after one normal image, image after image of a 1x1 picture in two data
      bytes (12 bytes a frame): each frame costs its bitmap, palette,
      rectangle and delay, far more than its 4 pixel bytes
  ico/eight-entries-one-truncated-png.ico
      eight directory entries pointing at one 4096x4096 PNG that ends after
      its first IDAT chunk (about 65 KB): the same bytes must not be decoded
      eight times
  ani/twenty-truncated-png-frames.ani
      an animated cursor of 20 such icons (about 1.3 MB)
"""
import os
import struct
import sys
import zlib


def write(root, target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def one_pixel_frames_gif(size):
    head = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    # One normal 1x1 image: clear, index 0, end (codes of 3 bits) in one data byte.
    first = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x00"
    count = (size - len(head) - len(first) - 1) // len(frame)
    return head + first + frame * count + b"\x3b"


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def truncated_big_png():
    """A 4096x4096 RGBA PNG whose data stops after the first IDAT chunk."""
    side = 4096
    ihdr = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    rows = (b"\x00" + b"\x00" * (4 * side)) * side
    idat = zlib.compress(rows, 9)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat)


def eight_entry_ico(png):
    count = 8
    offset = 6 + 16 * count
    head = struct.pack("<HHH", 0, 1, count)
    entries = b"".join(struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), offset)
                       for _ in range(count))
    return head + entries + png


def riff_chunk(kind, data):
    pad = b"\x00" if len(data) % 2 else b""
    return kind + struct.pack("<I", len(data)) + data + pad


def animated_cursor(icon, frames):
    anih = struct.pack("<IIIIIIIII", 36, frames, frames, 0, 0, 0, 0, 6, 1)
    fram = b"fram" + b"".join(riff_chunk(b"icon", icon) for _ in range(frames))
    body = b"ACON" + riff_chunk(b"anih", anih) + riff_chunk(b"LIST", fram)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_hostile.py OUTDIR")
    root = sys.argv[1]
    write(root, "gif", "one-pixel-frames-2mb.gif", one_pixel_frames_gif(2 << 20))
    write(root, "gif", "one-pixel-frames-10mb.gif", one_pixel_frames_gif(10 << 20))
    png = truncated_big_png()
    ico = eight_entry_ico(png)
    write(root, "ico", "eight-entries-one-truncated-png.ico", ico)
    write(root, "ani", "twenty-truncated-png-frames.ani", animated_cursor(ico, 20))


if __name__ == "__main__":
    main()
