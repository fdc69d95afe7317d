"""The transcriber card's test in the real program, with a microphone that hears speech: CTest
runs this file under tests/support/private_pulseaudio.sh, whose source speaks a sentence over and
over. Anna opens Settings, unfolds the transcriber card and presses "Test the transcriber"; the
dialog counts down while it records, writes the sound down with the on-device English model and
shows words of the sentence."""

import os
import re
import unittest

from velto_driver import (ControlNotFound, UiTestCase, choose_in_profile_menu, log_in_to_home, press,
                          pressable, register_member, start_keyring, texts, wait_for, wait_for_starting, wait_gone)

# The source says "the weather is cold" with a second's pause between.
SENTENCE_WORDS = {"weather", "cold"}


class TranscriberCardTest(UiTestCase):
    time_limit = 280

    def open_transcriber_card(self, window):
        choose_in_profile_menu(window, "Velto One Settings")
        wait_for(window, "label", "Settings")
        # The page lays out its cards after it shows; a press on a fold that is still being built
        # can be lost, so unfold until the card's rows show.
        for _ in range(3):
            press(pressable(window, "Transcriber"))
            try:
                return wait_for(window, "push button", "Test the transcriber", timeout=5)
            except ControlNotFound:
                continue
        return wait_for(window, "push button", "Test the transcriber")

    def test_the_card_test_shows_the_words_it_heard(self):
        if not os.environ.get("VELTO_PRIVATE_PULSE"):
            self.skipTest("runs under private_pulseaudio.sh")
        start_keyring(self)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        test = self.open_transcriber_card(anna)
        wait_for(anna, "label", "The on-device English model is ready")
        press(test)

        wait_for_starting(anna, "Say something now…", role="label")
        # Five seconds of sound, then the model: a loaded machine takes its time.
        wait_for(anna, "label", "The transcriber heard:", timeout=150)
        shown = texts(anna)
        heard = shown[shown.index("The transcriber heard:") + 1]
        words = set(re.findall(r"[a-z']+", heard.lower()))
        self.assertTrue(words & SENTENCE_WORDS, f"heard {heard!r}")
        press(wait_for(anna, "push button", "Close"))
        wait_for(anna, "push button", "Test the transcriber")
        wait_gone(anna, "label", "The transcriber heard:")


if __name__ == "__main__":
    unittest.main()
