#!/usr/bin/env python3
"""Writes the small fuzzing seeds of this folder, one folder per fuzz target
(run it here to remake them: `python3 make_seeds.py`). Each seed is a small
well-formed (or deliberately odd) file that leads the fuzzer into a path of
its reader quickly; README.md says what each one is for.

The icon helpers come from tests/data/icons/make_fixtures.py; the JPEG seeds
are made with cjpeg from a tiny picture drawn here, so cjpeg must be
installed (scripts/install-deps).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# The icon fixture generator of the tests makes the program-file seeds.
sys.path.insert(0, os.path.join(ROOT, "tests", "data", "icons"))
import make_fixtures as fixtures  # noqa: E402


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- GIF -------------------------------------------------------------------

def lzw(values, min_code_size, clear_when_full=True):
    """A plain GIF LZW encoder: clear code first, end code last."""
    clear = 1 << min_code_size
    size = min_code_size + 1
    nxt = clear + 2
    table = {}
    acc = bits = 0
    out = bytearray()

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    put(clear)
    prefix = None
    for v in values:
        if prefix is None:
            prefix = v
            continue
        if (prefix, v) in table:
            prefix = table[(prefix, v)]
            continue
        put(prefix)
        if nxt < 4096:
            table[(prefix, v)] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        elif clear_when_full:
            put(clear)
            table = {}
            size = min_code_size + 1
            nxt = clear + 2
        prefix = v
    if prefix is not None:
        put(prefix)
    if nxt < 4096 and nxt + 1 > (1 << size) and size < 12:
        size += 1
    put(clear + 1)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        piece = data[i:i + 255]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


def colour_table(bits):
    return bytes((i * 37 + c * 91) & 0xFF for i in range(1 << bits) for c in range(3))


def gif(width, height, images, table_bits=2, version=b"GIF89a", trailer=True):
    """images: dicts with w, h, values, mcs and optional left, top,
    interlaced, local (table bits), delay."""
    out = version + struct.pack("<HHBBB", width, height,
                                (0x80 | (table_bits - 1)) if table_bits else 0, 0, 0)
    if table_bits:
        out += colour_table(table_bits)
    for im in images:
        if "delay" in im:
            out += b"\x21\xF9\x04\x00" + struct.pack("<H", im["delay"]) + b"\x00\x00"
        local = im.get("local", 0)
        flags = (0x80 | (local - 1) if local else 0) | (0x40 if im.get("interlaced") else 0)
        out += b"\x2C" + struct.pack("<HHHHB", im.get("left", 0), im.get("top", 0),
                                     im["w"], im["h"], flags)
        if local:
            out += colour_table(local)
        data = im.get("data") or lzw(im["values"], im["mcs"], im.get("clear", True))
        out += bytes([im["mcs"]]) + sub_blocks(data)
    return out + (b"\x3B" if trailer else b"")


def gif_seeds():
    ramp = [i % 4 for i in range(8 * 6)]
    write("gif", "plain-8x6.gif", gif(8, 6, [{"w": 8, "h": 6, "mcs": 2, "values": ramp}]))
    write("gif", "interlaced-5x9.gif",
          gif(5, 9, [{"w": 5, "h": 9, "mcs": 2, "interlaced": True,
                      "values": [(i // 5) % 4 for i in range(45)]}]))
    # Two frames: a sub-rectangle with its own table and a delay, then one
    # hanging past the screen; the comment and application blocks are skipped.
    frames = gif(6, 6, [{"w": 6, "h": 6, "mcs": 2, "values": [1] * 36, "delay": 7},
                        {"w": 3, "h": 2, "left": 4, "top": 5, "local": 3, "mcs": 3,
                         "values": [5, 6, 7, 0, 1, 2], "delay": 0}])
    extensions = b"\x21\xFE\x03abc\x00" + b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    write("gif", "two-frames-local-table.gif", frames[:13 + 12] + extensions + frames[13 + 12:])
    # 256 colours, long runs and a mixed stretch: strings of all lengths.
    values = [0] * 300 + [(i * 7) % 256 for i in range(400)] + [(i * 3) % 13 for i in range(324)]
    write("gif", "256-colours-32x32.gif",
          gif(32, 32, [{"w": 32, "h": 32, "mcs": 8, "values": values}], table_bits=8))
    # Minimum code size 9: the true-colour path.
    write("gif", "code-size-9.gif",
          gif(4, 4, [{"w": 4, "h": 4, "mcs": 9, "values": [i * 30 for i in range(16)]}], table_bits=8))
    # More values than the 3x3 frame holds: the surplus starts over at the top.
    write("gif", "surplus-3x3.gif",
          gif(3, 3, [{"w": 3, "h": 3, "mcs": 2, "values": [i % 4 for i in range(14)]}]))
    # 87a, no colour table at all, cut off inside the image data.
    cut = gif(4, 4, [{"w": 4, "h": 4, "mcs": 2, "values": [3, 2, 1, 0] * 4}],
              table_bits=0, version=b"GIF87a", trailer=False)
    write("gif", "87a-no-table-cut.gif", cut[:-4])


# ---- BMP -------------------------------------------------------------------

def bmp(width, height, bits, pixels, compression=0, colours=None, masks=b""):
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in (colours or []))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, len(colours or []), 0)
    offset = 14 + len(info) + len(masks) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + masks + table + pixels


def rows(width, height, bits, fn):
    stride = ((width * bits + 31) // 32) * 4
    out = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            v = fn(x, y)
            if bits == 1:
                row[x // 8] |= (v & 1) << (7 - x % 8)
            elif bits == 4:
                row[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 8:
                row[x] = v & 0xFF
            elif bits == 16:
                row[2 * x:2 * x + 2] = struct.pack("<H", v & 0xFFFF)
            elif bits == 24:
                row[3 * x:3 * x + 3] = struct.pack("<I", v)[:3]
            elif bits == 32:
                row[4 * x:4 * x + 4] = struct.pack("<I", v)
        out += row
    return bytes(out)


def bmp_seeds():
    grey = [(i * 17, i * 17, i * 17) for i in range(16)]
    write("bmp", "1bit-9x5.bmp", bmp(9, 5, 1, rows(9, 5, 1, lambda x, y: x ^ y),
                                     colours=[(0, 0, 0), (255, 255, 255)]))
    write("bmp", "4bit-7x4.bmp", bmp(7, 4, 4, rows(7, 4, 4, lambda x, y: x + y), colours=grey))
    write("bmp", "8bit-topdown-5x3.bmp",
          bmp(5, -3, 8, rows(5, 3, 8, lambda x, y: x * 3 + y), colours=grey))
    # RLE8: a run, an absolute stretch, a delta, end of line, end of picture.
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 2, 1, 1, 2, 5, 0, 0, 3, 7, 0, 1])
    write("bmp", "rle8-6x4.bmp", bmp(6, 4, 8, rle8, compression=1, colours=grey))
    rle4 = bytes([6, 0x12, 0, 4, 0x34, 0x56, 0, 0, 3, 0x77, 0, 1])
    write("bmp", "rle4-6x2.bmp", bmp(6, 2, 4, rle4, compression=2, colours=grey))
    # 16 bits with 5-6-5 bit fields.
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    write("bmp", "16bit-565-4x3.bmp", bmp(4, 3, 16, rows(4, 3, 16, lambda x, y: x * 0x0841 + y * 0x3000),
                                          compression=3, masks=masks))
    write("bmp", "24bit-3x3.bmp", bmp(3, 3, 24, rows(3, 3, 24, lambda x, y: (x * 80) << (8 * y))))
    write("bmp", "32bit-2x2.bmp", bmp(2, 2, 32, rows(2, 2, 32, lambda x, y: 0x80000000 | (x * 255 << 8) | y * 255)))


# ---- icons, cursors, animated cursors, programs -----------------------------

def cursor(icon_bytes, hot_x, hot_y):
    """An .ico turned into a .cur: type 2, hot spot in planes/bit count."""
    b = bytearray(icon_bytes)
    b[2:4] = struct.pack("<H", 2)
    count = struct.unpack_from("<H", b, 4)[0]
    for i in range(count):
        struct.pack_into("<HH", b, 6 + 16 * i + 4, hot_x, hot_y)
    return bytes(b)


def png_icon(size):
    """A size x size PNG made with ImageMagick (empty when it is missing)."""
    if not shutil.which("convert"):
        return b""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "i.png")
        subprocess.run(["convert", "-size", "%dx%d" % (size, size), "xc:#3080c0",
                        "-define", "png:exclude-chunks=date,time", "PNG32:" + path], check=True)
        with open(path, "rb") as f:
            return f.read()


def cut_png(width, height, rows):
    """A width x height RGBA PNG whose picture data holds only `rows` rows and
    ends with its one IDAT chunk (no IEND): decoding fails at the end, after
    the whole pixel buffer was made."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = zlib.compress((b"\0" + b"\x30\x80\xc0\xff" * width) * rows, 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data)


