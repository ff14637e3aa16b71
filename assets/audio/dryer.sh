# dryer: the hair dryer, a warm hum under a soft rush of air; loops (1 s).
. "$(dirname "$0")/lib/sound.sh"
chord hum 1.2 sine 110 220 330
gen air synth 1.2 brownnoise sinc 150-1500
mix dryer hum air
loop dryer 1 0.2
effect dryer
