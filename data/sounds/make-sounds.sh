#!/usr/bin/env bash
# Regenerates the two interface sounds with sox. They are made here, for this application;
# the WAV files are committed so that building needs no sox.
#   Tink: a short, bright two-partial chime that dies away (recording starts).
#   Pop:  a quick downward pitch sweep with a soft click (recording stops).
set -euo pipefail
cd "$(dirname "$0")"
sox -D -n -r 48000 -b 16 -c 1 Tink.wav synth 0.16 sine 2637 synth 0.16 sine mix 3951 \
    fade q 0.002 0.16 0.15 vol 0.7
sox -D -n -r 48000 -b 16 -c 1 Pop.wav synth 0.07 sine 880-160 \
    fade p 0.001 0.07 0.06 vol 0.9
