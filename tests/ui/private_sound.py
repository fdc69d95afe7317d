"""The window tests' private sound server: a microphone that speaks a sentence, and what the
programs play on it, heard from its monitor."""

import os
import subprocess
import sys
import time

from velto_driver import set_environment

HERE = os.path.dirname(os.path.abspath(__file__))
PRIVATE_SOUND = os.path.join(HERE, "..", "support", "private_pulseaudio.sh")


def start_private_sound(test, sentence):
    """A private sound server whose microphone speaks the sentence, for every program the test
    starts from now on; it ends with the test."""
    holder = subprocess.Popen(
        ["sh", PRIVATE_SOUND, sentence, sys.executable, "-c",
         "import os, sys; print(os.environ['PULSE_SERVER'], flush=True); sys.stdin.read()"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def stop():
        holder.stdin.close()
        try:
            holder.wait(timeout=20)
        except subprocess.TimeoutExpired:
            holder.kill()
            holder.wait()
    test.addCleanup(stop)
    server = holder.stdout.readline().strip()
    if not server:
        raise AssertionError("the private sound server did not start")
    set_environment(test, "PULSE_SERVER", server)


def playback_streams(pid):
    """The sound server's playback streams of the process, by index."""
    listed = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True, timeout=20)
    streams, current = [], None
    for line in listed.stdout.splitlines():
        line = line.strip()
        if line.startswith("Sink Input #"):
            current = line[len("Sink Input #"):]
        elif line.startswith("application.process.id = ") and current is not None:
            if line.split("=", 1)[1].strip().strip('"') == str(pid):
                streams.append(current)
    return streams


def loudest_of_a_second(stream):
    """The loudest sample of a second recorded from the playback stream, 0 to 32767."""
    taking = subprocess.Popen(["parec", f"--monitor-stream={stream}", "--raw", "--format=s16le", "--rate=16000",
                               "--channels=1"], stdout=subprocess.PIPE)
    try:
        taken = b""
        deadline = time.monotonic() + 5
        while len(taken) < 32000 and time.monotonic() < deadline:
            more = taking.stdout.read1(32000 - len(taken))
            if not more:
                break
            taken += more
    finally:
        taking.kill()
        taking.wait()
    samples = memoryview(taken[:len(taken) // 2 * 2]).cast("h")
    return max((abs(sample) for sample in samples), default=0)
