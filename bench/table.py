#!/usr/bin/env python3
"""Prints the figures of morvek_bench JSON outputs as one table against their targets.
Usage: table.py BENCH.json [MORE.json...]"""
import json
import platform
import sys

STAGES = (1, 2, 3)

def load(paths):
    context, by_name = None, {}
    for path in paths:
        data = json.load(open(path))
        context = context or data["context"]
        for b in data["benchmarks"]:
            name = b["name"].replace("/manual_time", "").replace("/iterations:1", "").replace("/iterations:5", "")
            by_name[name] = b
    return context, by_name

def ms(b):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * unit

def main():
    context, b = load(sys.argv[1:])
    rows = []  # (figure, [per-stage text], target text, pass?)

    def row(figure, values, fmt, target, ok):
        rows.append((figure, [fmt(v) if v is not None else "-" for v in values], target,
                     all(v is not None and ok(v) for v in values)))

    def get(name, key=None):
        x = b.get(name)
        if x is None or x.get("error_occurred"):
            return None
        return ms(x) if key is None else x.get(key)

    f1 = lambda v: f"{v:.2f}"
    f0 = lambda v: f"{v:.0f}"
    construct = [get(f"BM_StageConstruct/{s}/0") for s in STAGES]
    load_ = [get(f"BM_StageBackgroundLoad/{s}/0") for s in STAGES]
    dconstruct = [get(f"BM_StageConstruct/{s}/1") for s in STAGES]
    dload = [get(f"BM_StageBackgroundLoad/{s}/1") for s in STAGES]
    row("construction, ms", construct, f1, "< 16", lambda v: v < 16)
    row("background load (maps 1-10), ms", load_, f1, "< 50", lambda v: v < 50)
    for draw, label in ((0, "no drawing"), (1, "640x960 software")):
        for key, name in (("mean_us", "mean"), ("p99_us", "p99"), ("max_us", "worst")):
            vals = [get(f"BM_StageRunFrames/{s}/{draw}/0", key) for s in STAGES]
            vals = [v / 1000 if v is not None else None for v in vals]
            if draw == 0 and key == "p99_us":
                row(f"frame {name}, {label}, ms", vals, lambda v: f"{v:.3f}", "< 1", lambda v: v < 1)
            elif draw == 1 and key == "mean_us":
                row(f"frame {name}, {label}, ms", vals, lambda v: f"{v:.3f}", "< 4", lambda v: v < 4)
            else:
                row(f"frame {name}, {label}, ms", vals, lambda v: f"{v:.3f}", "", lambda v: True)
    frames = [get(f"BM_StageRunFrames/{s}/0/0", "frames") for s in STAGES]
    replay = [get(f"BM_StageRunFrames/{s}/0/0", "replay") for s in STAGES]
    row("frames in the run (replay=R, taps=T)", [None if f is None else (f, r) for f, r in zip(frames, replay)],
        lambda v: f"{v[0]:.0f} {'R' if v[1] else 'T'}", "", lambda v: True)
    row("score of the run (a cleared replay: 10000)", [get(f"BM_StageRunFrames/{s}/0/0", "score") for s in STAGES],
        lambda v: f"{v:.0f}", "", lambda v: True)
    # Ratios from shipped and dense runs taken in turns (BM_StageDenseRatio).
    for key, name in (("mean", "mean"), ("mean_but_worst", "mean (all but the worst)"), ("p99", "p99")):
        ratio = [get(f"BM_StageDenseRatio/{s}", f"{key}_ratio") for s in STAGES]
        row(f"10x objects: frame {name} ratio, no drawing", ratio, lambda v: f"{v:.2f}x", "<= 1.5x",
            lambda v: v <= 1.5)
        for kind in ("shipped", "dense"):
            vals = [get(f"BM_StageDenseRatio/{s}", f"{kind}_{key}_us") for s in STAGES]
            row(f"  frame {name} in turns, {kind}, ms", [v / 1000 if v is not None else None for v in vals],
                lambda v: f"{v:.3f}", "", lambda v: True)
    # The loading thread's run, waited for before the frames (untimed by the frame rows).
    for kind in ("shipped", "dense"):
        vals = [get(f"BM_StageDenseRatio/{s}", f"{kind}_load_wait_us") for s in STAGES]
        row(f"  loading thread waited for before frames, {kind}, ms",
            [v / 1000 if v is not None else None for v in vals], lambda v: f"{v:.3f}", "", lambda v: True)
    dmean = [get(f"BM_StageRunFrames/{s}/1/1", "mean_us") for s in STAGES]
    row("10x objects: frame mean, 640x960 software, ms", [v / 1000 if v else None for v in dmean],
        lambda v: f"{v:.3f}", "", lambda v: True)
    lratio = []
    for c, l, dc, dl in zip(construct, load_, dconstruct, dload):
        lratio.append((dc + dl) / (c + l) if None not in (c, l, dc, dl) else None)
    row("10x objects: load ratio (construction + background)", lratio, lambda v: f"{v:.2f}x", "<= 12x",
        lambda v: v <= 12)
    peak = [get(f"BM_ProcessStageRun/{s}/1", "peak_mb") for s in STAGES]
    row("peak memory of a run drawn every frame (VmHWM), MB", peak, f0, "< 120", lambda v: v < 120)
    peak = [get(f"BM_ProcessStageRun/{s}/0", "peak_mb") for s in STAGES]
    row("peak memory of a run without drawing (VmHWM), MB", peak, f0, "", lambda v: True)
    spw = [get(f"BM_ProcessStageRun/{s}/0", "sim_per_wall") for s in STAGES]
    row("headless run, simulated s per wall s", spw, f0, ">= 200", lambda v: v >= 200)
    title = get("BM_ProcessFirstTitleFrame")
    row("start to first title frame, ms", [title, None, None][:1], f0, "< 300", lambda v: v < 300)
    ratio = []
    for s in STAGES:
        p, t = get(f"BM_MapsPugixmlAlone/{s}"), get(f"BM_MapsTmxReader/{s}")
        ratio.append(t / p if p and t else None)
    row("map reading: TmxReader / pugixml alone", ratio, lambda v: f"{v:.2f}x", "<= 1.5x", lambda v: v <= 1.5)
    pug = [get(f"BM_MapsPugixmlAlone/{s}") for s in STAGES]
    tmx = [get(f"BM_MapsTmxReader/{s}") for s in STAGES]
    row("  eleven maps, pugixml alone, ms", pug, lambda v: f"{v:.3f}", "", lambda v: True)
    row("  eleven maps, TmxReader, ms", tmx, lambda v: f"{v:.3f}", "", lambda v: True)

    print(f"machine: {platform.node()} {context.get('num_cpus')} cpus @ {context.get('mhz_per_cpu')} MHz, "
          f"{platform.platform()}, build {context.get('library_build_type')} benchmark library, "
          f"date {context.get('date')}")
    w = max(len(r[0]) for r in rows)
    print(f"| {'figure':<{w}} | stage 1 | stage 2 | stage 3 | target | |")
    print(f"|{'-' * (w + 2)}|---------|---------|---------|--------|--|")
    for figure, vals, target, ok in rows:
        vals = (vals + ["", "", ""])[:3]
        mark = ("ok" if ok else "MISS") if target else ""
        print(f"| {figure:<{w}} | {vals[0]:>7} | {vals[1]:>7} | {vals[2]:>7} | {target:>6} | {mark} |")

if __name__ == "__main__":
    main()
