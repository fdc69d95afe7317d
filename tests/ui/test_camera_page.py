"""The Camera place in the real program window: on this computer, which has no camera, the bar
offers it, and pressing it shows the camera page's no-camera notice with "Try again"."""

import unittest

from velto_driver import UiTestCase, bring_to_front, log_in_to_home, press, pressable, register_member, start_keyring, wait_for


class CameraPageTest(UiTestCase):
    time_limit = 150

    def test_the_camera_place_opens_the_no_camera_notice(self):
        start_keyring(self)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)
        press(pressable(anna, "Camera", timeout=30))
        wait_for(anna, "label", "No camera found", timeout=30)
        press(pressable(anna, "Try again", timeout=10))
        wait_for(anna, "label", "No camera found", timeout=30)
        press(pressable(anna, "Close the camera", timeout=10))


if __name__ == "__main__":
    unittest.main()
