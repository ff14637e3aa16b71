# music: the background tune, a calm music-box melody over soft chords and a light
# bass, twelve bars at 96 beats a minute (30 s); its tail is folded over its start so
# that it loops without a seam.
. "$(dirname "$0")/lib/sound.sh"
beat=0.625
bar=2.5

melody="E5:1 G5:1 A5:1 G5:1  D5:1 G5:1 B4:2  C5:1 E5:1 A5:1 G5:1  F5:1 E5:1 C5:2
        E5:1 G5:1 C6:2  B5:1 A5:1 G5:2  A5:1 G5:1 F5:1 A5:1  G5:3 E5:1
        A5:1 C6:1 B5:1 A5:1  G5:2 E5:2  F5:1 A5:1 G5:1 F5:1  D5:2 -:2"
chords="C4,E4,G4 B3,D4,G4 A3,C4,E4 A3,C4,F4  C4,E4,G4 B3,D4,G4 A3,C4,F4 C4,E4,G4
        A3,C4,E4 B3,E4,G4 A3,C4,F4 B3,D4,G4"
bass="C3 G2  G2 D3  A2 E3  F2 C3  C3 G2  G2 D3  F2 C3  C3 G2  A2 E3  E2 B2  F2 C3  G2 D3"

i=0 notes=""
for n in $melody; do
  i=$((i + 1))
  len=$(calc "${n#*:}" "*" $beat)
  if [ "${n%:*}" = "-" ]; then gen m$i trim 0 "$len"; else bell m$i "${n%:*}" "$len"; fi
  notes="$notes m$i"
done
# shellcheck disable=SC2086
join tune $notes

i=0 bars=""
for c in $chords; do
  # shellcheck disable=SC2046
  chord p$i 3 sine $(echo "$c" | tr , ' ')
  fx p$i fade h 0.5 3 1 pad "$(calc $i "*" $bar)"
  bars="$bars p$i"
  i=$((i + 1))
done
# shellcheck disable=SC2086
mix pads $bars
fx pads lowpass 1200

i=0 roots=""
for n in $bass; do
  tone b$i triangle "$n" $(calc 2 "*" $beat)
  roots="$roots b$i"
  i=$((i + 1))
done
# shellcheck disable=SC2086
join low $roots

fx pads vol 2
fx low vol 0.15
mix song tune pads low
fx song pad 0 3 reverb 40 50 70
loop song 30
music song
