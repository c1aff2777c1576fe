"""What the benchmarks of the game programs share: a headless run of a program
on a data folder, timed from the process start to a line it prints, and its
peak memory (RSS) over a run.

Used by tools/bench_shell.py and tools/bench_zorrit.py; `name` is the calling
script's name, for its error messages.
"""

import os
import subprocess
import sys
import tempfile
import time


def headless(program, device, frames, data):
    """The command line of a headless, fixed-step run of `frames` frames."""
    return [program, "--headless", "--fixed-step", "--frames", str(frames), "--device", device, "--data-dir", data]


def time_to_line(name, program, device, frames, data, prefix, what):
    """Milliseconds from the process start to its first line that starts with
    `prefix`, and that line; exits with `what` in the message when the run
    prints none or fails."""
    env = dict(os.environ, KESTOVAR_REPORT_FIRST_FRAME="1")
    started = time.monotonic()
    process = subprocess.Popen(headless(program, device, frames, data),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    seen = None
    found = None
    for line in process.stdout:
        if seen is None and line.startswith(prefix):
            seen = time.monotonic()
            found = line
    process.wait()
    if seen is None or process.returncode != 0:
        sys.exit(f"{name}: {program} did not report {what} (exit {process.returncode})")
    return (seen - started) * 1000.0, found


def first_frame_ms(name, program, device):
    """Milliseconds from the process start to its first drawn frame, on a fresh data folder."""
    with tempfile.TemporaryDirectory() as data:
        ms, _ = time_to_line(name, program, device, 2, data, "first frame drawn", "a first frame")
        return ms


def peak_rss_mb(name, program, device, frames):
    """The peak RSS in MB of a run of `frames` frames on a fresh data folder."""
    with tempfile.TemporaryDirectory() as data:
        pid = os.fork()
        if pid == 0:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.dup2(devnull, 2)
            os.execv(program, headless(program, device, frames, data))
        _, status, usage = os.wait4(pid, 0)
        if status != 0:
            sys.exit(f"{name}: {program} failed (status {status})")
        return usage.ru_maxrss / 1024.0  # kilobytes on Linux
