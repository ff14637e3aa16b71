# paint: a paint brush stroke, a soft swish that swells and fades.
. "$(dirname "$0")/lib/sound.sh"
gen swish synth 0.45 pinknoise sinc 700-3500 fade h 0.18 0.45 0.27
effect swish
