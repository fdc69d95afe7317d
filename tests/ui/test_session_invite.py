"""A member in the real program window reads a friend's invitation to a sharing session: the
line's words and, under them, the card that joins the session; pressing the card asks for the
member's public name, then the question before joining, and Cancel leaves things as they were."""

import base64
import json
import unittest

from velto_driver import (call_service, click, greet, log_in, make_friends, press, register_member, start_keyring, type,
                          UiTestCase, wait_for, wait_for_starting, wait_gone)

ROW = "list item"
CARD = "Click to join sharing session"
LEAD = "Join my sharing session:"


def session_code(host_name):
    """A session code as a host writes it: "mc1:" and the base64url of its record."""
    record = {"h": "127.0.0.1", "p": 40411, "s": "c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=", "t": "K7QW2MPA",
              "n": host_name, "c": "1", "r": 1, "e": "B" * 43}
    return "mc1:" + base64.urlsafe_b64encode(json.dumps(record, separators=(",", ":")).encode()).decode()


class SessionInviteTest(UiTestCase):
    time_limit = 200

    def test_an_invitation_shows_its_card_and_the_card_asks_before_joining(self):
        service = self.start_service()
        start_keyring(self)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, anna_member, ben_member)
        call_service(service, "/api/messages", {"to": ben_member.user_id, "body": f"{LEAD}\n{session_code('Anna')}"},
                     token=anna_member.token)
        ben_app = self.start_app(service)
        ben = ben_app.window()
        log_in(ben, ben_member)
        # The home opens on its first place, Connect.
        press(wait_for(ben, "push button", "Chat"))
        wait_for(ben, "list", "Chats")

        click(wait_for_starting(ben, anna_member.pin, ROW))
        wait_for(ben, "label", LEAD)
        card = wait_for(ben, "push button", CARD)
        press(card)
        # A member without a public name gives one first; it is kept in the profile.
        type(wait_for(ben, "text", "Your name"), "Ben")
        press(wait_for(ben, "push button", "Save"))
        # The question before joining, with its two named switches.
        wait_for(ben, "label", "Join the sharing session")
        wait_for(ben, "label", "Show the others my names for contacts we share")
        press(wait_for(ben, "push button", "Cancel"))
        # The question goes, and the card is there to join later.
        wait_gone(ben, "label", "Join the sharing session")
        wait_for(ben, "push button", CARD)


if __name__ == "__main__":
    unittest.main()
