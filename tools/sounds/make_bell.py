#!/usr/bin/env python3
# Writes the displays' bell, assets/sounds/bell.mp3: a struck bell of five partials (C6 and
# its bell-like overtones), each dying away on its own, 1.5 s, mono 44.1 kHz.
#
#   python3 tools/sounds/make_bell.py /tmp/bell.wav
#   lame --quiet -m m -b 64 /tmp/bell.wav assets/sounds/bell.mp3     # Debian package "lame"
import math
import struct
import sys
import wave

RATE = 44100
SECONDS = 1.5
BASE = 1046.5  # C6
# (frequency ratio, loudness, decay per second)
PARTIALS = [(1.0, 1.0, 2.2), (2.0, 0.5, 3.0), (2.76, 0.35, 4.0), (5.40, 0.2, 6.0),
            (8.93, 0.08, 9.0)]


def sample(t):
    attack = min(1.0, t / 0.004)
    return attack * sum(loud * math.exp(-decay * t) * math.sin(2 * math.pi * BASE * ratio * t)
                        for ratio, loud, decay in PARTIALS)


def main(path):
    samples = [sample(i / RATE) for i in range(int(RATE * SECONDS))]
    peak = max(abs(s) for s in samples)
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b''.join(struct.pack('<h', int(s / peak * 0.7 * 32767))
                                 for s in samples))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'bell.wav')
