"""Map tilesets, one per stage: 8 x 8 pixel tiles (1x, one map unit per pixel) in a 16-column grid.
The tile order is documented in tools/TILES.md; TILE_NAMES below is that order."""
from __future__ import annotations

from PIL import Image

import px
import art_stages

T = 8
COLUMNS = 16

TILE_NAMES = [
    "ground_top_left", "ground_top", "ground_top_right", "ground_fill",
    "ground_left", "ground_right", "ground_bottom_left", "ground_bottom",
    "ground_bottom_right", "block", "brick", "stone",
    "wall", "ceiling", "deco_grass", "deco_flower",
    "platform_left", "platform_mid", "platform_right", "star_block",
    "used_block", "ground_inner_top_left", "ground_inner_top_right", "wall_top",
    "stone_top", "ceiling_fill", "water_top", "water",
    "lava_top", "lava", "deco_rock", "deco_sign",
]


def _fill(t) -> Image.Image:
    img = px.new(T, T, t["dirt"])
    d = px.draw(img)
    d.point([(1, 2), (5, 1), (3, 5), (6, 6)], fill=t["dirt_d"])
    d.point([(2, 3), (6, 2)], fill=px.shade(t["dirt"], 1.15))
    return img


def _grass_top(img, t, left=False, right=False):
    d = px.draw(img)
    d.rectangle([0, 0, T - 1, 2], fill=t["ground"])
    d.point([(1, 3), (4, 3), (6, 3)], fill=t["ground"])
    d.line([(0, 0), (T - 1, 0)], fill=px.shade(t["ground"], 1.25))
    d.point([(2, 3), (5, 3)], fill=t["ground_d"])
    if left:
        d.line([(0, 0), (0, T - 1)], fill=px.OUTLINE)
    if right:
        d.line([(T - 1, 0), (T - 1, T - 1)], fill=px.OUTLINE)
    return img


