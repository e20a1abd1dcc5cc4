#!/usr/bin/python3
"""End-to-end cases through the real program: `morvek --headless --script` with a tap script made
from the screens' layout, then checks of its JSON report and of a few pixels of its shots.

usage: run_e2e.py --morvek PATH --assets BUILD_ASSET_DIR --work DIR CASE
Exits 0 when the case passes; otherwise prints what failed and exits 1.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

from PIL import Image

from layout import Layout

# A point on the game scene away from the pause button: taps there only start the run or jump.
PLAY_FIELD = (160.0, 300.0)
SEED = 1
FPS = 60


class Failure(Exception):
    pass


def check(cond, message):
    if not cond:
        raise Failure(message)


class Run:
    """One program run: its script, report and shots."""

    def __init__(self, ctx, name, lines, stage=None, save=None):
        self.dir = os.path.join(ctx.work, name)
        os.makedirs(self.dir, exist_ok=True)
        self.shots = {}
        script = []
        for line in lines:
            parts = line.split()
            if parts[2] == "shot":
                path = os.path.join(self.dir, parts[3] + ".png")
                self.shots[parts[3]] = path
                line = " ".join(parts[:3] + [path])
            script.append(line)
        script_path = os.path.join(self.dir, "run.script")
        with open(script_path, "w") as f:
            f.write("\n".join(script) + "\n")
        self.report_path = os.path.join(self.dir, "report.json")
        cmd = [ctx.morvek, "--headless", "--seed", str(SEED), "--script", script_path,
               "--save-dir", save or os.path.join(self.dir, "save"), "--report", self.report_path]
        if stage:
            cmd += ["--stage", str(stage)]
        proc = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
        check(proc.returncode == 0, "%s: morvek exited with %d\n%s" % (name, proc.returncode, proc.stderr[-3000:]))
        with open(self.report_path) as f:
            self.report = json.load(f)
        check(self.report["exit"] == "quit", "%s: exit is %r, not quit" % (name, self.report["exit"]))

    def shot(self, name):
        path = self.shots[name]
        check(os.path.exists(path), "shot %s was not saved" % path)
        return Image.open(path).convert("RGB")

    @property
    def calls(self):
        return self.report["host_calls"]

    def calls_named(self, name, args=None):
        return [c for c in self.calls if c["name"] == name and (args is None or c["args"] == args)]

    def scene_frames(self, code):
        return [c["frame"] for c in self.calls_named("onSceneEnter", [code])]


def t(seconds, command, point=None):
    """A script line; points are design points."""
    if point is None:
        return "at %.3f %s" % (seconds, command)
    return "at %.3f %s %.2f %.2f" % (seconds, command, point[0], point[1])


def expect_in_order(calls, expected, what):
    """`expected` (name, args-or-None) must appear in `calls` in this order; others may come between."""
    i = 0
    for c in calls:
        if i < len(expected) and c["name"] == expected[i][0] and expected[i][1] in (None, c["args"]):
            i += 1
    names = ["%s%s" % (c["name"], c["args"]) for c in calls]
    check(i == len(expected), "%s: host call %s%s missing or out of order in:\n  %s"
          % (what, expected[min(i, len(expected) - 1)][0], expected[min(i, len(expected) - 1)][1] or "",
             "\n  ".join(names)))


def region_mean(img, layout, point, half_points=4):
    """Mean colour of a square of 2 * half_points design points around a point."""
    x, y = layout.pixel(point)
    r = int(half_points * layout.view_scale)
    box = img.crop((max(x - r, 0), max(y - r, 0), x + r, y + r))
    px = list(box.getdata())
    return tuple(sum(p[k] for p in px) / len(px) for k in range(3))


def region_pixels(img, layout, point, half_w, half_h):
    x, y = layout.pixel(point)
    rw, rh = int(half_w * layout.view_scale), int(half_h * layout.view_scale)
    return list(img.crop((max(x - rw, 0), max(y - rh, 0), x + rw, y + rh)).getdata())


def is_sky_blue(c):
    r, g, b = c
    return b > 150 and b > r + 30 and b >= g


def brightness(c):
    return sum(c) / 3


def red_badge_pixels(img, layout):
    """Pixels of the new-record badge's red plate along the middle of the detail panel."""
    bottom, top = layout._result_panel()
    px = region_pixels(img, layout, (layout.w / 2, (bottom + top) / 2), layout.w / 2, 8)
    return sum(1 for r, g, b in px if r > 170 and g < 90 and b < 90)


