# spray: the spray bottle's hiss, high soft noise with a faint flutter; loops (1 s).
. "$(dirname "$0")/lib/sound.sh"
gen hiss synth 1.25 pinknoise sinc 3500-9500 tremolo 12 10
loop hiss 1 0.25
effect hiss
