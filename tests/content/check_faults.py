#!/usr/bin/env python3
"""The stage checker against broken copies of stage 1: each fault must be reported on its own
line naming the file (and the object and property where there is one), with exit status 1 and
never a crash. Usage: check_faults.py MORVEK STAGE_DIR WORK_DIR"""
import os
import re
import shutil
import subprocess
import sys

morvek, stage_dir, work = sys.argv[1:4]


def stage_copy(name):
    d = os.path.join(work, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for f in os.listdir(stage_dir):
        if f.startswith("map1_"):
            shutil.copy(os.path.join(stage_dir, f), d)
    return d


def edit(path, pattern, repl):
    text = open(path, encoding="utf-8").read()
    new, n = re.subn(pattern, repl, text, count=1)
    assert n == 1, f"fixture pattern {pattern!r} not found in {path}"
    open(path, "w", encoding="utf-8").write(new)


def widen_first_pit(path):
    # Moves every collision rectangle after the first pit 400 units to the right.
    text = open(path, encoding="utf-8").read()
    group = re.search(r'<objectgroup id="\d+" name="collision".*?</objectgroup>', text, re.S).group(0)
    rects = [(m.start(), int(m.group(1))) for m in re.finditer(r' x="(\d+)" y="\d+" width', group)]
    xs = sorted(x for _, x in rects)
    cut = xs[1]

    def move(m):
        x = int(m.group(1))
        return f' x="{x + 400 if x >= cut else x}" y="{m.group(2)}" width' if True else m.group(0)
    text = text.replace(group, re.sub(r' x="(\d+)" y="(\d+)" width', move, group))
    open(path, "w", encoding="utf-8").write(text)


CASES = [
    # name, how to break the copy, a line that must appear
    ("enemy_type", lambda d: edit(f"{d}/map1_2.tmx", r'type="main_enemy_\w+"', 'type="main_enemy_42"'),
     r"map1_2\.tmx: object \d+: property type: unknown enemy type \"main_enemy_42\""),
    ("trigger_type", lambda d: edit(f"{d}/map1_0.tmx", r'type="boss_op"', 'type="boss_opening"'),
     r"map1_0\.tmx: object \d+: property type: unknown trigger type"),
    ("not_a_number", lambda d: edit(f"{d}/map1_2.tmx", r'name="ActionDuration" type="\w+" value="[^"]*"',
                                     'name="ActionDuration" type="string" value="slow"'),
     r"map1_2\.tmx: object \d+: property ActionDuration: not a number \(\"slow\"\)"),
    ("action_type", lambda d: edit(f"{d}/map1_2.tmx", r'name="ActionType" type="int" value="\d+"',
                                    'name="ActionType" type="int" value="3"'),
     r"map1_2\.tmx: object \d+: property ActionType: unknown action type 3"),
    ("frame", lambda d: edit(f"{d}/map1_3.tmx", r'type="main_back_sky.png"', 'type="main_back_moon.png"'),
     r"map1_3\.tmx: object \d+: property type: no sprite sheet holds the frame \"level1/main_back_moon.png\""),
    ("missing_goal", lambda d: edit(f"{d}/map1_10.tmx", r'type="goal"', 'type="princess"'),
     r"no map of stage 1 has the trigger \"goal\""),
    ("wide_pit", lambda d: widen_first_pit(f"{d}/map1_2.tmx"),
     r"map1_\d+\.tmx: object \d+: no jump clears the gap or step"),
    ("garbage", lambda d: open(f"{d}/map1_5.tmx", "wb").write(b"\x00\xffnot xml at all"),
     r"map1_5\.tmx: cannot read: "),
    ("truncated", lambda d: open(f"{d}/map1_6.tmx", "r+").truncate(3000),
     r"map1_6\.tmx: cannot read: "),
    ("empty", lambda d: open(f"{d}/map1_7.tmx", "w").close(), r"map1_7\.tmx: cannot read: "),
]

failed = 0
for name, breaker, expected in CASES:
    d = stage_copy(name)
    breaker(d)
    r = subprocess.run([morvek, "--check-stage", d], capture_output=True, text=True, timeout=300)
    ok = r.returncode == 1 and re.search(expected, r.stdout)
    if not ok:
        failed += 1
        print(f"FAIL {name}: exit {r.returncode}, expected a line matching {expected!r}; got:\n{r.stdout}{r.stderr[-2000:]}")
    else:
        print(f"ok   {name}")

# The untouched copy passes, and a single file is checked on its own.
d = stage_copy("clean")
for args, status in (([d], 0), ([os.path.join(d, "map1_4.tmx")], 0), ([os.path.join(d, "missing.tmx")], 1)):
    r = subprocess.run([morvek, "--check-stage"] + args, capture_output=True, text=True, timeout=300)
    if r.returncode != status:
        failed += 1
        print(f"FAIL {args}: exit {r.returncode}, expected {status}:\n{r.stdout}")
sys.exit(1 if failed else 0)
