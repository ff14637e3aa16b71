# task0: the spare task chime (never drawn by the game): two notes a fourth apart.
. "$(dirname "$0")/lib/sound.sh"
bell low E5 0.5
bell high A5 0.7 0.12
mix chime low high
effect chime
