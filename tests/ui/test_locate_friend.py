"""Helping a friend find their phone in the real program window: Robin, Anna's friend, chose
Kim as her trusted friend, and her lost phone is listed with a place on the service. Anna asks
from the find-device page's friends side; Kim, on a client driver, approves; Robin lets it go
from another device of hers; Anna's pane then opens Robin's devices, which show without any
place."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, call_service, choose_in_profile_menu, click, find, log_in_to_home, make_friends, press,
                          pressable, register_member, set_environment, start_keyring, texts, wait_for)
from test_find_device import wait_for_ending


class LocateFriendTest(UiTestCase):
    time_limit = 240

    def test_a_friend_s_devices_open_without_places_once_a_helper_approved_and_the_owner_let_it_go(self):
        start_keyring(self)
        service = self.start_service()
        set_environment(self, "VELTO_GEOCODER_URL", service.url + "/geocoder")
        anna, robin, kim = (register_member(service, name) for name in ("anna", "robin", "kim"))
        make_friends(service, anna, robin)
        call_service(service, "/api/locate/setup", {"helpers": [kim.user_id], "required": 1}, token=robin.token,
                     method="PUT")
        call_service(service, "/test/find/devices", {"userId": robin.user_id, "devices": [
            {"deviceId": 9, "name": "Robin's phone", "platform": "android", "app": "zavevid",
             "commands": ["RING", "LOCATE", "BATTERY"], "token": "robins-lost-phone",
             "location": {"latitude": 52.5, "longitude": 13.4}}]})
        app = self.start_app(service)
        window = log_in_to_home(app, anna)
        # The friends switch takes a real click, which lands on the window in front.
        bring_to_front(app)

        choose_in_profile_menu(window, "Velto One Settings")
        press(wait_for_ending(window, "Profile, privacy and login"))
        press(pressable(window, "Lost Device"))
        press(wait_for(window, "push button", "Find my other devices"))
        click(wait_for(window, "check box", "Zavevid"))
        press(wait_for(window, "page tab", "Help a friend find their phone"))
        press(wait_for(window, "push button", "Pick a friend"))
        press(wait_for(window, "push button", "robin"))
        wait_for(window, "label", "robin's helpers were asked. It opens when 1 of them approve.")

        # Kim approves on her phone; Robin, on another device of hers, lets it go at once.
        helper = self.start_client_driver(service)
        helper.start()
        helper.sign_in(kim.number, kim.handle, kim.password)
        asked = helper.run("locate_list", None, "locate_requests")["asked"]
        self.assertEqual([request["ownerName"] for request in asked], ["robin"])
        helper.run("locate_approve", {"id": asked[0]["id"]}, "locate_approved")
        call_service(service, f"/api/locate/requests/{asked[0]['id']}/owner", {"approve": True}, token=robin.token)

        press(wait_for(window, "push button", "Open robin's devices", timeout=60))
        wait_for(window, "label", "Robin's phone · Velto One")
        wait_for(window, "push button", "Ring")
        shown = texts(window)
        self.assertFalse([text for text in shown if "High Street" in text or "52.5" in text], shown)
        # No map of the devices, no way there (the home bar's own Map place is no part of the page).
        for control in (("push button", "Directions"), ("label", "Ticked devices on the map")):
            self.assertIsNone(find(window, *control), control)


if __name__ == "__main__":
    unittest.main()
