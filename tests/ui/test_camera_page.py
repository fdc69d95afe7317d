"""The Camera place in the real program window: on this computer, which has no camera, the bar
offers it, and pressing it shows the camera page's no-camera notice with "Try again"."""

import unittest

from velto_driver import UiTestCase, press, pressable, start_keyring, wait_for


class CameraPageTest(UiTestCase):
    time_limit = 150

    def test_the_camera_place_opens_the_no_camera_notice(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, app, anna = self.member_at_home(service, "anna")
        press(pressable(anna, "Camera"))
        wait_for(anna, "label", "No camera found")
        press(pressable(anna, "Try again"))
        wait_for(anna, "label", "No camera found")
        press(pressable(anna, "Close the camera"))


if __name__ == "__main__":
    unittest.main()
