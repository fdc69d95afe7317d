"""A voice note plays inside the chat, in the real program: two program windows on one local test
service, each with a private sound server whose microphone speaks a sentence and whose speaker is
a null sink. Ben records two voice notes for Anna, a long one and a short one. In Anna's chat the
long note's card plays when she presses its Play: the button then reads "Pause", the playback
position moves on, and the sound server hears the program play sound. Pressing Play on the other
card stops the first: only one player of the program plays at a time."""

import os
import re
import subprocess
import sys
import time
import unittest

from velto_driver import (_accessibility, bring_to_front, greet, log_in_at_chats, make_friends, _name, open_chat_row,
                          press, _pump, register_member, _role, set_environment, _showing, start_keyring, UiTestCase,
                          wait_for, wait_named, wait_until, _walk)

HERE = os.path.dirname(os.path.abspath(__file__))
PRIVATE_SOUND = os.path.join(HERE, "..", "support", "private_pulseaudio.sh")
RECORDING = re.compile(r"^Recording, (\d+):(\d\d)")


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


def players(window):
    """The showing play buttons and playback positions of the open chat, top to bottom: a list of
    (button name, button, position slider) for each voice note card."""
    pyatspi = _accessibility()
    _pump()
    window.clear_cache()
    buttons, sliders = [], []
    for node, _ in _walk(window):
        if not _showing(node):
            continue
        name = _name(node)
        if _role(node) == "push button" and name in ("Play", "Pause"):
            buttons.append(node)
        elif _role(node) == "slider" and name == "Playback position":
            sliders.append(node)

    def top(node):
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    buttons.sort(key=top)
    sliders.sort(key=top)
    return [(_name(button), button, slider) for button, slider in zip(buttons, sliders)]


def recorded(name):
    """The seconds the recording bar's words count ("Recording, 0:07"), or -1 for other words."""
    found = RECORDING.match(name)
    return int(found.group(1)) * 60 + int(found.group(2)) if found else -1


def position(slider):
    return slider.queryValue().currentValue


class InlineAudioTest(UiTestCase):
    time_limit = 290

    def record_voice_note(self, window, pin, seconds):
        """Records a voice note of at least the given seconds in the open chat and sends it."""
        press(wait_for(window, "push button", "Voice note", timeout=20))
        # The first note is asked about; the bar may start counting at once after that.
        control = wait_named(window, lambda role, name: (role == "push button" and name == "Record") or recorded(name) >= 0,
                             "the recording question or bar", timeout=20)
        if _name(control) == "Record":
            press(control)
        # The bar counts on; a loaded machine may read it past the second asked for.
        wait_named(window, lambda role, name: recorded(name) >= seconds, f"a recording of {seconds} s", timeout=60)
        press(wait_for(window, "push button", "Send it, or attach it to your message", timeout=20))

    def test_a_voice_note_plays_from_its_card_and_a_second_one_stops_it(self):
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)

        bring_to_front(ben_app)
        open_chat_row(ben, anna_member.pin)
        # Long enough to play on while the checks below run on a loaded machine.
        self.record_voice_note(ben, anna_member.pin, 20)
        self.record_voice_note(ben, anna_member.pin, 2)

        bring_to_front(anna_app)
        open_chat_row(anna, ben_member.pin)
        cards = wait_until(lambda: (lambda found: found if len(found) == 2 else None)(players(anna)),
                           "two voice note cards in Anna's chat", 60)
        self.assertEqual([name for name, _, _ in cards], ["Play", "Play"])

        # The long note plays from its card: Pause, the position moves, the speaker sounds.
        press(cards[0][1])
        wait_until(lambda: [name for name, _, _ in players(anna)] == ["Pause", "Play"], "the first card plays", 30)
        first = position(players(anna)[0][2])
        wait_until(lambda: position(players(anna)[0][2]) > first, "the playback position moves on", 30)
        heard = {}

        def sounds():
            for stream in playback_streams(anna_app.process.pid):
                heard[stream] = loudest_of_a_second(stream)
                if heard[stream] > 300:
                    return True
            return False
        wait_until(sounds, f"sound from Anna's program (loudest samples {heard})", 30)

        # The other card's Play stops the first: one player at a time.
        press(players(anna)[1][1])
        wait_until(lambda: [name for name, _, _ in players(anna)] == ["Play", "Pause"], "the second card takes over", 30)


if __name__ == "__main__":
    unittest.main()
