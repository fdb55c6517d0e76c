#!/bin/sh
# xvfb.sh CMD...: runs CMD with DISPLAY on a fresh Xvfb server of its own (1920x1080x24).
# The server picks a free display itself (-displayfd), so servers started side by side never race
# for a number the way `xvfb-run -a` does under a parallel test run.
dir=$(mktemp -d) || exit 1
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
stop() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"; }
trap 'stop; exit 143' TERM INT HUP
read -r num <"$dir/display"
if [ -z "$num" ]; then
    echo "xvfb.sh: Xvfb failed to start:" >&2
    cat "$dir/xvfb.log" >&2
    stop
    exit 1
fi
DISPLAY=":$num" "$@"
status=$?
stop
exit "$status"
