#!/usr/bin/env python3
"""Measures the zorrit program headless: the time from starting the process
to its first drawn frame on a fresh data folder (median of several runs; the
goal is under 0.5 s), and its peak memory (RSS) over a run of 600 frames
(the goal is under 150 MB).

    tools/bench_zorrit.py [--program build/zorrit] [--runs 9] [--device phone-hd ...]

The figures are printed as a small table, each with its goal; nothing is
written anywhere else.
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_program import first_frame_ms, peak_rss_mb  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "bench_zorrit"
FIRST_FRAME_GOAL_MS = 500.0
PEAK_RSS_GOAL_MB = 150.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "zorrit"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--device", action="append", default=None)
    args = parser.parse_args()
    devices = args.device or ["phone-hd", "tablet-hd"]

    print(f"{'device':<12} {'first frame (median ms)':>24} {'min..max ms':>16} {'goal':>6} "
          f"{'peak RSS after ' + str(args.frames) + ' frames (MB)':>36} {'goal':>6}")
    for device in devices:
        times = [first_frame_ms(NAME, args.program, device) for _ in range(args.runs)]
        rss = peak_rss_mb(NAME, args.program, device, args.frames)
        median = statistics.median(times)
        print(f"{device:<12} {median:>24.1f} {min(times):>7.1f}..{max(times):<7.1f} "
              f"{'met' if median < FIRST_FRAME_GOAL_MS else 'MISSED':>6} {rss:>36.1f} "
              f"{'met' if rss < PEAK_RSS_GOAL_MB else 'MISSED':>6}")


if __name__ == "__main__":
    main()
