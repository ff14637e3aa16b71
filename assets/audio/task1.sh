# task1: a task done, two rising chime notes.
. "$(dirname "$0")/lib/sound.sh"
bell low G5 0.5
bell high C6 0.8 0.13
mix chime low high
effect chime
