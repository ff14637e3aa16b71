#!/bin/sh
# A spare fanfare that the stages never draw: two short notes.
# Each note is semitones from A4 (3 is C5) and a length in seconds, played by a soft
# horn: a sawtooth with its edge filtered off.
# Usage: sh fanfare0.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
i=10
for note in 3:0.15 10:0.4; do
  i=$((i + 1)); n=${note%:*}; len=${note#*:}
  sox -n -r 44100 -c 1 "$tmp/$i.wav" synth "$len" sawtooth "%$n" lowpass 1800 fade q 0.02 "$len" 0.06
done
sox "$tmp"/*.wav "$tmp/all.wav"
sox "$tmp/all.wav" "$1" gain -6 pad 0 0.3 reverb 25 norm -6
