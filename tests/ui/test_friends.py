"""Two members become friends in two real program windows on one local test service: Anna
shows her QR page, Ben types her PIN on the add-friend page, Anna accepts in the friend-requests
chip, and the service then counts each as the other's friend."""

import unittest

from velto_driver import (DEFAULT_WAIT, UiTestCase, _wait_until, bring_to_front, call_service, choose_in_profile_menu, find, log_in_to_home,
                          press, register_member, start_keyring, type, wait_for, wait_for_alert)


class FriendsTest(UiTestCase):
    time_limit = 280

    def add_by_pin(self, window, pin):
        type(wait_for(window, "text", "Their public pin"), pin[1:])
        press(wait_for(window, "push button", "Send Friend Request"))

    def test_a_pin_typed_on_the_add_friend_page_makes_two_friends(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        ben = log_in_to_home(self.start_app(service), ben_member)
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)

        anna_pin, ben_pin = anna_member.pin, ben_member.pin

        # Anna's own QR page shows her pin.
        choose_in_profile_menu(anna, "My code")
        wait_for(anna, "label", "Your public pin. Your login number stays private.")
        wait_for(anna, "label", anna_pin)

        # Ben types it: the request goes, and his add-friend page closes on Anna.
        choose_in_profile_menu(ben, "Add friend")
        self.add_by_pin(ben, anna_pin)
        wait_for_alert(ben, "Friend request sent.")

        # Anna comes back to her window, which reads her friend requests again, and accepts in
        # the chip over her page. Ben has no nickname: his request is named by his pin.
        bring_to_front(anna_app)
        chip_name = f"{ben_pin} wants to be your friend. Show to accept or decline"
        chip = wait_for(anna, "push button", chip_name)
        press(chip)
        press(wait_for(anna, "push button", "Accept"))
        # A press through the accessibility bus clicks a moment later; leaving the page at once
        # would take the panel, and the click with it. The chip goes once the request is answered.
        _wait_until(lambda: None if find(anna, "push button", chip_name) else True, "the chip gone", anna, DEFAULT_WAIT)

        # Each is now the other's friend, once the answer has reached the service.
        for member, other in ((anna_member, ben_member), (ben_member, anna_member)):
            def friends_of_member(member=member, other=other):
                friends = call_service(service, "/api/zavevid", token=member.token)["zavevid"]
                return True if other.user_id in [entry["userId"] for entry in friends] else None
            _wait_until(friends_of_member, f"{other.handle} among {member.handle}'s friends", anna, DEFAULT_WAIT)


if __name__ == "__main__":
    unittest.main()
