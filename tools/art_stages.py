"""Stage scenery, one set per stage: 1 a sunny meadow, 2 a desert at dusk, 3 a castle by night.

Every strip that a map repeats sideways is seamless: silhouettes come from sums of sines whose
periods divide the strip width, and props are pasted with wrap-around. All sizes are design
points (1x pixels); the pictures sit with their bottom-left corner on the map object's position.
"""
from __future__ import annotations

import math

import numpy as np
from PIL import Image

import px

C = px.hexc
STRIP_W = 320
SKY_W, SKY_H = 320, 568

THEMES = {
    1: dict(
        sky=[(0.0, C("3a8ce8")), (0.55, C("6cc0f8")), (1.0, C("c8f0ff"))],
        cloud=C("ffffff"), cloud_d=C("c8dcf0"),
        far=C("8cb4e0"), far_top=C("e8f4ff"),
        hill=C("5cc85c"), hill_d=C("3c9c48"),
        tree="round", leaf=C("2f9a3a"), leaf_l=C("5cc85c"), trunk=C("8a5a2e"),
        ground=C("7ed957"), ground_d=C("3c9c48"), dirt=C("a8683a"), dirt_d=C("7a4624"),
        cave=C("5e4030"), cave_d=C("3e2a20"), cave_l=C("8a6448"),
        wall=C("c8c0b0"), wall_d=C("968c7c"), wall_l=C("e8e0d0"),
        castle=C("e8e8f0"), castle_d=C("a8b0c8"), roof=C("3b6fe0"), window=C("3a4a78"),
        deco="house", stars=0,
    ),
    2: dict(
        sky=[(0.0, C("3a2a78")), (0.45, C("c8508e")), (0.8, C("ff9a4a")), (1.0, C("ffd890"))],
        cloud=C("ffc0a0"), cloud_d=C("d8789a"),
        far=C("a8507a"), far_top=C("d8789a"),
        hill=C("e8a858"), hill_d=C("c07a3a"),
        tree="cactus", leaf=C("3c8a4a"), leaf_l=C("6cb85c"), trunk=C("3c8a4a"),
        ground=C("f3c878"), ground_d=C("c8904a"), dirt=C("d89a58"), dirt_d=C("a86a3a"),
        cave=C("7a4a3a"), cave_d=C("4e2e2a"), cave_l=C("a8705a"),
        wall=C("e0b070"), wall_d=C("b07c44"), wall_l=C("f8d8a0"),
        castle=C("f0c880"), castle_d=C("c08a4a"), roof=C("d8452c"), window=C("5a2e3a"),
        deco="pyramid", stars=40,
    ),
    3: dict(
        sky=[(0.0, C("0a0a28")), (0.6, C("20204e")), (1.0, C("4a3a7a"))],
        cloud=C("5a5a8e"), cloud_d=C("3a3a6a"),
        far=C("2e2a5a"), far_top=C("4a4a82"),
        hill=C("34305e"), hill_d=C("24204a"),
        tree="dead", leaf=C("1c1838"), leaf_l=C("2e2a5a"), trunk=C("1c1838"),
        ground=C("6a6a9a"), ground_d=C("44446e"), dirt=C("4a4068"), dirt_d=C("2e2848"),
        cave=C("3a3450"), cave_d=C("221e34"), cave_l=C("5a5478"),
        wall=C("6a6888"), wall_d=C("48465e"), wall_l=C("8a88a8"),
        castle=C("4a4868"), castle_d=C("2e2c44"), roof=C("8a2a4a"), window=C("ffd23c"),
        deco="graves", stars=140,
    ),
}


def periodic_profile(w: int, base: float, terms: list[tuple[int, float, float]]) -> np.ndarray:
    """Heights per column: base + sum of amp * sin(2 pi k x / w + phase); seamless over w."""
    x = np.arange(w)
    y = np.full(w, base, dtype=np.float64)
    for k, amp, ph in terms:
        y += amp * np.sin(2 * math.pi * k * x / w + ph)
    return np.round(y).astype(int)


