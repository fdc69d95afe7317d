"""A voice note plays inside the chat, in the real program: two program windows on one local test
service, each with a private sound server whose microphone speaks a sentence and whose speaker is
a null sink. Ben records two voice notes for Anna, a long one and a short one. In Anna's chat the
long note's card plays when she presses its Play: the button then reads "Pause", the playback
position moves on, and the sound server hears the program play sound. Pressing Play on the other
card stops the first: only one player of the program plays at a time."""

import re
import unittest

from velto_driver import (_accessibility, bring_to_front, greet, log_in_at_chats, make_friends, _name, open_chat_row,
                          press, _pump, register_member, _role, _showing, start_keyring, UiTestCase,
                          wait_for, wait_named, wait_until, _walk)
from private_sound import start_private_sound, playback_streams, loudest_of_a_second

RECORDING = re.compile(r"^Recording, (\d+):(\d\d)")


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
        press(wait_for(window, "push button", "Voice note"))
        # The first note is asked about; the bar may start counting at once after that.
        control = wait_named(window, lambda role, name: (role == "push button" and name == "Record") or recorded(name) >= 0,
                             "the recording question or bar")
        if _name(control) == "Record":
            press(control)
        # The bar counts on; a loaded machine may read it past the second asked for.
        wait_named(window, lambda role, name: recorded(name) >= seconds, f"a recording of {seconds} s", timeout=60)
        press(wait_for(window, "push button", "Send it, or attach it to your message"))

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
        wait_until(lambda: position(players(anna)[0][2]) > first, "the playback position moves on")
        heard = {}

        def sounds():
            for stream in playback_streams(anna_app.process.pid):
                heard[stream] = loudest_of_a_second(stream)
                if heard[stream] > 300:
                    return True
            return False
        wait_until(sounds, f"sound from Anna's program (loudest samples {heard})")

        # The other card's Play stops the first: one player at a time.
        press(players(anna)[1][1])
        wait_until(lambda: [name for name, _, _ in players(anna)] == ["Play", "Pause"], "the second card takes over")


if __name__ == "__main__":
    unittest.main()
