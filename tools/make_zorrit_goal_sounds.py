#!/usr/bin/env python3
"""Makes the sounds of the sibling game's goal objects (spouts, doors, the
particlinator) with the synthesis of tools/make_sounds.py, so the files are our
own and the same bit for bit on every run:

    python3 tools/make_zorrit_goal_sounds.py [output folder, default content/Zorrit/Audio/Goals]

content/Zorrit/Audio/sounds.xml names them in these groups: 20 the door's
light tick, 21 its surplus loop, 22 its opening; 70-72 the spout loops and
80-82 the pour starts (steam, water, black ooze); 90 and 91 a touch spout
pressed and released; 350 a particlinator's first shot.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as s  # noqa: E402


def main():
    s.OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "content", "Zorrit", "Audio", "Goals")
    s.write("door_tick.wav", s.mix(s.tone(0.05, 1800, 1500, 0.3), s.burst(0.02, level=0.2, decay=90, seed=31)))
    s.write("door_surplus_loop.wav", s.loopable(s.tremolo(s.tone(0.8, 440, level=0.25, harmonics=(1.0, 0.3)), 6, 0.4)))
    s.write("door_open.wav", s.then(s.tone(0.15, 300, 600, 0.35, harmonics=(1.0, 0.4)),
                                   s.filtered_noise(0.3, 0.25, low=0.6, seed=32, decay=8)))
    for fluid, (low, high) in enumerate(((700, 1400), (300, 800), (150, 400))):
        s.write("spout_loop_%d.wav" % fluid, s.loopable(s.bubbles(0.8, 14 + 4 * fluid, 0.25, low, high, seed=40 + fluid)))
        s.write("spout_start_%d.wav" % fluid, s.bubbles(0.25, 20, 0.3, low, high, seed=50 + fluid))
    s.write("touch_spout_down.wav", s.tone(0.06, 500, 800, 0.3))
    s.write("touch_spout_up.wav", s.tone(0.06, 800, 500, 0.25))
    s.write("particlinator_shot.wav", s.mix(s.tone(0.2, 1500, 300, 0.3), s.burst(0.15, level=0.3, decay=20, seed=60)))


if __name__ == "__main__":
    main()
