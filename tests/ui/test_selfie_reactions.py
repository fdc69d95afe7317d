"""The pages that record a member's face while she looks, with the test camera in the real
program. Cleo, a device without a window, sends Anna a selfie video, then a picture for her
reaction, then an instant selfie. Anna watches the video ("Watch (records you)") and stops: her
reaction goes back to Cleo as a video that answers it. She looks at the picture ("Look (records
you)") and stops: the same. She answers the instant selfie with hers: both show on the view-once
page until she closes it, and hers reaches Cleo as a picture that answers Cleo's. And a video note
from Cleo: Anna watches it ("Watch and reply"), "Reply now" records her answer until STOP, and
the note she sends reaches Cleo with picture and sound, as the answer to Cleo's."""

import base64
import os
import subprocess
import tempfile
import unittest

from private_sound import start_private_sound
from test_camera_messages import TEST_CAMERA, received, recorded_for, recording_seconds, saved, streams_of
from velto_driver import (UiTestCase, bring_to_front, log_in_at_chats, open_chat_row, press, register_member,
                          set_environment, start_keyring, wait_for, wait_for_starting, wait_gone)


def made_file(test, name, ffmpeg_input):
    """The bytes of a small file ffmpeg makes from its test sources (a video, or one picture)."""
    folder = tempfile.TemporaryDirectory(prefix="velto-media-")
    test.addCleanup(folder.cleanup)
    path = os.path.join(folder.name, name)
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", ffmpeg_input, *(
        ["-t", "4", "-pix_fmt", "yuv420p", "-c:v", "libx264"] if name.endswith(".mp4") else ["-frames:v", "1"]),
        path], check=True, timeout=60)
    with open(path, "rb") as file:
        return file.read()


def send_file(device, to, name, data):
    """Cleo's device sends the file to the member; the line as her device keeps it."""
    return device.run("chat_send_file", {"to": to, "name": name, "base64": base64.b64encode(data).decode()},
                      "file_sent", timeout=90)


def stop_once_recording(window):
    """STOP on a reaction page once its camera records. The button reads as recording while the
    camera is still starting too, and a STOP then ends the page with nothing recorded, so the
    starting notice must be gone first."""
    wait_for(window, "label", "Selfie camera recording", timeout=60)
    wait_gone(window, "label", "Starting your camera…", timeout=60)
    press(wait_for(window, "push button", "STOP"))


class SelfieReactionsTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CAMERA_PIPELINE", TEST_CAMERA)

    def anna_in_chat_with_cleo(self):
        """Anna's window in her chat with Cleo: (Cleo's device, Anna, her window, the chat's key at
        Cleo's device)."""
        start_keyring(self)
        # A reaction and a note record sound with the picture.
        start_private_sound(self, "The lake is calm at noon.")
        service = self.start_service()
        anna_member = register_member(service, "anna")
        cleo = self.friend_on_driver(service, anna_member, "cleo")
        cleo.chat_send(anna_member.user_id, "Watch this")
        app = self.start_app(service)
        anna = log_in_at_chats(app, anna_member)
        bring_to_front(app)
        open_chat_row(anna, "Cleo")
        return cleo, anna_member, anna, f"u{anna_member.user_id}"

    def test_reactions_and_a_view_once_answer_go_back_to_the_sender(self):
        cleo, anna_member, anna, key = self.anna_in_chat_with_cleo()
        seen = set()

        # A selfie video: her face is recorded while she watches, until STOP.
        video = send_file(cleo, anna_member.user_id, "selfie-video-1.mp4",
                          made_file(self, "clip.mp4", "testsrc=size=320x240:rate=15"))
        press(wait_for(anna, "push button", "Watch (records you)", timeout=60))
        stop_once_recording(anna)
        reaction = received(cleo, key, anna_member.user_id, "video", seen)
        self.assertEqual(reaction.get("replyTo"), video["serverId"])
        self.assertTrue(reaction["attachment"]["name"].startswith("selfie-video-"), reaction)
        self.assertIn("video", streams_of(saved(cleo, key, reaction)))

        # A picture for her reaction: the same while she looks at it.
        picture = send_file(cleo, anna_member.user_id, "reaction-picture-1.jpg",
                            made_file(self, "picture.jpg", "color=c=orange:size=480x320"))
        press(wait_for(anna, "push button", "Look (records you)", timeout=60))
        wait_for(anna, "filler", "Picture", timeout=60)
        stop_once_recording(anna)
        reaction = received(cleo, key, anna_member.user_id, "video", seen)
        self.assertEqual(reaction.get("replyTo"), picture["serverId"])
        self.assertIn("video", streams_of(saved(cleo, key, reaction)))

        # An instant selfie answered with hers: both show once, side by side, until Close.
        theirs = send_file(cleo, anna_member.user_id, "selfie-instant-1.jpg",
                           made_file(self, "selfie.jpg", "color=c=teal:size=480x640"))
        press(wait_for(anna, "push button", "Answer with my instant selfie", timeout=60))
        wait_for(anna, "label", "Theirs is gone from this device when you close it; yours stays.", timeout=60)
        wait_for(anna, "label", "Them")
        wait_for(anna, "label", "You")
        press(wait_for(anna, "push button", "Close"))
        wait_gone(anna, "label", "Them")
        wait_for_starting(anna, "Message", "text")  # back in the chat
        mine = received(cleo, key, anna_member.user_id, "image", seen)
        self.assertEqual(mine.get("replyTo"), theirs["serverId"])
        self.assertTrue(mine["attachment"]["name"].startswith("selfie-instant-"), mine)

    def test_a_video_note_is_watched_and_answered_with_one(self):
        cleo, anna_member, anna, key = self.anna_in_chat_with_cleo()
        note = send_file(cleo, anna_member.user_id, "video-message-1.mp4",
                         made_file(self, "note.mp4", "testsrc=size=320x240:rate=15"))
        press(wait_for_starting(anna, "Watch and reply", "push button", timeout=60))
        press(wait_for(anna, "push button", "Reply now", timeout=60))
        # The count before recording, then two seconds of picture and sound until STOP. The clock
        # runs while the camera still starts, and a STOP then keeps nothing: the starting notice
        # must be gone, and the two seconds counted after it.
        wait_gone(anna, "label", "Starting your camera…", timeout=60)
        recorded_for(anna, (recording_seconds(anna) or 0) + 2, timeout=60)
        press(wait_for(anna, "push button", "STOP"))
        wait_for(anna, "label", "Your video note", timeout=60)
        wait_for(anna, "label", "Send it, record it again, or discard it without replying.")
        press(wait_for(anna, "push button", "Send"))
        answer = received(cleo, key, anna_member.user_id, "video", set())
        self.assertEqual(answer.get("replyTo"), note["serverId"])
        self.assertEqual(streams_of(saved(cleo, key, answer)), ["audio", "video"])


if __name__ == "__main__":
    unittest.main()
