#!/usr/bin/env python3
"""Replays a committed tap script headless and checks that it clears the stage (score 10000,
and "gameEnd" true when the report carries it); then checks that the same stage without taps
after the start is lost before 50 %. Usage: replay.py MORVEK STAGE SCRIPT WORK_DIR"""
import json
import os
import subprocess
import sys

morvek, stage, script, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)


def run(script_path, tag):
    report = os.path.join(work, f"replay{stage}_{tag}.json")
    subprocess.run([morvek, "--headless", "--stage", stage, "--script", script_path, "--report", report,
                    "--seed", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900, check=False)
    with open(report) as f:
        return json.load(f)


r = run(script, "taps")
ok = r.get("score") == 10000 and r.get("gameEnd", True) is True
print(f"stage {stage} replay: score {r.get('score')}, gameEnd {r.get('gameEnd')}")
first = next(l for l in open(script) if l.startswith("at "))
idle = os.path.join(work, f"idle{stage}.script")
with open(idle, "w") as f:
    f.write(first + "at 200 quit\n")
r2 = run(idle, "idle")
print(f"stage {stage} without taps: score {r2.get('score')}")
ok = ok and int(r2.get("score", 0)) < 5000
sys.exit(0 if ok else 1)
