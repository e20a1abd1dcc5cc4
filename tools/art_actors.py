"""Enemies, hazards, the star, the boss, the princess, the goal flag, the jump pad and the small
effects, all at 1x pixels. Enemies face left (towards the hero). Three kinds are drawn to fixed
collision outlines (see asset_names.ENEMY_OUTLINES): their canvases are exactly half the
outline's texture width, and their bodies fill the outline polygon.
"""
from __future__ import annotations

import math

from PIL import Image

import px
from asset_names import ENEMY_OUTLINES
from art_hero import figure, POSES

C = px.hexc
D = px.OUTLINE


def canvas(w, h):
    img = px.new(w, h)
    return img, px.draw(img)


def eye(d, x, y, big=False, look=-1):
    """White eye with a pupil looking left (look -1) or right (+1)."""
    if big:
        d.rectangle([x, y, x + 3, y + 3], fill=px.WHITE)
        d.rectangle([x + (0 if look < 0 else 2), y + 1, x + (1 if look < 0 else 3), y + 3], fill=D)
    else:
        d.rectangle([x, y, x + 2, y + 2], fill=px.WHITE)
        d.rectangle([x + (0 if look < 0 else 1), y + 1, x + (1 if look < 0 else 2), y + 2], fill=D)


def outline_poly(w: int, h: int, pts2x: list[tuple[int, int]]) -> list[tuple[int, int]]:
    """Collision points (texture pixels, y up) to 1x canvas points (y down)."""
    return [(x / 2, h - y / 2) for x, y in pts2x]


# ---------------------------------------------------------------- walking and flying enemies

def slime(f):  # kind 1: green slime, squashes
    img, d = canvas(22, 18)
    g, gl = C("5fd35f"), C("b8f7a0")
    if f == 1:
        d.ellipse([1, 4, 20, 17], fill=g)
        d.rectangle([1, 12, 20, 17], fill=g)
        d.ellipse([4, 6, 8, 9], fill=gl)
        eye(d, 5, 9); eye(d, 11, 9)
    else:
        d.ellipse([0, 7, 21, 17], fill=g)
        d.rectangle([0, 13, 21, 17], fill=g)
        d.ellipse([3, 8, 7, 10], fill=gl)
        eye(d, 4, 11); eye(d, 10, 11)
    return px.outline(img)


def mushroom(f):  # kind 2: walking toadstool
    img, d = canvas(22, 22)
    cap, spot, stem = C("d8452c"), C("fff2e0"), C("f3d6a8")
    d.ellipse([1, 1, 20, 14], fill=cap)
    d.rectangle([1, 8, 20, 10], fill=cap)
    for sx, sy in ((4, 4), (12, 2), (15, 7), (8, 8)):
        d.rectangle([sx, sy, sx + 2, sy + 1], fill=spot)
    d.rectangle([5, 11, 16, 18], fill=stem)
    eye(d, 6, 12); eye(d, 11, 12)
    lx, rx = (4, 13) if f == 1 else (6, 11)
    d.rectangle([lx, 19, lx + 4, 21], fill=C("6b3a1e"))
    d.rectangle([rx, 19 if f == 1 else 18, rx + 4, 21 if f == 1 else 20], fill=C("6b3a1e"))
    return px.outline(img)


def bat(f):  # kind 3: bat
    img, d = canvas(30, 18)
    body, wing = C("7a4fc8"), C("54348e")
    if f == 1:
        d.polygon([(14, 8), (2, 1), (4, 6), (0, 8), (6, 12), (14, 12)], fill=wing)
        d.polygon([(16, 8), (28, 1), (26, 6), (29, 8), (24, 12), (16, 12)], fill=wing)
    else:
        d.polygon([(14, 9), (1, 14), (5, 13), (3, 17), (10, 14), (14, 13)], fill=wing)
        d.polygon([(16, 9), (29, 14), (25, 13), (27, 17), (20, 14), (16, 13)], fill=wing)
    d.ellipse([10, 5, 20, 15], fill=body)
    d.polygon([(11, 6), (12, 2), (14, 6)], fill=body)
    d.polygon([(16, 6), (18, 2), (19, 6)], fill=body)
    eye(d, 11, 8); eye(d, 15, 8)
    d.point([(13, 13), (16, 13)], fill=px.WHITE)
    return px.outline(img)