# Repeated strips are laid end to end by the stage with a small overlap (up to about 1.4 points,
# more where one map's series of copies meets the next map's), so the joins never line up to the
# exact pixel. A strip therefore keeps its outline level over SEAM_FLAT columns at each end and
# blends into its profile over SEAM_RAMP more: a copy shifted by a point or two then shows no
# step where it meets its neighbour.
SEAM_FLAT, SEAM_RAMP = 6, 28


def seam_level(heights: np.ndarray) -> np.ndarray:
    """The profile with both ends held at one height (the mean of its two end columns)."""
    w = len(heights)
    level = (heights[0] + heights[-1]) / 2.0
    x = np.arange(w)
    d = np.minimum(x, w - 1 - x).astype(np.float64)  # distance from the nearer end
    t = np.clip((d - SEAM_FLAT) / SEAM_RAMP, 0.0, 1.0)
    t = t * t * (3 - 2 * t)  # smoothstep: no kink where the ramp meets the profile
    return np.round(level + (heights - level) * t).astype(int)


def silhouette_strip(w, h, heights, color, edge=None, top_color=None, snow=0) -> Image.Image:
    a = np.zeros((h, w, 4), dtype=np.uint8)
    for x in range(w):
        top = h - max(0, min(h, heights[x]))
        a[top:, x] = color
        if top_color is not None and snow > 0:
            a[top:min(h, top + snow), x] = top_color
        if edge is not None and top < h:
            a[top, x] = edge
    return Image.fromarray(a, "RGBA")


def sky(t) -> Image.Image:
    """The sky behind a stage. It is repeated every picture width along the whole stage, so it
    holds nothing that would show as a copy (no sun or moon): a gradient and scattered stars."""
    img = px.vgradient(SKY_W, SKY_H, t["sky"], bands=14)
    d = px.draw(img)
    rng = px.Rng(7)
    for _ in range(t["stars"]):
        x, y = rng.randint(2, SKY_W - 3), rng.randint(0, int(SKY_H * 0.6))  # sparkles stay whole
        c = (255, 255, 230, 255) if rng.random() < 0.7 else (200, 220, 255, 255)
        d.point([(x, y)], fill=c)
        if rng.random() < 0.12:
            d.point([(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)], fill=px.mix(c, t["sky"][0][1], 0.5))
    return img


def cloud(t) -> Image.Image:
    """A puffy cloud, rounded on every side with a clear margin: the clouds drift to and fro
    and pass out at the view's edges, so no side of the picture may end in a straight cut."""
    img = px.new(100, 40)
    d = px.draw(img)
    for x, y, r in ((24, 24, 12), (44, 17, 14), (64, 21, 12), (80, 26, 9), (14, 28, 8), (50, 28, 10)):
        d.ellipse([x - r, y - r, x + r, y + r], fill=t["cloud"])
    d.rounded_rectangle([8, 24, 90, 36], radius=6, fill=t["cloud"])
    shade = px.new(100, 40)
    px.draw(shade).rounded_rectangle([12, 32, 86, 36], radius=2, fill=t["cloud_d"])
    a = np.asarray(img).copy()
    sh = np.asarray(shade)
    under = (sh[:, :, 3] > 0) & (a[:, :, 3] > 0)
    a[under] = sh[under]
    return px.outline(Image.fromarray(a, "RGBA"), t["cloud_d"])


def far_mountains(t, n) -> Image.Image:
    h = 170
    hs = periodic_profile(STRIP_W, 110, [(2, 30, 0.3 * n), (3, 16, 1.1 + n), (7, 6, 2.0)])
    if t["deco"] == "pyramid":  # dunes: smooth and low
        hs = periodic_profile(STRIP_W, 70, [(2, 20, n), (5, 8, 0.5)])
    hs = seam_level(hs)
    img = silhouette_strip(STRIP_W, h, hs, t["far"], edge=t["far_top"], top_color=t["far_top"],
                           snow=4 if n == 1 else 2)
    return img


