#!/bin/sh
# A stage finished: a short fanfare that bounces up and lands on G.
# Each note is semitones from A4 (3 is C5) and a length in seconds, played by a soft
# horn: a sawtooth with its edge filtered off.
# Usage: sh fanfare2.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
i=10
for note in 3:0.13 3:0.13 7:0.13 3:0.13 10:0.7; do
  i=$((i + 1)); n=${note%:*}; len=${note#*:}
  sox -n -r 44100 -c 1 "$tmp/$i.wav" synth "$len" sawtooth "%$n" lowpass 1800 fade q 0.02 "$len" 0.06
done
sox "$tmp"/*.wav "$tmp/all.wav"
sox "$tmp/all.wav" "$1" gain -6 pad 0 0.3 reverb 25 norm -6
