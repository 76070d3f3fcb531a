#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds settings under which a trigger draw equals the note probability exactly.

A note starts at a sample when the trigger draw u is less than
p = notesPerSecond / sampleRate, both in single precision. Whether the test is
"less than" or "at most" shows only at a sample where u == p, about one draw
in 10^9 for a fixed density; but the density is a setting, so for a draw
early in the seed's stream there is often a density whose p is that draw.
This walks the trigger stream of one seed and prints, for each sample rate
given, the first few samples with a density the parameter can hold (500
times a normalised float, as its range computes it) that makes p equal the
draw, marking those where p is below the exact quotient (there a comparison
with the unrounded quotient differs too).

Not part of the suite: it found the settings of the stream test that pins
the comparison down. Usage: find-probability-tie.py [SEED [RATE...]]
"""

import struct
import sys
from fractions import Fraction


def f32 (x):
    """x rounded to the nearest single-precision value (ties to even)."""
    return struct.unpack ("f", struct.pack ("f", x))[0]


def next_f32 (x, direction):
    bits = struct.unpack ("I", struct.pack ("f", x))[0]
    return struct.unpack ("f", struct.pack ("I", bits + direction))[0]


class MersenneTwister:
    """MT19937 as std::mt19937, seeded from one 32-bit value."""

    def __init__ (self, seed):
        self.state = [seed & 0xffffffff]
        for i in range (1, 624):
            previous = self.state[-1]
            self.state.append ((1812433253 * (previous ^ (previous >> 30)) + i) & 0xffffffff)
        self.index = 624

    def __call__ (self):
        if self.index == 624:
            s = self.state
            for i in range (624):
                y = (s[i] & 0x80000000) | (s[(i + 1) % 624] & 0x7fffffff)
                s[i] = s[(i + 397) % 624] ^ (y >> 1) ^ (0x9908b0df if y & 1 else 0)
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9d2c5680
        y ^= (y << 15) & 0xefc60000
        return y ^ (y >> 18)


def draw (engine):
    # Every 32-bit value is exact in double: one rounding, to float; the
    # scale by 2^-32 is exact.
    return f32 (float (engine())) * 2.0**-32


def holdable (density):
    """Whether the notesPerSecond parameter holds exactly this raw value."""
    return f32 (500.0 * f32 (density / 500.0)) == density


def densities_for (u, rate):
    """Densities d in (0, 500] with f32 (d / rate) == u that the parameter holds."""
    found = []
    d = f32 (u * rate)
    for direction in (1, -1):
        x = d if direction == 1 else next_f32 (d, -1)
        for _ in range (8):
            if 0.0 < x <= 500.0 and f32 (x / rate) == u and holdable (x):
                found.append (x)
            x = next_f32 (x, direction)
    return sorted (set (found))


def main():
    # A check of the generator first: the 10000th output of the default seed.
    check = MersenneTwister (5489)
    for _ in range (9999):
        check()
    if check() != 4123659995:
        sys.exit ("find-probability-tie: the generator does not match std::mt19937")

    seed = int (sys.argv[1]) if len (sys.argv) > 1 else 1024
    rates = [int (r) for r in sys.argv[2:]] or [44100, 48000]

    for rate in rates:
        engine = MersenneTwister (seed)
        shown = 0
        for sample in range (1000000):
            u = draw (engine)
            if u * rate > 500.0:
                continue
            for d in densities_for (u, rate):
                below = Fraction (u) < Fraction (d) / rate
                print ("seed %d rate %d sample %d: notesPerSecond %r (%s) gives p == draw == %r%s"
                       % (seed, rate, sample, d, d.hex(), u,
                          ", p below the exact quotient" if below else ""))
                shown += 1
            if shown >= 5:
                break


if __name__ == "__main__":
    main()
