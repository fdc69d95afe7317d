"""Two friends call each other in two real program windows on one local test service, the call
kept on this machine (127.0.0.1 only, no public STUN server), each program hearing a spoken
sentence through a private sound server as its microphone.

Anna presses "Velto call" in her chat with Ben and confirms; Ben's window rings and he accepts;
both call pages count the talk time, and each program plays what the other one's microphone says.
Anna sets the audio quality from the More sheet: her page says it holds for both of them, and Ben's
page tells him.
Anna shrinks her call page: the floating call window stands
over her chat, counts on, and a click on it leads back to the page. Anna hangs up, and both chats
show the call's line."""

import re
import subprocess
import unittest

from velto_driver import (ControlNotFound, bring_to_front, click, find, greet, log_in_at_chats, make_friends, _name, open_chat_row,
                          press, pressable, _pump, register_member, _role, set_environment, _showing, start_keyring,
                          UiTestCase, wait_for, wait_for_line, wait_for_starting, wait_until, _wait_until, _walk)
from private_sound import start_private_sound, playback_streams, loudest_of_a_second

# The talk time, alone or before the route words ("0:07 · Connected directly").
TALK_TIME = re.compile(r"^(\d+:\d\d)( · .+)?$")
CALL_PAGE = "Velto call"


def recording_clients():
    """The sound server's recording streams, one line each."""
    listed = subprocess.run(["pactl", "list", "short", "source-outputs"], capture_output=True, text=True)
    return [line for line in listed.stdout.splitlines() if line.strip()]


def plays_sound(app, timeout):
    """A second recorded from one of the program's playback streams is not silent, once one is:
    the sentence said on the other side, with a second of silence after it, reaches this side."""
    heard = {}

    def loud():
        for stream in playback_streams(app.process.pid):
            heard[stream] = loudest_of_a_second(stream)
            if heard[stream] > 300:
                return True
        return False
    wait_until(loud, "sound from the program's playback", timeout, lambda: f"loudest samples {heard}")


def talk_time(root, timeout):
    """The first talk time ("0:07") that shows under root, once one does."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            found = TALK_TIME.match(_name(node))
            if _role(node) == "label" and found and _showing(node):
                return found.group(1)
        return None
    return _wait_until(look, "talk time", root, timeout)


def seconds(words):
    minutes, rest = words.split(":")
    return int(minutes) * 60 + int(rest)


def counts_on(root, timeout):
    """The talk time under root moves on; the later reading."""
    first = seconds(talk_time(root, timeout))

    def later():
        now = seconds(talk_time(root, timeout))
        return now if now > first else None
    return wait_until(later, f"the talk time moving on from {first} s", timeout)


class CallTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def test_a_call_rings_is_answered_counts_and_leaves_its_line(self):
        service = self.start_service()
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)

        # Anna calls from her chat with Ben and confirms the call.
        bring_to_front(anna_app)
        open_chat_row(anna, ben_member.pin)
        press(wait_for(anna, "push button", "Velto call"))
        press(wait_for_starting(anna, "Velto call ", "push button"))

        # Ben's window rings; he accepts.
        bring_to_front(ben_app)
        press(wait_for(ben, "push button", "Accept", timeout=60))
        counts_on(wait_for(ben, "filler", CALL_PAGE), 60)
        counts_on(wait_for(anna, "filler", CALL_PAGE), 60)
        # Both programs take their sound from the private server's microphone, and each plays
        # what the other says.
        self.assertEqual(len(recording_clients()), 2, recording_clients())
        plays_sound(anna_app, 30)
        plays_sound(ben_app, 30)

        # Anna sets the audio quality from the More sheet: her page says it holds for both of
        # them, and Ben's page tells him what she chose.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "More"))
        press(pressable(anna, "Quality"))
        wait_for(anna, "label", "Audio quality")  # a voice call's quality is its sound's
        press(pressable(anna, "Data saver"))
        wait_for_starting(anna, "Audio quality set to Data saver for both of you.")
        wait_for_starting(ben, f"{anna_member.pin} set the audio quality to Data saver.")

        # Anna shrinks her page: the floating window counts on over her chat and leads back.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "Shrink the call"))
        floating = wait_for(anna, "filler", "Return to the call")
        wait_for(anna, "text", "Message")
        counts_on(floating, 30)
        # A click lands on whichever window stands in front there: Anna's comes to the front
        # first, and she clicks again while the floating window still shows.
        bring_to_front(anna_app)

        def back_on_the_call_page():
            shown = find(anna, "filler", "Return to the call")
            if shown is not None:
                click(shown)
            try:
                return wait_for(anna, "push button", "Shrink the call", timeout=15)
            except ControlNotFound:
                return None
        wait_until(back_on_the_call_page, "the call page again from the floating window")
        self.assertIsNone(find(anna, "filler", "Return to the call"), "the floating window stays over the page")

        # Anna hangs up; both chats show the call's line.
        press(wait_for(anna, "push button", "Hang up"))
        wait_for_line(anna, lambda row: row.startswith("You: Outgoing Velto call, "), "for the call", timeout=60)
        bring_to_front(ben_app)
        if find(ben, "text", "Message") is None:
            open_chat_row(ben, anna_member.pin)
        wait_for_line(ben, lambda row: ": Incoming Velto call, " in row, "for the call", timeout=60)


if __name__ == "__main__":
    unittest.main()
