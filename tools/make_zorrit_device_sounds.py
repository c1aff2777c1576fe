#!/usr/bin/env python3
"""Makes the sounds of the sibling game's fans and vacuums with the synthesis
of tools/make_sounds.py, so the files are our own and the same bit for bit on
every run:

    python3 tools/make_zorrit_device_sounds.py [output folder, default content/Zorrit/Audio/Devices]

content/Zorrit/Audio/sounds.xml names them in these groups: 250 the loop of
running fans, 260 the loop of fans driving drains and of other vacuums, 261
the suction loop of inlets that keep their vacuum.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as s  # noqa: E402


def main():
    s.OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "content", "Zorrit", "Audio", "Devices")
    s.write("fan_loop.wav", s.loopable(s.mix(s.tremolo(s.tone(1.0, 90, level=0.2, harmonics=(1.0, 0.5, 0.25)), 12, 0.5),
                                             s.filtered_noise(1.0, 0.15, low=0.3, seed=70))))
    s.write("drain_fan_loop.wav", s.loopable(s.mix(s.tremolo(s.tone(1.0, 70, level=0.2, harmonics=(1.0, 0.4)), 8, 0.4),
                                                   s.filtered_noise(1.0, 0.2, low=0.5, seed=71))))
    s.write("vacuum_loop.wav", s.loopable(s.filtered_noise(1.0, 0.25, low=0.7, seed=72)))


if __name__ == "__main__":
    main()
