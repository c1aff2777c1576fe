#!/usr/bin/env python3
"""Replays the shipped levels' solutions with every event shifted later.

A solution must hold when the fluid starts from another state: replaying it
with all its events (the closing "quit" too) a few frames later does that.
For each solution and each shift this runs the built program headless with
the fixed step, as the "levels" tests do, and prints per level the outcomes
seen, whether each is the recorded one, and the thinnest margins over the
runs:

    goal +N      fewest goal particles past the count needed (a goal that
                 ends "21 of 20" is +1)
    verdict F    latest frame the verdict came (and how many runs lost
                 first, where some did: a lost level can start again)
    last F       latest frame the outcome changed (a goal item filled after
                 the win counts), with the quit frame it must come before
    after win N  most frames between the win and a goal item filled after
                 it: the level shows its result a few seconds after the win
                 (195 frames, 255 in the second storyline), and what fills
                 later is lost; the goal's count stops there too, so a small
                 "goal +N" after a win may only be a slow stream
    unfilled     the fullest goal item left unfilled, where one was

    tools/levelpacks/replay_shifted.py [-j JOBS] [--shifts 0-7] [--ondrel PATH]
                                       [--zorrit] [-v] [LEVEL ...]

With no LEVEL every solution in tests/levels/solutions/ is replayed. With
--zorrit the sibling game's are, from tests/levels/zorrit/, by the `zorrit`
program (--ondrel then names that program); its levels print no goal
particles, so their margins are the verdict, the last change and the stars
filled after the win. The
exit status is 1 when any run ends with another outcome than the recorded
one (or prints none), 0 otherwise. Replays are CPU-heavy; on a shared
machine run it niced and pinned, e.g.

    taskset -c 3-7 nice -n 10 tools/levelpacks/replay_shifted.py -j 5
"""

import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EVENT = re.compile(r"^(\d+)(\s.*)$")


def parse_shifts(text):
    """"0-7", "3" or "0,2,5" as a sorted list of shifts."""
    shifts = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        low = int(low)
        high = int(high) if high else low
        if low < 0 or high < low:
            raise argparse.ArgumentTypeError("bad shift range: " + part)
        shifts.update(range(low, high + 1))
    return sorted(shifts)


def shifted(script, shift):
    """The script with every timed line `shift` frames later; its quit frame."""
    lines = []
    quit_frame = None
    for line in script.splitlines():
        match = EVENT.match(line)
        if match:
            frame = int(match.group(1)) + shift
            line = "%d%s" % (frame, match.group(2))
            if match.group(2).split()[0] == "quit":
                quit_frame = frame
        lines.append(line)
    return "\n".join(lines) + "\n", quit_frame


def recorded_outcome(script):
    for line in script.splitlines():
        if line.startswith("# outcome: "):
            return line[len("# outcome: "):].strip()
    return None


class Run:
    """One replay of one level at one shift, read from the program's output."""

    def __init__(self, name, shift, quit_frame):
        self.name = name
        self.shift = shift
        self.quit_frame = quit_frame
        self.outcome = None
        self.verdict_frame = None
        self.verdict = None
        self.last_frame = None
        self.goal_margin = None
        self.goals = ""
        self.unfilled = ""
        self.fullest_unfilled = None  # (count, needed)
        self.error = ""

    def read(self, output):
        at = re.compile(r"^level %s at frame (\d+): (\w+)" % re.escape(self.name))
        goals = re.compile(r"^level %s goals: (.*) particles; unfilled: (.*)$" % re.escape(self.name))
        final = "level %s: " % self.name
        for line in output.splitlines():
            match = at.match(line)
            if match:
                frame = int(match.group(1))
                self.last_frame = frame
                if match.group(2) != "undecided" and self.verdict_frame is None:
                    self.verdict_frame = frame
                    self.verdict = match.group(2)
                continue
            match = goals.match(line)
            if match:
                self.goals, self.unfilled = match.group(1), match.group(2)
                fills = re.findall(r"(\d+) of (\d+)", self.goals)
                if fills:
                    self.goal_margin = min(int(have) - int(need) for have, need in fills)
                items = [(int(have), int(need)) for have, need in re.findall(r"(\d+) of (\d+)", self.unfilled)]
                if items:
                    self.fullest_unfilled = max(items, key=lambda item: item[0] / max(item[1], 1))
                continue
            if line.startswith(final):
                self.outcome = line[len(final):].strip()

    def describe(self):
        text = "shift %d: %s" % (self.shift, self.outcome or "(no outcome: %s)" % self.error)
        if self.verdict_frame is not None:
            text += "; %s at %d" % (self.verdict, self.verdict_frame)
        if self.last_frame is not None:
            text += ", last change at %d of %d" % (self.last_frame, self.quit_frame)
        if self.goals:
            text += "; goals %s; unfilled %s" % (self.goals, self.unfilled)
        return text


def replay(args, name, shift):
    with open(os.path.join(args.solutions, name + ".txt")) as source:
        script, quit_frame = shifted(source.read(), shift)
    run = Run(name, shift, quit_frame)
    with tempfile.TemporaryDirectory(prefix="replay-%s-%d-" % (name, shift)) as folder:
        path = os.path.join(folder, "solution.txt")
        with open(path, "w") as out:
            out.write(script)
        data = os.path.join(folder, "data")
        os.mkdir(data)
        # The program's own content folders (the shipped content and what
        # its build made) unless a whole one was named.
        command = [args.ondrel, "--device", "phone", "--headless", "--fixed-step"] + args.fill + (
            ["--content", args.content] if args.content_named else []) + [
            "--data-dir", data, "--level",
            os.path.join(args.content, args.levels_folder, name + ".png"), "--script", path]
        environment = dict(os.environ)
        if args.jobs > 1:
            # Side by side runs: one rasterizer thread each instead of a
            # pool per run fighting for the same cores.
            environment.setdefault("LP_NUM_THREADS", "0")
        try:
            result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment,
                                    timeout=args.timeout, text=True, errors="replace")
            run.read(result.stdout)
            if run.outcome is None:
                run.error = "exit status %d" % result.returncode
        except subprocess.TimeoutExpired:
            run.error = "no end after %d s" % args.timeout
    return run


