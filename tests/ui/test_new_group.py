"""A group made in the real program window: Anna, whose friends Ben and Cleo are on headless
devices of their own, makes a group of the three on the New group page and writes its first
line; Ben and Cleo accept the invitation and each gets that line. The group's info page then
leads to the group's media, and marks Cleo once Anna has blocked her from it."""

import unittest

from velto_driver import (UiTestCase, find, log_in, make_group_from_chats, once_enabled, press, register_member,
                          start_keyring, type, wait_for, wait_for_starting, wait_until)


# The composer's send button, as a screen reader names it.
SEND = "Send. Hold for more ways to send."


class NewGroupTest(UiTestCase):
    time_limit = 280

    def test_a_group_made_on_the_new_group_page_reaches_both_friends(self):
        start_keyring(self)
        service = self.start_service()
        anna = register_member(service, "anna")
        friends = [self.friend_on_driver(service, anna, handle) for handle in ("ben", "cleo")]

        app = self.start_app(service)
        self.addCleanup(lambda: print(app.log()[-3000:]) if app.process.poll() is not None else None)
        window = app.window()
        log_in(window, anna)
        # The home opens on its first place, Connect.
        press(wait_for(window, "push button", "Chat"))

        make_group_from_chats(app, window, "group", "Climbers", 2)

        # The group's chat opens; the friends accept and Anna writes its first line.
        wait_until(lambda: find(app.window(), "push button", SEND), "the group's chat")
        window = app.window()
        for device in friends:
            device.accept_group(1)
        type(wait_for(window, "text", "Message"), "first climb on Sunday")
        press(once_enabled(window, "push button", SEND))
        for device in friends:
            device.chat_wait("g1", "first climb on Sunday", timeout=40)

        # The group's info page: its media, then Cleo, blocked from her row's profile.
        press(wait_for(window, "push button", "More"))
        press(wait_for(window, "push button", "Group info"))
        press(wait_for(window, "push button", "View media"))
        wait_for(window, "label", "No photos or videos in this chat yet.")
        press(wait_for(window, "push button", "Back"))
        cleo = wait_for_starting(window, "Cleo", "push button")
        self.assertNotIn("Blocked", cleo.name)
        press(cleo)
        press(wait_for(window, "push button", "View profile"))
        press(wait_for(window, "push button", "Block…"))
        press(wait_for(window, "push button", "Always"))
        wait_for(window, "push button", "Unblock")
        press(wait_for(window, "push button", "Back"))
        wait_for_starting(window, "Cleo, Blocked", "push button")

if __name__ == "__main__":
    unittest.main()