def beetle(f):  # kind 4: ladybird
    img, d = canvas(26, 16)
    shell, dots = C("e8322c"), D
    for i, x in enumerate((7, 12, 17)):
        dx = (1 if (i + f) % 2 else -1)
        d.line([(x, 11), (x + dx, 15)], fill=D, width=1)
    d.ellipse([3, 1, 24, 14], fill=shell)
    d.rectangle([3, 8, 24, 12], fill=shell)
    d.line([(14, 2), (14, 12)], fill=C("a81c1c"))
    for sx, sy in ((8, 4), (18, 4), (11, 8), (19, 9)):
        d.rectangle([sx, sy, sx + 1, sy + 1], fill=dots)
    d.ellipse([0, 5, 7, 12], fill=C("3a3050"))
    eye(d, 1, 6)
    d.rectangle([16, 3, 19, 4], fill=C("ff9a8a"))
    return px.outline(img)


def turtle(f):  # kind 5: spiny turtle, fills its collision outline (38 x 22)
    wtex, pts = ENEMY_OUTLINES["main_enemy_5"]
    w, h = wtex // 2, 22
    img, d = canvas(w, h)
    poly = outline_poly(w, h, pts)
    d.polygon(poly, fill=C("e8902c"))
    # feet
    fy = 1 if f == 1 else 0
    d.rectangle([12, h - 4 - fy, 17, h - 1], fill=C("f3d6a8"))
    d.rectangle([26, h - 4 - (1 - fy), 31, h - 1], fill=C("f3d6a8"))
    # shell pattern
    d.ellipse([10, 3, 34, 18], fill=C("f7b64a"))
    for cx in (15, 22, 29):
        d.polygon([(cx - 3, 10), (cx, 2), (cx + 3, 10)], fill=C("fff2c0"))
    d.line([(12, 14), (33, 14)], fill=C("b0601c"))
    # head at the left, low
    d.ellipse([0, 9, 11, 17], fill=C("9bd35f"))
    eye(d, 2, 11)
    d.line([(1, 15), (4, 15)], fill=D)
    return px.inner_outline(img)


def ghost(f):  # kind 6: ghost
    img, d = canvas(22, 24)
    body = C("f0f4ff")
    y0 = 0 if f == 1 else 1
    d.ellipse([1, y0, 20, y0 + 18], fill=body)
    d.rectangle([1, y0 + 9, 20, y0 + 18], fill=body)
    for i in range(4):
        x = 1 + i * 5
        yy = y0 + 19 + ((i + f) % 2)
        d.polygon([(x, y0 + 17), (x + 5, y0 + 17), (x + 2, yy + 2)], fill=body)
    d.rectangle([4, y0 + 7, 6, y0 + 10], fill=D)
    d.rectangle([10, y0 + 7, 12, y0 + 10], fill=D)
    d.ellipse([6, y0 + 12, 10, y0 + 15], fill=C("5a3a6e"))
    d.rectangle([15, y0 + 3, 17, y0 + 5], fill=C("c8d4f0"))
    return px.outline(img)


def bird(f):  # kind 7: round blue bird
    img, d = canvas(26, 20)
    body, wing = C("3ca0f0"), C("2070c0")
    d.ellipse([4, 5, 22, 19], fill=body)
    d.ellipse([7, 11, 16, 18], fill=C("d8f0ff"))
    d.polygon([(20, 9), (25, 6), (25, 13)], fill=wing)   # tail
    d.polygon([(4, 10), (0, 12), (4, 14)], fill=C("ffb020"))  # beak
    eye(d, 6, 8)
    if f == 1:
        d.polygon([(10, 9), (17, 0), (19, 2), (16, 11)], fill=wing)
    else:
        d.polygon([(10, 11), (18, 16), (19, 13), (16, 10)], fill=wing)
    return px.outline(img)