def near_hills(t, h=120, base=70, terms=((1, 14, 0.7), (4, 10, 0.2), (9, 3, 1.0))) -> Image.Image:
    hs = seam_level(periodic_profile(STRIP_W, base, list(terms)))
    img = silhouette_strip(STRIP_W, h, hs, t["hill"], edge=px.shade(t["hill"], 1.2))
    a = np.asarray(img).copy()
    mask = px.dither_mask(STRIP_W, h, 0.5) & (a[:, :, 3] > 0)
    rows = np.arange(h)[:, None] > h - 20
    a[mask & rows] = t["hill_d"]
    return Image.fromarray(a, "RGBA")


def tree(t, kind=None, size=1.0) -> Image.Image:
    kind = kind or t["tree"]
    if kind == "round":
        img = px.new(28, 40)
        d = px.draw(img)
        d.rectangle([12, 24, 15, 39], fill=t["trunk"])
        d.ellipse([1, 1, 26, 28], fill=t["leaf"])
        d.ellipse([5, 4, 17, 16], fill=t["leaf_l"])
    elif kind == "pine":
        img = px.new(22, 44)
        d = px.draw(img)
        d.rectangle([9, 34, 12, 43], fill=t["trunk"])
        for i, y in enumerate((0, 10, 20)):
            d.polygon([(11, y), (20 - (2 - i) * 2, y + 16), (1 + (2 - i) * 2, y + 16)], fill=t["leaf"])
    elif kind == "cactus":
        img = px.new(20, 36)
        d = px.draw(img)
        d.rounded_rectangle([7, 0, 12, 35], radius=2, fill=t["leaf"])
        d.rounded_rectangle([1, 10, 5, 22], radius=2, fill=t["leaf"])
        d.rectangle([3, 19, 8, 22], fill=t["leaf"])
        d.rounded_rectangle([14, 5, 18, 16], radius=2, fill=t["leaf"])
        d.rectangle([11, 13, 16, 16], fill=t["leaf"])
        d.line([(9, 2), (9, 33)], fill=t["leaf_l"])
    else:  # dead tree
        img = px.new(30, 42)
        d = px.draw(img)
        d.polygon([(12, 41), (14, 12), (16, 12), (18, 41)], fill=t["trunk"])
        for (x0, y0, x1, y1) in ((15, 20, 4, 8), (15, 16, 26, 4), (6, 11, 2, 2), (22, 9, 28, 10), (15, 14, 14, 0)):
            d.line([(x0, y0), (x1, y1)], fill=t["trunk"], width=2)
    img = px.outline(img, px.shade(t["leaf"], 0.55))
    if size != 1.0:
        img = img.resize((int(img.width * size), int(img.height * size)), Image.NEAREST)
    return img


def tree_line(t, seed) -> Image.Image:
    h = 90
    # a lower hill band of its own (never cut flat by the strip's height)
    hills = near_hills(t, h=60, base=38, terms=((1, 8, 0.7), (4, 6, 0.2), (9, 2, 1.0)))
    strip = px.new(STRIP_W, h)
    strip.alpha_composite(hills, (0, h - hills.height))
    rng = px.Rng(seed)
    x = SEAM_FLAT + 2  # trees stay clear of the ends, where copies meet
    while True:
        tr = tree(t, size=1.0 if rng.random() < 0.6 else 0.75)
        if x + tr.width > STRIP_W - SEAM_FLAT - 2:
            break
        strip.alpha_composite(tr, (x, h - tr.height - rng.randint(4, 14)))
        x += tr.width + rng.randint(6, 30)
    return strip