def tiles(n: int) -> Image.Image:
    t = art_stages.THEMES[n]
    o = px.OUTLINE
    out: list[Image.Image] = []

    def add(img):
        out.append(img)

    def fill():
        return _fill(t)

    add(_grass_top(fill(), t, left=True))
    add(_grass_top(fill(), t))
    add(_grass_top(fill(), t, right=True))
    add(fill())
    for side in ("left", "right"):
        img = fill()
        x = 0 if side == "left" else T - 1
        px.draw(img).line([(x, 0), (x, T - 1)], fill=o)
        add(img)
    for side in ("bl", "b", "br"):
        img = fill()
        d = px.draw(img)
        d.line([(0, T - 1), (T - 1, T - 1)], fill=o)
        if side == "bl":
            d.line([(0, 0), (0, T - 1)], fill=o)
        if side == "br":
            d.line([(T - 1, 0), (T - 1, T - 1)], fill=o)
        add(img)
    # floating block
    blk = px.new(T, T, t["wall"])
    d = px.draw(blk)
    d.rectangle([0, 0, T - 1, T - 1], outline=o)
    d.line([(1, 1), (6, 1)], fill=t["wall_l"])
    d.line([(1, 1), (1, 6)], fill=t["wall_l"])
    d.line([(2, 6), (6, 6)], fill=t["wall_d"])
    add(blk)
    # brick
    br = px.new(T, T, t["roof"] if n != 2 else t["wall_d"])
    d = px.draw(br)
    dk = px.shade(br.getpixel((0, 0)), 0.6)
    d.line([(0, 3), (7, 3)], fill=dk)
    d.line([(0, 7), (7, 7)], fill=dk)
    d.line([(3, 0), (3, 3)], fill=dk)
    d.line([(7, 4), (7, 7)], fill=dk)
    d.point([(1, 1), (5, 5)], fill=px.shade(br.getpixel((0, 0)), 1.3))
    add(br)
    # stone
    st = px.new(T, T, t["wall_d"])
    d = px.draw(st)
    d.rectangle([0, 0, T - 1, T - 1], outline=px.shade(t["wall_d"], 0.6))
    d.point([(2, 2), (5, 4), (3, 5)], fill=t["wall"])
    add(st)
    # wall
    wl = px.new(T, T, t["cave"])
    d = px.draw(wl)
    d.line([(0, 3), (7, 3)], fill=t["cave_d"])
    d.line([(4, 0), (4, 3)], fill=t["cave_d"])
    d.line([(0, 7), (7, 7)], fill=t["cave_d"])
    d.line([(1, 4), (1, 7)], fill=t["cave_d"])
    add(wl)
    # ceiling (dark rock with an edge at the bottom)
    ce = px.new(T, T, t["cave_d"])
    d = px.draw(ce)
    d.line([(0, 7), (7, 7)], fill=o)
    d.point([(2, 6), (6, 6)], fill=o)
    d.point([(1, 2), (5, 3)], fill=t["cave"])
    add(ce)
    # decorations
    gr = px.new(T, T)
    d = px.draw(gr)
    for x, hgt in ((1, 3), (3, 5), (5, 4)):
        d.line([(x, 7), (x, 7 - hgt)], fill=t["ground"])
        d.point([(x + 1, 7 - hgt + 1)], fill=t["ground_d"])
    add(gr)
    fl = px.new(T, T)
    d = px.draw(fl)
    d.line([(3, 4), (3, 7)], fill=t["ground_d"])
    d.point([(2, 2), (4, 2), (3, 1), (3, 3)], fill=px.hexc("ff7ab8") if n != 3 else px.hexc("c8a8ff"))
    d.point([(3, 2)], fill=px.hexc("ffd23c"))
    add(fl)
    # platform pieces (thin ledge, top 4 pixels)
    for part in ("l", "m", "r"):
        pl = px.new(T, T)
        d = px.draw(pl)
        d.rectangle([0, 0, T - 1, 3], fill=t["trunk"] if n == 1 else t["wall"])
        d.line([(0, 0), (T - 1, 0)], fill=t["wall_l"])
        d.line([(0, 3), (T - 1, 3)], fill=o)
        if part == "l":
            d.line([(0, 0), (0, 3)], fill=o)
        if part == "r":
            d.line([(T - 1, 0), (T - 1, 3)], fill=o)
        add(pl)
    # star block and used block
    sb = px.new(T, T, px.hexc("ffd23c"))
    d = px.draw(sb)
    d.rectangle([0, 0, T - 1, T - 1], outline=o)
    d.point([(3, 2), (4, 2), (2, 3), (3, 3), (4, 3), (5, 3), (3, 4), (4, 4), (2, 5), (5, 5)], fill=px.WHITE)
    add(sb)
    ub = px.new(T, T, px.hexc("a86a3a"))
    px.draw(ub).rectangle([0, 0, T - 1, T - 1], outline=o)
    add(ub)
    # inner corners: grass notch in the top-left / top-right pixel of a fill tile
    for side in ("l", "r"):
        ic = fill()
        d = px.draw(ic)
        x0 = 0 if side == "l" else T - 3
        d.rectangle([x0, 0, x0 + 2, 2], fill=t["ground"])
        add(ic)
    # wall top and stone top
    wt = px.new(T, T, t["wall"])
    d = px.draw(wt)
    d.rectangle([0, 0, T - 1, 1], fill=t["wall_l"])
    d.line([(0, 2), (T - 1, 2)], fill=o)
    d.line([(3, 3), (3, 7)], fill=t["wall_d"])
    add(wt)
    stt = px.new(T, T, t["wall_d"])
    d = px.draw(stt)
    d.line([(0, 0), (T - 1, 0)], fill=t["wall_l"])
    d.rectangle([0, 0, T - 1, T - 1], outline=px.shade(t["wall_d"], 0.6))
    add(stt)
    cb = px.new(T, T, t["cave_d"])
    px.draw(cb).line([(0, 0), (T - 1, 0)], fill=t["cave_l"])
    add(cb)
    # water and lava
    for top, body, hl in ((px.hexc("8cc8ff"), px.hexc("3b8ce8"), px.hexc("e8f8ff")),
                          (px.hexc("ffb030"), px.hexc("e23b3b"), px.hexc("fff27a"))):
        a = px.new(T, T, body)
        d = px.draw(a)
        d.rectangle([0, 0, T - 1, 2], fill=top)
        d.point([(1, 0), (2, 0), (5, 1), (6, 1)], fill=hl)
        add(a)
        b = px.new(T, T, body)
        px.draw(b).point([(2, 3), (6, 6)], fill=top)
        add(b)
    rk = px.new(T, T)
    d = px.draw(rk)
    d.ellipse([0, 3, 7, 9], fill=t["wall_d"])
    d.point([(2, 4)], fill=t["wall_l"])
    add(px.outline(rk) if False else rk)
    sg = px.new(T, T)
    d = px.draw(sg)
    d.line([(3, 4), (3, 7)], fill=t["trunk"] if n == 1 else px.hexc("8a5a2e"))
    d.rectangle([0, 0, 7, 4], fill=px.hexc("c8904a"))
    d.line([(1, 2), (5, 2)], fill=px.OUTLINE)
    d.point([(6, 2)], fill=px.OUTLINE)
    add(sg)

    assert len(out) == len(TILE_NAMES), "keep TILE_NAMES and the drawing order in step"
    rows = (len(out) + COLUMNS - 1) // COLUMNS
    sheet = px.new(COLUMNS * T, rows * T)
    for i, tile in enumerate(out):
        sheet.alpha_composite(tile, ((i % COLUMNS) * T, (i // COLUMNS) * T))
    return sheet
