# finish1: a stage done, a short fanfare: three rising notes, a held chord and a ping.
. "$(dirname "$0")/lib/sound.sh"
tone one triangle C5 0.14
tone two triangle E5 0.14 0.14
tone three triangle G5 0.14 0.28
chord top 0.9 triangle C5 E5 G5 C6
fx top fade q 0.01 0.9 0.5 pad 0.42
bell ping C7 0.6 0.42
mix fanfare one two three top ping
effect fanfare
