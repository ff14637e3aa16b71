#!/bin/sh
# The music: a calm tune in C of twelve bars at 96 beats a minute, exactly 30 seconds,
# so that it loops without a seam. A plucked melody over soft held chords, quieter than
# the effects (peak -12 dBFS).
# Usage: sh music.sh OUT.ogg
set -e
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
beat=0.625
# Semitones from A4 of the notes the tune uses.
pitch() {
  case $1 in
    C3) echo -21 ;; D3) echo -19 ;; E3) echo -17 ;; F3) echo -16 ;; G3) echo -14 ;; A3) echo -12 ;; B3) echo -10 ;;
    C4) echo -9 ;; D4) echo -7 ;; E4) echo -5 ;; F4) echo -4 ;; G4) echo -2 ;; A4) echo 0 ;; B4) echo 2 ;;
    C5) echo 3 ;; D5) echo 5 ;; E5) echo 7 ;; F5) echo 8 ;; G5) echo 10 ;;
  esac
}
# NOTE:BEATS, four beats a bar.
melody="E4:1 G4:1 C5:1 G4:1  A4:1 C5:1 E5:2  D5:1 C5:1 A4:1 G4:1  E4:2 G4:2
        F4:1 A4:1 C5:1 A4:1  G4:1 B4:1 D5:2  C5:1 B4:1 A4:1 G4:1  A4:2 G4:2
        E4:1 G4:1 C5:1 E5:1  D5:1 C5:1 A4:2  G4:1 A4:1 B4:1 D5:1  C5:4"
# One chord a bar: its root and its fifth.
chords="C3:G3 A3:E4 D3:A3 C3:G3 F3:C4 G3:D4 C3:G3 F3:C4 C3:G3 A3:E4 G3:D4 C3:G3"
i=100
for note in $melody; do
  i=$((i + 1)); len=$(echo "${note#*:} * $beat" | bc)
  sox -n -r 44100 -c 1 "$tmp/m$i.wav" synth "$len" pluck "%$(pitch "${note%:*}")" lowpass 2500 fade h 0.005 "$len" 0.08
done
i=100
for chord in $chords; do
  i=$((i + 1)); len=$(echo "4 * $beat" | bc)
  sox -n -r 44100 -c 1 "$tmp/c$i.wav" synth "$len" sine "%$(pitch "${chord%:*}")" sine "%$(pitch "${chord#*:}")" \
    remix 1v0.6,2v0.4 fade h 0.3 "$len" 0.4
done
sox "$tmp"/m*.wav "$tmp/melody.wav"
sox "$tmp"/c*.wav "$tmp/chords.wav"
sox -m -v 0.7 "$tmp/melody.wav" -v 0.4 "$tmp/chords.wav" "$1" gain -6 reverb 30 norm -12
