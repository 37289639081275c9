#!/usr/bin/env python3
"""Writes the small icon test files of this folder (run it here to remake them).

Every image is a solid square so that a test can tell which image was picked
by its colour. See README.md for what each file proves.
"""
import struct

def dib(size, bits, rgb, alpha=None, mask_fn=None, xor_fn=None):
    """An icon DIB: header, colour table, XOR rows, AND rows (bottom-up)."""
    w = h = size
    header = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, 0, 0)
    table = b''
    if bits <= 8:
        n = 1 << bits
        table = bytes(n * 4)
        table = bytearray(table)
        table[4:8] = bytes([rgb[2], rgb[1], rgb[0], 0])      # index 1 = the colour
        table[8:12] = bytes([255, 255, 255, 0])              # index 2 = white
        table = bytes(table)
    stride = ((w * bits + 31) // 32) * 4
    rows = b''
    for y in range(h):  # bottom row first
        top_y = h - 1 - y
        row = bytearray(stride)
        for x in range(w):
            c = xor_fn(x, top_y) if xor_fn else None
            if bits == 4:
                idx = 1 if c is None else c
                row[x // 2] |= idx << (4 if x % 2 == 0 else 0)
            elif bits == 24:
                row[x * 3:x * 3 + 3] = bytes([rgb[2], rgb[1], rgb[0]])
            elif bits == 32:
                row[x * 4:x * 4 + 4] = bytes([rgb[2], rgb[1], rgb[0], alpha])
        rows += bytes(row)
    mstride = ((w + 31) // 32) * 4
    mask = b''
    for y in range(h):
        top_y = h - 1 - y
        row = bytearray(mstride)
        for x in range(w):
            if mask_fn and mask_fn(x, top_y):
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    return header + table + rows + mask

def group_entry(size, bits, data, icon_id):
    colours = 16 if bits == 4 else 0
    return struct.pack('<BBBBHHIH', size % 256, size % 256, colours, 0, 1, bits, len(data), icon_id)

def group(entries):
    return struct.pack('<HHH', 0, 1, len(entries)) + b''.join(entries)

def ico_file(images):
    """images: list of (size, bits, data)"""
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b''
    for size, bits, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 16 if bits == 4 else 0, 0, 1, bits,
                           len(data), offset + len(body))
        body += data
    return out + body

# Groups, in the order the system numbers them: named first (sorted), then ids.
RED, GREEN, BLUE, YELLOW, CYAN, MAGENTA = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255)

def icon_tree():
    icons = {}
    groups = {}
    next_id = [1]
    def add(size, bits, rgb, alpha=None):
        data = dib(size, bits, rgb, alpha)
        i = next_id[0]; next_id[0] += 1
        icons[i] = data
        return group_entry(size, bits, data, i)
    # "ALPHA": 16 red, 32 green (4-bit), 48 blue -> the 32 x 32 green one
    groups['ALPHA'] = group([add(16, 4, RED), add(32, 4, GREEN), add(48, 4, BLUE)])
    # "ZED": only 48 x 48 yellow -> scaled to 32 x 32
    groups['ZED'] = group([add(48, 4, YELLOW)])
    # 5: 32 x 32 in 4-bit cyan and 32-bit magenta -> the 32-bit one
    groups[5] = group([add(32, 4, CYAN), add(32, 32, MAGENTA, 255)])
    # 200: 32 x 32 24-bit red
    groups[200] = group([add(32, 24, RED)])
    return icons, groups

def sort_keys(d):
    named = sorted([k for k in d if isinstance(k, str)])
    ids = sorted([k for k in d if isinstance(k, int)])
    return named + ids

def resource_section(tree, rva):
    """tree: {type: {name: bytes}} with language 1033. Returns the section bytes."""
    # Pass 1: sizes.
    dirs = []  # (path, keys)
    types = sort_keys(tree)
    def dir_size(n): return 16 + 8 * n
    off = dir_size(len(types))
    name_dir_off = {}
    for t in types:
        name_dir_off[t] = off
        off += dir_size(len(tree[t]))
    lang_dir_off = {}
    for t in types:
        for n in sort_keys(tree[t]):
            lang_dir_off[(t, n)] = off
            off += dir_size(1)
    string_off = {}
    for t in types:
        for n in sort_keys(tree[t]):
            if isinstance(n, str):
                string_off[n] = off
                off += 2 + 2 * len(n)
    off = (off + 3) & ~3
    data_entry_off = {}
    for t in types:
        for n in sort_keys(tree[t]):
            data_entry_off[(t, n)] = off
            off += 16
    data_off = {}
    for t in types:
        for n in sort_keys(tree[t]):
            off = (off + 7) & ~7
            data_off[(t, n)] = off
            off += len(tree[t][n])
    buf = bytearray(off)
    def put_dir(at, keys, target_fn):
        named = [k for k in keys if isinstance(k, str)]
        struct.pack_into('<IIHHHH', buf, at, 0, 0, 0, 0, len(named), len(keys) - len(named))
        for i, k in enumerate(keys):
            name = (0x80000000 | string_off[k]) if isinstance(k, str) else k
            struct.pack_into('<II', buf, at + 16 + 8 * i, name, target_fn(k))
    put_dir(0, types, lambda t: 0x80000000 | name_dir_off[t])
    for t in types:
        put_dir(name_dir_off[t], sort_keys(tree[t]), lambda n, t=t: 0x80000000 | lang_dir_off[(t, n)])
        for n in sort_keys(tree[t]):
            put_dir(lang_dir_off[(t, n)], [1033], lambda l, t=t, n=n: data_entry_off[(t, n)])
            struct.pack_into('<IIII', buf, data_entry_off[(t, n)], rva + data_off[(t, n)], len(tree[t][n]), 0, 0)
            buf[data_off[(t, n)]:data_off[(t, n)] + len(tree[t][n])] = tree[t][n]
            if isinstance(n, str):
                struct.pack_into('<H', buf, string_off[n], len(n))
                buf[string_off[n] + 2:string_off[n] + 2 + 2 * len(n)] = n.encode('utf-16-le')
    return bytes(buf)

def pe_file(plus, dll):
    icons, groups = icon_tree()
    rva = 0x1000
    rsrc = resource_section({3: icons, 14: groups}, rva)
    raw_size = (len(rsrc) + 0x1FF) & ~0x1FF
    dos = bytearray(64)
    dos[0:2] = b'MZ'
    struct.pack_into('<I', dos, 0x3C, 0x40)
    opt_size = 240 if plus else 224
    machine = 0x8664 if plus else 0x14C
    chars = 0x2022 if dll else 0x0022
    coff = b'PE\0\0' + struct.pack('<HHIIIHH', machine, 1, 0, 0, 0, opt_size, chars)
    image_size = rva + ((len(rsrc) + 0xFFF) & ~0xFFF)
    if plus:
        opt = struct.pack('<HBBIIIII', 0x20B, 1, 0, 0, 0, 0, 0, 0)
        opt += struct.pack('<QIIHHHHHHIIIIHHQQQQII', 0x140000000, 0x1000, 0x200, 4, 0, 0, 0, 4, 0, 0,
                           image_size, 0x200, 0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    else:
        opt = struct.pack('<HBBIIIIII', 0x10B, 1, 0, 0, 0, 0, 0, 0, 0)
        opt += struct.pack('<IIIHHHHHHIIIIHHIIIIII', 0x400000, 0x1000, 0x200, 4, 0, 0, 0, 4, 0, 0,
                           image_size, 0x200, 0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    dirs = bytearray(16 * 8)
    struct.pack_into('<II', dirs, 2 * 8, rva, len(rsrc))
    opt += bytes(dirs)
    assert len(opt) == opt_size, (len(opt), opt_size)
    section = struct.pack('<8sIIIIIIHHI', b'.rsrc', len(rsrc), rva, raw_size, 0x200, 0, 0, 0, 0, 0x40000040)
    head = bytes(dos) + coff + opt + section
    head += bytes(0x200 - len(head))
    return head + rsrc + bytes(raw_size - len(rsrc))

def ne_file():
    """A 16-bit NE program with two group icons, in table order."""
    shift = 4
    icon_a = dib(32, 4, BLUE)
    icon_b = dib(32, 4, RED)
    grp_a = group([group_entry(32, 4, icon_a, 1)])
    grp_b = group([group_entry(32, 4, icon_b, 2)])
    ne_at = 0x40
    table_at = 0x40  # relative to the NE header
    # table: shift, type(icon) 2 entries, type(group) 2 entries, 0 terminator
    table_len = 2 + (8 + 12 * 2) * 2 + 2
    names_at = table_at + table_len
    names = b'\x04ICON' + b'\x00\x00\x00'  # resident names table (module name, end)
    data_start = (ne_at + names_at + len(names) + 15) & ~15
    blobs = [icon_a, icon_b, grp_a, grp_b]
    offsets = []
    off = data_start
    for b in blobs:
        offsets.append(off)
        off = (off + len(b) + 15) & ~15
    def rec(i, rid):
        length = (len(blobs[i]) + 15) >> shift
        return struct.pack('<HHHHHH', offsets[i] >> shift, length, 0x1C30, 0x8000 | rid, 0, 0)
    table = struct.pack('<H', shift)
    table += struct.pack('<HHI', 0x8003, 2, 0) + rec(0, 1) + rec(1, 2)
    table += struct.pack('<HHI', 0x800E, 2, 0) + rec(2, 7) + rec(3, 3)
    table += struct.pack('<H', 0)
    assert len(table) == table_len
    dos = bytearray(64)
    dos[0:2] = b'MZ'
    struct.pack_into('<I', dos, 0x3C, ne_at)
    ne = bytearray(0x40)
    ne[0:2] = b'NE'
    ne[2] = 5
    struct.pack_into('<H', ne, 0x24, table_at)
    struct.pack_into('<H', ne, 0x26, names_at)
    struct.pack_into('<H', ne, 0x28, names_at + len(names) - 1)
    struct.pack_into('<H', ne, 0x2A, names_at + len(names) - 1)
    struct.pack_into('<H', ne, 0x2C, 0)
    ne[0x36] = 2  # Windows
    out = bytearray(bytes(dos) + bytes(ne) + table + names)
    out += bytes(data_start - len(out))
    for i, b in enumerate(blobs):
        out += bytes(offsets[i] - len(out)) + b
    out += bytes((-len(out)) % 16)
    return bytes(out)

def ani_file(frames, seq=None, rates=None, disp_rate=10):
    """frames: list of .ico bytes."""
    def chunk(cid, data):
        return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
    steps = len(seq) if seq else len(frames)
    anih = struct.pack('<IIIIIIIII', 36, len(frames), steps, 0, 0, 0, 0, disp_rate, 1 | (2 if seq else 0))
    body = b'ACON' + chunk(b'anih', anih)
    if rates:
        body += chunk(b'rate', struct.pack('<%dI' % len(rates), *rates))
    if seq:
        body += chunk(b'seq ', struct.pack('<%dI' % len(seq), *seq))
    fram = b'fram' + b''.join(chunk(b'icon', f) for f in frames)
    body += chunk(b'LIST', fram)
    return b'RIFF' + struct.pack('<I', len(body)) + body

def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)

if __name__ == '__main__':
    write('groups-pe32.exe', pe_file(plus=False, dll=False))
    write('groups-pe64.dll', pe_file(plus=True, dll=True))
    write('groups-ne16.exe', ne_file())
    frames = [ico_file([(32, 4, dib(32, 4, c))]) for c in (RED, GREEN, BLUE)]
    write('seq.ani', ani_file(frames, seq=[0, 1, 2, 1, 0], rates=[5, 6, 7, 8, 9]))
    write('noseq.ani', ani_file(frames[:2], disp_rate=12))
    # Left half: the AND bit set with XOR white (inverts the screen); right
    # half: AND bit set with XOR black (transparent); bottom-left pixel opaque red.
    def xor_fn(x, y):
        return 2 if x < 16 else 0
    def mask_fn(x, y):
        return not (x == 0 and y == 31)
    inv = dib(32, 4, RED, mask_fn=mask_fn, xor_fn=lambda x, y: 1 if (x == 0 and y == 31) else xor_fn(x, y))
    write('invert.ico', ico_file([(32, 4, inv)]))
