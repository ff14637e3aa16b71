#!/usr/bin/env bash
# The game in a real window under Xvfb, with real mouse events from xdotool: a press on
# the fixture object and a drag (the dump written at the end shows the press and where it
# went), then the game's own menu and an instantaneous click on Play.
#
# Nothing here waits a fixed time: Xvfb names its display once it is ready (-displayfd),
# and the game writes its state every frame (a scenario of dumps), which the test reads
# until the state it waits for shows, each wait bounded by a deadline.
# usage: window_test.sh GAME FIXTURE_DATA
set -euo pipefail
game=$1 data=$2
work=$(mktemp -d)
game_pid= xvfb_pid=
trap 'kill $game_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT

# A display of its own: Xvfb picks a free number and writes it once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 400); do [ -s "$work/display" ] && break; kill -0 $xvfb_pid 2>/dev/null || break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

# The state, every frame, for a minute at most (the run goes on after its scenario).
live=$work/live.json
for _ in $(seq 3600); do printf 'dump %s\nframes 1\n' "$live"; done >"$work/watch.txt"

# until PYTHON_CONDITION WHAT: reads the live state `d` until the condition holds.
until_state() {
  python3 - "$live" "$1" "$2" <<'PY'
import json, sys, time
path, condition, what = sys.argv[1:4]
deadline = time.monotonic() + 20
while True:
    try:
        with open(path) as f:
            d = json.load(f)
        if eval(condition, {"d": d, "abs": abs}):
            break
    except (OSError, ValueError, KeyError, TypeError):
        pass  # not written yet, or being written
    if time.monotonic() > deadline:
        sys.exit(f"window test: the game never showed {what}")
    time.sleep(0.01)
PY
}
# The pointer as the game has it (y from the bottom) is at window point (x, y).
pointer_at() {
  until_state "abs(d['input']['pointer'][0] - $1) < 3 and abs(d['input']['pointer'][1] - (720 - $2)) < 3" \
    "the pointer at $1, $2"
}

"$game" --data "$data" --scene Window --window 1280x720 --ads none --prefs "$work" --dump "$work/dump.json" \
  --scenario "$work/watch.txt" >"$work/game.log" 2>&1 &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Gadget Clinic" | head -n1)
xdotool windowmove --sync "$wid" 0 0 || true
until_state "d['scene'] == 'Window'" "its scene"
# The window's middle is the world's origin, where the box is.
xdotool mousemove --window "$wid" 640 360
pointer_at 640 360
xdotool mousedown 1
until_state "d['input']['pressed'] == 'Box' and d['input']['held']" "the press on the box"
for x in 680 720 760 800; do
  xdotool mousemove --window "$wid" "$x" 300
  pointer_at "$x" 300
done
kill -TERM "$game_pid"
wait "$game_pid" || { echo "the game failed:"; cat "$work/game.log"; exit 1; }

python3 - "$work/dump.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
i = d["input"]
assert i["pressed"] == "Box", f"the press went to {i['pressed']!r}, not the box"
assert i["held"], "the button is still held"
x, y = i["pointer"]
assert abs(x - 800) < 3 and abs(y - (720 - 300)) < 3, f"the pointer is at {x}, {y}, not where it was dragged"
print("window test: the box was pressed and dragged to", x, y)
PY

# The menu of the game's own data, its note for grown-ups already answered. xdotool's
# click sends the press and the release at once: both arrive before the next frame.
mkdir -p "$work/menu"
echo '{"ConsentSet": 1, "Privacy": 1}' >"$work/menu/settings.json"
rm -f "$live"
"$game" --window 1280x720 --ads none --prefs "$work/menu" --dump "$work/menu.json" \
  --scenario "$work/watch.txt" >"$work/menu.log" 2>&1 &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Gadget Clinic" | head -n1)
xdotool windowmove --sync "$wid" 0 0 || true
until_state "d['scene'] == 'MainMenu'" "the menu"
# Play sits 150 reference pixels (of 1080) below the middle: 100 pixels at 720.
xdotool mousemove --window "$wid" 640 460
pointer_at 640 460
until_state "d['input']['overUI']" "the pointer over Play"
xdotool click 1
until_state "d['scene'] != 'MainMenu'" "a scene after the menu"
kill -TERM "$game_pid"
wait "$game_pid" || { echo "the game failed:"; cat "$work/menu.log"; exit 1; }
python3 - "$work/menu.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["scene"] == "SelectionScene", f"a quick click on Play left the game in {d['scene']!r}"
print("window test: a quick click pressed Play")
PY