def icon_seeds():
    d = fixtures.dib
    red, green = fixtures.RED, fixtures.GREEN
    four = d(16, 4, red, mask_fn=lambda x, y: x < 4)
    alpha = d(8, 32, green, alpha=128)
    pair = fixtures.ico_file([(16, 4, four), (8, 32, alpha)])
    write("ico", "4bit-and-32bit.ico", pair)
    write("ico", "24bit-8.cur", cursor(fixtures.ico_file([(8, 24, d(8, 24, red))]), 3, 4))
    png = png_icon(16)
    if png:
        write("ico", "png-16.ico", fixtures.ico_file([(16, 32, png)]))
    small = fixtures.ico_file([(8, 4, d(8, 4, red))])
    write("ani", "seq-rate.ani", fixtures.ani_file([small, fixtures.ico_file([(8, 4, d(8, 4, green))])],
                                                   seq=[0, 1, 1], rates=[3, 4, 5]))
    write("ani", "one-frame.ani", fixtures.ani_file([small], disp_rate=6))
    # Eight directory entries sharing one PNG that fails at its end: decoded once.
    shared = fixtures.ico_file([(64, 32, cut_png(64, 64, 4))])
    shared = shared[:4] + struct.pack("<H", 8) + shared[6:22] * 8 + shared[22:]
    shared = bytearray(shared)
    for i in range(8):  # every entry points past the eight-entry directory
        struct.pack_into("<I", shared, 6 + 16 * i + 12, 6 + 16 * 8)
    write("ico", "shared-cut-png.ico", bytes(shared))
    write("ani", "cut-png-frames.ani", fixtures.ani_file([bytes(shared)] * 3 + [small]))
    write("pe", "ne16-groups.exe", fixtures.ne_file())


