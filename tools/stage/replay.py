#!/usr/bin/env python3
"""Replays a committed tap script headless and checks that it clears the stage: score 10000, the
ending played through to the result screen (gameEnd(true) leads there) and the cleared rank
reported as 100 %. Then checks that the same stage with only the start tap is lost before 50 %.
Every run gets a fresh save folder, so a stored best score never changes the ending or the opening.
The stage is scaled to the screen's height, so a script holds for the frame size it was found at:
FRAME (WxH) plays at that size, else at the program's default.
Usage: replay.py MORVEK STAGE SCRIPT WORK_DIR [FRAME]"""
import json
import os
import shutil
import subprocess
import sys

RESULT_SCENE = 2
GOAL = 10000

morvek, stage, script, work = sys.argv[1:5]
frame_args = ["--window", sys.argv[5]] if len(sys.argv) > 5 else []
os.makedirs(work, exist_ok=True)


def run(script_path, tag):
    size = sys.argv[5] if frame_args else "default"
    report = os.path.join(work, f"replay{stage}_{size}_{tag}.json")
    save = os.path.join(work, f"save{stage}_{size}_{tag}")
    shutil.rmtree(save, ignore_errors=True)
    if os.path.exists(report):
        os.remove(report)
    subprocess.run([morvek, "--headless", *frame_args, "--stage", stage, "--script", script_path,
                    "--report", report, "--save-dir", save, "--seed", "1"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900, check=False)
    with open(report) as f:
        return json.load(f)


def calls(report, name):
    return [c for c in report.get("host_calls", []) if c["name"] == name]


r = run(script, "taps")
ranks = [c["args"] for c in calls(r, "rankingReportScore")]
ok = (r.get("score") == GOAL and RESULT_SCENE in r.get("scenes", []) and r.get("gameEnd", True) is True
      and ranks == [[100, int(stage)]])
print(f"stage {stage} replay: score {r.get('score')}, scenes {r.get('scenes')}, reported {ranks}, "
      f"exit {r.get('exit')}")
first = next(l for l in open(script) if l.startswith("at "))
idle = os.path.join(work, f"idle{stage}_{sys.argv[5] if frame_args else 'default'}.script")
with open(idle, "w") as f:
    f.write(first + "at 200 quit\n")
r2 = run(idle, "idle")
print(f"stage {stage} without taps: score {r2.get('score')}")
ok = ok and int(r2.get("score", 0)) < GOAL // 2 and RESULT_SCENE in r2.get("scenes", [])
sys.exit(0 if ok else 1)
