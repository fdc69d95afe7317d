"""A voice note between two real program windows on one local test service, with a microphone
that hears speech: CTest runs this file under tests/support/private_pulseaudio.sh, whose source
speaks a sentence over and over. Anna records a voice note in her chat with Ben through the
composer's recording bar and sends it; Ben's window shows the voice note with its length, and
then the words Anna's device wrote down from it."""

import os
import re
import unittest

from velto_driver import (_name, _pump, _role, _showing, _walk, bring_to_front, call_service, log_in_at_chats,
                          make_friends, open_chat, press, register_member, screenshot, start_keyring, tree,
                          UiTestCase, wait_for, wait_for_starting, wait_named, wait_until)

ROW = "list item"
# The source says "the weather is cold" with a second's pause between.
SENTENCE_WORDS = {"weather", "cold"}


def recorded_seconds(name):
    """The seconds a recording bar's words ("Recording, 0:07") count, or -1 for other words."""
    counted = re.match(r"Recording, (\d+):(\d\d)", name)
    return int(counted.group(1)) * 60 + int(counted.group(2)) if counted else -1


def rows(window):
    """The names of the showing rows of the open chat."""
    _pump()
    window.clear_cache()
    return [_name(node) for node, _ in _walk(window) if _role(node) == ROW and _showing(node)]


class VoiceNoteWindowsTest(UiTestCase):
    time_limit = 290

    def test_a_recorded_voice_note_reaches_the_friend_with_its_words(self):
        if not os.environ.get("VELTO_PRIVATE_PULSE"):
            self.skipTest("runs under private_pulseaudio.sh")
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        # The chats list shows chats, so Ben greets Anna first.
        call_service(service, "/api/messages", {"to": anna_member.user_id, "body": "Hello!"}, token=ben_member.token)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)

        bring_to_front(anna_app)
        open_chat(anna, ben_member.pin)
        # The chat bar's "Voice note" asks first, then records in the composer's bar.
        press(wait_for(anna, "push button", "Voice note"))
        wait_for(anna, "label", f"Record a voice note for {ben_member.pin}?")
        press(wait_for(anna, "push button", "Record"))
        # The bar counts while it records; a few seconds of the sentence.
        wait_for_starting(anna, "Recording, 0:0")
        # A loaded machine may draw the count a second late and skip a number.
        wait_named(anna, lambda role, name: recorded_seconds(name) >= 5, "the bar at five seconds or more")
        press(wait_for(anna, "push button", "Send it, or attach it to your message"))

        # Ben's chat with Anna shows her voice note with its length, then the words her device
        # wrote down from it (the model takes its time on a loaded machine).
        bring_to_front(ben_app)
        open_chat(ben, anna_member.pin)
        note = re.compile(r"Voice note · (\d+):(\d\d)(?:, (.*))?, ")

        def with_words():
            found = [match for match in map(note.search, rows(ben)) if match]
            return found[-1] if found and found[-1].group(3) else None
        try:
            seen = wait_until(with_words, "a voice note with words in Ben's chat", timeout=180)
        except AssertionError:
            shot = screenshot(ben, "voice note")
            self.fail(f"no voice note with words in Ben's chat (screenshot {shot}):\n{tree(ben)}")
        seconds = int(seen.group(1)) * 60 + int(seen.group(2))
        self.assertGreaterEqual(seconds, 4, seen.group(0))
        self.assertLessEqual(seconds, 30, seen.group(0))
        words = set(re.findall(r"[a-z']+", seen.group(3).lower()))
        self.assertTrue(words & SENTENCE_WORDS, f"the note's words: {seen.group(3)!r}")


if __name__ == "__main__":
    unittest.main()
