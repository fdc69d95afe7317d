"""F5 on the chats list in the real program window: a line from Ben that the service stores
without telling Anna's device over its socket (as when a frame is lost) is not in her list until
she presses F5 there; then his row shows it."""

import unittest

from test_chats_list import chat_rows, wait_for_rows
from velto_driver import (UiTestCase, _accessibility, bring_to_front, call_service, greet, log_in_at_chats, make_friends,
                          register_member, start_keyring, wait_for, wait_until)

F5_KEY = 71  # the X key codes of F5 and Tab
TAB_KEY = 23
LATE_LINE = "Are you at the lake already?"


class ChatsRefreshTest(UiTestCase):
    time_limit = 200

    def test_f5_brings_in_a_line_no_socket_frame_told_of(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        app = self.start_app(service)
        anna = log_in_at_chats(app, anna_member)
        bring_to_front(app)
        wait_for_rows(anna, lambda names: any(name.startswith(f"{ben_member.pin}, Hello!") for name in names),
                             "Ben's chat with his greeting")

        call_service(service, "/test/messages/quiet", {"to": anna_member.user_id, "body": LATE_LINE},
                     token=ben_member.token)
        self.assertFalse(any(LATE_LINE in name for name, _ in chat_rows(anna)), "the line came without F5")

        # From the search field Tab leads into the list, where F5 reads the chats again.
        pyatspi = _accessibility()
        search = wait_for(anna, "text", "Search chats")
        search.queryComponent().grabFocus()
        wait_until(lambda: search.getState().contains(pyatspi.STATE_FOCUSED), "the search field took no keyboard focus")
        pyatspi.Registry.generateKeyboardEvent(TAB_KEY, None, pyatspi.KEY_PRESSRELEASE)
        wait_until(lambda: any(node.getState().contains(pyatspi.STATE_FOCUSED) for _, node in chat_rows(anna)),
                   "a row of the list with the keyboard focus")
        pyatspi.Registry.generateKeyboardEvent(F5_KEY, None, pyatspi.KEY_PRESSRELEASE)
        wait_for_rows(anna, lambda names: any(name.startswith(f"{ben_member.pin}, {LATE_LINE}") for name in names),
                      "Ben's row with the line after F5", timeout=60)


if __name__ == "__main__":
    unittest.main()