def summary(name, expected, runs):
    """Lines for one level; whether every run matched the recorded outcome."""
    counts = collections.Counter(run.outcome or "(none)" for run in runs)
    held = all(run.outcome == expected for run in runs)
    seen = "; ".join("%s x%d" % (outcome, count) for outcome, count in counts.most_common())
    lines = ["%-16s %s %d/%d  %s" % (name, "ok  " if held else "DIFF", sum(run.outcome == expected for run in runs),
                                      len(runs), seen)]
    margins = []
    with_goal = [run for run in runs if run.goal_margin is not None]
    if with_goal:
        thin = min(with_goal, key=lambda run: run.goal_margin)
        margins.append("goal %+d (shift %d)" % (thin.goal_margin, thin.shift))
    with_verdict = [run for run in runs if run.verdict_frame is not None]
    if with_verdict:
        late = max(with_verdict, key=lambda run: run.verdict_frame)
        margins.append("verdict %d (shift %d)" % (late.verdict_frame, late.shift))
        lost = [run for run in with_verdict if run.verdict != "won"]
        if lost:
            margins.append("%s first in %d run(s)" % (lost[0].verdict, len(lost)))
    with_last = [run for run in runs if run.last_frame is not None and run.quit_frame]
    if with_last:
        late = min(with_last, key=lambda run: run.quit_frame - run.last_frame)
        margins.append("last %d of %d (shift %d)" % (late.last_frame, late.quit_frame, late.shift))
    after = [run for run in with_verdict if run.verdict == "won" and run.last_frame > run.verdict_frame]
    if after:
        late = max(after, key=lambda run: run.last_frame - run.verdict_frame)
        margins.append("after win %d (shift %d)" % (late.last_frame - late.verdict_frame, late.shift))
    with_unfilled = [run for run in runs if run.fullest_unfilled]
    if with_unfilled:
        full = max(with_unfilled, key=lambda run: run.fullest_unfilled[0] / max(run.fullest_unfilled[1], 1))
        margins.append("unfilled %d of %d (shift %d)" % (full.fullest_unfilled + (full.shift,)))
    lines.append("%-16s      %s" % ("", "; ".join(margins) if margins else "(no margins printed)"))
    return lines, held


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("levels", nargs="*", metavar="LEVEL", help="solution names (default: all)")
    parser.add_argument("-j", "--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="runs side by side (default: the cores this process may use)")
    parser.add_argument("-s", "--shifts", type=parse_shifts, default=parse_shifts("0-7"),
                        help="frames to shift by: 0-7 (default), 3 or 0,2,5")
    parser.add_argument("--zorrit", action="store_true", help="the sibling game's solutions and program")
    parser.add_argument("--ondrel", default=None, help="the built program (default build/ondrel, build/zorrit)")
    parser.add_argument("--content", default=None,
                        help="a whole content folder, with what the build makes (default: the program's own)")
    parser.add_argument("--solutions", default=None,
                        help="the solutions folder (default tests/levels/solutions, tests/levels/zorrit)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds one run may take")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every run")
    args = parser.parse_args()
    game = "zorrit" if args.zorrit else "ondrel"
    args.ondrel = os.path.abspath(args.ondrel or os.path.join(ROOT, "build", game))
    if args.solutions is None:
        args.solutions = os.path.join(ROOT, "tests", "levels", "zorrit" if args.zorrit else "solutions")
    args.levels_folder = os.path.join("Zorrit", "Levels") if args.zorrit else "Levels"
    args.content_named = args.content is not None
    args.content = os.path.abspath(args.content or os.path.join(ROOT, "content"))

    names = args.levels or sorted(entry[:-4] for entry in os.listdir(args.solutions) if entry.endswith(".txt"))
    expected = {}
    for name in names:
        path = os.path.join(args.solutions, name + ".txt")
        if not os.path.isfile(path):
            parser.error("no solution " + path)
        with open(path) as source:
            expected[name] = recorded_outcome(source.read())
    if not os.access(args.ondrel, os.X_OK):
        parser.error("no program at %s (build the %s target, or name it with --ondrel)" % (args.ondrel, game))
    # Only the outcome counts: like the "levels" tests, let the program fill
    # the pixels of one frame a second where it can (older builds cannot).
    usage = subprocess.run([args.ondrel, "--help"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                           errors="replace").stdout
    args.fill = ["--fill-every", "60"] if "--fill-every" in usage else []

    jobs = [(name, shift) for name in names for shift in args.shifts]
    runs = collections.defaultdict(list)
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {name: [pool.submit(replay, args, name, shift) for shift in args.shifts] for name in names}
        for name in names:
            for future in futures[name]:
                runs[name].append(future.result())
            lines, held = summary(name, expected[name], runs[name])
            print("\n".join(lines))
            if args.verbose:
                for run in runs[name]:
                    print("%-16s      %s" % ("", run.describe()))
            if not held:
                failed += [(name, run) for run in runs[name] if run.outcome != expected[name]]
            sys.stdout.flush()

    print("%d runs of %d solutions (shifts %s): %d differ from the recorded outcome" %
          (len(jobs), len(names), ",".join(map(str, args.shifts)), len(failed)))
    for name, run in failed:
        print("  %s (recorded: %s) %s" % (name, expected[name], run.describe()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
