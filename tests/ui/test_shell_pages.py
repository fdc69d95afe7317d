"""Pages pushed over the home sit in the home's layers, in the real program window: a chat that
Anna opens from her friend Ben's page has the home's bar under it and Cara's friend-request chip
above it, as the home itself has."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, call_service, find, find_all, log_in_to_home, make_friends,
                          open_friend_from_contacts, press, register_member, start_keyring, wait_for)


class ShellPagesTest(UiTestCase):
    time_limit = 200

    def test_a_chat_opened_from_a_member_page_has_the_home_bar_and_the_chips(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member, cara_member = (register_member(service, name) for name in ("anna", "ben", "cara"))
        make_friends(service, anna_member, ben_member)
        call_service(service, "/api/friendrequests", {"pin": anna_member.pin}, token=cara_member.token)
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)
        chip = f"{cara_member.pin} wants to be your friend. Show to accept or decline"
        wait_for(anna, "push button", chip)

        open_friend_from_contacts(self, app, anna, ben_member.pin)
        wait_for(anna, "push button", "End the friendship")
        # The page's own Chat comes before the bar's Chat tab in reading order.
        chats = find_all(anna, "push button", "Chat")
        self.assertGreaterEqual(len(chats), 2, "the member page's Chat and the bar's tab")
        press(chats[0])

        wait_for(anna, "text", "Message")
        self.assertIsNone(find(anna, "push button", "End the friendship"), "the chat stands over the member page")
        wait_for(anna, "push button", chip)
        self.assertTrue(find_all(anna, "push button", "Chat"), "the home's bar is under the chat")


if __name__ == "__main__":
    unittest.main()
