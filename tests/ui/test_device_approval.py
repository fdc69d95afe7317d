"""A member's second device joins through the first one, in two real program windows on one
local test service: the new device shows its approval code, the first device approves it from a
saved picture of that code, and the new device then holds the keys: it shows the home screen
and opens the lines a friend seals to the member."""

import unittest

import velto_driver
from velto_driver import (ControlNotFound, UiTestCase, bring_to_front, choose_in_profile_menu, find, go_back, log_in, press, pressable, register_member, screenshot,
                          start_keyring, type, wait_for, wait_for_alert, wait_for_any, wait_for_home, wait_for_starting,
                          wait_gone, wait_named, _name)

OWN_PIN = "walnut-harbour-42"
SEALED_LINE = "Sealed before your new device"


class DeviceApprovalTest(UiTestCase):
    time_limit = 280

    def setUp(self):
        super().setUp()
        # This test answers the recovery notice with a PIN of its own (set_own_recovery_pin).
        velto_driver.answer_recovery_notice = False
        self.addCleanup(setattr, velto_driver, "answer_recovery_notice", True)

    def open_encryption_card(self, window):
        if find(window, "push button", "Approve a new device") is not None:
            return
        choose_in_profile_menu(window, "Velto One Settings")
        wait_for(window, "label", "Settings")
        # The page lays out its cards after it shows; a press on a fold that is still being
        # built can be lost, so unfold until the card's rows show.
        for _ in range(3):
            press(pressable(window, "Encryption"))
            try:
                wait_for(window, "push button", "Approve a new device", timeout=5)
                return
            except ControlNotFound:
                continue
        wait_for(window, "push button", "Approve a new device")

    def set_own_recovery_pin(self, window):
        # With the default backup the new device would let itself in; an own PIN keeps it waiting
        # for an approval. The notice asks by itself soon after sign-in unless the backup was
        # kept by then; else the card's backup row asks.
        try:
            press(wait_for(window, "push button", "Set my own PIN", timeout=12))
        except ControlNotFound:
            self.open_encryption_card(window)
            press(pressable(window, "Key backup"))
            press(wait_for(window, "push button", "Set my own PIN"))
        type(wait_for(window, "password text", "PIN"), OWN_PIN)
        type(wait_for(window, "password text", "PIN again"), OWN_PIN)
        press(wait_for(window, "push button", "OK"))
        wait_for_alert(window, "Your keys are backed up with your PIN.")

    def befriend(self, app, window, friend, names, member):
        """The friend asks by the member's pin and the member accepts in the chip, where the
        friend shows by one of `names`."""
        friend.friend_send_pin(member.pin)
        # Friend requests are read again while the window is in front.
        bring_to_front(app)
        chip = [("push button", f"{name} wants to be your friend. Show to accept or decline") for name in names]
        press(wait_for_any(window, chip)[1])
        press(wait_for(window, "push button", "Accept"))
        # A new friend comes with the question whether they are a trusted one, over the page.
        question = wait_named(window, lambda role, name: role == "label" and name.endswith(" a trusted friend?"),
                              "the trusted friend question")
        press(wait_for(window, "push button", "No"))
        wait_gone(window, "label", _name(question))
        go_back(window)

    def approve_from_picture(self, app, window, picture):
        self.open_encryption_card(window)
        press(wait_for(window, "push button", "Approve a new device"))
        press(wait_for(window, "push button", "Upload a screenshot of the code"))
        chooser = app.window("Upload a screenshot of the code")
        type(wait_for_any(chooser, [("text", "File name:"), ("combo box", "File name:")])[1], picture)
        press(wait_for(chooser, "push button", "Open"))

    def test_a_device_approved_from_a_picture_of_its_code_opens_what_was_sealed_before(self):
        start_keyring(self)
        service = self.start_service()
        mia = register_member(service, "mia")

        first_app = self.start_app(service)
        first = first_app.window()
        log_in(first, mia)
        wait_for_home(first, timeout=30)
        self.set_own_recovery_pin(first)

        # A friend seals a line to Mia while she has only her first device.
        finn = self.start_client_driver(service)
        finn.start()
        finn.sign_up("finn", password="pw of finn")
        finn_pin = finn.pins()["first"]
        self.befriend(first_app, first, finn, ("Finn", finn_pin), mia)
        finn.chat_start()
        finn.chat_send(mia.user_id, SEALED_LINE)

        # The second device waits with its code; a picture of it goes to the first device.
        second_app = self.start_app(service)
        second = second_app.window()
        log_in(second, mia)
        code = wait_for(second, "filler", "Approval code", timeout=60)
        bring_to_front(second_app)
        picture = screenshot(code, "approval code")
        self.assertIsNotNone(picture, "no picture of the approval code could be taken")

        bring_to_front(first_app)
        self.approve_from_picture(first_app, first, picture)

        # The new device's poll collects the keys: it shows the home, and the line Finn sealed
        # before it was approved opens there.
        wait_for_home(second, timeout=60)
        # The home opens on its first place, Connect.
        press(wait_for(second, "push button", "Chat"))
        wait_for_starting(second, f"Finn, {SEALED_LINE}", "list item")


if __name__ == "__main__":
    unittest.main()
