"""Names other members chose in markup, read through the accessibility bus in the real program
window: Ben, Anna's friend, names himself in markup, Cleo, a stranger so named, asks to be her
friend, and Ben invites her to a group whose name is markup too. Cleo's request and page, Ben's
chat and page and the group's invitation show each name with its tags, as the
literal text it is, never as rich text (where a screen reader would read it without them)."""

import time
import unittest

from velto_driver import (UiTestCase, _name, _pump, _showing, _walk, call_service, click, greet, log_in, make_friends,
                          press, register_member, start_keyring, use_default_recovery_pin, wait_for, wait_for_home,
                          wait_for_starting)

# A 300-letter word at the end: it must not push a page apart either.
LONG = "W" * 300
BEN = '<b>Ben</b> <img src=file:///etc/hostname> ' + LONG
CLEO = '<i>Cleo</i> <a href="http://127.0.0.1:9/">y</a>'
GROUP = '<b>Crew</b> <img src=file:///etc/hostname>'


def rename(service, member, nickname):
    """The member's own choice of the name others see, as their device sets it."""
    call_service(service, "/api/user", {"public_nickname": nickname}, token=member.token, method="PATCH")


def wait_for_text(root, words, timeout=20):
    """The first showing control whose accessible name holds the words."""
    deadline = time.monotonic() + timeout
    while True:
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if words in _name(node) and _showing(node):
                return node
        if time.monotonic() > deadline:
            raise AssertionError(f"nothing showing reads '{words}'")
        time.sleep(0.3)


class MarkupNamesTest(UiTestCase):
    time_limit = 240

    def test_names_groups_and_requests_in_markup_read_as_their_literal_text(self):
        start_keyring(self)
        service = self.start_service()
        anna, ben, cleo = (register_member(service, handle) for handle in ("anna", "ben", "cleo"))
        rename(service, ben, BEN)
        rename(service, cleo, CLEO)
        make_friends(service, anna, ben)
        greet(service, ben, anna)
        call_service(service, "/api/friendrequests", {"pin": anna.pin}, token=cleo.token)
        call_service(service, "/api/groups", {"name": GROUP, "kind": "open", "members": [anna.user_id]}, token=ben.token)

        window = self.start_app(service).window()
        log_in(window, anna)
        wait_for_home(window, timeout=30)
        use_default_recovery_pin(window)

        # The stranger's request, and their page from it.
        press(wait_for(window, "push button", f"{CLEO} wants to be your friend. Show to accept or decline", timeout=30))
        press(wait_for(window, "push button", "Profile"))
        wait_for(window, "label", f"{CLEO} wants to be your friend.", timeout=20)
        wait_for(window, "label", CLEO)
        press(wait_for(window, "push button", "Back"))

        # Ben's chat in the chats list, and his page from its title.
        press(wait_for(window, "push button", "Chat", timeout=20))
        click(wait_for_starting(window, BEN, "list item", timeout=30))
        click(wait_for(window, "label", BEN, timeout=20))
        wait_for(window, "push button", "End the friendship", timeout=20)
        wait_for(window, "label", BEN)
        press(wait_for(window, "push button", "Back"))
        press(wait_for(window, "push button", "Back"))

        # The group's invitation in the chats list, and its chat.
        click(wait_for_starting(window, GROUP, "list item", timeout=30))
        wait_for_text(window, f"No messages in {GROUP} yet.")


if __name__ == "__main__":
    unittest.main()
