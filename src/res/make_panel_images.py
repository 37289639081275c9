#!/usr/bin/env python3
"""Writes the panel's pictures as XPM text: bitmap 131 (seven 16 x 16 images
on magenta: folder, up arrow with "..", removable drive, fixed drive, network
drive, CD-ROM, RAM disk), icons 128 and 135 (32 x 32) and cursor 146 (32 x 32,
a copy-drag arrow), and icon 128 once more as a scalable SVG (the desktop
icon). Run from src/res/ to regenerate the .xpm and .svg files."""

PALETTE = {
    'M': '#FF00FF', '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'y': '#F0D050',
    'Y': '#B08820', 'g': '#808080', 'l': '#C0C0C0', 'G': '#20A040', 'b': '#2060D0',
    'B': '#103070', 'r': '#D03030', 'c': '#40C0E0', 's': '#E0E0E0', 'd': '#404040',
}

IMAGES_131 = [
    [  # 0 closed folder
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMkkkkkMMMMMMMMM",
        "MkyyyyykMMMMMMMM",
        "kyyyyyyykkkkkkMM",
        "kyyyyyyyyyyyyykM",
        "kyyyyyyyyyyyyykM",
        "kyyyyyyyyyyyyykM",
        "kyyyyyyyyyyyyykM",
        "kyyyyyyyyyyyyykM",
        "kyyyyyyyyyyyyykM",
        "kyyyyyyyyyyyyykM",
        "kYYYYYYYYYYYYYkM",
        "MkkkkkkkkkkkkkMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
    [  # 1 arrow up with ".."
        "MMMMMMMMMMMMMMMM",
        "MMMMMkMMMMMMMMMM",
        "MMMMkGkMMMMMMMMM",
        "MMMkGGGkMMMMMMMM",
        "MMkGGGGGkMMMMMMM",
        "MkGGGGGGGkMMMMMM",
        "kkkkGGGkkkMMMMMM",
        "MMMkGGGkMMMMMMMM",
        "MMMkGGGkMMMMMMMM",
        "MMMkGGGkMMMMMMMM",
        "MMMkGGGkMMMMMMMM",
        "MMMkGGGkMMMMMMMM",
        "MMMkkkkkMMkkMkkM",
        "MMMMMMMMMMkkMkkM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
    [  # 2 removable drive (a memory stick)
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMkkkkkkkkkkMMMM",
        "MkbbbbbbbbbbkkkM",
        "MkbbbbbbbbbbklkM",
        "MkbbwwbbbbbbkllM",
        "MkbbwwbbbbbbkllM",
        "MkbbbbbbbbbbklkM",
        "MkbbbbbbbbbbkkkM",
        "MMkkkkkkkkkkMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
    [  # 3 fixed drive
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMkkkkkkkkkkkkMM",
        "MklllllllllllldM",
        "MkswwwwwwwwwwsdM",
        "MklllllllllllldM",
        "MklllllllllllldM",
        "MkllllllllGGlldM",
        "MklllllllllllldM",
        "MddddddddddddddM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
    [  # 4 network drive
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMkkkkkkkkkkkkMM",
        "MklllllllllllldM",
        "MkswwwwwwwwwwsdM",
        "MklllllllllllldM",
        "MkllllllllGGlldM",
        "MddddddddddddddM",
        "MMMMMMMkkMMMMMMM",
        "MMMMMMMkkMMMMMMM",
        "MMMMMMMkkMMMMMMM",
        "MkkkkkkkkkkkkkkM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
    [  # 5 CD-ROM
        "MMMMMMMMMMMMMMMM",
        "MMMMMkkkkkkMMMMM",
        "MMMkkssssccckMMM",
        "MMkssssssccccKMM".replace('K', 'k'),
        "MkssssssscccccdM".replace('d', 'k'),
        "MksssssssscccckM",
        "kssssskkksssssck",
        "kssssskMkssssssk",
        "kssssskkksssssck",
        "kcsssssssssssssk",
        "MkcccssssssssskM",
        "MkcccccsssssssdM".replace('d', 'k'),
        "MMkccccsssssskMM",
        "MMMkkccssssskMMM",
        "MMMMMkkkkkkMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
    [  # 6 RAM disk (a memory chip)
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMkMkMkMkMkMMMM",
        "MMkkkkkkkkkkkkMM",
        "MMkGGGGGGGGGGkMM",
        "MMkGddGddGddGkMM",
        "MMkGddGddGddGkMM",
        "MMkGGGGGGGGGGkMM",
        "MMkGGGGGGGGGGkMM",
        "MMkkkkkkkkkkkkMM",
        "MMMkMkMkMkMkMMMM",
        "MMMkMkMkMkMkMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
        "MMMMMMMMMMMMMMMM",
    ],
]


def write_xpm(name, rows):
    used = sorted({ch for row in rows for ch in row})
    with open(name + ".xpm", "w") as f:
        f.write("/* XPM */\n")
        f.write("static const char *%s[] = {\n" % name.replace('-', '_'))
        f.write('"%d %d %d 1",\n' % (len(rows[0]), len(rows), len(used)))
        for ch in used:
            f.write('"%s c %s",\n' % (ch, PALETTE[ch]))
        for i, row in enumerate(rows):
            f.write('"%s"%s\n' % (row, "," if i + 1 < len(rows) else ""))
        f.write("};\n")


def bitmap_131():
    for img in IMAGES_131:
        assert len(img) == 16 and all(len(r) == 16 for r in img), img
    return ["".join(img[y] for img in IMAGES_131) for y in range(16)]


def canvas(size, fill='.'):
    return [[fill] * size for _ in range(size)]


def rect(c, x0, y0, x1, y1, ch):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            c[y][x] = ch


def disc(c, cx, cy, r, ch):
    for y in range(len(c)):
        for x in range(len(c)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                c[y][x] = ch


# The program icon as shapes on a 32 x 32 grid, so that the 32-pixel picture
# (icon 128) and the scalable desktop icon are one drawing. A rect covers the
# pixels x0..x1, y0..y1; a disc the pixels whose distance from (cx, cy) is at
# most r; a polygon the pixels whose centre lies inside it (not on an edge).
ICON_128_SHAPES = [
    ('rect', (1, 3, 24, 24), 'k'),     # picture frame
    ('rect', (2, 4, 23, 23), 'c'),     # sky
    ('rect', (2, 16, 23, 23), 'G'),    # meadow
    ('disc', (18, 9, 3), 'y'),         # sun
    ('disc', (18, 18, 8), 'k'),        # lens rim
    ('disc', (18, 18, 6), 's'),        # lens
    ('disc', (16, 16, 2), 'w'),        # glint
    ('polygon', ((23, 23), (26, 23), (32, 29), (32, 32), (29, 32), (23, 26)), 'B'),  # handle
]


def inside_polygon(points, x, y):
    """Whether (x, y) lies inside the polygon; a point on an edge is not."""
    inside = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        on_line = (x1 - x0) * (y - y0) == (y1 - y0) * (x - x0)
        if on_line and min(x0, x1) <= x <= max(x0, x1) and min(y0, y1) <= y <= max(y0, y1):
            return False
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def draw(shapes, size):
    c = canvas(size)
    for kind, args, ch in shapes:
        if kind == 'rect':
            rect(c, *args, ch)
        elif kind == 'disc':
            disc(c, *args, ch)
        else:
            for y in range(size):
                for x in range(size):
                    if inside_polygon(list(args), x + 0.5, y + 0.5):
                        c[y][x] = ch
    return ["".join(r) for r in c]


def write_svg(name, shapes, size):
    """The same shapes as vectors: pixel x covers x..x+1, so a disc of
    radius r around pixel (cx, cy) is a circle of radius r + 0.5 around
    (cx + 0.5, cy + 0.5)."""
    with open(name + ".svg", "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                % (size, size, size, size))
        for kind, args, ch in shapes:
            fill = PALETTE[ch]
            if kind == 'rect':
                x0, y0, x1, y1 = args
                f.write('  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>\n'
                        % (x0, y0, x1 - x0 + 1, y1 - y0 + 1, fill))
            elif kind == 'disc':
                cx, cy, r = args
                f.write('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>\n' % (cx + 0.5, cy + 0.5, r + 0.5, fill))
            else:
                f.write('  <polygon points="%s" fill="%s"/>\n'
                        % (" ".join("%g,%g" % p for p in args), fill))
        f.write('</svg>\n')


def icon_128():
    """The program icon: a framed picture with a magnifying glass."""
    return draw(ICON_128_SHAPES, 32)


def icon_135():
    """The picture drawn for media files without a type icon: a note on a page."""
    c = canvas(32)
    rect(c, 5, 1, 26, 30, 'k')
    rect(c, 6, 2, 25, 29, 'w')
    rect(c, 20, 2, 25, 7, 'l')
    rect(c, 14, 8, 15, 22, 'k')
    rect(c, 14, 8, 21, 9, 'k')
    rect(c, 20, 8, 21, 19, 'k')
    disc(c, 12, 23, 3, 'b')
    disc(c, 18, 20, 3, 'b')
    return ["".join(r) for r in c]


def cursor_146():
    """The drag cursor: an arrow with a small page and a plus sign."""
    c = canvas(32)
    arrow = [
        "k", "kk", "kwk", "kwwk", "kwwwk", "kwwwwk", "kwwwwwk", "kwwwwwwk",
        "kwwwwwwwk", "kwwwwwkkkk", "kwwkwwk", "kwk kwwk", "kk  kwwk", "k    kwwk",
        "     kwwk", "      kk",
    ]
    for y, row in enumerate(arrow):
        for x, ch in enumerate(row):
            if ch != ' ':
                c[y][x] = ch
    rect(c, 12, 17, 25, 30, 'k')
    rect(c, 13, 18, 24, 29, 'w')
    rect(c, 15, 23, 22, 24, 'k')
    rect(c, 18, 20, 19, 27, 'k')
    return ["".join(r) for r in c]


if __name__ == "__main__":
    write_xpm("bitmap131", bitmap_131())
    write_xpm("icon128", icon_128())
    write_svg("peekar-icon", ICON_128_SHAPES, 32)
    write_xpm("icon135", icon_135())
    write_xpm("cursor146", cursor_146())
