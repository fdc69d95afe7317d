"""The way to a friend found before a call, in two real program windows: Anna opens Ben's member
page from her friends list, and her device probes his through the service's probe relay (a
"probe" from her, a "probe-answer" from him). The call confirmation she opens next from his page
shows "Direct connection"."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, call_service, choose_file, find, greet, log_in_at_chats, log_in_to_home,
                          make_friends, press, register_member, set_environment, start_keyring, tap_row_until, wait_for,
                          wait_until, write_cards)


def relayed(service):
    """The probe relay's log: (from, to, type) of each signal it handed on, oldest first."""
    return [(probe["from"], probe["to"], probe["type"]) for probe in call_service(service, "/test/calls/probes")["probes"]]


class CallRouteTest(UiTestCase):
    time_limit = 200

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def test_a_member_page_probes_the_friend_and_the_call_confirmation_shows_the_direct_route(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        # The test service tells friends a member is online from the member's record: a device
        # probes only a friend who is online now.
        call_service(service, "/api/user", {"lastOnline": "now", "lastReached": "now"}, token=ben_member.token,
                     method="PATCH")
        ben_app = self.start_app(service)
        log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        # Nothing has asked the way to Ben before his page opens.
        self.assertEqual(relayed(service), [])

        # His row in the Contacts place's members list names him and that he is online.
        cards = write_cards(self, "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nTEL;TYPE=CELL:+1 555 010 0001\nEND:VCARD\n")
        press(wait_for(anna, "push button", "Contacts"))
        choose_file(anna_app, cards, "Compare these contacts")
        press(wait_for(anna, "push button", "Velto One members"))
        call = tap_row_until(anna, lambda name: name.startswith(f"{ben_member.pin}, "),
                             lambda: find(anna, "push button", "Call"), f"'{ben_member.pin}, …'", timeout=30)
        probe = (anna_member.user_id, ben_member.user_id, "probe")
        answer = (ben_member.user_id, anna_member.user_id, "probe-answer")
        try:
            wait_until(lambda: probe in relayed(service) and answer in relayed(service), "", 60)
        except AssertionError:
            self.fail(f"no probe of Ben from Anna and his answer at the probe relay within 60 s: {relayed(service)}")
        self.assertLess(relayed(service).index(probe), relayed(service).index(answer))

        press(call)
        wait_for(anna, "label", "Direct connection")


if __name__ == "__main__":
    unittest.main()
