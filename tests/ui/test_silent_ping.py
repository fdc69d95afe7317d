"""Two members in two real program windows on one local test service: Anna chooses "Check if
online" in her chat with Ben, Ben's program answers by itself and Anna's line says his phone is
on; then Ben checks on Anna the same way."""

import unittest

from test_chat_addons import wait_for_containing
from velto_driver import bring_to_front, click, open_chat, press, UiTestCase, wait_for

ANSWERED = "their phone is on (it answered at "


def check_if_online(window, friend_pin):
    """Opens the chat with the friend and chooses "Check if online" in the composer's Actions."""
    open_chat(window, friend_pin)
    press(wait_for(window, "push button", "Actions"))
    click(wait_for(window, "check box", "Check if online"))


class SilentPingTest(UiTestCase):
    time_limit = 240

    def test_each_program_answers_the_others_check_by_itself(self):
        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        bring_to_front(anna_app)
        check_if_online(anna, ben_member.pin)
        # Ben does nothing: his program answers while it runs.
        wait_for_containing(anna, ANSWERED, timeout=40)

        bring_to_front(ben_app)
        check_if_online(ben, anna_member.pin)
        wait_for_containing(ben, ANSWERED, timeout=40)


if __name__ == "__main__":
    unittest.main()
