"""How an unanswered call ends, in two real program windows on one local test service, the call
kept on this machine (127.0.0.1 only, no public STUN server) and both programs hearing a spoken
sentence through a private sound server as their microphone.

Ben declines Anna's call with a message and chooses "I'll call you.": Anna's chat with him shows
exactly that text, and her call page the declined end with "Leave a voicemail". Then Anna calls
again and hangs up before Ben answers: her page asks "Leave … a voicemail?" with "No, thanks" and
"Leave a voicemail". That call's line in her chat opens its details sheet: its rows, "Copy ID"
(the clipboard holds the call's id) and Call back, which leads to the call question."""

import ctypes
import ctypes.util
import subprocess
import time
import unittest

from velto_driver import (_accessibility, bring_to_front, ControlNotFound, find, greet, log_in_at_chats, make_friends, _name, open_chat_row, press,
                          pressable, register_member, set_environment, start_keyring, UiTestCase, wait_for,
                          wait_for_starting)

DECLINED_WORDS = "I'll call you."


def tap_near_the_end(row):
    """A real click on a row's end, where the member's own bubble stands."""
    pyatspi = _accessibility()
    box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, box.x + box.width - 60, box.y + box.height // 2, 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, 1, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


def open_details(window, line, timeout=30):
    """Taps the call line until its details sheet shows (a tap while the chat still moves its
    lines can land beside it)."""
    deadline = time.monotonic() + timeout
    while True:
        tap_near_the_end(wait_for_starting(window, line, "list item", timeout=timeout))
        try:
            return wait_for(window, "label", "Direction", timeout=3)
        except ControlNotFound:
            if time.monotonic() > deadline:
                raise


class CallAnswersTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def call_ben(self, anna, ben_member):
        """Anna calls Ben from her chat with him and confirms."""
        press(wait_for(anna, "push button", "Velto call"))
        press(wait_for_starting(anna, "Velto call ", "push button"))

    def test_a_declined_call_tells_its_words_and_an_unanswered_one_offers_a_voicemail(self):
        service = self.start_service()
        start_keyring(self)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)

        # Ben declines with a message and chooses the second row.
        bring_to_front(anna_app)
        open_chat_row(anna, ben_member.pin)
        self.call_ben(anna, ben_member)
        bring_to_front(ben_app)
        press(wait_for(ben, "push button", "Decline with a message", timeout=60))
        wait_for_starting(ben, "Decline and tell ")
        press(pressable(ben, DECLINED_WORDS))

        # Anna's page shows the declined end and offers a voicemail; her chat has Ben's words.
        bring_to_front(anna_app)
        wait_for(anna, "push button", "Leave a voicemail")
        shrink = find(anna, "push button", "Shrink the call")  # the page may have closed by itself
        if shrink is not None:
            press(shrink)
        wait_for_starting(anna, f"{ben_member.pin}, {DECLINED_WORDS}")

        # Anna calls again and hangs up before Ben answers: the voicemail question.
        wait_for(anna, "push button", "Velto call", timeout=60)
        self.call_ben(anna, ben_member)
        press(wait_for(anna, "push button", "Hang up"))
        question = wait_for_starting(anna, "Leave ", "label")
        self.assertTrue(_name(question).endswith(" a voicemail?"), _name(question))
        wait_for(anna, "push button", "No, thanks")
        wait_for(anna, "push button", "Leave a voicemail")
        press(wait_for(anna, "push button", "No, thanks"))

        # The call's line opens its details: its rows, "Copy ID" and Call back's confirmation.
        open_details(anna, "You: Velto call cancelled")
        wait_for(anna, "label", "Outgoing: you called")
        wait_for(anna, "label", "Call ID")
        press(wait_for(anna, "push button", "Copy ID"))
        copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True,
                                timeout=20).stdout.strip()
        self.assertTrue(copied, "the clipboard holds no call id")
        # The copy closed the sheet; opened again, its Call ID row shows that id.
        open_details(anna, "You: Velto call cancelled")
        wait_for(anna, "label", copied)
        press(wait_for(anna, "push button", "Call back"))
        wait_for_starting(anna, "Velto call ", "push button")


if __name__ == "__main__":
    unittest.main()
