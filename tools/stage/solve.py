#!/usr/bin/env python3
"""Finds a tap script that clears a stage in the deterministic headless game.

1. Reads the stage's maps (assets/stage/map<S>_<I>.tmx), chains them as the game does and plans
   the jumps with the hero model (herosim.py): one takeoff frame per jump, counted from the
   hero's start.
2. The model does not know when the real run starts or when the star is taken, so the plan is
   laid on the game's clock with an offset: the offset is scanned against real runs
   (`morvek --headless --stage S --script ... --report ... --seed 1`), keeping the best score.
3. Jumps that still fail are repaired one at a time: the tap before the point of failure is
   moved by up to +-6 frames until the run gets further.
Writes assets/replays/stage<S>.script when a run scores 10000.

Usage: solve.py MORVEK STAGE [--out FILE] [--maps DIR]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import herosim  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
START_TAP = 0.5        # the first tap (finger-up) starts the run
TAP_POINT = (160, 240)  # design points
RUN_LIMIT = 200.0       # seconds of game time before the script quits


def read_stage(maps_dir, stage):
    rects, pads = [], []
    player = goal = None
    ox = 0.0
    for i in range(11):
        path = os.path.join(maps_dir, f"map{stage}_{i}.tmx")
        if not os.path.exists(path):
            continue
        root = ET.parse(path).getroot()
        mw = int(root.get("width")) * int(root.get("tilewidth"))
        mh = int(root.get("height")) * int(root.get("tileheight"))
        for g in root.findall("objectgroup"):
            for o in g.findall("object"):
                x, y = float(o.get("x", 0)), float(o.get("y", 0))
                w, h = float(o.get("width", 0)), float(o.get("height", 0))
                yu = mh - y - h  # bottom, y up
                kind = o.get("type") or o.get("class") or ""
                if g.get("name") == "collision":
                    rects.append((ox + x, yu, w, h))
                elif g.get("name") == "trigger":
                    if kind == "jump":
                        pads.append((ox + x + w / 2, yu + h + h / 2))
                    elif kind == "player" and player is None:
                        player = (ox + x, yu + h)
                    elif kind == "goal" and goal is None:
                        goal = ox + x
        ox += mw - 1
    return rects, pads, player, goal


def plan(stage, maps_dir):
    rects, pads, player, goal = read_stage(maps_dir, stage)
    world = herosim.World(rects, pads, goal, 1.0, star_x=player[0] + 300)
    r = herosim.reachable(world, *player)
    if not r["ok"]:
        sys.exit(f"stage {stage}: the hero model finds no way through (stops at x={r['best_x']:.0f})")
    return [f for f, _ in r["plan"]], [x for _, x in r["plan"]], player[0], goal


def run(morvek, stage, taps, workdir):
    script = os.path.join(workdir, "s.script")
    report = os.path.join(workdir, "r.json")
    with open(script, "w") as f:
        f.write(script_text(taps))
    subprocess.run([morvek, "--headless", "--stage", str(stage), "--script", script, "--report", report,
                    "--seed", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    with open(report) as f:
        r = json.load(f)
    return int(r.get("score", 0)), r


def script_text(taps):
    lines = [f"# Taps that clear the stage (tools/stage/solve.py); times in seconds.",
             f"at {START_TAP:.4f} tap {TAP_POINT[0]} {TAP_POINT[1]}"]
    lines += [f"at {t:.4f} tap {TAP_POINT[0]} {TAP_POINT[1]}" for t in taps]
    lines.append(f"at {RUN_LIMIT:.1f} quit")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("morvek")
    ap.add_argument("stage", type=int)
    ap.add_argument("--maps", default=os.path.join(ROOT, "assets", "stage"))
    ap.add_argument("--out")
    args = ap.parse_args()
    out = args.out or os.path.join(ROOT, "assets", "replays", f"stage{args.stage}.script")
    frames, xs, start_x, goal_x = plan(args.stage, args.maps)
    # The measured course starts at map 1's origin: the opening map is 640 units wide.
    course0 = 639.0
    print(f"stage {args.stage}: {len(frames)} jumps planned")
    work = tempfile.mkdtemp(prefix="morvek-solve-")
    best = (-1, None)
    for k in range(0, 150, 2):  # offset of the model's frame 0 after the first tap, in frames
        taps = [START_TAP + (k + f) / 60.0 for f in frames]
        score, _ = run(args.morvek, args.stage, taps, work)
        if score > best[0]:
            best = (score, taps)
            print(f"offset {k} frames: {score}")
        if score >= 10000:
            break
    score, taps = best
    tries = 0
    while score < 10000 and tries < 400:
        # Move the last tap before the point of failure; the score tells how far the run got.
        fail_x = course0 + score / 10000.0 * (goal_x - course0)
        near = [i for i, x in enumerate(xs) if fail_x - 480 <= x <= fail_x + 40]
        improved = False
        for i in reversed(near):
            for d in (1, -1, 2, -2, 3, -3, 4, -4, 6, -6):
                trial = list(taps)
                trial[i] += d / 60.0
                s, _ = run(args.morvek, args.stage, trial, work)
                tries += 1
                if s > score:
                    score, taps, improved = s, trial, True
                    print(f"tap {i} moved {d} frames: {score}")
                    break
            if improved:
                break
        if not improved:
            break
    if score < 10000:
        sys.exit(f"stage {args.stage}: best run scored {score}")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write(script_text(taps))
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
