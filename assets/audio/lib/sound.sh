# Shared by the sound recipes in assets/audio/. The build runs each recipe as
#   OUT=<data>/audio/<name>.ogg WORK=<scratch folder> SOX=<sox> sh <recipe>
# A recipe makes its parts as WAV files in $WORK with the helpers below (a part is named
# without folder or extension) and ends with `effect PART` or `music PART`, which write
# $OUT in the game's format (mono, 22050 Hz, small Ogg Vorbis) at the game's levels
# (effects peak at -6 dBFS, the music at -12 dBFS).
set -eu
SOX=${SOX:-sox}
WORK=${WORK:-.}
RATE=22050

# sox in repeatable mode (noise and dither are the same every build), warnings only.
sx() { "$SOX" -R -V1 "$@"; }
calc() { awk "BEGIN { print $* }"; }
wav() { echo "$WORK/$1.wav"; }

# gen PART ARGS...: a part made from nothing: `gen hum synth 1 sine 110 fade 0.1`.
gen() {
  f=$1
  shift
  sx -r $RATE -c 1 -n "$(wav "$f")" "$@"
}

# copy NEW PART EFFECTS...: a new part, PART through sox effects (`copy late early pad 0.1`).
copy() {
  to=$1 from=$2
  shift 2
  sx "$(wav "$from")" "$(wav "$to")" "$@"
}

# fx PART EFFECTS...: applies sox effects to a part.
fx() {
  f=$1
  shift
  copy "$f-fx" "$f" "$@"
  mv "$(wav "$f-fx")" "$(wav "$f")"
}

# tone PART WAVE NOTE SECONDS [START]: one note that starts softly and fades over its
# last half, starting START seconds into the part.
tone() {
  f=$1 wave=$2 note=$3 len=$4 start=${5:-0}
  gen "$f" synth "$len" "$wave" "$note" fade q 0.01 "$len" "$(calc "$len" / 2)" pad "$start"
}

# chord PART SECONDS WAVE NOTE...: several notes of one wave sounding together.
chord() {
  f=$1 len=$2 wave=$3
  shift 3
  synth=""
  for n in "$@"; do synth="$synth $wave $n"; done
  # shellcheck disable=SC2086
  sx -r $RATE -c $# -n "$(wav "$f")" synth "$len" $synth remix -
}

# bell PART NOTE SECONDS [START]: a soft chime (a sine and a quiet octave above) that
# dies away over SECONDS, starting START seconds into the part. NOTE is a name: C5, A4.
bell() {
  f=$1 note=$2 len=$3 start=${4:-0}
  name=${note%?}
  octave=${note#"$name"}
  sx -r $RATE -c 2 -n "$(wav "$f")" synth "$len" sine "$note" sine "$name$((octave + 1))" \
    remix 1v0.8,2v0.2 fade l 0.005 "$len" "$(calc "$len" - 0.005)" pad "$start"
}

# mix PART IN...: the inputs played together (each at 1/n: the level is set at the end).
mix() {
  f=$1
  shift
  ins=""
  for i in "$@"; do ins="$ins $(wav "$i")"; done
  # shellcheck disable=SC2086
  sx -m $ins "$(wav "$f")"
}

# join PART IN...: the inputs one after the other.
join() {
  f=$1
  shift
  ins=""
  for i in "$@"; do ins="$ins $(wav "$i")"; done
  # shellcheck disable=SC2086
  sx $ins "$(wav "$f")"
}

# loop PART SECONDS [FADE]: cuts the part to SECONDS and folds what follows back over
# its start, so that its end runs on into its start without a seam. With FADE, the
# start fades in while the folded part fades out over FADE seconds (for noise and hums:
# make the part SECONDS + FADE long); without, the tail is simply added (note tails).
loop() {
  f=$1 len=$2 fade=${3:-}
  if [ -n "$fade" ]; then
    sx "$(wav "$f")" "$(wav "$f-head")" trim 0 "$len" fade h "$fade" "$len" 0
    sx "$(wav "$f")" "$(wav "$f-tail")" trim "$len" "$fade" fade h 0 "$fade" "$fade"
  else
    sx "$(wav "$f")" "$(wav "$f-head")" trim 0 "$len"
    sx "$(wav "$f")" "$(wav "$f-tail")" trim "$len"
  fi
  sx -m "$(wav "$f-head")" "$(wav "$f-tail")" "$(wav "$f")" trim 0 "$len"
}

# encode PART PEAK-DB QUALITY: writes $OUT from the part, its peak at PEAK-DB. Lossy
# coding moves the peak a little, so a second pass aims off by the first one's error.
encode() {
  sx "$(wav "$1")" -C "$3" "$OUT" remix - rate $RATE gain -n "$2"
  peak=$(sx "$OUT" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
  sx "$(wav "$1")" -C "$3" "$OUT" remix - rate $RATE gain -n "$(calc "2 * $2 - $peak")"
}

# effect PART / music PART: writes $OUT from the part at the level of its kind.
effect() { encode "$1" -6 0; }
music() { encode "$1" -12 -1; }