def dino(f):  # kind 8: big dinosaur, fills its collision outline (72 x 52)
    wtex, pts = ENEMY_OUTLINES["main_enemy_8"]
    w, h = wtex // 2, 52
    img, d = canvas(w, h)
    green, belly, dark = C("4fae4f"), C("d8e890"), C("2f7a3a")
    poly = outline_poly(w, h, pts)
    d.polygon(poly, fill=green)
    # belly stripe along the chest diagonal
    d.polygon([(4, h - 22), (20, h - 30), (40, h - 10), (34, h - 1), (20, h - 10)], fill=belly)
    # back spikes along the top edge (inside the outline)
    for i, x in enumerate(range(34, 66, 7)):
        y = h - 52 + (x - 32) * 29 // 38 + 2
        d.polygon([(x - 3, y + 5), (x, y), (x + 3, y + 5)], fill=C("f0a040"))
    # jaw: open on frame 2
    if f == 2:
        d.polygon([(2, h - 36), (14, h - 32), (2, h - 26)], fill=C("a8202e"))
        for tx in (4, 8):
            d.polygon([(tx, h - 35), (tx + 2, h - 35), (tx + 1, h - 33)], fill=px.WHITE)
    else:
        d.line([(2, h - 31), (13, h - 31)], fill=dark)
    eye(d, 12, h - 47, big=True)
    d.rectangle([7, h - 50, 14, h - 49], fill=dark)  # brow
    # legs (stepping), inside the bottom edge
    lx = 36 if f == 1 else 40
    d.rectangle([lx, h - 10, lx + 8, h - 1], fill=dark)
    d.rectangle([56 - (lx - 36), h - 10, 64 - (lx - 36), h - 1], fill=dark)
    # gap between the legs and a rounded skull, so the block reads as a beast
    d.rectangle([45 if f == 1 else 49, h - 8, 55 - (0 if f == 1 else -1), h - 1], fill=(0, 0, 0, 0))
    d.ellipse([2, h - 52, 30, h - 30], fill=green)
    eye(d, 12, h - 47, big=True)
    d.rectangle([7, h - 50, 14, h - 49], fill=dark)
    # little arm
    d.line([(22, h - 24), (18, h - 20), (16, h - 22)], fill=dark, width=2)
    # spots
    for sx, sy in ((44, 24), (52, 30), (58, 22), (40, 32)):
        d.rectangle([sx, h - sy, sx + 2, h - sy + 1], fill=dark)
    return px.inner_outline(img)


def knight(f):  # kind 9: little armoured guard with a spear
    img, d = canvas(26, 30)
    steel, steel_d, plume = C("b8c0d0"), C("7a8498"), C("e23b3b")
    d.rectangle([9, 1, 12, 4], fill=plume)
    d.ellipse([6, 3, 18, 14], fill=steel)
    d.rectangle([6, 9, 18, 14], fill=steel)
    d.rectangle([7, 8, 13, 10], fill=D)  # visor slit, looking left
    d.point([(8, 9), (11, 9)], fill=C("ffd23c"))
    d.rectangle([7, 15, 18, 24], fill=steel_d)
    d.rectangle([7, 19, 18, 20], fill=C("8a4a22"))
    step = 1 if f == 1 else 0
    d.rectangle([8, 25, 11, 29 - step], fill=steel)
    d.rectangle([14, 25, 17, 28 + step], fill=steel)
    d.line([(3, 1 + step), (3, 29)], fill=C("8a4a22"), width=2)   # spear shaft
    d.polygon([(1, 3 + step), (3, -1 + step), (5, 3 + step)], fill=px.WHITE)
    d.rectangle([3, 17, 8, 19], fill=steel)  # arm to the spear
    d.rectangle([17, 14, 23, 24], fill=C("3b6fe0"))  # shield on the back
    d.rectangle([19, 17, 21, 21], fill=C("ffd23c"))
    return px.outline(img)


def fish(f):  # kind 11 ("main_enemy_0"): flying fish, fills its collision outline (40 x 24)
    wtex, pts = ENEMY_OUTLINES["main_enemy_0"]
    w, h = wtex // 2, 24
    img, d = canvas(w, h)
    body, fin, bell = C("e85ca0"), C("a83070"), C("ffd0e8")
    poly = outline_poly(w, h, pts)
    d.polygon(poly, fill=body)
    d.polygon([(6, h - 7), (28, h - 6), (24, h - 3), (8, h - 3)], fill=bell)
    # tail stripes at the pointed right end
    for x in (27, 30):
        d.line([(x, h - 20), (x, h - 6)], fill=fin)
    # fin on top flaps
    if f == 1:
        d.polygon([(12, h - 22), (18, h - 23), (22, h - 18)], fill=fin)
    else:
        d.polygon([(12, h - 19), (20, h - 20), (22, h - 16)], fill=fin)
    eye(d, 4, h - 18, big=True)
    d.rectangle([1, h - 11, 4, h - 9], fill=D)  # mouth at the flat face
    d.point([(2, h - 10)], fill=px.WHITE)
    return px.inner_outline(img)


