#!/bin/sh
# Runs a command under a private PulseAudio daemon whose default source is a pipe that speaks
# a sentence (espeak-ng, with a second of silence after it) over and over in real time, so
# that QAudioSource hears real speech on a machine without a microphone. Nothing of the
# member's own sound server is touched: the daemon, its socket and its home live in a
# throw-away folder and end with the command.
#   private_pulseaudio.sh "<sentence>" <command> [arguments…]
set -u
sentence=$1
shift
home=$(mktemp -d) || exit 1
export HOME="$home/home" XDG_RUNTIME_DIR="$home/run" PULSE_SERVER="unix:$home/run/native"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
espeak-ng -v en-us -w "$home/said.wav" "$sentence" || exit 1
ffmpeg -loglevel error -y -i "$home/said.wav" -af apad=pad_dur=1 -ar 48000 -ac 1 "$home/speech.wav" || exit 1
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$home/pulse.log" \
  -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/native auth-anonymous=1" \
  -L "module-pipe-source source_name=speech file=$home/speech.fifo format=s16le rate=48000 channels=1" \
  -L "module-null-sink" &
daemon=$!
for try in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source speech
ffmpeg -loglevel error -re -stream_loop -1 -i "$home/speech.wav" -f s16le -ar 48000 -ac 1 - > "$home/speech.fifo" &
feeder=$!
"$@"
rc=$?
kill "$feeder" "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -rf "$home"
exit $rc
