#!/bin/sh
# The screwdriver turning: two short ratchet ticks; the drag replays it while it turns.
# Usage: sh screw.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 1 "$tmp/tick.wav" synth 0.018 square 1800 lowpass 5000 fade h 0 0.018 0.012
sox -n -r 44100 -c 1 "$tmp/gap.wav" trim 0 0.11
sox "$tmp/tick.wav" "$tmp/gap.wav" "$tmp/tick.wav" "$tmp/gap.wav" "$1" norm -8
