#!/usr/bin/env bash
# Figures for the record, from the release build: the program's size, its peak memory
# while a stage plays, and the time from launch to the first drawn frame.
# usage: bench/measure.sh   (builds the release preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
script/build release >/dev/null
bin=build/release/gadget-clinic
data=build/release/data

printf 'binary size: %s bytes (%s stripped)\n' "$(stat -c %s "$bin")" \
  "$(strip -o /tmp/gc-stripped "$bin" && stat -c %s /tmp/gc-stripped)"
[ -d "$data" ] && printf 'data folder: %s\n' "$(du -sh "$data" | cut -f1)"

# A stage if there is one, else the first scene.
stage=LaptopScene1
[ -f "$data/scenes/$stage.json" ] || stage=$(basename "$(ls "$data"/scenes/*.json | head -n1)" .json)
rss=$(/usr/bin/env time -f %M "$bin" --headless --scene "$stage" --seconds 20 --ads none 2>&1 >/dev/null | tail -n1)
printf 'peak memory while %s runs 20 s headless: %s KiB\n' "$stage" "$rss"

# Launch to the first drawn frame, offscreen (window, GL context, first scene, one frame).
first=MainMenu
[ -f "$data/scenes/$first.json" ] || first=$stage
best=999
for _ in 1 2 3 4 5; do
  t0=$(date +%s.%N)
  "$bin" --offscreen --scene "$first" --frames 1 --ads none >/dev/null 2>&1
  t1=$(date +%s.%N)
  best=$(python3 -c "print(min($best, $t1 - $t0))")
done
printf 'launch to first drawn frame of %s (offscreen, best of 5): %.3f s\n' "$first" "$best"

for b in build/release/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'
done
