#!/usr/bin/env python3
"""Makes the shipped sound effects and music loops under content/Audio/.

Every sound is synthesised here (sine tones, chirps, filtered noise), so the
files are our own and anyone can make them again:

    python3 tools/make_sounds.py [output folder, default content/Audio]

The output is the same bit for bit on every run. The sound list that names
these files, content/Audio/sounds.xml, is written by hand.
"""

import math
import os
import struct
import sys
import wave

RATE = 16000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Audio")
OUT = ROOT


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


def filtered_noise(seconds, level=0.5, low=0.0, high=0.0, seed=1, decay=0.0, release=0.03):
    """Noise through a one-pole low-pass (`low`, 0..1: darker) and high-pass
    (`high`, 0..1: thinner), optionally dying away."""
    noise = Noise(seed)
    count = int(seconds * RATE)
    lp = 0.0
    hp_in = 0.0
    hp = 0.0
    out = []
    for i in range(count):
        lp = lp * low + noise.next() * (1.0 - low)
        hp = (1.0 - 0.9 * high) * (hp + lp - hp_in)
        hp_in = lp
        v = hp if high > 0.0 else lp
        out.append(level * v * math.exp(-decay * i / RATE) * envelope(i, count, release=release))
    return out


def tremolo(samples, hz, depth=0.5):
    return [v * (1.0 - depth * 0.5 * (1.0 + math.sin(2 * math.pi * hz * i / RATE))) for i, v in enumerate(samples)]


