"""The hero: a small runner in a red cap and a flying red scarf, facing right.

Poses are built from parts on a 24 x 32 canvas (1x pixels, feet on the bottom row): an ASCII head,
a torso, and limbs drawn as thick segments from joint positions per pose, back limbs darker and
behind the body. The white "_w" frames are silhouettes of the same pictures, so the flashing
overlay lines up pixel for pixel with the hero.
"""
from __future__ import annotations

from PIL import Image

import px

W, H = 24, 32

P = {
    "r": px.hexc("e23b3b"), "R": px.hexc("a8202e"), "w": px.hexc("fff6d8"),
    "h": px.hexc("6b3a1e"), "s": px.hexc("ffd0a6"), "S": px.hexc("e8a878"),
    "e": px.hexc("241a2e"), "c": px.hexc("ff8a8a"), "y": px.hexc("ffd23c"),
}
TUNIC = px.hexc("3b6fe0")
TUNIC_D = px.hexc("2a4aa8")
PANTS = px.hexc("2a3a78")
PANTS_D = px.hexc("1c2656")
BOOT = px.hexc("8a4a22")
BOOT_D = px.hexc("5e3016")
SKIN = P["s"]
SKIN_D = P["S"]
SCARF = P["r"]
SCARF_D = P["R"]
BELT = P["y"]

HEAD = [
    "....rrrrr....",
    "..rrrrrrrrr..",
    ".rrrrrrrwwrr.",
    ".rrrrrrrwwrr.",
    "hRRRRRRRRRRRRR",
    "hhhssssssssss.",
    "hhsssssssesss.",
    "hhsssssssesss.",
    ".hssssssssscs.",
    "..ssssssssss..",
    "...ssssssss...",
]


