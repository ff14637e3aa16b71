#!/bin/sh
# The repair machine, looped: a low hum with a gentle crackle of sparks over it.
# Usage: sh sparks.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 1 "$tmp/hum.wav" synth 1.5 sine 150 sine 300 remix 1v0.6,2v0.25
# Bright noise chopped into uneven bursts by two square waves out of step: the crackle.
sox -n -r 44100 -c 1 "$tmp/crackle.wav" synth 1.5 whitenoise gain -6 highpass 3000 \
  synth square amod 13 synth square amod 31 vol 0.5
sox -m "$tmp/hum.wav" "$tmp/crackle.wav" "$1" fade t 0.01 1.5 0.01 norm -8
