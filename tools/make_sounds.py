#!/usr/bin/env python3
"""Makes the shipped sound effects and music loops under content/Audio/.

Every sound is synthesised here (sine tones, chirps, filtered noise), so the
files are our own and anyone can make them again:

    python3 tools/make_sounds.py

The output is the same bit for bit on every run. The sound list that names
these files, content/Audio/sounds.xml, is written by hand.
"""

import math
import os
import struct
import wave

RATE = 16000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Audio")


class Noise:
    """A small linear congruential generator: the same noise on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def envelope(i, count, attack=0.005, release=0.03):
    """Short fade in and out so that no sound starts or ends with a click."""
    t = i / RATE
    left = (count - i) / RATE
    return min(1.0, t / attack, left / release)


def tone(seconds, start_hz, end_hz=None, level=0.5, harmonics=(1.0,)):
    end_hz = start_hz if end_hz is None else end_hz
    count = int(seconds * RATE)
    phase = 0.0
    out = []
    for i in range(count):
        hz = start_hz + (end_hz - start_hz) * i / count
        phase += 2 * math.pi * hz / RATE
        v = sum(a * math.sin(phase * (n + 1)) for n, a in enumerate(harmonics)) / sum(harmonics)
        out.append(level * v * envelope(i, count))
    return out


def burst(seconds, level=0.6, smooth=0.0, decay=8.0, seed=1):
    """Noise that dies away; `smooth` (0..1) darkens it."""
    noise = Noise(seed)
    count = int(seconds * RATE)
    last = 0.0
    out = []
    for i in range(count):
        last = last * smooth + noise.next() * (1.0 - smooth)
        out.append(level * last * math.exp(-decay * i / RATE) * envelope(i, count, release=0.01))
    return out


def mix(*parts):
    count = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(count)]


def melody(notes, beat, level=0.35):
    """A loop of notes (Hz, beats; 0 Hz rests) with a soft organ voice."""
    out = []
    for hz, beats in notes:
        seconds = beat * beats
        if hz == 0:
            out.extend([0.0] * int(seconds * RATE))
        else:
            out.extend(tone(seconds, hz, level=level, harmonics=(1.0, 0.4, 0.15)))
    return out


def write(name, samples, bits=16):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(bits // 8)
        out.setframerate(RATE)
        if bits == 8:
            data = bytes(max(0, min(255, int(round(v * 127)) + 128)) for v in samples)
        else:
            data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
        out.writeframes(data)


C4, D4, E4, G4, A4, C5, D5, E5 = 261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25
G5, A5 = 783.99, 880.00


def bell(hz, seconds=0.45, level=0.4):
    """A struck note that dies away: the menus' badge notes."""
    count = int(seconds * RATE)
    return [v * math.exp(-6.0 * i / RATE) for i, v in enumerate(tone(seconds, hz, level=level, harmonics=(1.0, 0.5, 0.2)))][:count]


def main():
    write("dig_tap.wav", mix(burst(0.09, level=0.5, smooth=0.7, decay=30, seed=3), tone(0.06, 140, 90, 0.3)))
    write("button_down.wav", tone(0.05, 1200, 900, 0.35))
    write("button_up.wav", tone(0.05, 900, 1200, 0.3))
    write("error_buzz.wav", mix(tone(0.25, 220, 180, 0.3, harmonics=(1.0, 0.5, 0.3)), tone(0.25, 233, 190, 0.2)))
    write("goal_drop.wav", tone(0.12, 660, 990, 0.35, harmonics=(1.0, 0.3)))
    write("bomb_fuse.wav", burst(0.4, level=0.25, smooth=0.0, decay=2, seed=7))
    write("bomb_explode.wav", mix(burst(0.7, level=0.8, smooth=0.85, decay=6, seed=11), tone(0.4, 90, 40, 0.5)))
    # The five notes of the completion badges (the hidden tunes are played on them).
    for n, hz in enumerate((C5, D5, E5, G5, A5)):
        write("note_%d.wav" % n, bell(hz))
    write("wheel_tick.wav", mix(burst(0.03, level=0.3, smooth=0.2, decay=80, seed=5), tone(0.02, 2400, 2000, 0.15)))
    write("Music/title_loop.wav", melody([(C4, 1), (E4, 1), (G4, 1), (E4, 1), (D4, 1), (G4, 1), (C5, 2)], 0.25), bits=8)
    write("Music/level_loop.wav", melody([(A4, 1), (0, 1), (E5, 1), (D5, 1), (C5, 2), (A4, 2)], 0.25), bits=8)


if __name__ == "__main__":
    main()
