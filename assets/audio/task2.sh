#!/bin/sh
# A task done: two notes leaping up, G to C.
# Each note is semitones from A4 (3 is C5) and a length in seconds; it rings like a
# small bell: a sine and its octave, dying away.
# Usage: sh task2.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
i=10
for note in -2:0.14 15:0.5; do
  i=$((i + 1)); n=${note%:*}; len=${note#*:}
  sox -n -r 44100 -c 1 "$tmp/$i.wav" synth "$len" sine "%$n" sine "%$((n + 12))" remix 1v0.8,2v0.2 fade q 0.005 "$len" "$len"
done
sox "$tmp"/*.wav "$tmp/all.wav"
sox "$tmp/all.wav" "$1" gain -6 pad 0 0.3 reverb 20 norm -6
