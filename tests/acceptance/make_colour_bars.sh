#!/usr/bin/env bash
# Makes the colour-bar clip the in-process acceptance test has the peer
# stream, with the ffmpeg command line from its synthetic sources, into the
# folder given (the build tree): two seconds of static 100% colour bars
# (white, yellow, cyan, green, magenta, red, blue and black, eight bars of
# equal width from left to right) at 320x240, the size the player asks the
# base station for at its default quality, and 30 pictures a second, as
# MPEG-4 Part 2 at a fine quantiser (bars.m4v), so every bar keeps its
# colour through the encoding; and a soft 440 Hz tone in stereo AAC-LC at
# 24000 Hz in ADTS (bars.aac). The peer repeats both for as long as the
# session lasts.
set -euo pipefail

out="$1"
mkdir -p "$out"
cd "$out"

# -threads is an output option (after the inputs): it sets the encoder's threads, and an
# encoder left to choose cuts its pictures by the machine's core count.
common=(-nostdin -hide_banner -loglevel error -y -flags +bitexact -fflags +bitexact)

ffmpeg "${common[@]}" -f lavfi -i pal100bars=size=320x240:rate=30:duration=2 -threads 1 -c:v mpeg4 \
  -g 30 -bf 0 -q:v 2 -f m4v bars.m4v.part &
ffmpeg "${common[@]}" -f lavfi -i "aevalsrc=exprs=0.05*sin(2*PI*440*t):s=24000:d=2" -ac 2 -c:a aac \
  -profile:a aac_low -b:a 48k -f adts bars.aac.part &
wait
for part in *.part; do
  mv "$part" "${part%.part}"
done
