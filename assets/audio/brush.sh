# brush: scrubbing bristles, soft band-passed noise in four strokes a second; loops (1 s).
. "$(dirname "$0")/lib/sound.sh"
gen scrub synth 1.25 pinknoise sinc 900-4000 tremolo 4 60
loop scrub 1 0.25
effect scrub
