"""The cursor trackpad in the real program: in the conversation page's full-screen editor,
"Mouse" brings up the trackpad, and its Select all, Cut, Undo, Redo and Paste leave the field as
each should."""

import unittest

from velto_driver import (_text_of, bring_to_front, click, log_in_to_home, press, pressable, register_member,
                          start_keyring, type, UiTestCase, wait_for, wait_for_starting, wait_until)

WORDS = "Lake at noon"


class TrackpadEditorTest(UiTestCase):
    time_limit = 200

    def test_select_all_cut_paste_and_undo_from_the_trackpad(self):
        start_keyring(self)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        # Yourself's page, then its chat to the member's other devices.
        click(wait_for_starting(anna, "Yourself", "list item", timeout=30))
        click(wait_for_starting(anna, "To Your Other Devices", timeout=20))
        type(wait_for(anna, "text", "Message to your other devices", timeout=20), WORDS)

        press(wait_for(anna, "push button", "Edit tools"))
        press(pressable(anna, "Full Screen Editor"))
        field = wait_for(anna, "text", "Write here", timeout=20)
        wait_until(lambda: _text_of(field) == WORDS, "the words in the full-screen editor")
        press(wait_for(anna, "push button", "Mouse"))
        wait_for(anna, "push button", "Select all", timeout=15)

        def leaves(step, words):
            press(wait_for(anna, "push button", step))
            wait_until(lambda: _text_of(field) == words, f"{step} to leave {words!r} (it shows {_text_of(field)!r})")

        # Undo and Redo come between Cut and Paste: quick edits fold into one undo step (a pause
        # of 700 ms parts them), so a Cut and a Paste a moment apart would be undone together.
        leaves("Select all", WORDS)
        leaves("Cut", "")
        leaves("Undo", WORDS)
        leaves("Redo", "")
        leaves("Paste", WORDS)


if __name__ == "__main__":
    unittest.main()
