"""Kinematic model of the hero over a stage's terrain, frame by frame at 1/60 s.

It follows the game's rules closely enough to design and check courses: forward speed,
the jump and pad-jump arcs with the fall-speed cap, and the terrain rule that classifies every
new contact with a collision rectangle as a landing (bottom), a head bump (top) or a wall
(front). Units are stage units (map units times the stage scale); rectangles are
(x, y, width, height) with y upwards.

`reachable()` explores every tap the player could make (a jump from any frame in which the
hero runs, or just walked off an edge) and answers whether the goal can be reached, how far the
hero can get, and one plan of jumps with the most margin.
"""

DT = 1.0 / 60.0
HERO_W, HERO_H = 24.0, 32.0
FULL_SPEED = 240.0
SLOW_SPEED = 100.0
JUMP_IMPULSE = 150.0
JUMP_FACTOR = 3.0
PAD_FACTOR = 1.5
PAD_HOVER = 0.075
FALL_FLOOR = -150.0  # jumpAccel never goes below this, whatever the scale
JUMP_LAG_DOWN = 0.05
PAD_W, PAD_H = 26.0, 20.0


def overlaps_strict(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def overlaps_probe(a, b):
    return not (a[0] + a[2] < b[0] or b[0] + b[2] < a[0] or a[1] + a[3] < b[1] or b[1] + b[3] < a[1])


class Hero:
    __slots__ = ("x", "y", "pre_y", "status", "a", "hover", "wall", "bottom", "front", "contacts",
                 "lag_down", "pad_contacts")

    def __init__(self, x, y):
        self.x, self.y, self.pre_y = x, y, y
        self.status = "fall"
        self.a = 0.0
        self.hover = 0.0
        self.wall = False
        self.bottom = 0
        self.front = 0
        self.contacts = {}  # rect index -> side ("bottom", "front", "top", None)
        self.lag_down = 1.0
        self.pad_contacts = set()

    def copy(self):
        h = Hero.__new__(Hero)
        for k in Hero.__slots__:
            v = getattr(self, k)
            setattr(h, k, dict(v) if isinstance(v, dict) else set(v) if isinstance(v, set) else v)
        return h

    def key(self):
        return (round(self.x, 1), round(self.y, 1), self.status, round(self.a, 2), self.wall,
                tuple(sorted(self.contacts.items(), key=lambda kv: kv[0])))


class World:
    def __init__(self, rects, pads, goal_x, scale=1.0, star_x=None):
        self.s = scale
        self.rects = [tuple(v * scale for v in r) for r in rects]
        self.pads = [self._pad_box(cx * scale, cy * scale) for (cx, cy) in pads]
        self.goal_x = goal_x * scale
        self.star_x = None if star_x is None else star_x * scale
        self.w, self.h = HERO_W * scale, HERO_H * scale
        order = sorted(range(len(self.rects)), key=lambda i: self.rects[i][0])
        self.order = order

    def _pad_box(self, cx, cy):
        s = self.s if hasattr(self, "s") else 1.0
        w, h = PAD_W * s, PAD_H * s
        # Half-size box shifted by (w/4, -h/4) from the pad's centre; the sprite's top for placing.
        return (cx, cy - h * 0.5, w * 0.5, h * 0.5, cy + h * 0.5)

    def near(self, x0, x1):
        for i in self.order:
            r = self.rects[i]
            if r[0] > x1:
                break
            if r[0] + r[2] >= x0:
                yield i, r

    # -- the per-frame step --------------------------------------------------------------
    def jump(self, hero):
        """A tap: returns True when it becomes a jump."""
        if hero.status == "run":
            self._set_jump(hero)
            return True
        if hero.status in ("fall", "jump") and hero.lag_down < JUMP_LAG_DOWN:
            self._set_jump(hero)
            hero.lag_down = 1.0
            return True
        return False

    def _set_jump(self, hero, pad=False):
        if pad:
            hero.status = "jump"
            hero.a = JUMP_IMPULSE * PAD_FACTOR * self.s
            hero.hover = PAD_HOVER
        elif hero.status != "jump":
            hero.status = "jump"
            hero.a = JUMP_IMPULSE * self.s
            hero.hover = 0.0

    def step(self, hero, speed):
        """One frame; returns 'dead', 'goal' or None."""
        s = self.s
        hero.lag_down += DT
        if not hero.wall:
            hero.x += DT * speed * s
        if hero.status in ("fall", "jump"):
            hero.pre_y = hero.y
            hero.y += DT * JUMP_FACTOR * hero.a
            g = DT * JUMP_FACTOR * JUMP_IMPULSE * s
            if hero.a >= 0 and hero.a - g < 0 and hero.hover > 0:
                hero.hover -= DT
            else:
                hero.a -= g
            if hero.a < FALL_FLOOR:
                hero.a = FALL_FLOOR
        self._contacts(hero)
        if hero.x >= self.goal_x:
            return "goal"
        if hero.y + self.h < 0:
            return "dead"
        return None

    def _contacts(self, hero):
        w, h = self.w, self.h
        box = (hero.x, hero.y, w, h)
        for i, r in list(self.near(hero.x - 2 * w, hero.x + 2 * w)):
            inside = overlaps_strict((hero.x, hero.y, w, h), r)
            if inside and i not in hero.contacts:
                hero.contacts[i] = None
                self._terrain_rule(hero, r, i)
            elif not inside and i in hero.contacts:
                self._separate(hero, i)
        for i in [i for i in hero.contacts if not overlaps_strict((hero.x, hero.y, w, h), self.rects[i])]:
            self._separate(hero, i)
        box = (hero.x, hero.y, w, h)
        for k, p in enumerate(self.pads):
            inside = overlaps_strict(box, p[:4])
            if inside and k not in hero.pad_contacts:
                hero.pad_contacts.add(k)
                hero.y = p[4] - 1.0
                self._set_jump(hero, pad=True)
                box = (hero.x, hero.y, w, h)
            elif not inside:
                hero.pad_contacts.discard(k)

    def _terrain_rule(self, hero, c, i):
        w, h = self.w, self.h
        px, py = hero.x, hero.y
        head = (px + 0.15 * w, py + 0.75 * h, 0.7 * w, 0.25 * h)
        feet = (px + 0.15 * w, py, 0.7 * w, 0.25 * h)
        front = (px + 0.75 * w, py + 0.15 * h, 0.25 * w, 0.7 * h)
        head_c = (c[0], c[1], c[2], h)
        feet_c = (c[0], c[1] + c[3] - h, c[2], h)
        front_c = (c[0], c[1], w, c[3])
        oh, of, ofr = overlaps_probe(head, head_c), overlaps_probe(feet, feet_c), overlaps_probe(front, front_c)
        d_top = c[1] - (head[1] + head[3])
        d_bottom = (feet_c[1] + feet_c[3]) - feet[1]
        d_front = c[0] - (front[0] + front[2])
        v = hero.a
        side = None
        if oh and v > 0:
            side = "top"
        elif of and not ofr:
            side = "bottom" if v <= 0 else None
        elif ofr and not of:
            side = "front"
        else:
            if abs(d_top) < abs(d_bottom) and abs(d_top) < abs(d_front):
                side = "top" if v > 0 else None
            elif abs(d_bottom) < abs(d_front):
                if (v < 0 and abs(d_bottom) < h) or (v == 0 and abs(d_bottom) < 0.15 * h):
                    side = "bottom"
            else:
                if v == 0 and abs(d_bottom) < 0.15 * h:
                    side = "bottom"
                elif abs(d_front) < 0.25 * w:
                    side = "front"
        rising = hero.y > hero.pre_y
        if side == "bottom" and rising:
            side = "top"
        elif side == "top" and hero.y < hero.pre_y:
            side = "bottom"
        if side == "top":
            hero.y = c[1] - h
            hero.contacts[i] = "top"
            if hero.status != "fall":
                hero.status = "fall"
                hero.a = 0.0
                hero.hover = 0.0
            hero.lag_down = 0.0
        elif side == "bottom":
            if hero.status != "run":
                hero.status = "run"
                hero.a = 0.0
                hero.hover = 0.0
            hero.bottom += 1
            hero.y = c[1] + c[3] - 1.0
            hero.contacts[i] = "bottom"
        elif side == "front":
            hero.wall = True
            hero.front += 1
            hero.x = c[0] - w + 1.0
            hero.contacts[i] = "front"

    def _separate(self, hero, i):
        side = hero.contacts.pop(i)
        if side == "bottom":
            hero.bottom -= 1
        if side == "front":
            hero.front -= 1
        if hero.bottom < 1 and hero.status == "run":
            hero.status = "fall"
            hero.a = 0.0
            hero.lag_down = 0.0
        if hero.front < 1:
            hero.wall = False


def settle(world, hero, speed, max_frames=600):
    """Runs without taps until the hero runs on something (returns 'run'), dies or reaches the goal."""
    for _ in range(max_frames):
        r = world.step(hero, speed)
        if r:
            return r
        if hero.status == "run":
            return "run"
    return "stuck"


def reachable(world, start_x, start_y, max_states=400000):
    """Explores all tap choices. Returns dict(ok, best_x, plan, last_rect) where plan is a list
    of (frame, x) takeoff points of one successful run (frames counted from the start)."""
    hero = Hero(start_x * world.s, start_y * world.s)
    star_x = world.star_x if world.star_x is not None else hero.x
    # Before the star: no jumps, slow run.
    frame = 0
    while hero.x < star_x:
        r = world.step(hero, SLOW_SPEED)
        frame += 1
        if r == "dead":
            return dict(ok=False, best_x=hero.x, plan=[], last_rect=None, reason="falls before the star")
        if frame > 100000:
            break
    # Forward search over run states. Each node: (hero, frame, parent, takeoff frame or None).
    from collections import deque
    seen = {}
    best_x = hero.x
    best_rect = None
    queue = deque([(hero, frame, None)])
    nodes = []
    goal_node = None
    while queue and len(nodes) < max_states:
        h, f, parent = queue.popleft()
        nid = len(nodes)
        nodes.append((h.x, f, parent))
        # Option 1: run one frame (no tap). Option 2: tap now.
        for tap in (False, True):
            g = h.copy()
            ff = f
            if tap:
                if not world.jump(g):
                    continue
            r = world.step(g, FULL_SPEED)
            ff += 1
            # Fly until the next decision point: running again, or able to coyote-jump.
            while r is None and g.status != "run" and not (g.status == "fall" and g.lag_down < JUMP_LAG_DOWN):
                r = world.step(g, FULL_SPEED)
                ff += 1
                if ff - f > 2000:
                    r = "stuck"
            if g.x > best_x:
                best_x = g.x
                if g.contacts:
                    best_rect = max(g.contacts)
            if r == "goal":
                goal_node = (nid, tap, ff)
                queue.clear()
                break
            if r:
                continue
            k = g.key()
            if k in seen:
                continue
            seen[k] = True
            queue.append((g, ff, (nid, tap, f)))
        if goal_node:
            break
    if not goal_node:
        return dict(ok=False, best_x=best_x / world.s, plan=[], last_rect=best_rect, reason="no jump gets further")
    plan = []
    nid, tap, _ = goal_node
    if tap:
        plan.append((nodes[nid][1], nodes[nid][0] / world.s))
    while nodes[nid][2] is not None:
        pid, tap, pf = nodes[nid][2]
        if tap:
            plan.append((pf, nodes[pid][0] / world.s))
        nid = pid
    plan.reverse()
    return dict(ok=True, best_x=best_x / world.s, plan=plan, last_rect=None, reason="")
