"""A video call between a computer with the test camera (Anna's) and one without any camera
(Ben's), in two real program windows kept on this machine, each hearing a spoken sentence through
a private sound server. Ben places a video call: it connects with his sound alone and his page
shows Anna's moving picture. Then Anna places one and Ben accepts it: it connects the same way."""

import unittest

from private_sound import start_private_sound
from test_call import CALL_PAGE, counts_on
from test_video_call import GREEN, ball, call_control, friends, shows_picture, video_call
from velto_driver import (UiTestCase, bring_to_front, log_in_at_chats, open_chat_row, press, pressable,
                          set_environment, start_keyring, wait_for, wait_for_starting, wait_gone)


def hang_up(window, page):
    call_control(page, "Hang up")
    wait_gone(window, "filler", CALL_PAGE, timeout=60)


class VideoCallOneCameraTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def test_a_video_call_with_a_computer_without_a_camera_connects_either_way(self):
        service = self.start_service()
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        anna_member, ben_member = friends(self, service)
        ben_app = self.start_app(service)  # no camera setting: this computer has none
        set_environment(self, "VELTO_CAMERA_PIPELINE", ball(GREEN))
        anna_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna = log_in_at_chats(anna_app, anna_member)

        # Ben, without a camera, places the video call; Anna accepts.
        bring_to_front(ben_app)
        open_chat_row(ben, anna_member.pin)
        press(wait_for(ben, "push button", "More", timeout=20))
        press(pressable(ben, "Velto video call", timeout=20))
        press(wait_for_starting(ben, "Velto video call ", "push button", timeout=20))
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "Accept", timeout=60))
        anna_page = wait_for(anna, "filler", CALL_PAGE, timeout=20)
        counts_on(anna_page, 60)
        ben_page = wait_for(ben, "filler", CALL_PAGE, timeout=20)
        counts_on(ben_page, 60)
        shows_picture(ben_app, ben_page, GREEN)
        # Anna hangs up: with no picture from Ben her controls stay out.
        bring_to_front(anna_app)
        hang_up(anna, anna_page)

        # Anna places one; Ben, without a camera, accepts it.
        bring_to_front(anna_app)
        anna_page, ben_page = video_call(self, anna_app, anna, ben_app, ben, ben_member)
        shows_picture(ben_app, ben_page, GREEN)
        bring_to_front(anna_app)
        hang_up(anna, anna_page)


if __name__ == "__main__":
    unittest.main()
