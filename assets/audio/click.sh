# click: the button click, a short rounded blip that falls a little in pitch.
. "$(dirname "$0")/lib/sound.sh"
gen blip synth 0.08 sine 1250/800 fade q 0.003 0.08 0.06 lowpass 3000
effect blip