def fire(f):
    img, d = canvas(16, 22)
    o, y, w = C("ff6a1c"), C("ffc83c"), C("fff6c0")
    if f == 1:
        d.polygon([(8, 0), (14, 10), (15, 16), (12, 21), (4, 21), (1, 16), (2, 10), (5, 6), (6, 9)], fill=o)
        d.polygon([(8, 7), (12, 14), (11, 20), (5, 20), (4, 15)], fill=y)
        d.polygon([(8, 13), (10, 17), (9, 20), (6, 20), (6, 17)], fill=w)
    else:
        d.polygon([(6, 1), (9, 5), (12, 2), (14, 12), (15, 17), (12, 21), (4, 21), (1, 16), (2, 9)], fill=o)
        d.polygon([(7, 8), (11, 12), (11, 20), (5, 20), (4, 14)], fill=y)
        d.polygon([(8, 14), (10, 18), (9, 20), (6, 20), (7, 17)], fill=w)
    return px.outline(img)


def spikes():
    img, d = canvas(32, 12)
    for i in range(4):
        x = i * 8
        d.polygon([(x, 11), (x + 4, 0), (x + 7, 11)], fill=C("c8d0dc"))
        d.polygon([(x + 4, 1), (x + 7, 11), (x + 5, 11)], fill=C("7a8498"))
    d.rectangle([0, 9, 31, 11], fill=C("5a6478"))
    return px.outline(img)


def spike_ball(size, f, body_c, spike_c):
    img, d = canvas(size, size)
    c = (size - 1) / 2
    r_body = size * 0.30
    r_spike = size * 0.48
    a0 = (f - 1) * math.pi / 12
    for i in range(8):
        a = a0 + i * math.pi / 4
        tip = (c + r_spike * math.cos(a), c + r_spike * math.sin(a))
        l = (c + r_body * math.cos(a - 0.35), c + r_body * math.sin(a - 0.35))
        r = (c + r_body * math.cos(a + 0.35), c + r_body * math.sin(a + 0.35))
        d.polygon([l, tip, r], fill=spike_c)
    d.ellipse([c - r_body, c - r_body, c + r_body, c + r_body], fill=body_c)
    hl = px.shade(body_c, 1.5)
    d.ellipse([c - r_body * 0.6, c - r_body * 0.7, c - r_body * 0.1, c - r_body * 0.25], fill=hl)
    # angry eyes
    ex = int(c - r_body * 0.55)
    ey = int(c - 1)
    d.rectangle([ex, ey, ex + 1, ey + 2], fill=D)
    d.rectangle([int(c + r_body * 0.2), ey, int(c + r_body * 0.2) + 1, ey + 2], fill=D)
    return px.outline(img)


# ---------------------------------------------------------------- star, boss, princess, props

def star_shape(d, cx, cy, r_out, r_in, color, rot=-math.pi / 2):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=color)


def star(f):
    img, d = canvas(22, 22)
    star_shape(d, 10.5, 11.5, 10.5, 4.8, C("ffd23c"))
    star_shape(d, 9.5, 10.5, 6, 3, C("fff27a"))
    d.rectangle([7, 9, 8, 11], fill=D)
    d.rectangle([12, 9, 13, 11], fill=D)
    if f == 2:
        d.rectangle([2, 2, 3, 3], fill=px.WHITE)
        d.rectangle([18, 16, 19, 17], fill=px.WHITE)
    return px.outline(img)


def princess(w_only=False):
    img, d = canvas(20, 30)
    dress, dress_d, hair, skin = C("ff7ab8"), C("d8508e"), C("ffd23c"), C("ffd0a6")
    d.polygon([(5, 14), (14, 14), (18, 29), (1, 29)], fill=dress)
    d.rectangle([2, 27, 17, 29], fill=dress_d)
    d.rectangle([7, 14, 12, 17], fill=px.WHITE)
    d.ellipse([3, 2, 16, 14], fill=hair)
    d.ellipse([5, 4, 14, 13], fill=skin)
    d.rectangle([3, 6, 5, 18], fill=hair)  # long hair behind
    d.rectangle([14, 6, 16, 16], fill=hair)
    d.rectangle([6, 4, 13, 6], fill=hair)  # fringe
    d.polygon([(6, 3), (6, 0), (8, 2), (10, 0), (12, 2), (13, 0), (13, 3)], fill=C("ffb020"))
    d.point([(10, 1)], fill=C("3ca0f0"))
    d.rectangle([7, 8, 7, 9], fill=D)  # eyes looking left
    d.rectangle([11, 8, 11, 9], fill=D)
    d.point([(6, 11), (12, 11)], fill=C("ff8a8a"))
    img = px.outline(img)
    return px.silhouette(img) if w_only else img


