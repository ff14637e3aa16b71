#!/bin/sh
# The spray, looped while it is pressed: an airy hiss, steady so the loop has no seam.
# Usage: sh spray.sh OUT.ogg
set -e
sox -n -r 44100 -c 1 "$1" synth 1.0 whitenoise gain -6 highpass 2500 lowpass 9000 tremolo 7 12 fade t 0.01 1.0 0.01 norm -9
