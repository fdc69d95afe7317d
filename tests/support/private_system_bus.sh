#!/bin/sh
# Runs a command with a private system bus of its own (DBUS_SYSTEM_BUS_ADDRESS points at it),
# so that fake GeoClue and UPower services can take their names without touching the
# machine's bus. The bus, and a throw-away data folder for what Qt Positioning keeps, end with
# the command.
#   private_system_bus.sh <command> [arguments…]
set -u
here=$(dirname "$0")
home=$(mktemp -d) || exit 1
export XDG_DATA_HOME="$home/data" VELTO_PRIVATE_SYSTEM_BUS=1
mkdir -p "$XDG_DATA_HOME"
dbus-daemon --config-file="$here/private_system_bus.conf" --nofork --print-address=3 3>"$home/address" &
daemon=$!
for try in $(seq 100); do [ -s "$home/address" ] && break; sleep 0.05; done
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$home/address")
export DBUS_SYSTEM_BUS_ADDRESS
"$@"
rc=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -rf "$home"
exit $rc
