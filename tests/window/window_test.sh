#!/usr/bin/env bash
# The game in a real window under Xvfb, with real mouse events from xdotool: a press on
# the fixture object and a drag (the dump written at the end shows the press and where it
# went), then the game's own menu and an instantaneous click on Play.
# usage: window_test.sh GAME FIXTURE_DATA
set -euo pipefail
game=$1 data=$2
work=$(mktemp -d)
trap 'kill $game_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT

# A free display number.
for n in $(seq 90 140); do [ -e /tmp/.X$n-lock ] || break; done
Xvfb :$n -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$n
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$game" --data "$data" --scene Window --window 1280x720 --ads none --prefs "$work" --dump "$work/dump.json" \
  >"$work/game.log" 2>&1 &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Gadget Clinic" | head -n1)
xdotool windowmove --sync "$wid" 0 0 || true
sleep 0.5
# The window's middle is the world's origin, where the box is.
xdotool mousemove --window "$wid" 640 360
sleep 0.3
xdotool mousedown 1
sleep 0.3
for x in 680 720 760 800; do xdotool mousemove --window "$wid" "$x" 300; sleep 0.1; done
sleep 0.3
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
"$game" --window 1280x720 --ads none --prefs "$work/menu" --dump "$work/menu.json" >"$work/menu.log" 2>&1 &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Gadget Clinic" | head -n1)
xdotool windowmove --sync "$wid" 0 0 || true
sleep 1
# Play sits 150 reference pixels (of 1080) below the middle: 100 pixels at 720.
xdotool mousemove --window "$wid" 640 460
sleep 0.3
xdotool click 1
sleep 1
kill -TERM "$game_pid"
wait "$game_pid" || { echo "the game failed:"; cat "$work/menu.log"; exit 1; }
python3 - "$work/menu.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["scene"] == "SelectionScene", f"a quick click on Play left the game in {d['scene']!r}"
print("window test: a quick click pressed Play")
PY