# ---- JPEG ------------------------------------------------------------------

def jpeg_seeds():
    if not shutil.which("cjpeg"):
        print("cjpeg is missing: JPEG seeds not made")
        return
    w, h = 19, 13
    pixels = bytes(v for y in range(h) for x in range(w)
                   for v in ((x * 13) & 0xFF, (y * 19) & 0xFF, ((x + y) * 7) & 0xFF))
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "src.ppm")
        with open(src, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h) + pixels)
        scans = os.path.join(work, "scans.txt")
        with open(scans, "w") as f:
            f.write("0;\n1;\n2;\n")
        variants = {
            ("jpeg", "baseline-420.jpg"): ["-quality", "75"],
            ("jpeg", "baseline-444.jpg"): ["-quality", "90", "-sample", "1x1"],
            ("jpeg", "grey.jpg"): ["-grayscale"],
            ("jpeg", "progressive.jpg"): ["-progressive"],
            ("jpeg", "restart-1-row.jpg"): ["-restart", "1"],
            ("jpeg", "optimised-huffman.jpg"): ["-optimize", "-sample", "2x1"],
            # the files the viewer's path hands to libjpeg
            ("jpeg_any", "progressive-restart.jpg"): ["-progressive", "-restart", "1"],
            ("jpeg_any", "progressive-grey.jpg"): ["-progressive", "-grayscale"],
            ("jpeg_any", "arithmetic-422.jpg"): ["-arithmetic", "-sample", "2x1"],
            ("jpeg_any", "arithmetic-progressive.jpg"): ["-arithmetic", "-progressive"],
            ("jpeg_any", "non-interleaved.jpg"): ["-scans", scans],
            ("jpeg_any", "rgb.jpg"): ["-rgb"],
        }
        for (folder, name), args in variants.items():
            out = os.path.join(work, name)
            subprocess.run(["cjpeg"] + args + ["-outfile", out, src], check=True)
            with open(out, "rb") as f:
                write(folder, name, f.read())
        # An EXIF block right after the start marker: big-endian TIFF whose
        # first IFD holds a name tag, then Orientation 6 (turn clockwise).
        with open(os.path.join(work, "baseline-420.jpg"), "rb") as f:
            plain = f.read()
        ifd = (struct.pack(">H", 2) + struct.pack(">HHIHH", 0x010F, 2, 4, 0, 0) +
               struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack(">I", 0))
        body = b"Exif\0\0MM" + struct.pack(">HI", 42, 8) + ifd
        write("jpeg", "exif-orientation-6.jpg",
              plain[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + plain[2:])


if __name__ == "__main__":
    gif_seeds()
    bmp_seeds()
    icon_seeds()
    jpeg_seeds()