def bushes(t) -> Image.Image:
    h = 40
    img = px.new(STRIP_W, h)
    d = px.draw(img)
    base = t["hill_d"] if t["tree"] != "cactus" else t["ground_d"]
    # Round bushes stay clear of the ends; across the join runs a trimmed hedge with a level top,
    # so copies that overlap by a point or two meet without a step.
    for i in range(20, STRIP_W - 20, 20):
        r = 10 + (i * 7) % 6
        d.ellipse([i - r, h - 2 * r - 2, i + r, h + 4], fill=base)
    d.rectangle([0, h - 8, STRIP_W, h], fill=base)
    hedge = h - 18
    d.rectangle([0, hedge, 14, h], fill=base)
    d.rectangle([STRIP_W - 15, hedge, STRIP_W - 1, h], fill=base)
    # fence in front on meadow and night, rocks in the desert
    if t["tree"] == "cactus":
        rng = px.Rng(5)
        for _ in range(9):
            x = rng.randint(SEAM_FLAT + 2, STRIP_W - 14 - SEAM_FLAT - 2)
            rock = px.new(14, 8)
            px.draw(rock).ellipse([0, 0, 13, 11], fill=t["dirt"])
            img.alpha_composite(px.outline(rock, t["dirt_d"]), (x, h - 9))
    else:
        wood = t["trunk"] if t["tree"] == "round" else t["wall_d"]
        for x in range(4, STRIP_W, 16):
            d.rectangle([x, h - 20, x + 2, h - 1], fill=wood)
        d.rectangle([0, h - 17, STRIP_W - 1, h - 16], fill=wood)
        d.rectangle([0, h - 10, STRIP_W - 1, h - 9], fill=wood)
    return img


