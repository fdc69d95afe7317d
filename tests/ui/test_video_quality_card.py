"""The settings page's video quality card in the real program: Anna unfolds "Video quality" and
chooses "Standard"; when she leaves and opens the page again the choice shows, and it is the
value stored in her preferences under the key the selfie camera reads at start-up."""

import glob
import json
import os
import unittest

import test_settings_page
import velto_driver
from velto_driver import (ControlNotFound, UiTestCase, choose_in_profile_menu, go_back,
                          press, pressable, start_keyring, wait_for, wait_until)

QUALITY_KEY = "velto_selfie.video_quality"


def checked(window, name):
    pyatspi = velto_driver._accessibility()
    radio = velto_driver.find(window, "radio button", name)
    return radio is not None and velto_driver._safe(lambda: radio.getState().contains(pyatspi.STATE_CHECKED), False)


def focused(window, name):
    pyatspi = velto_driver._accessibility()
    radio = velto_driver.find(window, "radio button", name)
    return radio is not None and velto_driver._safe(lambda: radio.getState().contains(pyatspi.STATE_FOCUSED), False)


def open_video_quality(window):
    choose_in_profile_menu(window, "Velto One Settings")
    wait_for(window, "label", "Settings")
    # The card remembers that it was left open.
    if velto_driver.find(window, "radio button", "Standard") is not None:
        return
    # A press on a fold still being laid out can be lost, so unfold until the card's rows show.
    for _ in range(3):
        press(pressable(window, "Video quality"))
        try:
            wait_for(window, "radio button", "Standard", timeout=5)
            return
        except ControlNotFound:
            continue
    wait_for(window, "radio button", "Standard")


def stored_quality(home):
    for path in glob.glob(os.path.join(home, "**", "preferences.json"), recursive=True):
        with open(path, encoding="utf-8") as file:
            values = json.load(file)
        for key, value in values.items():
            if key.endswith(QUALITY_KEY):
                return value
    return None


class VideoQualityCardTest(UiTestCase):
    time_limit = 200

    def test_the_chosen_quality_shows_again_and_is_the_stored_one(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, app, anna = self.member_at_home(service, "anna")

        open_video_quality(anna)
        wait_until(lambda: checked(anna, "Data saver"), "Data saver, the first choice, checked")
        # From the keyboard, as in the settings page's own test: the bus's toggle action would
        # check a radio without choosing it, and the card may lie below the window's fold.
        wait_for(anna, "radio button", "Data saver").queryComponent().grabFocus()
        wait_until(lambda: focused(anna, "Data saver"), "the focus on Data saver")
        test_settings_page.key("Down")
        test_settings_page.key("space")
        wait_until(lambda: checked(anna, "Standard"), "Standard checked")
        wait_until(lambda: stored_quality(app.home) == "standard", "the stored quality to be standard")

        go_back(anna)
        open_video_quality(anna)
        wait_until(lambda: checked(anna, "Standard") and not checked(anna, "Data saver"), "Standard checked again")
        self.assertEqual(stored_quality(app.home), "standard")


if __name__ == "__main__":
    unittest.main()
