# finish2: a stage done, a fanfare that runs up, turns and lands on a chord.
. "$(dirname "$0")/lib/sound.sh"
tone one triangle G4 0.11
tone two triangle C5 0.11 0.11
tone three triangle E5 0.11 0.22
tone four triangle G5 0.16 0.33
tone five triangle E5 0.12 0.49
chord top 1.0 triangle C5 E5 G5 C6
fx top fade q 0.01 1.0 0.55 pad 0.61
bell ping G6 0.7 0.61
mix fanfare one two three four five top ping
effect fanfare