def thick(d, p0, p1, w: int, color) -> None:
    """Segment stamped with w x w squares (hard edges, no anti-aliasing)."""
    (x0, y0), (x1, y1) = p0, p1
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        x = round(x0 + (x1 - x0) * i / n)
        y = round(y0 + (y1 - y0) * i / n)
        d.rectangle([x - w // 2, y - w // 2, x - w // 2 + w - 1, y - w // 2 + w - 1], fill=color)


def leg(d, hip, knee, foot, front: bool) -> None:
    c = PANTS if front else PANTS_D
    thick(d, hip, knee, 3, c)
    thick(d, knee, foot, 3, c)
    b = BOOT if front else BOOT_D
    fx, fy = foot
    d.rectangle([fx - 1, fy - 1, fx + 2, fy + 1], fill=b)   # boot, toe pointing right


def arm(d, shoulder, hand, front: bool, elbow=None) -> None:
    c = TUNIC if front else TUNIC_D
    if elbow:
        thick(d, shoulder, elbow, 2, c)
        thick(d, elbow, hand, 2, c)
    else:
        thick(d, shoulder, hand, 2, c)
    hx, hy = hand
    d.rectangle([hx - 1, hy - 1, hx, hy], fill=SKIN if front else SKIN_D)


def scarf(d, neck, wave: int) -> None:
    nx, ny = neck
    d.rectangle([nx - 4, ny, nx + 3, ny + 1], fill=SCARF)
    # Tail streaming behind; wave shifts the middle and the tip up and down.
    pts = [(nx - 4, ny + 1), (nx - 7, ny + wave), (nx - 10, ny + 1 - wave)]
    thick(d, pts[0], pts[1], 2, SCARF)
    thick(d, pts[1], pts[2], 2, SCARF_D)


def figure(pose: dict) -> Image.Image:
    img = px.new(W, H)
    d = px.draw(img)
    bob = pose.get("bob", 0)
    lean = pose.get("lean", 0)
    hip = (12 + lean, 23 + bob)
    shoulder_b = (11 + lean, 15 + bob)
    shoulder_f = (13 + lean, 15 + bob)
    # back limbs first
    bl = pose["back_leg"]
    leg(d, hip, (hip[0] + bl[0][0], hip[1] + bl[0][1]), (hip[0] + bl[1][0], hip[1] + bl[1][1]), False)
    ba = pose["back_arm"]
    arm(d, shoulder_b, (shoulder_b[0] + ba[0], shoulder_b[1] + ba[1]), False)
    if pose.get("flame"):
        f = pose["flame"]
        fx, fy = hip[0] - 6, hip[1] - 4
        d.rectangle([fx, fy, fx + 3, fy + 7], fill=px.hexc("7a7a8a"))   # jet pack
        d.polygon([(fx, fy + 8), (fx + 3, fy + 8), (fx + 1 + (f % 2), fy + 9 + f * 2)], fill=px.hexc("ffb030"))
        d.rectangle([fx + 1, fy + 8, fx + 2, fy + 8 + f], fill=px.hexc("fff27a"))
    # torso
    tx, ty = 9 + lean, 13 + bob
    d.rounded_rectangle([tx, ty, tx + 7, ty + 10], radius=2, fill=TUNIC)
    d.rectangle([tx, ty + 7, tx + 7, ty + 7], fill=BELT)
    d.rectangle([tx + 5, ty + 1, tx + 6, ty + 5], fill=px.shade(TUNIC, 1.25))
    scarf(d, (13 + lean, 12 + bob), pose.get("wave", 0))
    # head
    head = px.from_ascii(HEAD, P)
    img.alpha_composite(head, (6 + lean + pose.get("head_dx", 0), 1 + bob))
    d = px.draw(img)
    fl = pose["front_leg"]
    leg(d, hip, (hip[0] + fl[0][0], hip[1] + fl[0][1]), (hip[0] + fl[1][0], hip[1] + fl[1][1]), True)
    fa = pose["front_arm"]
    arm(d, shoulder_f, (shoulder_f[0] + fa[0], shoulder_f[1] + fa[1]), True)
    return px.outline(img)


# Leg entries: (knee offset from hip, foot offset from hip); arm entries: hand offset from shoulder.
POSES = {
    "run_1": dict(bob=0, lean=1, wave=2, front_leg=((3, 3), (6, 7)), back_leg=((-2, 4), (-6, 5)),
                  front_arm=(-4, 4), back_arm=(5, 2)),
    "run_2": dict(bob=-1, lean=1, wave=0, front_leg=((3, 2), (2, 7)), back_leg=((-1, 4), (-4, 3)),
                  front_arm=(-1, 6), back_arm=(2, 5)),
    "run_3": dict(bob=0, lean=1, wave=-1, front_leg=((-2, 4), (-6, 5)), back_leg=((3, 3), (6, 7)),
                  front_arm=(5, 2), back_arm=(-4, 4)),
    "run_4": dict(bob=-1, lean=1, wave=1, front_leg=((-1, 4), (-4, 3)), back_leg=((3, 2), (2, 7)),
                  front_arm=(2, 5), back_arm=(-1, 6)),
    "jump_1": dict(bob=-2, lean=0, wave=2, front_leg=((4, 1), (3, 5)), back_leg=((-1, 4), (-4, 7)),
                   front_arm=(3, -6), back_arm=(-5, 1)),
    "jump_2": dict(bob=-1, lean=0, wave=-2, front_leg=((3, 3), (5, 6)), back_leg=((-2, 3), (-5, 6)),
                   front_arm=(5, -2), back_arm=(-5, -2)),
    "stay": dict(bob=0, lean=0, wave=1, front_leg=((1, 4), (1, 8)), back_leg=((-1, 4), (-2, 8)),
                 front_arm=(1, 6), back_arm=(-2, 6)),
    "kick_1": dict(bob=-1, lean=-1, wave=2, front_leg=((5, 0), (9, -1)), back_leg=((-1, 4), (-2, 8)),
                   front_arm=(-5, 2), back_arm=(4, -1)),
    "kick_2": dict(bob=-1, lean=-1, wave=-1, front_leg=((4, 2), (8, 2)), back_leg=((-1, 4), (-3, 7)),
                   front_arm=(-5, 3), back_arm=(4, 1)),
    "jet_1": dict(bob=-2, lean=0, wave=2, front_leg=((2, 4), (1, 7)), back_leg=((-1, 4), (-3, 7)),
                  front_arm=(5, 1), back_arm=(4, 3), flame=1),
    "jet_2": dict(bob=-2, lean=0, wave=-1, front_leg=((2, 4), (1, 7)), back_leg=((-1, 4), (-3, 7)),
                  front_arm=(5, 0), back_arm=(4, 2), flame=3),
    "jet_3": dict(bob=-2, lean=0, wave=0, front_leg=((2, 4), (1, 7)), back_leg=((-1, 4), (-3, 7)),
                  front_arm=(5, 2), back_arm=(4, 4), flame=0),
}


def frames() -> dict[str, Image.Image]:
    """1x pictures by frame name."""
    out = {}
    for key, pose in POSES.items():
        img = figure(pose)
        name = "main_player_stay.png" if key == "stay" else f"main_player_{key}.png"
        out[name] = img
        if key.startswith("run_") or key.startswith("jump_"):
            out[f"main_player_{key}_w.png"] = px.silhouette(img)
    return out


def icon(size: int) -> Image.Image:
    """Application icon: the hero jumping on a round sky badge, drawn at 1x and scaled."""
    base = 32
    img = px.new(base, base)
    d = px.draw(img)
    d.ellipse([0, 0, base - 1, base - 1], fill=px.hexc("6cc8ff"))
    d.rectangle([0, 24, base - 1, base - 1], fill=px.hexc("4cb84c"))
    mask = px.new(base, base)
    px.draw(mask).ellipse([0, 0, base - 1, base - 1], fill=px.WHITE)
    import numpy as np
    a = np.asarray(img).copy()
    a[np.asarray(mask)[:, :, 3] == 0] = 0
    img = Image.fromarray(a, "RGBA")
    hero = figure(POSES["jump_1"])
    img.alpha_composite(hero, (4, -1))
    img = px.outline(img)
    return img.resize((size, size), Image.NEAREST)
