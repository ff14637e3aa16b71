# machine: the repair machine, a low warm hum that throbs gently; loops (1 s).
. "$(dirname "$0")/lib/sound.sh"
chord hum 1.2 triangle 80 160 240
fx hum lowpass 700 tremolo 3 30
gen rumble synth 1.2 brownnoise sinc 60-400 vol 0.5
mix machine hum rumble
loop machine 1 0.2
effect machine
