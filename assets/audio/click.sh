#!/bin/sh
# The button click: a short, rounded blip gliding down, soft at both ends.
# Usage: sh click.sh OUT.ogg
set -e
sox -n -r 44100 -c 1 "$1" synth 0.09 sine 1050-620 fade h 0.004 0.09 0.05 norm -6