def loopable(samples, fade=0.05):
    """Cross-fades the tail into the head, so the sound loops without a seam."""
    n = min(int(fade * RATE), len(samples) // 2)
    body = samples[: len(samples) - n]
    tail = samples[len(samples) - n:]
    for i in range(n):
        w = i / n
        body[i] = body[i] * w + tail[i] * (1.0 - w)
    return body


def gain(samples, factor):
    return [v * factor for v in samples]


def then(*parts, gap=0.0):
    """The parts one after another, with `gap` seconds of silence between."""
    out = []
    for n, part in enumerate(parts):
        if n:
            out.extend([0.0] * int(gap * RATE))
        out.extend(part)
    return out


def pluck(hz, seconds=0.25, level=0.4, decay=14.0):
    """A short plucked note."""
    return [v * math.exp(-decay * i / RATE) for i, v in enumerate(tone(seconds, hz, level=level, harmonics=(1.0, 0.6, 0.3, 0.1)))]


def arpeggio(notes, step, level=0.35, seconds=0.4):
    """Struck notes `step` seconds apart, each ringing `seconds`."""
    return mix(*[[0.0] * int(n * step * RATE) + bell(hz, seconds, level) for n, hz in enumerate(notes)])


def bubbles(seconds, rate, level=0.3, low_hz=300, high_hz=900, seed=5):
    """Rising blips at random times: water glugging, mud plopping."""
    noise = Noise(seed)
    count = int(seconds * RATE)
    out = [0.0] * count
    t = 0.0
    while True:
        t += (0.5 + 0.5 * (noise.next() + 1.0)) / rate
        start = int(t * RATE)
        if start >= count:
            break
        hz = low_hz + (high_hz - low_hz) * 0.5 * (noise.next() + 1.0)
        blip = tone(0.04, hz, hz * 1.6, level)
        for i, v in enumerate(blip):
            if start + i < count:
                out[start + i] += v
    return [v * envelope(i, count) for i, v in enumerate(out)]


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
    path = os.path.join(OUT, name)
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
F4, B4, F5, B5, C6, E6, G6 = 349.23, 493.88, 698.46, 987.77, 1046.50, 1318.51, 1567.98
A3, C3, E3, G3 = 220.00, 130.81, 164.81, 196.00


def bell(hz, seconds=0.45, level=0.4):
    """A struck note that dies away: the menus' badge notes."""
    count = int(seconds * RATE)
    return [v * math.exp(-6.0 * i / RATE) for i, v in enumerate(tone(seconds, hz, level=level, harmonics=(1.0, 0.5, 0.2)))][:count]


def world_sounds():
    """Level play: digging, fluids, goals and the objects."""
    write("dig_loop.wav", loopable(filtered_noise(0.6, 0.35, low=0.8, seed=21)))
    write("rock_scrape.wav", loopable(tremolo(filtered_noise(0.5, 0.4, low=0.3, high=0.6, seed=22), 23, 0.6)))
    write("pop.wav", tone(0.07, 700, 1300, 0.4, harmonics=(1.0, 0.2)))
    write("goal_squeak.wav", tone(0.15, 900, 1400, 0.3, harmonics=(1.0, 0.5, 0.25)))
    # A goal item spoiled by the wrong fluid (one per fluid type), and the
    # other wrong-move sounds of group 11.
    for fluid, hz in enumerate((330, 294, 220, 247, 196)):
        write("foul_%d.wav" % fluid, mix(tone(0.35, hz, hz * 0.8, 0.3, harmonics=(1.0, 0.5, 0.3)),
                                         tone(0.35, hz * 1.06, hz * 0.84, 0.2)))
    write("wrong_honk.wav", tone(0.3, 180, 150, 0.35, harmonics=(1.0, 0.7, 0.4, 0.2)))
    write("wrong_thud.wav", mix(tone(0.2, 120, 70, 0.45), filtered_noise(0.12, 0.3, low=0.9, seed=23, decay=20)))
    write("flow_loop.wav", loopable(bubbles(0.8, 18, 0.2, 400, 800, seed=24)))
    write("fill_glug.wav", mix(bubbles(0.35, 14, 0.3, 250, 500, seed=25), filtered_noise(0.35, 0.1, low=0.9, seed=26)))
    write("goal_fill.wav", tone(0.1, 520, 780, 0.3, harmonics=(1.0, 0.3)))
    # Algae growing, eaten and burning (loops).
    write("algae_grow.wav", loopable(bubbles(0.7, 10, 0.18, 200, 400, seed=27)))
    write("algae_eaten.wav", loopable(filtered_noise(0.5, 0.3, low=0.5, high=0.3, seed=28)))
    write("algae_burn.wav", loopable(mix(filtered_noise(0.6, 0.25, low=0.2, seed=29),
                                         bubbles(0.6, 25, 0.12, 1500, 2500, seed=30))))
    # Fluids meeting: mud, bad water, lava (loops).
    write("mix_mud.wav", loopable(bubbles(0.6, 12, 0.25, 120, 260, seed=31)))
    write("mix_bad.wav", loopable(mix(bubbles(0.6, 16, 0.2, 300, 600, seed=32), filtered_noise(0.6, 0.08, low=0.6, seed=33))))
    write("mix_lava.wav", loopable(filtered_noise(0.6, 0.35, low=0.1, high=0.5, seed=34)))
    # Spouts pouring, by fluid: steam, water, mud, bad water, lava (loops),
    # and the splash when one starts.
    pour = ((0.1, 0.7, 41), (0.75, 0.0, 42), (0.92, 0.0, 43), (0.8, 0.1, 44), (0.95, 0.0, 45))
    for fluid, (low, high, seed) in enumerate(pour):
        write("pour_%d.wav" % fluid, loopable(filtered_noise(0.6, 0.3, low=low, high=high, seed=seed)))
        hz = (900, 500, 250, 420, 180)[fluid]
        write("splash_%d.wav" % fluid, mix(filtered_noise(0.25, 0.4, low=low, high=high, seed=seed + 10, decay=14),
                                           tone(0.12, hz, hz * 0.6, 0.25)))
    write("spout_open.wav", tone(0.08, 300, 600, 0.3, harmonics=(1.0, 0.4)))
    write("spout_close.wav", tone(0.08, 600, 300, 0.3, harmonics=(1.0, 0.4)))
    write("spout_loop.wav", loopable(filtered_noise(0.5, 0.25, low=0.6, seed=46)))
    # Switches, motors, converters.
    write("switch_press.wav", mix(tone(0.06, 1800, 1500, 0.3), filtered_noise(0.04, 0.3, high=0.8, seed=47, decay=60)))
    write("switch_release.wav", mix(tone(0.06, 1500, 1800, 0.25), filtered_noise(0.04, 0.25, high=0.8, seed=48, decay=60)))
    write("motor_loop.wav", loopable(tremolo(tone(0.6, 90, level=0.3, harmonics=(1.0, 0.6, 0.4, 0.3)), 12, 0.4)))
    write("impact_thud.wav", mix(tone(0.18, 110, 60, 0.5), filtered_noise(0.15, 0.3, low=0.85, seed=49, decay=25)))
    write("platform_loop.wav", loopable(tremolo(tone(0.6, 70, level=0.3, harmonics=(1.0, 0.5, 0.5)), 8, 0.3)))
    write("converter_tap.wav", then(pluck(660, 0.1), pluck(990, 0.12)))
    write("converter_roll.wav", tremolo(filtered_noise(0.45, 0.35, low=0.5, high=0.2, seed=50), 30, 0.8))
    write("yswitch_left.wav", then(tone(0.05, 900, 700, 0.3), tone(0.05, 700, 500, 0.3)))
    write("yswitch_right.wav", then(tone(0.05, 500, 700, 0.3), tone(0.05, 700, 900, 0.3)))
    write("yswitch_loop.wav", loopable(filtered_noise(0.5, 0.2, low=0.7, seed=51)))
    write("steam_hiss.wav", loopable(filtered_noise(0.6, 0.25, low=0.0, high=0.9, seed=52)))
    # Balloons: let go, filling and steaming loops, and their bursts by size.
    write("balloon_detach.wav", tone(0.12, 400, 900, 0.3, harmonics=(1.0, 0.3)))
    write("balloon_fill.wav", loopable(bubbles(0.6, 20, 0.2, 350, 700, seed=53)))
    write("balloon_steam.wav", loopable(filtered_noise(0.5, 0.2, high=0.8, seed=54)))
    for size in range(3):
        write("balloon_pop_%d.wav" % size, mix(filtered_noise(0.12 + 0.06 * size, 0.6, low=0.3 + 0.2 * size, seed=55 + size,
                                                              decay=30 - 8 * size),
                                               tone(0.05, 1200 - 300 * size, 400, 0.3)))
        write("balloon_splash_%d.wav" % size, filtered_noise(0.25 + 0.15 * size, 0.4, low=0.8, seed=58 + size, decay=10 - 2 * size))
        write("balloon_steam_%d.wav" % size, filtered_noise(0.2 + 0.15 * size, 0.3, high=0.85, seed=61 + size, decay=8))
    # Fans and drains (loops).
    write("fan_loop.wav", loopable(tremolo(filtered_noise(0.6, 0.35, low=0.6, seed=64), 20, 0.5)))
    write("drain_loop.wav", loopable(mix(filtered_noise(0.6, 0.3, low=0.9, seed=65), bubbles(0.6, 10, 0.15, 150, 300, seed=66))))
    # The special goal items: the giant, the little one, the jumping one.
    write("mega_grow.wav", tone(0.5, 120, 240, 0.4, harmonics=(1.0, 0.6, 0.3)))
    write("mega_full.wav", arpeggio((C4, E4, G4, C5), 0.08, 0.35))
    write("baby_hello.wav", tone(0.15, 1400, 1800, 0.25, harmonics=(1.0, 0.3)))
    write("baby_giggle.wav", then(*[tone(0.06, hz, hz * 1.2, 0.25) for hz in (1300, 1500, 1700)], gap=0.03))
    write("teleport_out.wav", tone(0.3, 1600, 400, 0.3, harmonics=(1.0, 0.5)))
    write("teleport_in.wav", tone(0.3, 400, 1600, 0.3, harmonics=(1.0, 0.5)))
    write("vanish.wav", mix(tone(0.25, 2000, 3000, 0.2), filtered_noise(0.25, 0.2, high=0.9, seed=67, decay=12)))
    write("teleport_hum.wav", tremolo(tone(0.5, 600, 900, 0.25, harmonics=(1.0, 0.4)), 16, 0.6))
    write("poof.wav", filtered_noise(0.35, 0.5, low=0.7, seed=68, decay=10))
    write("dash.wav", mix(tone(0.18, 500, 1500, 0.25), filtered_noise(0.18, 0.2, high=0.7, seed=69, decay=15)))
    write("goal_note.wav", bell(880, 0.3, 0.3))
    write("mystery_reveal.wav", arpeggio((A4, C5, E5, A5), 0.06, 0.3, 0.5))
    write("mystery_found.wav", arpeggio((E5, G5, B5, E6), 0.07, 0.3, 0.6))
    # Drying mud: a burst of plops, a rising loop; dirty walls crumbling.
    write("plop_burst.wav", bubbles(0.5, 40, 0.3, 200, 500, seed=70))
    write("plop_loop.wav", loopable(bubbles(0.6, 10, 0.2, 200, 500, seed=71)))
    write("crumble.wav", mix(filtered_noise(0.6, 0.5, low=0.85, seed=72, decay=5), bubbles(0.6, 30, 0.15, 100, 250, seed=73)))


def menu_sounds():
    """Screens: the result popup, the selection screens, notices."""
    write("notice_chime.wav", arpeggio((G5, C6), 0.09, 0.3))
    write("curtain_swish.wav", filtered_noise(0.7, 0.35, low=0.6, high=0.3, seed=80, decay=3, release=0.2))
    write("curtain_swish_short.wav", filtered_noise(0.45, 0.35, low=0.5, high=0.3, seed=81, decay=5, release=0.15))
    write("curtain_swish_back.wav", filtered_noise(0.45, 0.35, low=0.65, high=0.3, seed=82, decay=5, release=0.15))
    write("dust_thump.wav", mix(tone(0.15, 150, 80, 0.4), filtered_noise(0.3, 0.25, low=0.8, seed=83, decay=12)))
    write("cheer_1.wav", arpeggio((C5, E5), 0.08, 0.3))
    write("cheer_2.wav", arpeggio((C5, E5, G5), 0.08, 0.3))
    write("cheer_3.wav", arpeggio((C5, E5, G5, C6), 0.08, 0.3))
    write("unwrap_0.wav", filtered_noise(0.35, 0.35, low=0.3, high=0.4, seed=84, decay=6))
    write("unwrap_1.wav", filtered_noise(0.35, 0.35, low=0.4, high=0.4, seed=85, decay=6))
    write("unwrap_2.wav", filtered_noise(0.35, 0.35, low=0.2, high=0.5, seed=86, decay=6))
    write("unlock.wav", mix(then(pluck(1800, 0.05), pluck(1400, 0.08), gap=0.04), arpeggio((G5, C6, E6), 0.07, 0.2)))
    write("present.wav", arpeggio((C5, G5, C6, E6, G6), 0.06, 0.25, 0.5))
    write("chest.wav", mix(tone(0.3, 200, 120, 0.35, harmonics=(1.0, 0.5, 0.3)), arpeggio((E5, G5, C6), 0.1, 0.25, 0.5)))


def mystery_show_sounds():
    """The mystery show: the duck's entrance and exit, the curtain and the box."""
    write("Duckies/DANI003.wav", arpeggio((C5, E5, G5), 0.07, 0.3, 0.4))  # the duck comes in
    write("Duckies/DANI019.wav", arpeggio((G5, E5, C5), 0.07, 0.3, 0.4))  # and takes its leave
    write("Duckies/DANI006.wav", filtered_noise(0.4, 0.3, low=0.7, high=0.2, seed=90, decay=5, release=0.1))  # roll
    write("Duckies/DANI007.wav", filtered_noise(0.6, 0.35, low=0.5, high=0.3, seed=91, decay=3, release=0.2))  # opens
    write("Duckies/DANI008.wav", filtered_noise(0.5, 0.35, low=0.65, high=0.3, seed=92, decay=4, release=0.15))
    write("Duckies/DANI011.wav", mix(tone(0.25, 300, 500, 0.3, harmonics=(1.0, 0.4)), arpeggio((E5, A5), 0.08, 0.2)))
    write("Duckies/DANI012.wav", mix(tone(0.3, 160, 110, 0.35), filtered_noise(0.3, 0.2, low=0.8, seed=93, decay=8)))
    write("Duckies/DANI013.wav", mix(tone(0.15, 120, 70, 0.4), filtered_noise(0.2, 0.25, low=0.85, seed=94, decay=14)))
    write("mystery_box_slide.wav", loopable(filtered_noise(0.8, 0.3, low=0.75, high=0.1, seed=95)))


def jingles():
    """The level results' short tunes, and the mystery pack's."""
    write("Music/result_0.wav", melody([(C5, 1), (E5, 1), (G5, 1), (C6, 3)], 0.15), bits=8)
    write("Music/result_1.wav", melody([(G4, 1), (C5, 1), (E5, 1), (D5, 1), (G5, 3)], 0.15), bits=8)
    write("Music/result_2.wav", melody([(E5, 1), (D5, 1), (C5, 1), (G5, 1), (C6, 3)], 0.15), bits=8)
    write("Music/result_bonus.wav", melody([(C5, 1), (C5, 1), (G5, 1), (G5, 1), (A5, 1), (A5, 1), (G5, 3)], 0.13), bits=8)
    write("Music/mystery.wav", melody([(A4, 1), (C5, 1), (E5, 1), (F5, 1), (E5, 1), (B4, 1), (A4, 3)], 0.18), bits=8)


def main():
    global OUT
    if len(sys.argv) > 1:
        OUT = sys.argv[1]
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
    world_sounds()
    menu_sounds()
    mystery_show_sounds()
    jingles()


if __name__ == "__main__":
    main()
