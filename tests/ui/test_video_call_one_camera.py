"""A video call between a computer with the test camera (Anna's) and one without any camera
(Ben's), in two real program windows kept on this machine, each hearing a spoken sentence through
a private sound server. Ben places a video call: it connects with his sound alone and his page
shows Anna's moving picture. Then Anna places one and Ben accepts it: it connects the same way."""

import unittest

from test_call import CALL_PAGE, counts_on
from test_video_call import GREEN, VideoCallCase, ball, call_control, shows_picture, video_call
from velto_driver import bring_to_front, open_chat_row, press, pressable, wait_for, wait_for_starting, wait_gone


def hang_up(window, page):
    call_control(page, "Hang up")
    wait_gone(window, "filler", CALL_PAGE, timeout=60)


class VideoCallOneCameraTest(VideoCallCase):
    def test_a_video_call_with_a_computer_without_a_camera_connects_either_way(self):
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.video_callers(None, ball(GREEN))

        # Ben, without a camera, places the video call; Anna accepts.
        bring_to_front(ben_app)
        open_chat_row(ben, anna_member.pin)
        press(wait_for(ben, "push button", "More"))
        press(pressable(ben, "Velto video call"))
        press(wait_for_starting(ben, "Velto video call ", "push button"))
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "Accept", timeout=60))
        anna_page = wait_for(anna, "filler", CALL_PAGE)
        counts_on(anna_page, 60)
        ben_page = wait_for(ben, "filler", CALL_PAGE)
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
