# screwdriver: a short ratchet, three quick clicking ticks.
. "$(dirname "$0")/lib/sound.sh"
gen noise synth 0.03 whitenoise sinc 2500-6000 fade l 0 0.03 0.028
gen knock synth 0.03 sine 1800/900 fade l 0 0.03 0.028
mix tick noise knock
copy tick2 tick pad 0.075
copy tick3 tick pad 0.15
mix ratchet tick tick2 tick3
effect ratchet
