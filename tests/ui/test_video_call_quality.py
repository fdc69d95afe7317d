"""The video quality chooser in a running video call between two real program windows, each with a
test camera of its own: Anna opens the call's More sheet and, from the keyboard, its Quality row,
"Video quality" and "Data saver". Her page says the choice holds for both of them, Ben's page
tells him what she chose, and Ben still sees her moving picture."""

import unittest

from test_video_call import BLUE, GREEN, VideoCallCase, ball, call_control, shows_picture, video_call
from velto_driver import _name, _pump, _role, _showing, _walk, bring_to_front, press_enter_in, wait_for, wait_until

# A banner stands in the window's overlay, a few levels under the frame, for four seconds at most:
# a look that walked the whole call page of each window in turn could miss it.
BANNER_DEPTH = 8


def banner_showing(window, prefix):
    _pump()
    window.clear_cache()
    return any(_role(node) == "alert" and _name(node).startswith(prefix) and _showing(node)
               for node, _ in _walk(window, max_depth=BANNER_DEPTH))


def banners_seen(wanted, timeout=30):
    """Waits until each (window, words) banner has been seen, looking at each window in turn."""
    unseen = list(wanted)

    def all_seen():
        unseen[:] = [(window, words) for window, words in unseen if not banner_showing(window, words)]
        return not unseen
    try:
        wait_until(all_seen, "the banners", timeout)
    except AssertionError:
        raise AssertionError(f"no banner {[words for _, words in unseen]} showed within {timeout} s") from None


class VideoCallQualityTest(VideoCallCase):
    def test_a_video_quality_chosen_from_the_keyboard_holds_for_both(self):
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.video_callers(ball(BLUE), ball(GREEN))

        anna_page, ben_page = video_call(self, anna_app, anna, ben_app, ben, ben_member)

        # More, then each sheet's row from the keyboard: Quality, Video quality, Data saver.
        bring_to_front(anna_app)
        call_control(anna_page, "More")
        press_enter_in(wait_for(anna, "push button", "Quality"))
        press_enter_in(wait_for(anna, "push button", "Video quality"))
        wait_for(anna, "label", "Video quality")  # the chooser's own title
        press_enter_in(wait_for(anna, "push button", "Data saver"))
        banners_seen([(anna, "Video quality set to Data saver for both of you."),
                      (ben, f"{anna_member.pin} set the video quality to Data saver.")])
        shows_picture(ben_app, ben_page, GREEN)


if __name__ == "__main__":
    unittest.main()
