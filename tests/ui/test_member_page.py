"""A member's page opened in the real program window: Ben asks Anna to be friends, Anna opens
his page from the friend-requests chip, and once she has accepted the page shows them as friends;
a click on Ben in her friends list opens his page again; and the battery Ben shares with her
shows on his page."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, call_service, log_in_to_home, open_friend_from_contacts,
                          press, pressable, register_member, start_keyring, wait_for)


class MemberPageTest(UiTestCase):
    time_limit = 200

    def test_a_member_page_opens_from_a_friend_request(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        ben_pin = ben_member.pin
        call_service(service, "/api/friendrequests", {"pin": anna_member.pin}, token=ben_member.token)
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)

        # Ben has no nickname: his request and his page are named by his pin.
        bring_to_front(app)
        press(wait_for(anna, "push button", f"{ben_pin} wants to be your friend. Show to accept or decline",
                       timeout=30))
        press(wait_for(anna, "push button", "Profile"))
        wait_for(anna, "label", f"{ben_pin} wants to be your friend.")

        # Anna accepts on her other device; the page's Refresh shows them as friends. (The
        # chip's panel may still be open over the page with an "Accept" of its own.)
        request = call_service(service, "/api/friendrequests", token=anna_member.token)["incoming"][0]
        call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=anna_member.token)
        press(pressable(anna, "Refresh"))
        wait_for(anna, "push button", "End the friendship")

    def test_a_click_on_a_friend_in_the_friends_list_opens_their_page(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        # Each asks the other, which makes them friends.
        call_service(service, "/api/friendrequests", {"pin": anna_member.pin}, token=ben_member.token)
        call_service(service, "/api/friendrequests", {"pin": ben_member.pin}, token=anna_member.token)
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)
        open_friend_from_contacts(self, app, anna, ben_member.pin)
        wait_for(anna, "push button", "End the friendship")

    def test_a_friend_s_shared_battery_shows_on_their_page(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        call_service(service, "/api/friendrequests", {"pin": anna_member.pin}, token=ben_member.token)
        # Ben's phone shares its battery, charging included, with Anna, and reports a reading.
        call_service(service, "/api/battery/shares", {"userId": anna_member.user_id, "share": True, "charging": True},
                     token=ben_member.token, method="PUT")
        call_service(service, "/api/battery", {"percent": 64, "charging": True}, token=ben_member.token, method="PUT")
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)
        press(wait_for(anna, "push button", f"{ben_member.pin} wants to be your friend. Show to accept or decline",
                       timeout=30))
        press(wait_for(anna, "push button", "Profile"))
        wait_for(anna, "label", f"{ben_member.pin} wants to be your friend.")

        # Once they are friends, his page shows the reading he shares, folded and then open.
        request = call_service(service, "/api/friendrequests", token=anna_member.token)["incoming"][0]
        call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=anna_member.token)
        press(pressable(anna, "Refresh"))
        wait_for(anna, "label", "Theirs: 64%, charging · You share: off")
        press(pressable(anna, "Battery"))
        wait_for(anna, "label", "Their battery: 64%, charging")
        wait_for(anna, "push button", "Ask their phone now")

if __name__ == "__main__":
    unittest.main()
