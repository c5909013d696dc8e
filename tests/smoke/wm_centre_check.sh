#!/bin/sh
# Starts a window manager (openbox) and the real editor on the X display this
# script runs on, waits until the window manager has framed the window, and
# checks that the whole frame, title bar and borders included, lies centred
# on the screen within 2 pixels each way.
#
#   wm_centre_check.sh EDITOR
set -eu
editor=$1

openbox >/dev/null 2>&1 &
wm=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$wm" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Wait for the window manager to announce itself on the root window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1)); [ "$tries" -le 200 ] || { echo "openbox did not start"; exit 1; }
  sleep 0.1
done

"$editor" &
app=$!

# The window, once its frame's extents are set and it has settled.
tries=0
while :; do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Brimvale Sprite Editor"/ { print $1; exit }')
  if [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then break; fi
  tries=$((tries + 1)); [ "$tries" -le 200 ] || { echo "the editor's window was never framed"; exit 1; }
  sleep 0.1
done
sleep 1

info=$(xwininfo -id "$id")
x=$(echo "$info" | awk '/Absolute upper-left X/ { print $4 }')
y=$(echo "$info" | awk '/Absolute upper-left Y/ { print $4 }')
w=$(echo "$info" | awk '/^ *Width:/ { print $2 }')
h=$(echo "$info" | awk '/^ *Height:/ { print $2 }')
extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
set -- $extents
left=$1 right=$2 top=$3 bottom=$4
screen=$(xwininfo -root)
sw=$(echo "$screen" | awk '/^ *Width:/ { print $2 }')
sh=$(echo "$screen" | awk '/^ *Height:/ { print $2 }')

fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
# Twice the distance between the frame's middle and the screen's.
dx=$((2 * fx + fw - sw)) dy=$((2 * fy + fh - sh))
echo "frame ${fw} x ${fh} at (${fx}, ${fy}) on a ${sw} x ${sh} screen; window ${w} x ${h} at (${x}, ${y}); extents ${left} ${right} ${top} ${bottom}"
[ "$top" -gt 0 ] || { echo "the window manager drew no title bar"; exit 1; }
if [ "${dx#-}" -gt 4 ] || [ "${dy#-}" -gt 4 ]; then
  echo "the frame's middle is $((dx / 2)), $((dy / 2)) pixels from the screen's: not centred"
  exit 1
fi
echo "centred"
