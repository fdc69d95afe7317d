"""Sharing one's battery with a friend from their page in the real program window: Anna opens
Ben's page from her friends list, unfolds its Battery card and switches on the share with him;
the charging switch appears, and the service holds the share. Switching on the charging switch
too is kept on the service as well."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, call_service, log_in_to_home, open_friend_from_contacts, press,
                          pressable, register_member, start_keyring, wait_for, wait_until)
import velto_driver

CHARGING = "Also share whether it is charging"


def shares_of(service, member):
    return {share["userId"]: share["charging"]
            for share in call_service(service, "/api/battery/shares", token=member.token)["shares"]}


class BatteryShareTest(UiTestCase):
    time_limit = 200

    def test_switching_on_the_share_on_a_friends_page_reaches_the_service(self):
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

        wait_for(anna, "label", "You share: off")
        press(pressable(anna, "Battery"))
        share = wait_for(anna, "check box", f"Share my battery with {ben_member.pin}")
        self.assertIsNone(velto_driver.find(anna, "check box", CHARGING), "no charging switch before the share")
        press(share)
        charging = wait_for(anna, "check box", CHARGING)
        wait_until(lambda: shares_of(service, anna_member) == {ben_member.user_id: False},
                   "the service holding the share")

        press(charging)
        wait_until(lambda: shares_of(service, anna_member) == {ben_member.user_id: True},
                   "the service holding the charging share")
        # Folded again, the card's summary says so.
        press(pressable(anna, "Battery"))
        wait_for(anna, "label", "You share: percent and charging")


if __name__ == "__main__":
    unittest.main()
