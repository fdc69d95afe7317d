"""The posts' main road in two real program windows on one local test service: Anna and Ben
are friends; Anna writes a post from her Feed tab's "New post" with a title and a text for the
default audience; Ben's Feed tab shows it in the scroll feed; he opens it, reacts and replies
publicly; Anna's post page shows his reply for her to approve."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, log_in_to_home, press, pressable, start_keyring, type,
                          wait_for, wait_for_alert, wait_for_any, wait_for_description, wait_for_starting)

TITLE, TEXT, REPLY = "Lake at noon", "Bring a towel, the water is cold.", "Count me in"


class FeedTest(UiTestCase):
    time_limit = 280

    def test_a_post_reaches_a_friend_who_reacts_and_replies_for_the_author_to_approve(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member, anna_app, anna = self.friends_with_anna_at_home(service)
        press(pressable(anna, "Feed"))
        press(wait_for(anna, "push button", "New post"))
        type(wait_for(anna, "text", "Title"), TITLE)
        type(wait_for(anna, "text", "What is happening?"), TEXT)
        press(wait_for(anna, "push button", "Post"))
        # Her own post comes back in her feed under Mine, with its side buttons.
        wait_for_starting(anna, "Seen by", "push button", timeout=45)

        ben_app = self.start_app(service)
        ben = log_in_to_home(ben_app, ben_member)
        bring_to_front(ben_app)
        # Her post waits for him: the bar's Feed place says so to a screen reader.
        press(wait_for_description(pressable(ben, "Feed"), "1 new", timeout=60))
        wait_for_starting(ben, TITLE, timeout=45)
        press(wait_for(ben, "push button", "Open it: replies and reactions"))
        press(wait_for(ben, "push button", "React \U0001F44D"))
        press(wait_for(ben, "push button", "Reply"))
        _, field = wait_for_any(ben, [("text", "Write a public reply"), ("text", "Write to anna")])
        type(field, REPLY)
        press(wait_for(ben, "push button", "Send"))
        wait_for_alert(ben, "Sent")

        bring_to_front(anna_app)
        press(wait_for_starting(anna, "Replies", "push button"))
        wait_for(anna, "push button", "Approve", timeout=45)


if __name__ == "__main__":
    unittest.main()
