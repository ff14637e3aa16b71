# task2: a task done, three rising chime notes.
. "$(dirname "$0")/lib/sound.sh"
bell one C5 0.5
bell two E5 0.5 0.1
bell three G5 0.8 0.2
mix chime one two three
effect chime
