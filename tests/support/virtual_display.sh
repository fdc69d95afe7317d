#!/bin/sh
# Runs a command on a virtual display of its own. Xvfb takes the first free display number
# itself (-displayfd) and says which, so tests started together, by this checkout or another,
# are never handed the same display, as a number picked before the server started could be.
# The display ends with the command.
#   virtual_display.sh <screen, e.g. 1600x1000x24> <command> [arguments…]
set -u
screen=$1
shift
work=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/log" &
server=$!
for try in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
    echo "virtual_display.sh: Xvfb did not start:" >&2
    cat "$work/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$work"
    exit 1
fi
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
unset XAUTHORITY
"$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit $rc
