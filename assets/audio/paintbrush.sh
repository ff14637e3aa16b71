#!/bin/sh
# The paint brush: one soft swish of filtered noise that rises and falls.
# Usage: sh paintbrush.sh OUT.ogg
set -e
sox -n -r 44100 -c 1 "$1" synth 0.4 pinknoise bandpass 2400 0.8q fade q 0.15 0.4 0.2 norm -10
