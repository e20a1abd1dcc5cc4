#!/usr/bin/env python3
"""Authoring aid for the stage maps: writes assets/stage/map<S>_<I>.tmx for the three stages.

The committed maps are the source of truth; this script is how they were first laid out and can
lay them out again (deterministically: a fixed seed per stage). Each map is an orthogonal Tiled
map of 8 x 8 tiles, 568 units high, with CSV tile layers and the tileset tiles_level<S>.png
(tools/TILES.md), plus the object groups the game reads:

  collision    one rectangle per solid block of tiles (ground, steps, walls, ledges, ceilings)
  trigger      player / boss_op / princess_op (map 0), jump pads, goal / princess / boss_ed (map 10)
  enemy        enemies as tile objects (gid flip bits mirror them) with their action properties
  background*  the stage pictures

Placement convention (the game's): a trigger, enemy or picture node has its bottom-left corner at
the object's top-left corner. Triggers and pictures are therefore written as rectangles of height
0 on the line where the node stands; enemies as one-tile-high tile objects just under their feet;
a jump pad's centre is that line's midpoint.

Usage: make_stages.py [--out DIR] [--check]   (--check runs the hero model over every stage)
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import herosim  # noqa: E402

T = 8                 # map units per tile
MAP_H = 71            # tiles: 568 units, the height every map shares
MAP0_W = 80           # tiles: the opening's flat lead-in
BASE = 8              # ground height (tiles) of the opening and of every picture line
LIQUID = {1: (26, 27), 2: (26, 27), 3: (28, 29)}

# Tile indices (tools/TILES.md)
G_TL, G_T, G_TR, G_FILL, G_L, G_R, G_BL, G_B, G_BR = range(9)
BLOCK, BRICK, STONE, WALL, CEIL, DECO_GRASS, DECO_FLOWER = 9, 10, 11, 12, 13, 14, 15
STAR_BLOCK, USED_BLOCK, INNER_TL, INNER_TR, WALL_TOP, STONE_TOP, CEIL_FILL = 19, 20, 21, 22, 23, 24, 25
DECO_ROCK, DECO_SIGN = 30, 31

ENEMY_SIZE = {
    "main_enemy_0": (40, 24), "main_enemy_1": (22, 18), "main_enemy_2": (22, 22), "main_enemy_3": (30, 18),
    "main_enemy_4": (26, 16), "main_enemy_5": (38, 22), "main_enemy_6": (22, 24), "main_enemy_7": (26, 20),
    "main_enemy_8": (72, 52), "main_enemy_9": (26, 30), "main_fire": (16, 22), "main_toge": (32, 12),
    "main_togeball1": (24, 24), "main_togeball2": (32, 32),
}
FLIP_X, FLIP_Y = 0x80000000, 0x40000000


class MapBuilder:
    """One map in tile units, y counted upwards from the map's bottom row."""

    def __init__(self, stage, index, ground):
        self.stage, self.index = stage, index
        self.cx = 0
        self.gh = ground
        self.solids = []     # (x, y, w, h, style)
        self.liquid = []     # (x, w)
        self.deco = []       # (x, y, tile)
        self.triggers = []   # (type, x_units, y_units, w_units)
        self.enemies = []    # (type, x_units, y_units, props, flip)
        self.backs = {"background": [], "background2": [], "background3": []}
        self.width = None
        self.rng = random.Random(stage * 100 + index)

    # -- terrain ------------------------------------------------------------------------
    def flat(self, n):
        if self.solids and self.solids[-1][4] == "ground" and self.solids[-1][0] + self.solids[-1][2] == self.cx \
                and self.solids[-1][3] == self.gh:
            x, y, w, h, s = self.solids[-1]
            self.solids[-1] = (x, y, w + n, h, s)
        else:
            self.solids.append((self.cx, 0, n, self.gh, "ground"))
        if self.stage != 3 and n > 3:
            for _ in range(n // 8):
                tx = self.cx + self.rng.randrange(n)
                self.deco.append((tx, self.gh, self.rng.choice((DECO_GRASS, DECO_GRASS, DECO_FLOWER, DECO_ROCK))))
        self.cx += n
        return self

    def pit(self, n):
        self.liquid.append((self.cx, n))
        self.cx += n
        return self

    def step(self, d, n):
        self.gh += d
        return self.flat(n)

    def wall(self, h, w, style="stone"):
        self.solids.append((self.cx, 0, w, self.gh + h, style))
        self.cx += w
        return self

    def ledge(self, dx, y_above, w, style="block"):
        self.solids.append((self.cx + dx, self.gh + y_above, w, 1, style))
        return self

    def ceiling(self, x, w, clearance, style="ceiling"):
        y = self.gh + clearance
        self.solids.append((x, y, w, MAP_H - y, style))
        return self

    def pad(self, dx=0):
        # Pad sprite 26 x 20 standing on the ground; its node centre is the line's midpoint.
        self.triggers.append(("jump", (self.cx + dx) * T, self.gh * T + 10, 26))
        return self

    def enemy(self, kind, dx_units, y_units_above, props=None, flip=0, absolute_y=None):
        y = absolute_y if absolute_y is not None else self.gh * T + y_units_above
        self.enemies.append((kind, self.cx * T + dx_units, y, props or {}, flip))
        return self

    def back(self, group, kind, x, y, props=None, width=None):
        self.backs[group].append((kind, x, y, props or {}, width))
        return self

    def finish(self, width=None):
        if width is not None and self.cx < width:
            self.flat(width - self.cx)
        self.width = self.cx
        return self


# -- stage courses -------------------------------------------------------------------------
DIFFICULTY = {
    # pit tiles, step up max, step down max, ledge runs, pad pit tiles, ceiling runs, flat between
    1: dict(pit=(6, 10), up=3, down=4, wall=(3, 5), pad_pit=(20, 24), ceil=False, plat=((7, 9), (13, 16)), between=(12, 20), map_w=150),
    2: dict(pit=(8, 13), up=5, down=6, wall=(4, 6), pad_pit=(22, 27), ceil=True, plat=((8, 11), (12, 14)), between=(9, 15), map_w=180),
    3: dict(pit=(10, 15), up=6, down=7, wall=(5, 7), pad_pit=(24, 29), ceil=True, plat=((10, 12), (12, 14)), between=(6, 10), map_w=200),
}


def obstacle(m, rng, d, kind):
    if kind == "pit":
        m.pit(rng.randint(*d["pit"]))
    elif kind == "up":
        up = rng.randint(2, d["up"])
        if m.gh + up > 20:
            up = -up
        m.step(up, rng.randint(8, 14))
        return
    elif kind == "down":
        dn = rng.randint(2, d["down"])
        if m.gh - dn < 4:
            dn = -dn
        m.step(-dn, rng.randint(8, 14))
        return
    elif kind == "wall":
        m.wall(rng.randint(*d["wall"]), rng.randint(2, 4), "stone" if m.stage != 3 else "castle")
    elif kind == "pitup":
        m.pit(rng.randint(d["pit"][0] - 2, d["pit"][0] + 1))
        m.gh = min(20, m.gh + rng.randint(2, 3))
    elif kind == "pad":
        m.flat(4).pad(0).flat(5)
        m.pit(rng.randint(*d["pad_pit"]))
        m.gh = max(4, min(20, m.gh + rng.choice((-2, 0, 2, 4))))
    elif kind == "plat":
        runs = rng.randint(2, 3)
        for i in range(runs):
            gap = rng.randint(*d["plat"][0])
            lw = rng.randint(*d["plat"][1])
            y = rng.randint(1, 3) if i == 0 else max(1, min(5, y + rng.choice((-2, -1, 1, 2))))
            m.ledge(gap, y, lw, rng.choice(("block", "brick")))
            if i == 0 and m.stage >= 1:
                m.enemy("main_togeball1" if m.stage != 2 else "main_enemy_7", (gap + lw // 2) * T, (y + 1) * T + 30,
                        {"ActionType": 4, "ActionDuration": 3, "ActionRotation": 30, "ActionPositionX": 0,
                         "ActionPositionY": 28})
            m.pit(gap + lw)
            m.cx -= 0
        m.pit(rng.randint(*d["plat"][0]))
    elif kind == "ceil":
        n = rng.randint(20, 28)
        clearance = rng.randint(9, 10)
        m.ceiling(m.cx, n, clearance)
        m.flat(n // 2 - 2).pit(rng.randint(4, 5)).flat(n - (n // 2 - 2) - 5 + 4)
        return
    m.flat(rng.randint(6, 10))


def build_course_map(stage, index, ground, plan_kinds):
    d = DIFFICULTY[stage]
    m = MapBuilder(stage, index, ground)
    rng = random.Random(stage * 1000 + index)
    m.flat(8 if index > 1 else 60)
    for kind in plan_kinds:
        obstacle(m, rng, d, kind)
        m.flat(rng.randint(*d["between"]))
    return m


def course_kinds(stage, index, rng):
    base = ["pit", "pit", "up", "down", "wall", "pitup"]
    if stage >= 1:
        base += ["plat"]
    if stage >= 1:
        base += ["pad"]
    if DIFFICULTY[stage]["ceil"]:
        base += ["ceil"]
    count = {1: 5, 2: 7, 3: 9}[stage]
    if index == 1:
        count = max(3, count - 3)
    kinds = [rng.choice(base) for _ in range(count)]
    if index == 5:
        kinds[len(kinds) // 2] = "pad"
    if index == 1:
        # A run without taps must end in the first pit, not wait at a wall for ever.
        kinds[0] = "pit"
    return kinds


# Maps eased by hand after generation: the blocks under the ceiling-bump pad jumps were moved
# closer so those jumps land without a frame-exact tap (the replays were solved on the edited
# maps). Regenerating them would bring the tight jumps back.
HAND_EDITED = {(1, 5), (3, 5)}

# Half the heights of the goal flag, princess and boss pictures, in map units.
GOAL_HALF_HEIGHT = 36
PRINCESS_HALF_HEIGHT = 15
BOSS_HALF_HEIGHT = 26


def build_stage(stage):
    rng = random.Random(stage)
    maps = []
    m0 = MapBuilder(stage, 0, BASE).flat(MAP0_W)
    # Opening: the hero at the left; the princess far enough that the boss, who starts beside her
    # and runs in after 3.5 s, catches her before the hero (40 units/s towards her) gets there.
    m0.triggers += [("player", 24, BASE * T + 2, 24), ("princess_op", 440, BASE * T, 20),
                    ("boss_op", 464, BASE * T, 48)]
    m0.finish()
    maps.append(m0)
    gh = BASE
    d = DIFFICULTY[stage]
    for i in range(1, 11):
        kinds = course_kinds(stage, i, rng)
        m = build_course_map(stage, i, gh, kinds)
        if i == 10:
            m.flat(20)
            goal_x = m.cx
            m.flat(70)
            # The stage places these nodes' centres on the trigger point, so each trigger sits
            # half its node's height below the ground line (y grows upwards here) for the node
            # to stand on the ground: a flag left floating is passed under and never touched.
            ground = m.gh * T
            m.triggers.append(("goal", goal_x * T + 40, ground - GOAL_HALF_HEIGHT, 28))
            m.triggers.append(("princess", (m.cx - 20) * T, ground - PRINCESS_HALF_HEIGHT, 20))
            m.triggers.append(("boss_ed", (m.cx - 9) * T, ground - BOSS_HALF_HEIGHT, 48))
            m.finish()
        else:
            m.finish(max(d["map_w"], m.cx + 8))
        gh = m.gh
        maps.append(m)
    decorate(stage, maps)
    return maps


# -- pictures and enemies --------------------------------------------------------------------
SCENES = {
    # per map: (main picture, transition or None, transition props)
    1: ["out", "out", "out", "out", "cave_in", "cave", "cave_out", "out", "out", "town_in", "town"],
    2: ["out", "out", "out", "cave_in", "cave", "cave_out", "out", "out", "town_in", "town", "town"],
    3: ["out", "out", "town_in", "town", "hall_in", "hall", "hall", "hall_out", "town", "cave_in", "cave_end"],
}


def decorate(stage, maps):
    rng = random.Random(stage * 7)
    line = BASE * T
    for i, m in enumerate(maps):
        w = m.width * T
        scene = SCENES[stage][i]
        m.back("background", "main_back_sky.png", 0, 0, width=320)
        if scene == "out":
            m.back("background2", "main_back_1_1.png", 0, line, {"custom_loop": True}, 320)
            m.back("background", "main_back_2_1.png", 0, line, width=320)
            m.back("background2", "main_back_3_1.png", 0, line, {"custom_loop": True}, 320)
            for k in range(max(1, m.width // 90)):
                x = rng.randrange(40, max(41, w - 120))
                m.back("background3", "main_back_1_2.png", x, line)
                if k % 2 == 0:
                    m.back("background3", "main_back_3_2.png", x + 130, line)
            for k in range(max(2, m.width // 60)):
                m.back("background3", "main_cloud.png", rng.randrange(0, max(1, w - 96)), rng.randrange(380, 500),
                       {"ActionType": 1, "ActionDuration": rng.choice((6, 8, 10)), "ActionPositionX": rng.choice((-60, 60)),
                        "ActionDelayTime": 1, "ActionWait2DelayTime": 1})
        elif scene in ("cave_in", "cave", "cave_end"):
            props = {}
            if scene == "cave_in":
                props = {"image_change": "main_back_3to4_in.png"}
            m.back("background", "main_back_4.png", 0, 0, props, 320)
            cave_roof(m)
            if scene == "cave_end":
                m.back("background3", "main_castle.png", w - 300, m.gh * T)
        elif scene == "cave_out":
            m.back("background", "main_back_2_1.png", 0, line, {"image_change": "main_back_3to4_out.png"}, 320)
            m.back("background2", "main_back_1_1.png", 320, line, {"custom_loop": True}, 320)
        elif scene in ("town_in", "town"):
            props = {}
            if scene == "town_in":
                # The grove stands left of the object's x (anchor_pos_x 1); the wall starts at x itself.
                props = {"image_change": "main_back_1to2.png", "anchor_pos_x": 1, "origin_pos": True}
            m.back("background", "main_back_5_1.png", 96 if scene == "town_in" else 0, line, props, 320)
            for k in range(max(1, m.width // 100)):
                m.back("background3", "main_back_5_2.png", rng.randrange(60, max(61, w - 60)), line)
            if i == 10:
                m.back("background3", "main_castle.png", w - 300, m.gh * T)
        elif scene in ("hall_in", "hall", "hall_out"):
            if scene == "hall_out":
                m.back("background", "main_back_5_1.png", 0, line,
                       {"image_change": "main_back_5to6.png", "custom_flipped_x": True}, 320)
            else:
                props = {"image_change": "main_back_5to6.png"} if scene == "hall_in" else {}
                m.back("background", "main_back_6.png", 0, 0, props, 320)
                cave_roof(m)
    place_enemies(stage, maps)


def cave_roof(m):
    # Rock above the 320-unit-high cave or hall picture: solid, far out of the hero's reach.
    m.solids.append((0, 40, m.width, MAP_H - 40, "ceiling"))


ENEMY_PLAN = {
    1: ["main_enemy_1", "main_enemy_2", "main_enemy_3", "main_enemy_4", "main_toge", "main_fire", "main_enemy_6"],
    2: ["main_enemy_5", "main_enemy_7", "main_enemy_9", "main_enemy_0", "main_togeball1", "main_fire", "main_enemy_3"],
    3: ["main_enemy_8", "main_togeball2", "main_enemy_9", "main_enemy_0", "main_togeball1", "main_toge", "main_enemy_6"],
}


def actions_for(kind, k, rng):
    """Movement properties by kind; k varies them along the stage."""
    if kind in ("main_enemy_1", "main_enemy_3", "main_enemy_4", "main_enemy_6"):
        return {"ActionType": 1, "ActionDuration": 2, "ActionPositionX": -64, "ActionDelayTime": 0.5,
                "ActionWait2DelayTime": 0.5, "ActionFlippedX": True}, 0
    if kind == "main_enemy_2":
        return {"ActionType": 128, "ActionDuration": 1.5, "ActionPositionX": -80, "ActionJumpHeight": 30,
                "ActionEndDelayTime": 0.5, "ActionFlippedX": True}, 0
    if kind == "main_enemy_5":
        return {"ActionType": 16, "ActionMoveCount": 4,
                "ActionMove[1]DelayTime": 0.2, "ActionMove[1]Duration": 1, "ActionMove[1]PositionX": -48, "ActionMove[1]PositionY": 0,
                "ActionMove[2]DelayTime": 0.2, "ActionMove[2]Duration": 0.5, "ActionMove[2]PositionX": 0, "ActionMove[2]PositionY": 24,
                "ActionMove[3]DelayTime": 0.2, "ActionMove[3]Duration": 1, "ActionMove[3]PositionX": 48, "ActionMove[3]PositionY": 0,
                "ActionMove[4]DelayTime": 0.2, "ActionMove[4]Duration": 0.5, "ActionMove[4]PositionX": 0, "ActionMove[4]PositionY": -24,
                "ActionRollingDuration": 2, "ActionRollingRotation": 0}, 0
    if kind == "main_enemy_7":
        return {"ActionType": 2, "ActionFirstDelayTime": 0.5, "ActionDuration": 4, "ActionPositionX": -900,
                "ActionRollingDuration": 0.5, "ActionRollingRotation": -360}, 0
    if kind == "main_enemy_9":
        return {"ActionType": 128, "ActionDuration": 2, "ActionPositionX": 0, "ActionJumpHeight": 60,
                "ActionDelayTime": 0.3, "ActionEndDelayTime": 0.3}, 0
    if kind == "main_enemy_0":
        return {"ActionType": 1, "ActionDuration": 3, "ActionPositionX": 0, "ActionPositionY": 60,
                "ActionDelayTime": 0.5, "ActionWait2DelayTime": 0.5}, 0
    if kind == "main_enemy_8":
        return {"ActionType": 1, "ActionDuration": 4, "ActionPositionX": -96, "ActionWait2DelayTime": 1,
                "ActionEndDelayTime": 1}, 0
    if kind == "main_fire":
        return {"ActionType": 8, "ActionDuration": 3, "ActionPositionY": -600, "ActionDelayTime": 0.5}, 0
    if kind == "main_toge":
        return {"ActionType": 32, "ActionSubType": 1, "ActionDuration": 0.5, "ActionRotation": 20,
                "ActionDelayTime": 1, "ActionWait2DelayTime": 0.3}, 0
    if kind == "main_togeball1":
        return {"ActionType": 64, "ActionDuration": 2, "ActionRotation": 360, "anchor_x": 0.5, "anchor_y": 2.5}, 0
    if kind == "main_togeball2":
        return {"ActionType": 32, "ActionSubType": 0, "ActionDuration": 2, "ActionRotation": 120,
                "anchor_x": 0.5, "anchor_y": 3}, 0
    return {}, 0


def place_enemies(stage, maps):
    rng = random.Random(stage * 31)
    plan = ENEMY_PLAN[stage]
    k = 0
    for i, m in enumerate(maps[1:], start=1):
        grounds = [s for s in m.solids if s[4] == "ground" and s[2] >= 12 and s[0] > (8 if i > 1 else 70)]
        for s in grounds[:: max(1, len(grounds) // 3)][:3]:
            kind = plan[k % len(plan)]
            k += 1
            props, _ = actions_for(kind, k, rng)
            flip = 0
            if props.get("ActionFlippedX") and k % 2 == 0:
                flip = FLIP_X
            x = (s[0] + s[2] // 2) * T
            y = s[3] * T
            if kind in ("main_togeball1", "main_togeball2"):
                y += 24
            if kind == "main_fire":
                y = 480
            m.enemies.append((kind, x - m.cx * T + m.cx * T, y, props, flip))
    # A spike under a ceiling, hanging upside down, and one turned on a wall face.
    for m in maps[1:]:
        for s in m.solids:
            if s[4] == "ceiling" and s[1] < 40 and s[2] > 12:
                m.enemies.append(("main_toge", (s[0] + 3) * T, s[1] * T - 12, {}, FLIP_Y))
                break
        for s in m.solids:
            if s[4] in ("stone", "castle"):
                m.enemies.append(("main_toge", s[0] * T - 6, s[3] * T + 2, {"custom_rotation": 90}, 0))
                break


# -- writing ------------------------------------------------------------------------------------
def tile_grid(m):
    W = m.width
    grid = [[0] * W for _ in range(MAP_H)]   # row 0 = top
    styles = [[None] * W for _ in range(MAP_H)]
    for (x, y, w, h, style) in m.solids:
        for ty in range(y, min(MAP_H, y + h)):
            for tx in range(max(0, x), min(W, x + w)):
                styles[MAP_H - 1 - ty][tx] = style

    def solid(r, c):
        if r < 0 or r >= MAP_H:
            return r >= MAP_H
        if c < 0 or c >= W:
            return styles[r][min(max(c, 0), W - 1)] is not None
        return styles[r][c] is not None

    for r in range(MAP_H):
        for c in range(W):
            st = styles[r][c]
            if st is None:
                continue
            up, dn = solid(r - 1, c), solid(r + 1, c)
            lf, rt = solid(r, c - 1), solid(r, c + 1)
            if st == "ground":
                if not up:
                    t = G_TL if not lf else G_TR if not rt else G_T
                elif not dn:
                    t = G_BL if not lf else G_BR if not rt else G_B
                elif not lf:
                    t = G_L
                elif not rt:
                    t = G_R
                elif not solid(r - 1, c - 1):
                    t = INNER_TL
                elif not solid(r - 1, c + 1):
                    t = INNER_TR
                else:
                    t = G_FILL
            elif st in ("block", "brick"):
                t = BLOCK if st == "block" else BRICK
                if st == "block" and c % 5 == 2:
                    t = STAR_BLOCK
            elif st == "stone":
                t = STONE_TOP if not up else STONE
            elif st == "castle":
                t = WALL_TOP if not up else BRICK
            elif st == "ceiling":
                t = CEIL if not dn else CEIL_FILL
            else:
                t = WALL
            grid[r][c] = t + 1
    return grid


def deco_grid(m):
    W = m.width
    grid = [[0] * W for _ in range(MAP_H)]
    top, body = LIQUID[m.stage]
    for (x, n) in m.liquid:
        for c in range(x, min(W, x + n)):
            grid[MAP_H - 2][c] = top + 1
            grid[MAP_H - 1][c] = body + 1
    for (x, y, t) in m.deco:
        if 0 <= x < W and 0 <= y < MAP_H:
            grid[MAP_H - 1 - y][x] = t + 1
    return grid


def csv(grid):
    return ",\n".join(",".join(str(v) for v in row) for row in grid)


def fmt(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def prop_xml(props):
    if not props:
        return ""
    out = ["   <properties>"]
    for k, v in props.items():
        t = "bool" if isinstance(v, bool) else "int" if isinstance(v, int) else "float" if isinstance(v, float) else "string"
        out.append(f'    <property name="{k}" type="{t}" value="{fmt(v)}"/>')
    out.append("   </properties>")
    return "\n".join(out) + "\n"


def write_map(m, path):
    H = MAP_H * T
    W = m.width
    ident = [0]

    def nid():
        ident[0] += 1
        return ident[0]

    groups = []

    def obj(attrs, props=None):
        a = " ".join(f'{k}="{fmt(v)}"' for k, v in attrs)
        p = prop_xml(props)
        if p:
            return f'  <object id="{nid()}" {a}>\n{p}  </object>'
        return f'  <object id="{nid()}" {a}/>'

    coll = [obj([("x", x * T), ("y", H - (y + h) * T), ("width", w * T), ("height", min(h, MAP_H - y) * T)])
            for (x, y, w, h, s) in sorted(m.solids)]
    trig = [obj([("type", t), ("x", x), ("y", H - y), ("width", w), ("height", 0)]) for (t, x, y, w) in m.triggers]
    enem = []
    for (kind, x, y, props, flip) in m.enemies:
        ew, eh = ENEMY_SIZE[kind]
        enem.append(obj([("type", kind), ("gid", (USED_BLOCK + 1) | flip), ("x", x - ew // 2), ("y", H - y + T),
                         ("width", ew), ("height", T)], props))
    backs = {}
    for g, items in m.backs.items():
        backs[g] = [obj([("type", kind), ("x", x), ("y", H - y), ("width", width or 40), ("height", 0)], props)
                    for (kind, x, y, props, width) in items]
    layer_ids = 2
    text = [f'<?xml version="1.0" encoding="UTF-8"?>',
            f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
            f'width="{W}" height="{MAP_H}" tilewidth="{T}" tileheight="{T}" infinite="0" '
            f'nextlayerid="10" nextobjectid="{0}">',
            f' <tileset firstgid="1" name="tiles_level{m.stage}" tilewidth="8" tileheight="8" tilecount="32" columns="16">',
            f'  <image source="tiles_level{m.stage}.png" width="128" height="16"/>',
            ' </tileset>',
            f' <layer id="1" name="back" width="{W}" height="{MAP_H}">',
            '  <data encoding="csv">', csv(deco_grid(m)), '</data>', ' </layer>',
            f' <layer id="2" name="ground" width="{W}" height="{MAP_H}">',
            '  <data encoding="csv">', csv(tile_grid(m)), '</data>', ' </layer>']
    lid = layer_ids
    for name, items in (("background", backs["background"]), ("background2", backs["background2"]),
                        ("background3", backs["background3"]), ("collision", coll), ("trigger", trig),
                        ("enemy", enem)):
        lid += 1
        if not items:
            continue
        color = {"collision": "#ff0000", "trigger": "#00c000", "enemy": "#ffa000"}.get(name, "#4060ff")
        vis = ' visible="0"' if name.startswith("background") else ""
        text.append(f' <objectgroup id="{lid}" name="{name}" color="{color}"{vis}>')
        text.extend(items)
        text.append(' </objectgroup>')
    text.append('</map>')
    body = "\n".join(text).replace('nextobjectid="0"', f'nextobjectid="{ident[0] + 1}"', 1) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(body)


# -- checking ---------------------------------------------------------------------------------------
def stage_world(maps, scale):
    rects, pads = [], []
    ox = 0.0
    origins = []
    goal_x = player = None
    for m in maps:
        origins.append(ox)
        for (x, y, w, h, s) in m.solids:
            rects.append((ox + x * T, y * T, w * T, min(h, MAP_H - y) * T))
        for (t, x, y, w) in m.triggers:
            if t == "jump":
                pads.append((ox + x + w / 2, y))
            elif t == "goal":
                goal_x = ox + x
            elif t == "player":
                player = (ox + x, y)
        ox += m.width * T - 1
    world = herosim.World(rects, pads, goal_x, scale, star_x=player[0] + 300)
    return world, player, origins


def check(stage, maps):
    ok = True
    for scale in (0.75, 1.0, 1.22):
        world, player, origins = stage_world(maps, scale)
        r = herosim.reachable(world, *player)
        status = "ok" if r["ok"] else f"STUCK at x={r['best_x']:.0f} ({r['reason']})"
        if not r["ok"]:
            ok = False
            mi = max(i for i, o in enumerate(origins) if o <= r["best_x"])
            status += f" in map{stage}_{mi} at local x={r['best_x'] - origins[mi]:.0f}"
        print(f"stage {stage} scale {scale}: {status}; jumps {len(r['plan'])}")
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "assets", "stage"))
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--stages", default="1,2,3")
    ap.add_argument("--overwrite-hand-edited", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    ok = True
    for s in [int(v) for v in args.stages.split(",")]:
        maps = build_stage(s)
        total = sum(m.width for m in maps[1:]) * T
        print(f"stage {s}: course maps 1-10 {total} units ({total / 240:.0f} s at full speed)")
        for m in maps:
            path = os.path.join(args.out, f"map{s}_{m.index}.tmx")
            if (s, m.index) in HAND_EDITED and os.path.exists(path) and not args.overwrite_hand_edited:
                print(f"  kept {path}: edited by hand after generation (--overwrite-hand-edited to replace)")
                continue
            write_map(m, path)
        if args.check:
            ok = check(s, maps) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