def boss_body(d, f, ox=0, oy=0):
    """Big horned ogre in a purple cloak, facing left; 48 x 52."""
    skin, cloak, cloak_d, horn = C("8a5ad8"), C("3a2058"), C("241438"), C("f3e6c8")
    step = 0 if f == 1 else 1
    d.rectangle([ox + 14, oy + 42, ox + 21, oy + 51 - step], fill=C("241a2e"))
    d.rectangle([ox + 28, oy + 42, ox + 35, oy + 50 + step], fill=C("241a2e"))
    d.polygon([(ox + 8, oy + 20), (ox + 40, oy + 20), (ox + 46, oy + 46), (ox + 2, oy + 46)], fill=cloak)
    d.polygon([(ox + 24, oy + 22), (ox + 40, oy + 20), (ox + 46, oy + 46), (ox + 30, oy + 46)], fill=cloak_d)
    d.ellipse([ox + 10, oy + 4, ox + 38, oy + 28], fill=skin)
    d.polygon([(ox + 12, oy + 10), (ox + 4, oy + 0), (ox + 16, oy + 6)], fill=horn)
    d.polygon([(ox + 36, oy + 10), (ox + 44, oy + 0), (ox + 32, oy + 6)], fill=horn)
    d.rectangle([ox + 14, oy + 12, ox + 19, oy + 15], fill=C("ffd23c"))
    d.rectangle([ox + 24, oy + 12, ox + 29, oy + 15], fill=C("ffd23c"))
    d.rectangle([ox + 14, oy + 13, ox + 16, oy + 15], fill=D)
    d.rectangle([ox + 24, oy + 13, ox + 26, oy + 15], fill=D)
    d.rectangle([ox + 13, oy + 10, ox + 20, oy + 11], fill=D)
    d.rectangle([ox + 23, oy + 10, ox + 30, oy + 11], fill=D)
    d.rectangle([ox + 15, oy + 20, ox + 30, oy + 23], fill=D)  # grin
    d.polygon([(ox + 17, oy + 20), (ox + 19, oy + 20), (ox + 18, oy + 22)], fill=px.WHITE)
    d.polygon([(ox + 26, oy + 20), (ox + 28, oy + 20), (ox + 27, oy + 22)], fill=px.WHITE)
    d.rectangle([ox + 20, oy + 30, ox + 28, oy + 32], fill=C("ffd23c"))  # clasp


def boss(f):
    img, d = canvas(48, 52)
    boss_body(d, f)
    arm_y = 28 if f == 1 else 30
    d.rectangle([2, arm_y, 9, arm_y + 4], fill=C("8a5ad8"))
    d.ellipse([0, arm_y - 1, 5, arm_y + 5], fill=C("8a5ad8"))
    return px.outline(img)


def boss_op(f):
    """The boss carrying the princess over its head."""
    img, d = canvas(52, 70)
    boss_body(d, f, ox=2, oy=18)
    p = princess()
    p = p.rotate(90 if f == 1 else 80, expand=True)
    img.alpha_composite(p, (10, 0 if f == 1 else 1))
    d = px.draw(img)
    skin = C("8a5ad8")
    d.rectangle([8, 12, 12, 30], fill=skin)
    d.rectangle([40, 12, 44, 30], fill=skin)
    return px.outline(img)


def flag():
    img, d = canvas(28, 72)
    d.rectangle([3, 4, 5, 71], fill=C("d8dce8"))
    d.rectangle([4, 4, 4, 71], fill=px.WHITE)
    d.ellipse([1, 0, 7, 6], fill=C("ffd23c"))
    d.polygon([(6, 8), (27, 14), (6, 24)], fill=C("e23b3b"))
    star_shape(d, 13, 16, 4, 2, C("fff27a"))
    d.rectangle([0, 66, 8, 71], fill=C("7a8498"))
    return px.outline(img)


