# finish0: the spare stage fanfare (never drawn by the game): two notes and a chord.
. "$(dirname "$0")/lib/sound.sh"
tone one triangle G4 0.16
tone two triangle C5 0.16 0.16
chord top 0.8 triangle C5 E5 G5
fx top fade q 0.01 0.8 0.45 pad 0.32
mix fanfare one two top
effect fanfare
