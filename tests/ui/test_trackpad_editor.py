"""The cursor trackpad in the real program: in the conversation page's full-screen editor,
"Mouse" brings up the trackpad, and its Select all, Cut, Undo, Redo and Paste leave the field as
each should."""

import unittest

from velto_driver import (_text_of, click, press, pressable, start_keyring, type, UiTestCase, wait_for, wait_for_starting, wait_until)

WORDS = "Lake at noon"


class TrackpadEditorTest(UiTestCase):
    time_limit = 200

    def test_select_all_cut_paste_and_undo_from_the_trackpad(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, anna_app, anna = self.member_at_home(service, "anna")
        # Yourself's page, then its chat to the member's other devices.
        click(wait_for_starting(anna, "Yourself", "list item"))
        click(wait_for_starting(anna, "To Your Other Devices"))
        type(wait_for(anna, "text", "Message to your other devices"), WORDS)

        press(wait_for(anna, "push button", "Edit tools"))
        press(pressable(anna, "Full Screen Editor"))
        field = wait_for(anna, "text", "Write here")
        wait_until(lambda: _text_of(field) == WORDS, "the words in the full-screen editor")
        press(wait_for(anna, "push button", "Mouse"))
        wait_for(anna, "push button", "Select all")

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
