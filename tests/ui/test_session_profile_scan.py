"""Anna pastes a public PIN where a session code goes, as if she had scanned a profile's QR code:
for her friend Ben, whose devices have keys, the session code goes to him sealed and his window
asks him to join; for Cy, who is no friend of hers, the line goes without the code. The service
never holds a code."""

import unittest

from velto_driver import (bring_to_front, call_service, log_in_to_home, make_friends, press, register_member,
                          start_keyring, type, UiTestCase, wait_for, wait_for_alert, wait_for_starting, wait_until)

SCANNED_FRIEND = "That is their profile's QR code: their phone is asking them to join your sharing session."
SCANNED_OTHER = "That is their profile's QR code, not a session's."


def paste_pin(window, button, pin):
    press(wait_for(window, "push button", button))
    type(wait_for(window, "text", "Or paste a session link or code"), pin)
    press(wait_for(window, "push button", "Join"))


class SessionProfileScanTest(UiTestCase):
    time_limit = 240

    def lines_from(self, service, sender, reader, timeout=30):
        """The bodies the service keeps for the reader from the sender, once there is one."""
        def bodies():
            answer = call_service(service, "/api/messages?after=0", token=reader.token)
            return [entry["body"] for entry in answer["messages"] if entry.get("fromUserId") == sender.user_id]
        try:
            return wait_until(bodies, "no line came", timeout)
        except AssertionError:
            return []

    def test_a_scanned_profile_code_reaches_only_a_friend_and_only_sealed(self):
        service = self.start_service()
        start_keyring(self)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        cy_member = register_member(service, "cy")
        make_friends(service, anna_member, ben_member)
        ben_app = self.start_app(service)
        ben = log_in_to_home(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)

        # Ben's PIN: Anna hosts first, then her code goes to him sealed.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "Connect"))
        paste_pin(anna, "Join a session", ben_member.pin)
        type(wait_for_starting(anna, "Your name", role="text"), "Anna")
        press(wait_for(anna, "push button", "Save"))
        wait_for(anna, "label", "Show the others my names for contacts we share")
        press(wait_for(anna, "push button", "Start"))
        wait_for_alert(anna, SCANNED_FRIEND, timeout=40)
        wait_for(ben, "label", "Join their sharing session?", timeout=60)
        bodies = self.lines_from(service, anna_member, ben_member)
        self.assertTrue(any(body.startswith("BWE2E1 ") for body in bodies), bodies)
        for body in bodies:
            self.assertNotIn("mc1:", body)
            self.assertFalse(body.startswith("BWPQR1 "), body)

        # Cy's PIN: the line without the code.
        paste_pin(anna, "Scan theirs", cy_member.pin)
        wait_for_alert(anna, SCANNED_OTHER)
        bodies = self.lines_from(service, anna_member, cy_member)
        self.assertEqual(len(bodies), 1, bodies)
        self.assertTrue(bodies[0].startswith("BWPQR1 "), bodies)
        self.assertNotIn("mc1:", bodies[0])


if __name__ == "__main__":
    unittest.main()
