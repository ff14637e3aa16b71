# next: the Next buttons, the loading screen's Next and the menu's Play; two bright
# notes stepping up, a little bigger than the click.
. "$(dirname "$0")/lib/sound.sh"
tone low sine E5 0.1
tone high sine B5 0.2 0.08
mix step low high
effect step