def jump_pad(f):
    img, d = canvas(26, 20)
    base, top = C("5a6478"), C("e23b3b")
    d.rectangle([1, 16, 24, 19], fill=base)
    spring = C("d8dce8")
    if f == 1:
        for y in (13, 15):
            d.line([(5, y), (20, y)], fill=spring, width=1)
        d.rounded_rectangle([0, 9, 25, 13], radius=2, fill=top)
        d.rectangle([3, 10, 22, 10], fill=C("ff8a8a"))
    else:
        for i, y in enumerate(range(5, 16, 2)):
            d.line([(7 + (i % 2) * 2, y), (16 + (i % 2) * 2, y + 1)], fill=spring, width=1)
        d.rounded_rectangle([0, 0, 25, 4], radius=2, fill=top)
        d.rectangle([3, 1, 22, 1], fill=C("ff8a8a"))
    return px.outline(img)


def kick_effect(f):
    img, d = canvas(26, 14)
    c = C("f0f0e8")
    if f == 1:
        for x, y, r in ((6, 9, 4), (13, 8, 5), (20, 9, 4)):
            d.ellipse([x - r, y - r, x + r, y + r], fill=c)
    else:
        for x, y, r in ((3, 9, 3), (12, 6, 3), (22, 8, 3), (17, 11, 2)):
            d.ellipse([x - r, y - r, x + r, y + r], fill=c)
    return px.outline(img, C("a8a8b8"))


def sparkle(f):
    """Goal-star twinkle, four frames: star, bigger star with rays, burst, fading dots."""
    img, d = canvas(26, 26)
    y, w = C("ffd23c"), C("fff6c0")
    if f == 1:
        star_shape(d, 12.5, 13, 11, 5, y)
        star_shape(d, 12.5, 13, 6, 3, w)
    elif f == 2:
        star_shape(d, 12.5, 13, 12.5, 4.5, w)
        for a in range(4):
            ang = a * math.pi / 2 + math.pi / 4
            d.line([(12.5 + 8 * math.cos(ang), 13 + 8 * math.sin(ang)),
                    (12.5 + 12 * math.cos(ang), 13 + 12 * math.sin(ang))], fill=y)
    elif f == 3:
        for a in range(8):
            ang = a * math.pi / 4
            d.line([(12.5 + 4 * math.cos(ang), 13 + 4 * math.sin(ang)),
                    (12.5 + 11 * math.cos(ang), 13 + 11 * math.sin(ang))], fill=y, width=2)
        d.ellipse([10, 10, 15, 15], fill=w)
    else:
        for a in range(8):
            ang = a * math.pi / 4
            x, yy = 12.5 + 10 * math.cos(ang), 13 + 10 * math.sin(ang)
            d.rectangle([x - 1, yy - 1, x, yy], fill=w)
    return px.outline(img, C("a86a10")) if f < 4 else img


def goal_star():
    img, d = canvas(26, 26)
    star_shape(d, 12.5, 13, 12, 5.5, C("ffd23c"))
    star_shape(d, 11.5, 12, 7, 3.5, C("fff27a"))
    return px.outline(img, C("a86a10"))


def frames() -> dict[str, Image.Image]:
    out: dict[str, Image.Image] = {}
    kinds = {1: slime, 2: mushroom, 3: bat, 4: beetle, 5: turtle, 6: ghost, 7: bird, 8: dino,
             9: knight, 0: fish}
    for k, fn in kinds.items():
        for f in (1, 2):
            out[f"main_enemy_{k}_{f}.png"] = fn(f)
    for f in (1, 2):
        out[f"main_fire_{f}.png"] = fire(f)
        out[f"main_star_{f}.png"] = star(f)
        out[f"main_boss_{f}.png"] = boss(f)
        out[f"main_boss_op_{f}.png"] = boss_op(f)
        out[f"main_jump_{f}.png"] = jump_pad(f)
        out[f"main_effect_kick_{f}.png"] = kick_effect(f)
    out["main_toge_1.png"] = spikes()
    for f in (1, 2, 3):
        out[f"main_toge_ball_1_{f}.png"] = spike_ball(24, f, C("5a6478"), C("d8dce8"))
        out[f"main_toge_ball_2_{f}.png"] = spike_ball(32, f, C("b0282c"), C("ffd23c"))
    for f in (1, 2, 3, 4):
        out[f"main_ending_ef_{f}.png"] = sparkle(f)
    out["main_ending_ef_star.png"] = goal_star()
    out["main_princess.png"] = princess()
    out["main_princess_w.png"] = princess(w_only=True)
    out["main_flag.png"] = flag()
    return out
