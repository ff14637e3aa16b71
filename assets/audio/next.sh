#!/bin/sh
# Next and Play: two bright blips stepping up, a little bigger than the click.
# Usage: sh next.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 1 "$tmp/a.wav" synth 0.09 sine 660 fade h 0.004 0.09 0.05
sox -n -r 44100 -c 1 "$tmp/b.wav" synth 0.16 sine 990 sine 1980 remix 1,2 fade h 0.004 0.16 0.1
sox "$tmp/a.wav" "$tmp/b.wav" "$1" norm -6
