"""The Camera tab with the test camera in the real program: Anna takes a photo, and the share
sheet that follows sends it to her recent chat with Ben, whose window shows the picture line; a
second photo goes through "Choose…" and the chat picker to Cleo, whose device receives it; and the Feed composer's
"Camera" takes a third for a post that Ben's feed shows with its picture."""

import unittest

from velto_driver import (UiTestCase, bring_to_front, click, find, log_in_at_chats, make_friends, open_chat_row, press,
                          pressable, register_member, go_back, greet, set_environment, start_keyring, type, wait_for,
                          wait_for_line, wait_for_starting, wait_until)

TEST_CAMERA = "videotestsrc is-live=true pattern=ball"


def take_photo(window):
    """Takes a photo on the open capture page once the test camera shows."""
    press(wait_for(window, "push button", "Take photo", timeout=40))


def share_row(window, title):
    """A row of the share sheet that opens after a capture."""
    wait_for(window, "label", "Share to…", timeout=40)
    return pressable(window, title)


class CameraShareTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CAMERA_PIPELINE", TEST_CAMERA)

    def test_a_photo_goes_to_a_recent_chat_a_chosen_chat_and_a_post(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        cleo = self.friend_on_driver(service, anna_member, "cleo")
        cleo.chat_send(anna_member.user_id, "Picnic on Sunday")
        anna_key = f"u{anna_member.user_id}"
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)
        bring_to_front(anna_app)
        # Her chat with Ben is listed, so the sheet offers it among the recent chats.
        wait_for_starting(anna, ben_member.pin, "list item")

        # The Camera tab: a photo, then Ben's row of the sheet opens his chat with it attached.
        press(pressable(anna, "Camera"))
        take_photo(anna)
        press(share_row(anna, ben_member.pin))
        wait_for(anna, "label", "Attach this photo?")
        type(wait_for(anna, "text", "Caption"), "Taken just now")
        press(wait_for(anna, "push button", "Attach"))
        press(wait_for(anna, "push button", "Send"))

        bring_to_front(ben_app)
        open_chat_row(ben, anna_member.pin)
        wait_for_line(ben, lambda row: "Taken just now" in row, "with Anna's photo", timeout=60)

        # "Choose…" opens the chat picker; Cleo's chat there takes the second photo.
        bring_to_front(anna_app)
        go_back(anna)
        press(pressable(anna, "Camera"))
        take_photo(anna)
        press(share_row(anna, "Choose…"))
        click(wait_for(anna, "check box", "Cleo"))
        wait_for(anna, "label", "Attach this photo?")
        press(wait_for(anna, "push button", "Attach"))
        press(wait_for(anna, "push button", "Send"))

        def cleo_has_picture():
            lines = cleo.run("chat_holds", {"key": anna_key, "from": anna_member.user_id}, "chat_holds")["lines"]
            return any(line.get("attachment", {}).get("kind") == "image" for line in lines)
        wait_until(cleo_has_picture, "the photo at Cleo's device", 60)

        # The Feed composer's Camera: the photo is the post's picture, seen in Ben's feed.
        go_back(anna)
        press(pressable(anna, "Feed"))
        press(wait_for(anna, "push button", "New post"))
        # The composer's Camera sits beside its Photos and videos, apart from the bar's Camera.
        library = wait_for(anna, "push button", "Photos and videos")
        press(find(library.parent, "push button", "Camera"))
        take_photo(anna)
        type(wait_for(anna, "text", "Title"), "From the camera")
        press(wait_for(anna, "push button", "Post"))
        wait_for_starting(anna, "Seen by", "push button", timeout=45)

        bring_to_front(ben_app)
        go_back(ben)
        press(pressable(ben, "Feed"))
        wait_for_starting(ben, "From the camera", timeout=60)
        wait_for(ben, "filler", f"{anna_member.pin}, 1 photo")
        wait_for(ben, "filler", "Picture 1 of 1")


if __name__ == "__main__":
    unittest.main()
