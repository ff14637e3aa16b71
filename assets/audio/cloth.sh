# cloth: wiping, soft low noise in two slow strokes a second; loops (1 s).
. "$(dirname "$0")/lib/sound.sh"
gen wipe synth 1.25 brownnoise sinc 200-1800 tremolo 2 70
loop wipe 1 0.25
effect wipe
