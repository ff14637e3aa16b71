#!/bin/sh
# The dryer, looped: a warm hum with a breath of air through it.
# Usage: sh dryer.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 1 "$tmp/hum.wav" synth 2.0 sine 110 sine 220 sine 330 remix 1v0.6,2v0.3,3v0.1 tremolo 6 10
sox -n -r 44100 -c 1 "$tmp/air.wav" synth 2.0 brownnoise lowpass 700 vol 0.5
sox -m "$tmp/hum.wav" "$tmp/air.wav" "$1" fade t 0.01 2.0 0.01 norm -8
