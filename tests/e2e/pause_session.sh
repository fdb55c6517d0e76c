#!/bin/sh
# Plays in real time in the current X display: lane keys, Escape to pause, F12 for a screenshot
# of the panel, Enter to continue, a later F12, then closes the window.
# Usage: pause_session.sh BINARY ARGS...
bin="$1"
shift
"$bin" "$@" &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Lanefall$' | head -n 1)
if [ -n "$wid" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    sleep 3.2                      # reveal and countdown
    for k in a d a d; do xdotool key --window "$wid" "$k"; sleep 0.25; done
    xdotool key --window "$wid" Escape
    sleep 0.6
    xdotool key --window "$wid" F12    # 1: the pause panel
    sleep 1.5
    xdotool key --window "$wid" F12    # 2: still paused, nothing moved
    xdotool key --window "$wid" Return # continue: a new countdown
    sleep 4.5
    xdotool key --window "$wid" F12    # 3: playing again
    sleep 0.5
    kill -TERM "$pid"             # SDL turns it into a quit event
fi
wait "$pid"
