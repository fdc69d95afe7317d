"""The add-friend page's scanner reads a friend's code through the test camera and the real
decoder. Ben shows his "My code" page; a picture of his window becomes Anna's camera (an image
pipeline that holds it); her add-friend page reads his code and his friend request goes out."""

import os
import subprocess
import tempfile
import unittest

from velto_driver import (UiTestCase, _accessibility, bring_to_front, call_service, choose_in_profile_menu,
                          log_in_to_home, register_member, set_environment, start_keyring, wait_for, wait_for_alert,
                          wait_until)


def picture_of(window, path):
    """Saves the window as the display shows it, as a PNG."""
    pyatspi = _accessibility()
    box = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["import", "-window", "root", "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}", "+repage",
                    "png:" + path], check=True, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class QrScanCameraTest(UiTestCase):
    time_limit = 240

    def test_a_friend_s_code_shown_to_the_camera_sends_the_request(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-qr-")
        self.addCleanup(folder.cleanup)
        code = os.path.join(folder.name, "ben-code.png")
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")

        ben_app = self.start_app(service)
        ben = log_in_to_home(ben_app, ben_member)
        bring_to_front(ben_app)
        choose_in_profile_menu(ben, "My code")
        wait_for(ben, "label", ben_member.pin)
        picture_of(ben, code)

        set_environment(self, "VELTO_CAMERA_PIPELINE",
                        f"filesrc location={code} ! pngdec ! imagefreeze is-live=true")
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        choose_in_profile_menu(anna, "Add friend")
        wait_for_alert(anna, "Friend request sent.", timeout=60)

        def asked():
            incoming = call_service(service, "/api/friendrequests", token=ben_member.token)["incoming"]
            return any(request["userId"] == anna_member.user_id for request in incoming)
        wait_until(asked, "Anna's request among Ben's", 30)


if __name__ == "__main__":
    unittest.main()
