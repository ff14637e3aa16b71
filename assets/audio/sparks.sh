# sparks: electric crackle, bursts of bright noise at uneven times; loops (1 s).
. "$(dirname "$0")/lib/sound.sh"
gen a synth 1.2 whitenoise synth square amod 7 0 0 3
gen b synth 1.2 whitenoise synth square amod 11 0 30 2
gen c synth 1.2 whitenoise synth square amod 17 0 60 2
mix crackle a b c
fx crackle sinc 1500-8000
loop crackle 1 0.2
effect crackle
