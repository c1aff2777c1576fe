#!/usr/bin/env python3
"""Measures the ondrel program headless: the time from starting the process
to its first drawn frame and to the title menu taking input (the end of the
title screen's boot chain; median of several runs, with that frame's number),
and its peak memory (RSS) over a run of 600 frames.

    tools/bench_shell.py [--program build/ondrel] [--runs 9] [--device phone-hd ...]

The first frame is timed on a fresh, empty data folder (a first start). The
title menu is timed on the start of a player whose age is stored, since a
first start waits on the age gate for the player; the data folder is made
once per device by a first start and copied for each run. The figures are
printed as a small table; nothing is written anywhere else.
"""

import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_program import first_frame_ms, headless, peak_rss_mb, time_to_line  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "bench_shell"


def returning_player(program, device, folder):
    """A data folder as a first start leaves it, with the player's age stored."""
    subprocess.run(headless(program, device, 2, folder),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    database = sqlite3.connect(os.path.join(folder, "Library", "ondrel-Lite.db"))
    with database:
        database.execute("UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'")
    database.close()


def title_interactive(program, device, prepared):
    """Milliseconds from the process start to the title menu taking input, and that frame's number."""
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "data")
        shutil.copytree(prepared, data)
        ms, line = time_to_line(NAME, program, device, 400, data, "title menu interactive at frame", "the title menu")
        return ms, int(line.split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "ondrel"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--device", action="append", default=None)
    args = parser.parse_args()
    devices = args.device or ["phone-hd", "tablet-hd"]

    print(f"{'device':<12} {'first frame (median ms)':>24} {'min..max ms':>16} "
          f"{'title menu (median ms)':>23} {'min..max ms':>16} {'at frame':>9} "
          f"{'peak RSS after ' + str(args.frames) + ' frames (MB)':>36}")
    for device in devices:
        times = [first_frame_ms(NAME, args.program, device) for _ in range(args.runs)]
        with tempfile.TemporaryDirectory() as prepared:
            returning_player(args.program, device, prepared)
            menus = [title_interactive(args.program, device, prepared) for _ in range(args.runs)]
        menu_times = [ms for ms, _ in menus]
        frames = sorted({frame for _, frame in menus})
        rss = peak_rss_mb(NAME, args.program, device, args.frames)
        print(f"{device:<12} {statistics.median(times):>24.1f} "
              f"{min(times):>7.1f}..{max(times):<7.1f} "
              f"{statistics.median(menu_times):>23.1f} {min(menu_times):>7.1f}..{max(menu_times):<7.1f} "
              f"{'/'.join(str(f) for f in frames):>9} {rss:>36.1f}")


if __name__ == "__main__":
    main()
