"""How an unanswered call ends, in two real program windows on one local test service, the call
kept on this machine (127.0.0.1 only, no public STUN server) and both programs hearing a spoken
sentence through a private sound server as their microphone.

Ben declines Anna's call with a message and chooses "I'll call you.": Anna's chat with him shows
exactly that text, and her call page the declined end with "Leave a voicemail". Then Anna calls
again and hangs up before Ben answers: her page asks "Leave … a voicemail?" with "No, thanks" and
"Leave a voicemail"."""

import unittest

from velto_driver import (bring_to_front, find, greet, log_in_at_chats, make_friends, _name, open_chat_row, press,
                          pressable, register_member, set_environment, start_keyring, UiTestCase, wait_for,
                          wait_for_starting)

DECLINED_WORDS = "I'll call you."


class CallAnswersTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def call_ben(self, anna, ben_member):
        """Anna calls Ben from her chat with him and confirms."""
        press(wait_for(anna, "push button", "Velto call", timeout=20))
        press(wait_for_starting(anna, "Velto call ", "push button", timeout=20))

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
        wait_for_starting(ben, "Decline and tell ", timeout=20)
        press(pressable(ben, DECLINED_WORDS, timeout=20))

        # Anna's page shows the declined end and offers a voicemail; her chat has Ben's words.
        bring_to_front(anna_app)
        wait_for(anna, "push button", "Leave a voicemail", timeout=30)
        shrink = find(anna, "push button", "Shrink the call")  # the page may have closed by itself
        if shrink is not None:
            press(shrink)
        wait_for_starting(anna, f"{ben_member.pin}, {DECLINED_WORDS}", timeout=30)

        # Anna calls again and hangs up before Ben answers: the voicemail question.
        wait_for(anna, "push button", "Velto call", timeout=60)
        self.call_ben(anna, ben_member)
        press(wait_for(anna, "push button", "Hang up", timeout=30))
        question = wait_for_starting(anna, "Leave ", "label", timeout=30)
        self.assertTrue(_name(question).endswith(" a voicemail?"), _name(question))
        wait_for(anna, "push button", "No, thanks", timeout=10)
        wait_for(anna, "push button", "Leave a voicemail", timeout=10)
        press(wait_for(anna, "push button", "No, thanks"))


if __name__ == "__main__":
    unittest.main()
