#!/usr/bin/env bash
# The game in a real window under Xvfb: real mouse events from xdotool press the fixture
# object and drag; the dump written at the end shows the press and where it went.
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
