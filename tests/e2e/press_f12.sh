#!/bin/sh
# Runs the game in the current X display, presses F12 in its window, waits for it to end.
# Usage: press_f12.sh BINARY ARGS...
bin="$1"
shift
"$bin" "$@" &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Lanefall$' | head -n 1)
[ -n "$wid" ] && xdotool windowfocus --sync "$wid" 2>/dev/null
[ -n "$wid" ] && xdotool key --window "$wid" F12
wait "$pid"
