#!/bin/sh
# The brush and the cloth, looped while they scrub: soft filtered noise that swells
# twice a second like strokes.
# Usage: sh brush.sh OUT.ogg
set -e
sox -n -r 44100 -c 1 "$1" synth 1.0 pinknoise bandpass 1800 1.2q tremolo 2 70 fade t 0.01 1.0 0.01 norm -8
