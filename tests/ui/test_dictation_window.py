"""Dictation between two real program windows on one local test service, with a microphone
that hears speech: CTest runs this file under tests/support/private_pulseaudio.sh, whose source
speaks a sentence over and over. Anna writes the start of a message, dictates the rest from the
composer's Actions tray and types on while it listens; what she typed stays, the heard words
go where dictation started, and Ben reads the line she sends."""

import os
import unittest

from velto_driver import (_accessibility, _text_of, bring_to_front, click, open_chat, press, tree, type, UiTestCase,
                          wait_for, wait_for_line, wait_gone, wait_until)

# The source says "the weather is cold" with a second's pause between.
KEY_WORD = "weather"
END_KEY = 0xFF57


def keys(box, text):
    """Types `text` key by key into the box, which has the keyboard focus, as a member does; each
    key is in before the next goes."""
    pyatspi = _accessibility()
    for at, char in enumerate(text):
        pyatspi.Registry.generateKeyboardEvent(ord(char), None, pyatspi.KEY_SYM)
        wait_for_text(box, lambda shown: shown.endswith(text[:at + 1]), f"the typed {text[:at + 1]!r}", timeout=15)


def wait_for_text(box, check, what, timeout=60):
    try:
        return wait_until(lambda: (lambda text: text if check(text) else None)(_text_of(box) or ""), what, timeout)
    except AssertionError:
        raise AssertionError(f"the message box never held {what}; it reads {_text_of(box)!r}") from None


class DictationWindowTest(UiTestCase):
    time_limit = 290

    def test_typing_while_dictating_stays_and_the_friend_reads_the_line(self):
        if not os.environ.get("VELTO_PRIVATE_PULSE"):
            self.skipTest("runs under private_pulseaudio.sh")
        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        bring_to_front(anna_app)
        box = open_chat(anna, ben_member.pin)
        type(box, "Note:")
        press(wait_for(anna, "push button", "Actions"))
        click(wait_for(anna, "check box", "Dictate"))
        # The bar shows at once, over the message box, while the model gets ready.
        stop = wait_for(anna, "push button", "Stop")
        box = wait_for(anna, "text", "Message")
        wait_for_text(box, lambda text: KEY_WORD in text.lower(), f"the heard '{KEY_WORD}'")

        # While it listens, Anna types on at the end of the message.
        box.queryComponent().grabFocus()
        pyatspi = _accessibility()
        pyatspi.Registry.generateKeyboardEvent(END_KEY, None, pyatspi.KEY_SYM)
        keys(box, " thanks")
        press(stop)
        wait_gone(anna, "push button", "Stop")
        text = wait_for_text(box, lambda text: text.endswith(" thanks"), "what Anna typed")
        self.assertTrue(text.startswith("Note: "), text)
        self.assertIn(KEY_WORD, text.lower()[len("Note: "):-len(" thanks")], text)

        press(wait_for(anna, "push button", "Send. Hold for more ways to send."))
        # The final words come a moment after Stop and may still change the dictated ones: what
        # went is Anna's own line.
        mine = next(row for row in wait_for_line(anna, lambda row: row.startswith("You: Note: ") and " thanks" in row,
                                                 "of Anna's with her words")
                    if row.startswith("You: Note: ") and " thanks" in row)
        sent = mine[mine.index("Note: "):mine.index(" thanks") + len(" thanks")]
        self.assertIn(KEY_WORD, sent.lower(), sent)
        bring_to_front(ben_app)
        open_chat(ben, anna_member.pin)
        try:
            wait_for_line(ben, lambda row: sent in row, "with Anna's words", timeout=60)
        except AssertionError:
            self.fail(f"Ben's chat lacks {sent!r}:\n{tree(ben)}")


if __name__ == "__main__":
    unittest.main()
