#!/bin/sh
# Runs a command under a private PulseAudio daemon that has no sound device at all, so that a
# test sees a computer without a microphone whatever the machine has. Nothing of the member's
# own sound server is touched: the daemon, its socket and its home live in a throw-away folder
# and end with the command.
#   empty_pulseaudio.sh <command> [arguments…]
set -u
home=$(mktemp -d) || exit 1
export HOME="$home/home" XDG_RUNTIME_DIR="$home/run" PULSE_SERVER="unix:$home/run/native"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$home/pulse.log" \
  -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/native auth-anonymous=1" &
daemon=$!
for try in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
"$@"
rc=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -rf "$home"
exit $rc