# ---------------------------------------------------------------------------------------------

def case_flow(ctx):
    """Title -> stage select -> loading screen (start only once the gauge is full) -> a run ->
    result -> retry -> result -> stage select (best shown) -> back, which goes to the title."""
    L = ctx.layout
    start = L.loading_start()
    early_tap, late_tap = 3.0, 7.2  # the gauge runs 4 to 5 s from the stage tap at 2.0
    r = Run(ctx, "flow", [
        t(0.9, "shot title"),
        t(1.0, "tap", L.title_start()),
        t(1.5, "shot select_empty"),
        t(2.0, "tap", L.stage_button(1)),
        t(2.5, "shot loading_early"),
        t(early_tap, "tap", start),
        t(7.1, "shot loading_full"),
        t(late_tap, "tap", start),
        t(9.5, "tap", PLAY_FIELD),
        t(29.0, "shot result_first"),
        t(29.5, "tap", L.result_retry()),
        t(31.0, "tap", PLAY_FIELD),
        t(51.0, "tap", L.result_select()),
        t(52.0, "shot select_after"),
        t(52.5, "tap", L.stage_back()),
        t(54.0, "shot title_again"),
        t(54.5, "quit"),
    ])
    scenes = r.report["scenes"]
    check(scenes == [1, 5, 4, 0, 2, 0, 2, 5, 1], "scene codes %s" % scenes)

    reports = r.calls_named("rankingReportScore")
    check(len(reports) == 2, "two runs stored: %s" % reports)
    first, second = (c["args"][0] for c in reports)
    check(first > 0, "an idle run on stage 1 covers some distance before the pit: %s" % reports)
    check(all(c["args"][1] == 1 for c in reports), "ranking reports name stage 1: %s" % reports)

    expect_in_order(r.calls, [
        ("setWindowSize", None), ("onSceneEnter", [1]), ("onSceneEnter", [5]),
        ("reportFlurryWithEvent", ["T_GAME_START"]), ("onSceneEnter", [4]), ("onSceneEnter", [0]),
        ("rankingReportScore", [first, 1]), ("onSceneEnter", [2]),
        ("reportFlurryWithGameCount", [1]), ("showInterstitialAdWithCount", [1]),
        ("reportFlurryWithEvent", ["E_RETRY_BUTTON"]), ("onSceneEnter", [0]),
        ("rankingReportScore", [second, 1]), ("onSceneEnter", [2]),
        ("reportFlurryWithGameCount", [2]), ("showInterstitialAdWithCount", [2]),
        ("onSceneEnter", [5]),
        ("reportFlurryWithEvent", ["E_TITLE_BUTTON"]), ("showInterstitialAdEveryTime", None),
        ("onSceneEnter", [1]),
    ], "flow")

    # The start button does nothing before the gauge is full: the game scene comes only after
    # the second press.
    game_at = r.scene_frames(0)[0]
    check(game_at >= int(late_tap * FPS), "the game scene came at frame %d, before the press at %.1f s"
          % (game_at, late_tap))
    # Retry starts the game scene at once: no loading screen between the button and the scene.
    retry = r.calls_named("reportFlurryWithEvent", ["E_RETRY_BUTTON"])[0]
    after = [c for c in r.calls if c["frame"] >= retry["frame"]]
    next_scene = next(c for c in after if c["name"] == "onSceneEnter")
    check(next_scene["args"] == [0] and next_scene["frame"] - retry["frame"] <= 2,
          "retry went to %s at frame %d (button at %d)" % (next_scene["args"], next_scene["frame"], retry["frame"]))

    best = r.report["best_scores"]["1"]
    check(best[0] >= best[1] >= best[2] and best[0] // 100 == max(first, second),
          "stage 1 best %s against runs %d%%, %d%%" % (best, first, second))
    check(r.report["best_scores"]["2"] == [0, 0, 0], "stage 2 was not played: %s" % r.report["best_scores"])

    # Pixels. The title logo covers the sky at its place.
    title = r.shot("title")
    check(not is_sky_blue(region_mean(title, L, L.title_logo())), "no logo over the sky on the title")
    check(not is_sky_blue(region_mean(r.shot("title_again"), L, L.title_logo())), "back on the title: no logo")
    # The stage select's cream panel at its centre (between the buttons' column and the back button
    # the panel itself shows).
    sel = r.shot("select_empty")
    panel = region_mean(sel, L, (L.w / 2, (L.stage_button(3)[1] + L.stage_back()[1]) / 2), 3)
    check(min(panel) > 190, "stage select panel colour %s" % (panel,))
    # The loading screen's start button is greyed until the gauge is full.
    early = region_mean(r.shot("loading_early"), L, start, 6)
    full = region_mean(r.shot("loading_full"), L, start, 6)
    check(brightness(full) > brightness(early) + 20, "start button %s before and %s after the gauge" % (early, full))
    # The result screen's logo stands out from the background behind it.
    res = r.shot("result_first")
    logo = region_pixels(res, L, L.result_logo(), 60, 8)
    # Its letters are light grey-blue, with dark outlines, over the blue and violet rays.
    check(sum(1 for p in logo if min(p) > 140) > len(logo) // 5, "no light logo letters on the result screen")
    # The best label of stage 1 shows the new best; stage 2's is the same 0 % as before.
    def label(img, n):
        return region_pixels(img, L, L.stage_best_label(n), 14, 8)
    after = r.shot("select_after")
    check(label(sel, 1) != label(after, 1), "stage 1's best label did not change after a run")
    check(label(sel, 2) == label(after, 2), "stage 2's best label changed without a run")


def case_badge(ctx):
    """The new-record badge: shown after a first run that covers ground; not shown after a run that
    only equals the best, though the celebration (review request) still comes. Title leaves."""
    L = ctx.layout
    r = Run(ctx, "badge", [
        t(1.0, "tap", PLAY_FIELD),
        t(19.0, "shot first"),
        t(19.5, "tap", L.result_retry()),
        t(21.0, "tap", PLAY_FIELD),
        t(39.0, "shot equal"),
        t(39.5, "tap", L.result_title()),
        t(41.0, "quit"),
    ], stage=1)
    check(r.report["scenes"] == [0, 2, 0, 2, 1], "scene codes %s" % r.report["scenes"])
    s1, s2 = (c["args"][0] for c in r.calls_named("rankingReportScore"))
    best = r.report["best_scores"]["1"]
    check(s1 > 0 and best[0] == best[1] and best[2] == 0,
          "two idle runs of stage 1 reach the same distance: best %s" % best)
    check(len(r.calls_named("showReviewPopup")) == 2, "a review request after both runs: %s"
          % [c["name"] for c in r.calls])
    shown = red_badge_pixels(r.shot("first"), L)
    hidden = red_badge_pixels(r.shot("equal"), L)
    check(shown > 300, "the badge is missing after the first run (%d red pixels)" % shown)
    check(hidden < 30, "the badge shows after a run that only equals the best (%d red pixels)" % hidden)
    expect_in_order(r.calls, [("onSceneEnter", [2]), ("reportFlurryWithEvent", ["E_TITLE_BUTTON"]),
                              ("showInterstitialAdEveryTime", None), ("onSceneEnter", [1])], "badge")


def idle_run_end(ctx, name, extra):
    """The frame at which the result screen of a stage-1 run started at 1.0 s comes up."""
    lines = [t(1.0, "tap", PLAY_FIELD)] + extra + [t(30.0, "quit")]
    r = Run(ctx, name, sorted(lines, key=lambda l: float(l.split()[1])), stage=1)
    frames = r.scene_frames(2)
    check(len(frames) == 1, "%s: one result screen, scenes %s" % (name, r.report["scenes"]))
    return r, frames[0]


def case_pause(ctx):
    """Pausing mid-run dims the game and freezes it; continue picks the run up where it was."""
    L = ctx.layout
    base, base_end = idle_run_end(ctx, "pause_base", [])
    r, end = idle_run_end(ctx, "pause", [
        t(4.0, "shot before"),
        t(4.1, "tap", L.pause_button()),
        t(4.5, "shot paused"),
        t(5.5, "shot paused_later"),
        t(6.0, "tap", L.pause_continue()),
    ])
    check(r.report["scenes"] == [0, 4, 0, 2], "scene codes %s" % r.report["scenes"])
    paused_frames = int((6.0 - 4.1) * FPS)
    check(abs((end - base_end) - paused_frames) <= 3, "the run ended %d frames later than without the pause, "
          "not about %d" % (end - base_end, paused_frames))
    check(r.report["score"] == base.report["score"], "pausing changed the score: %d against %d"
          % (r.report["score"], base.report["score"]))
    before, paused, later = r.shot("before"), r.shot("paused"), r.shot("paused_later")
    sky = (L.w / 2, L.h * 0.6)
    check(brightness(region_mean(paused, L, sky, 20)) < 0.75 * brightness(region_mean(before, L, sky, 20)),
          "the pause screen does not dim the game")
    # Frozen: the whole field under the overlay is the same a second later.
    check(paused.crop((0, 0, paused.width, paused.height // 2)).tobytes()
          == later.crop((0, 0, later.width, later.height // 2)).tobytes(), "the game moved while paused")


def case_background(ctx):
    """Going to the background before the run starts pauses nothing; during the run it opens the
    pause screen, which is still there after coming back, until continue."""
    L = ctx.layout
    _, base_end = idle_run_end(ctx, "background_base", [])
    r, end = idle_run_end(ctx, "background", [
        t(0.3, "background"),
        t(0.5, "foreground"),
        t(4.0, "shot before"),
        t(4.1, "background"),
        t(5.0, "foreground"),
        t(5.5, "shot back"),
        t(6.5, "shot back_later"),
        t(7.0, "tap", L.pause_continue()),
    ])
    check(r.report["scenes"] == [0, 4, 0, 2], "scene codes %s" % r.report["scenes"])
    check(r.scene_frames(4)[0] <= int(4.1 * FPS) + 1, "the pause screen came at frame %d" % r.scene_frames(4)[0])
    before, back, later = r.shot("before"), r.shot("back"), r.shot("back_later")
    sky = (L.w / 2, L.h * 0.6)
    check(brightness(region_mean(back, L, sky, 20)) < 0.75 * brightness(region_mean(before, L, sky, 20)),
          "no pause screen over the game after coming back")
    check(back.crop((0, 0, back.width, back.height // 2)).tobytes()
          == later.crop((0, 0, later.width, later.height // 2)).tobytes(), "the game runs on after coming back")
    # The frame counter stands still while in the background (the frame loop is stopped), so the
    # run ends later than the plain run by the frames between foreground and continue, less the
    # frames spent in the background before the start.
    late = int((7.0 - 5.0) * FPS) - int((0.5 - 0.3) * FPS)
    check(abs((end - base_end) - late) <= 3, "the run ended %d frames later than without going away, not %d"
          % (end - base_end, late))


CASES = {"flow": case_flow, "badge": case_badge, "pause": case_pause, "background": case_background}


class Context:
    def __init__(self, morvek, assets, work):
        self.morvek, self.work = morvek, work
        self.layout = Layout(assets)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--morvek", required=True)
    p.add_argument("--assets", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("case", choices=sorted(CASES))
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    try:
        CASES[a.case](Context(a.morvek, a.assets, a.work))
    except Failure as e:
        print("e2e %s: FAILED: %s\n(shots and reports in %s)" % (a.case, e, a.work))
        return 1
    print("e2e %s: passed" % a.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
