"""Finding one's own device: Robin logs in on the program while her phone, a device of hers
without a window that signed in with its own token, is listed on the service. She opens "Find
Your Device" from the Lost Device card of her profile, where the phone is ticked, and rings it.
The phone takes the command with its own token, is found and stops the ring, and the phone's
card says so. Then a silent ping: her phone, a client driver signed in as her on a device let in
by her key backup, answers by itself, and its card's last-seen time changes."""

import time
import unittest
import uuid

import velto_driver
from velto_driver import (UiTestCase, call_service, choose_in_profile_menu, press, press_and_settle, pressable,
                          register_member,
                          start_keyring, wait_for, wait_for_starting, log_in_to_home)


def wait_for_ending(window, suffix):
    """The settings' account row: its name is the member's name, if any, before the words."""
    return velto_driver.wait_named(window, lambda role, name: role == "push button" and name.endswith(suffix),
                                   f"push button ending '{suffix}'", velto_driver.DEFAULT_WAIT)


class FindDeviceTest(UiTestCase):
    time_limit = 240

    def test_the_lost_device_card_opens_the_page_and_rings_the_other_device(self):
        start_keyring(self)
        service = self.start_service()
        robin = register_member(service, "robin")
        # Her lost phone is a device of its own: it signs in, and answers its commands, with its token.
        phone = call_service(service, "/api/device/signin", {"loginNumber": robin.number, "password": robin.password,
                                                             "androidId": f"ui-phone-{uuid.uuid4()}"})["deviceToken"]
        self.assertNotEqual(phone, robin.token)
        call_service(service, "/test/find/devices", {"userId": robin.user_id, "devices": [
            {"deviceId": 2, "name": "Robin's phone", "platform": "android", "app": "zavevid",
             "commands": ["RING", "LOCATE", "BATTERY"], "token": phone}]})
        window = log_in_to_home(self.start_app(service), robin)

        choose_in_profile_menu(window, "Velto One Settings")
        press_and_settle(wait_for_ending(window, "Profile, privacy and login"))
        press(pressable(window, "Lost Device"))
        press(wait_for(window, "push button", "Find my other devices"))
        wait_for(window, "label", "Robin's phone · Velto One")
        press(wait_for(window, "push button", "Ring"))
        wait_for(window, "label", "Calling Robin's phone...")

        # The phone starts ringing, then someone finds it and stops the ring on it.
        call_service(service, "/api/commands/1/start", {}, token=phone)
        wait_for_starting(window, "Ringing at full volume", role="label")
        call_service(service, "/api/commands/1/result", {"ok": True, "result": {"stoppedBy": "phone"}}, token=phone)
        wait_for(window, "label", "Ring stopped on Robin's phone: someone has it.")

    def test_a_silent_ping_is_answered_by_the_member_s_other_device_by_itself(self):
        start_keyring(self)
        service = self.start_service()
        robin = register_member(service, "robin")
        window = log_in_to_home(self.start_app(service), robin)
        # Her phone: a client driver signed in as her, let in by the default PIN's key backup,
        # answering her own silent pings as a device does once its home has started.
        phone = self.start_client_driver(service)
        phone.start()
        signed = phone.sign_in(robin.number, robin.handle, robin.password)
        restored = phone.run("restore_default_backup", {}, "restored")
        self.assertIsNone(restored.get("failure"), restored)
        phone.chat_start()
        phone.run("find_start", None, "find_started")
        two_hours_ago = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() - 7200))
        call_service(service, "/test/find/devices", {"userId": robin.user_id, "devices": [
            {"deviceId": signed["deviceId"], "name": "Robin's phone", "platform": "android", "app": "zavevid",
             "commands": ["RING"], "lastSeenAt": two_hours_ago}]})

        choose_in_profile_menu(window, "Velto One Settings")
        press_and_settle(wait_for_ending(window, "Profile, privacy and login"))
        press(pressable(window, "Lost Device"))
        press(wait_for(window, "push button", "Find my other devices"))
        wait_for(window, "label", "Robin's phone · Velto One")
        before = wait_for_starting(window, "Last seen", role="label").name
        press(wait_for(window, "push button", "Silent ping"))
        wait_for_starting(window, "Online: answered the silent ping in", role="label")
        # The list is read again: the phone's own answer made it seen just now.
        after = velto_driver.wait_until(
            lambda: next((name for name in velto_driver.names_of(window, "label")
                          if name.startswith("Last seen") and name != before), None),
            "the phone's last-seen time never changed")
        self.assertNotIn("hour", after)


if __name__ == "__main__":
    unittest.main()
