"""A circle made in the real program window: Anna, whose friends Ben and Kim are on headless
devices of their own, makes a circle of the two and writes one line in it. Nobody is told of
the circle: each of them gets the line in their own chat with Anna, as if sent to them alone."""

import unittest

from velto_driver import (UiTestCase, find, log_in, make_group_from_chats, once_enabled, press, register_member,
                          start_keyring, type, wait_for, wait_for_alert, wait_until)


SEND = "Send. Hold for more ways to send."


class CircleFanOutTest(UiTestCase):
    time_limit = 280

    def test_a_line_in_a_circle_reaches_each_member_in_their_own_chat(self):
        start_keyring(self)
        service = self.start_service()
        anna = register_member(service, "anna")
        friends = [self.friend_on_driver(service, anna, handle) for handle in ("ben", "kim")]

        app = self.start_app(service)
        window = app.window()
        log_in(window, anna)
        press(wait_for(window, "push button", "Chat"))
        make_group_from_chats(app, window, "circle", "Climbers", 2)

        # The circle's page: its history and its composer.
        wait_until(lambda: find(app.window(), "push button", SEND), "the circle's page")
        window = app.window()
        type(wait_for(window, "text", "Message everyone"), "Lunch at the crag?")
        press(once_enabled(window, "push button", SEND))
        self.assertEqual(wait_for_alert(window, "Sent to", timeout=40),
                         "Sent to 2 people, each in your own chat with them.")
        for device in friends:
            device.chat_wait(f"u{anna.user_id}", "Lunch at the crag?", timeout=40)


if __name__ == "__main__":
    unittest.main()
