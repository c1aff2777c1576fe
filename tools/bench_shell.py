#!/usr/bin/env python3
"""Measures the ondrel program headless: the time from starting the process
to its first drawn frame (median of several runs), and its peak memory (RSS)
over a run of 600 frames.

    tools/bench_shell.py [--program build/ondrel] [--runs 9] [--device phone-hd ...]

Each run uses a fresh, empty data folder (a first start). The figures are
printed as a small table; nothing is written anywhere else.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def first_frame_ms(program, device):
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, KESTOVAR_REPORT_FIRST_FRAME="1")
        started = time.monotonic()
        process = subprocess.Popen(
            [program, "--headless", "--fixed-step", "--frames", "2", "--device", device, "--data-dir", data],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        seen = None
        for line in process.stdout:
            if line.startswith("first frame drawn"):
                seen = time.monotonic()
        process.wait()
        if seen is None or process.returncode != 0:
            sys.exit(f"bench_shell: {program} did not report a first frame (exit {process.returncode})")
        return (seen - started) * 1000.0


def peak_rss_mb(program, device, frames):
    with tempfile.TemporaryDirectory() as data:
        pid = os.fork()
        if pid == 0:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.dup2(devnull, 2)
            os.execv(program, [program, "--headless", "--fixed-step", "--frames", str(frames), "--device", device,
                               "--data-dir", data])
        _, status, usage = os.wait4(pid, 0)
        if status != 0:
            sys.exit(f"bench_shell: {program} failed (status {status})")
        return usage.ru_maxrss / 1024.0  # kilobytes on Linux


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "ondrel"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--device", action="append", default=None)
    args = parser.parse_args()
    devices = args.device or ["phone-hd", "tablet-hd"]

    print(f"{'device':<12} {'first frame (median ms)':>24} {'min..max ms':>16} "
          f"{'peak RSS after ' + str(args.frames) + ' frames (MB)':>36}")
    for device in devices:
        times = [first_frame_ms(args.program, device) for _ in range(args.runs)]
        rss = peak_rss_mb(args.program, device, args.frames)
        print(f"{device:<12} {statistics.median(times):>24.1f} "
              f"{min(times):>7.1f}..{max(times):<7.1f} {rss:>36.1f}")


if __name__ == "__main__":
    main()
