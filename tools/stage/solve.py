#!/usr/bin/env python3
"""Finds a tap script that clears a stage by searching on the deterministic headless game itself.

The game is the judge: every trial is a real run
(`morvek --headless --stage S --script ... --report ... --save-dir <fresh> --seed 1`), so a found
script replays exactly. The report's score is the progress (hundredths of a percent, 10000 at the
goal) reached when the run ended.

Search, one jump at a time, depth first:
  1. Run the taps found so far with nothing after them; the hero runs until it falls out of the
     world (the result screen follows RESULT_LAG frames later) or stands against a wall (the run
     goes on until the script quits; the frame where progress stopped is found by bisection).
  2. Try one more tap at every third frame of the WINDOW frames before that end (every frame
     when that finds nothing, then a window three times as long). Frames whose run gets
     furthest form intervals (the tap's feasible windows); the next tap is the middle frame of the
     widest interval, so the script keeps a margin on both sides.
  3. When no frame gets further, the previous tap is replaced by its next alternative (another
     interval), and so on back: the search is exhaustive over intervals, not over frames.
Ends with a full run that must score 10000 and reach the result screen after the ending plays
(the goal, the walk to the princess, gameEnd 4.5 s later, the result screen), then writes
assets/replays/stage<S>.script with a quit a few seconds after the result screen.

The stage is scaled to the screen's height, so the screen's shape changes the course: a script
holds for the frame size it was found at (--frame, default the program's own 540x960).

Usage: solve.py MORVEK STAGE [--out FILE] [--jobs 6] [--window 90] [--frame WxH]
       solve.py MORVEK STAGE --margins SCRIPT [--frame WxH]   (how far each tap may move, up to 4)
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FPS = 60
START_TAP_FRAME = 30      # the first tap (half a second in) starts the run
TAP_POINT = (160, 240)    # design points
MIN_GAP = 2               # frames between two taps (a tap releases one frame after its press)
TRIAL_HORIZON = 40 * FPS  # a trial quits this long after its last tap
RESULT_SCENE = 2          # onSceneEnter code of the result screen
QUIT_AFTER_RESULT = 3 * FPS
GOAL = 10000
COARSE_STEP = 3           # frames between the first tries of a jump's next tap


def script_text(taps, quit_frame, comment=True, frame=None):
    lines = ["# Taps that clear the stage, found on the headless game by tools/stage/solve.py.",
             "# Times in seconds (frame / 60); the first tap starts the run."] if comment else []
    if comment and frame:
        lines.append(f"# Played at a {frame} frame (--window {frame}): the stage is scaled to its height.")
    for f in [START_TAP_FRAME] + list(taps):
        lines.append(f"at {f / FPS:.6f} tap {TAP_POINT[0]} {TAP_POINT[1]}")
    lines.append(f"at {quit_frame / FPS:.6f} quit")
    return "\n".join(lines) + "\n"


class Game:
    """Runs trials; one scratch folder per trial keeps parallel runs and their saves apart."""

    def __init__(self, morvek, stage, jobs, frame=None):
        self.morvek, self.stage, self.jobs = morvek, stage, jobs
        self.frame_args = ["--window", frame] if frame else []
        self.work = tempfile.mkdtemp(prefix=f"morvek-solve{stage}-")
        self.count = 0
        self.cache = {}
        self.pool = ThreadPoolExecutor(max_workers=jobs)

    def run(self, taps, quit_frame):
        key = (tuple(taps), quit_frame)
        if key in self.cache:
            return self.cache[key]
        self.count += 1
        d = tempfile.mkdtemp(dir=self.work)
        try:
            script, report = os.path.join(d, "s.script"), os.path.join(d, "r.json")
            with open(script, "w") as f:
                f.write(script_text(taps, quit_frame, comment=False))
            subprocess.run([self.morvek, "--headless", *self.frame_args, "--stage", str(self.stage),
                            "--script", script,
                            "--report", report, "--save-dir", os.path.join(d, "save"), "--seed", "1"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=False)
            with open(report) as f:
                r = json.load(f)
        finally:
            shutil.rmtree(d, ignore_errors=True)
        result_frame = next((c["frame"] for c in r.get("host_calls", [])
                             if c["name"] == "onSceneEnter" and c["args"][:1] == [RESULT_SCENE]), None)
        out = (int(r.get("score", 0)), result_frame)
        self.cache[key] = out
        return out

    def run_many(self, jobs):
        return list(self.pool.map(lambda a: self.run(*a), jobs))


class Solver:
    def __init__(self, game, window, log):
        self.g, self.window, self.log = game, window, log
        self.result_lag = None

    def end_of(self, taps):
        """Score and the last frame where the hero still got further, for taps with none after."""
        last = taps[-1] if taps else START_TAP_FRAME
        quit_frame = last + TRIAL_HORIZON
        score, result = self.g.run(taps, quit_frame)
        if result is not None and self.result_lag is not None:
            return score, result - self.result_lag, True
        # Bisect for the first quit that already reports the final score.
        lo, hi = last, quit_frame if result is None else result
        while hi - lo > 1:
            mid = (lo + hi) // 2
            s, _ = self.g.run(taps, mid)
            if s >= score:
                hi = mid
            else:
                lo = mid
        if result is not None:
            self.result_lag = result - hi
            self.log(f"  the result screen comes {self.result_lag} frames after progress stops")
        return score, hi, result is not None

    def alternatives(self, taps, score, end, window, step=1):
        """Intervals of next-tap frames that get further than `score`, best first, as middles.
        With step > 1 only every step-th frame is tried: a middle is then within step/2 frames."""
        first = (taps[-1] if taps else START_TAP_FRAME) + MIN_GAP
        frames = list(range(end + 1, max(first, end - window) - 1, -step))[::-1]
        if not frames:
            return []
        results = self.g.run_many([(taps + [f], f + TRIAL_HORIZON) for f in frames])
        scores = [s for s, _ in results]
        intervals = []  # (score, length, middle frame)
        i = 0
        while i < len(frames):
            j = i
            while j + 1 < len(frames) and scores[j + 1] == scores[i]:
                j += 1
            if scores[i] > score:
                intervals.append((scores[i], j - i + 1, frames[(i + j) // 2]))
            i = j + 1
        # Further first; among equal progress the widest window; at most a few per level.
        intervals.sort(key=lambda t: (-t[0], -t[1]))
        return intervals[:4]

    def solve(self, max_trials):
        taps = []
        stack = []  # per chosen tap: its remaining alternatives
        best = (0, [])
        while self.g.count < max_trials:
            score, end, fell = self.end_of(taps)
            if score > best[0]:
                best = (score, list(taps))
            self.log(f"{len(taps)} taps, score {score} ({'fell' if fell else 'stopped'} at frame {end}),"
                     f" {self.g.count} trials")
            if score >= GOAL:
                return taps, score
            alts = self.alternatives(taps, score, end, self.window, COARSE_STEP)
            if not alts:  # a window narrower than the coarse step
                alts = self.alternatives(taps, score, end, self.window)
            if not alts:
                alts = self.alternatives(taps, score, end, 3 * self.window)
            if alts:
                s, width, f = alts[0]
                self.log(f"  tap at frame {f} (window {width} frames) -> {s}")
                stack.append(alts[1:])
                taps.append(f)
                continue
            # Dead end: back up to the latest tap that still has an alternative.
            while stack and not stack[-1]:
                stack.pop()
                taps.pop()
            if not stack:
                break
            s, width, f = stack[-1].pop(0)
            taps[-1] = f
            self.log(f"  back to tap {len(taps)}: frame {f} (window {width}) -> {s}")
        return best[1], best[0]


def read_script(path):
    """Tap frames after the start tap, and the quit frame, of a script this tool wrote."""
    taps, quit_frame = [], None
    for line in open(path):
        w = line.split()
        if len(w) >= 3 and w[0] == "at":
            f = round(float(w[1]) * FPS)
            if w[2] == "tap":
                taps.append(f)
            elif w[2] == "quit":
                quit_frame = f
    return taps[1:], quit_frame


def margins(game, path, reach, log):
    """For every tap, how many frames earlier and later it may come with the stage still cleared
    (the others unchanged), up to `reach`."""
    taps, quit_frame = read_script(path)
    jobs, where = [], []
    for i in range(len(taps)):
        for d in list(range(-reach, 0)) + list(range(1, reach + 1)):
            t = list(taps)
            t[i] += d
            jobs.append((t, quit_frame))
            where.append((i, d))
    ok = {}
    for (i, d), (score, result) in zip(where, game.run_many(jobs)):
        ok[(i, d)] = score == GOAL and result is not None
    worst = reach
    for i in range(len(taps)):
        early = next((k - 1 for k in range(1, reach + 1) if not ok[(i, -k)]), reach)
        late = next((k - 1 for k in range(1, reach + 1) if not ok[(i, k)]), reach)
        worst = min(worst, early, late)
        log(f"tap {i + 1} at frame {taps[i]}: -{early} / +{late} frames")
    log(f"smallest margin: {worst} frames")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("morvek")
    ap.add_argument("stage", type=int)
    ap.add_argument("--out")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--window", type=int, default=90, help="frames before the failure to try a tap in")
    ap.add_argument("--max-trials", type=int, default=60000)
    ap.add_argument("--frame", metavar="WxH", help="the frame size to play at (the program's default if not given)")
    ap.add_argument("--margins", metavar="SCRIPT", help="report how far each tap of SCRIPT may move instead")
    args = ap.parse_args()
    out = args.out or os.path.join(ROOT, "assets", "replays", f"stage{args.stage}.script")
    game = Game(os.path.abspath(args.morvek), args.stage, args.jobs, args.frame)

    def log(msg):
        print(f"[stage {args.stage}] {msg}", flush=True)

    if args.margins:
        try:
            margins(game, args.margins, 4, log)
        finally:
            shutil.rmtree(game.work, ignore_errors=True)
        return
    try:
        taps, score = Solver(game, args.window, log).solve(args.max_trials)
        if score < GOAL:
            sys.exit(f"stage {args.stage}: best run scored {score} with {len(taps)} taps")
        # The full run: the ending and the result screen must come, then the script quits.
        long_quit = taps[-1] + 120 * FPS
        score, result = game.run(taps, long_quit)
        if score != GOAL or result is None:
            sys.exit(f"stage {args.stage}: the clearing run scored {score}, result screen at {result}")
        quit_frame = result + QUIT_AFTER_RESULT
        score, result2 = game.run(taps, quit_frame)
        if score != GOAL or result2 != result:
            sys.exit(f"stage {args.stage}: the final script scored {score}")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w") as f:
            f.write(script_text(taps, quit_frame, frame=args.frame))
        log(f"wrote {out}: {len(taps)} taps, result screen at frame {result}, {game.count} trials")
    finally:
        shutil.rmtree(game.work, ignore_errors=True)


if __name__ == "__main__":
    main()