def deco(t) -> Image.Image:
    kind = t["deco"]
    if kind == "house":
        img = px.new(64, 56)
        d = px.draw(img)
        d.rectangle([8, 24, 55, 55], fill=C("f3e6c8"))
        d.polygon([(2, 26), (32, 2), (61, 26)], fill=C("d8452c"))
        d.rectangle([26, 36, 37, 55], fill=C("8a5a2e"))
        d.rectangle([12, 32, 21, 41], fill=C("6cc0f8"))
        d.rectangle([42, 32, 51, 41], fill=C("6cc0f8"))
        d.rectangle([44, 6, 50, 18], fill=C("a8683a"))
    elif kind == "pyramid":
        img = px.new(96, 56)
        d = px.draw(img)
        d.polygon([(0, 55), (48, 4), (95, 55)], fill=C("e8b868"))
        d.polygon([(48, 4), (95, 55), (60, 55)], fill=C("c08a4a"))
        for y in range(12, 55, 6):
            d.line([(48 - (y - 4) * 47 // 51, y), (48 + (y - 4) * 47 // 51, y)], fill=C("b07c44"))
        d.rectangle([42, 44, 52, 55], fill=C("5a2e3a"))
    else:
        img = px.new(80, 40)
        d = px.draw(img)
        for x, hgt in ((4, 22), (30, 28), (56, 20)):
            d.rounded_rectangle([x, 40 - hgt, x + 16, 39], radius=6, fill=C("8a88a8"))
            d.rectangle([x + 7, 40 - hgt + 5, x + 9, 40 - hgt + 15], fill=C("48465e"))
            d.rectangle([x + 4, 40 - hgt + 8, x + 12, 40 - hgt + 10], fill=C("48465e"))
        d.rectangle([0, 36, 79, 39], fill=C("34305e"))
    return px.outline(img, px.shade(t["castle_d"], 0.5))


def bricks(w, h, base, dark, light, bw=16, bh=8, seed=1) -> Image.Image:
    """Brick wall; bw divides w so the wall repeats seamlessly."""
    img = px.new(w, h, base)
    d = px.draw(img)
    rng = px.Rng(seed)
    for row, y in enumerate(range(0, h, bh)):
        off = (bw // 2) * (row % 2)
        d.line([(0, y), (w - 1, y)], fill=dark)
        for x in range(off, w + bw, bw):
            xx = x % w
            d.line([(xx, y), (xx, min(h - 1, y + bh - 1))], fill=dark)
            if rng.random() < 0.25:
                d.line([(xx + 2, y + 2), (xx + 5, y + 2)], fill=light)
    return img


def cave_wall(t) -> Image.Image:
    w, h = STRIP_W, 320
    img = px.vgradient(w, h, [(0.0, t["cave_d"]), (1.0, t["cave"])], bands=6)
    d = px.draw(img)
    rng = px.Rng(11)
    for _ in range(60):
        x, y = rng.randint(0, w - 1), rng.randint(0, h - 1)
        r = rng.randint(2, 6)
        rock = px.new(2 * r + 2, r + 2)
        px.draw(rock).ellipse([0, 0, 2 * r, r], fill=t["cave_l"])
        px.wrap_paste(img, rock, x, y)
    # stalactites along the top, period divides the width
    for x in range(0, w, 20):
        ln = 10 + (x * 13) % 18
        d.polygon([(x + 2, 0), (x + 12, 0), (x + 7, ln)], fill=t["cave_d"])
    if t["deco"] == "graves":  # dungeon torches
        for x in range(40, w, 160):
            d.rectangle([x, 150, x + 3, 166], fill=C("5e3016"))
            d.polygon([(x - 2, 150), (x + 1, 138), (x + 5, 150)], fill=C("ffb030"))
    return img


def transition(t, kind: str) -> Image.Image:
    """Pictures that join two scenery themes, 96 x 320.

    "in": the rock face of a hill with a cave mouth; open sky on the left, solid rock on the
    right, where the cave wall strip continues. "out" is its mirror image. "grove": a clump of
    trees on a mound that hides the join between two outdoor strips. "gate": a town gate in a
    brick wall, between the town wall and the castle hall.
    """
    w, h = 96, 320
    if kind == "gate":
        img = bricks(w, h, t["wall"], t["wall_d"], t["wall_l"], seed=9)
        d = px.draw(img)
        d.rectangle([24, 230, 71, h - 1], fill=px.shade(t["wall_d"], 0.6))
        d.ellipse([24, 206, 71, 254], fill=px.shade(t["wall_d"], 0.6))
        for x in range(24, 72, 8):  # portcullis
            d.line([(x + 4, 214), (x + 4, h - 1)], fill=px.shade(t["wall_d"], 0.35))
        for x in range(0, w, 16):
            d.rectangle([x, 0, x + 8, 8], fill=(0, 0, 0, 0))
        return px.outline(img, px.shade(t["wall_d"], 0.5))
    if kind == "grove":
        img = px.new(w, 120)
        d = px.draw(img)
        d.ellipse([-10, 80, w + 10, 150], fill=t["hill"])
        for i, (x, y) in enumerate(((2, 44), (34, 30), (58, 50), (20, 64))):
            tr = tree(t, "round" if t["tree"] == "round" else t["tree"], 1.25 if i == 1 else 1.0)
            img.alpha_composite(tr, (x, min(y, 120 - tr.height)))
        return img
    img = px.new(w, h)
    d = px.draw(img)
    rng = px.Rng(3)
    # hill profile: rises from the left edge (x = 0, low) to full height at the right edge
    prof = [(x, int(h - 60 - (h - 70) * (math.sin(min(1.0, x / (w - 8)) * math.pi / 2) ** 1.5)))
            for x in range(w)]
    d.polygon([(0, h - 1)] + prof + [(w - 1, 0), (w - 1, h - 1)], fill=t["cave"])
    for x, y in prof:
        d.point([(x, y)], fill=t["cave_l"])
        if t["deco"] != "pyramid" and t["deco"] != "graves":
            d.rectangle([x, y - 2, x, y], fill=t["ground"])
    for _ in range(50):
        x, y, r = rng.randint(0, w - 1), rng.randint(0, h - 1), rng.randint(2, 5)
        if y > prof[x][1] + r:
            d.ellipse([x - r, y - r // 2, x + r, y + r // 2], fill=t["cave_l"])
    # cave mouth at the bottom
    d.rectangle([28, h - 70, w - 1, h - 1], fill=t["cave_d"])
    d.ellipse([28, h - 100, 84, h - 44], fill=t["cave_d"])
    d.rectangle([56, h - 100, w - 1, h - 1], fill=t["cave_d"])
    img = px.outline(img, px.shade(t["cave_d"], 0.6))
    return px.flip_x(img) if kind == "out" else img


def town_wall(t) -> Image.Image:
    w, h = STRIP_W, 200
    img = bricks(w, h, t["wall"], t["wall_d"], t["wall_l"], seed=21)
    d = px.draw(img)
    for x in range(0, w, 20):
        d.rectangle([x + 10, 0, x + 19, 10], fill=(0, 0, 0, 0))  # crenels
    for x in range(30, w, 80):
        d.rectangle([x, 60, x + 14, 84], fill=t["window"])
        d.ellipse([x, 54, x + 14, 66], fill=t["window"])
    return px.outline(img, px.shade(t["wall_d"], 0.5))


def castle_hall(t) -> Image.Image:
    w, h = STRIP_W, 320
    img = bricks(w, h, px.shade(t["wall"], 0.8), px.shade(t["wall_d"], 0.7), t["wall"], bw=20, bh=10, seed=33)
    d = px.draw(img)
    for x in range(20, w, 80):  # pillars and banners
        d.rectangle([x, 0, x + 12, h - 1], fill=t["wall_d"])
        d.rectangle([x + 2, 0, x + 3, h - 1], fill=t["wall_l"])
        bx = x + 40
        d.polygon([(bx - 8, 40), (bx + 8, 40), (bx + 8, 110), (bx, 100), (bx - 8, 110)], fill=t["roof"])
        d.rectangle([bx - 2, 60, bx + 2, 70], fill=C("ffd23c"))
    return img


def tower(t) -> Image.Image:
    img = px.new(40, 120)
    d = px.draw(img)
    d.rectangle([6, 30, 33, 119], fill=t["castle"])
    d.rectangle([24, 30, 33, 119], fill=t["castle_d"])
    d.polygon([(2, 32), (20, 0), (37, 32)], fill=t["roof"])
    d.rectangle([16, 50, 23, 62], fill=t["window"])
    d.rectangle([16, 80, 23, 92], fill=t["window"])
    return px.outline(img, px.shade(t["castle_d"], 0.5))


def castle(t) -> Image.Image:
    w, h = 240, 280
    img = px.new(w, h)
    d = px.draw(img)
    body, dark, roof, win = t["castle"], t["castle_d"], t["roof"], t["window"]
    d.rectangle([40, 120, 199, 279], fill=body)
    d.rectangle([150, 120, 199, 279], fill=dark)
    for x in range(40, 200, 16):
        d.rectangle([x, 110, x + 8, 120], fill=body)
    for tx, ty, tw in ((4, 90, 40), (196, 90, 40), (96, 20, 48)):
        d.rectangle([tx, ty + 30, tx + tw - 1, 279], fill=body)
        d.rectangle([tx + tw * 2 // 3, ty + 30, tx + tw - 1, 279], fill=dark)
        d.polygon([(tx - 4, ty + 32), (tx + tw // 2, ty - 10), (tx + tw + 3, ty + 32)], fill=roof)
        d.rectangle([tx + tw // 2 - 4, ty + 50, tx + tw // 2 + 3, ty + 62], fill=win)
        d.line([(tx + tw // 2, ty - 10), (tx + tw // 2, ty - 24)], fill=C("d8dce8"))
        d.polygon([(tx + tw // 2 + 1, ty - 24), (tx + tw // 2 + 12, ty - 20), (tx + tw // 2 + 1, ty - 16)], fill=C("e23b3b"))
    d.rectangle([96, 200, 143, 279], fill=C("3a2a20"))
    d.ellipse([96, 178, 143, 222], fill=C("3a2a20"))
    for x in (60, 170):
        d.rectangle([x, 150, x + 10, 166], fill=win)
    return px.outline(img, px.shade(dark, 0.5))


def pictures(n: int) -> dict[str, Image.Image]:
    t = THEMES[n]
    return {
        "main_back_sky.png": sky(t),
        "main_cloud.png": cloud(t),
        "main_back_1_1.png": far_mountains(t, n),
        "main_back_1_2.png": tree(t, "pine" if n != 2 else "cactus", 2.0),
        "main_back_1to2.png": transition(t, "grove"),
        "main_back_2_1.png": tree_line(t, 40 + n),
        "main_back_3_1.png": bushes(t),
        "main_back_3_2.png": deco(t),
        "main_back_3to4_in.png": transition(t, "in"),
        "main_back_3to4_out.png": transition(t, "out"),
        "main_back_4.png": cave_wall(t),
        "main_back_5_1.png": town_wall(t),
        "main_back_6.png": castle_hall(t),
        "main_back_5to6.png": transition(t, "gate"),
        "main_back_5_2.png": tower(t),
        "main_castle.png": castle(t),
    }
