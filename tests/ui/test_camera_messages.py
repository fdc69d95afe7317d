"""The selfie camera's sends with the test camera in the real program, its microphone a private
sound server that speaks a sentence. In her chat with Cleo (a device without a window) Anna
records a video note and sends it; then Cleo asks her for a selfie, and Anna's "Send a selfie"
takes it after the count of three. Each reaches Cleo's device as a file that ffprobe reads: the
note with its picture and its sound, the selfie as a picture. A video note cut off by a full disk
(a small disk of its own under the program's scratch folder) says so, and what it kept is sent
and plays."""

import errno
import json
import os
import re
import subprocess
import tempfile
import unittest

from private_sound import start_private_sound
from velto_driver import (UiTestCase, _name, _pump, _role, _showing, _wait_until, _walk, bring_to_front, log_in_at_chats, open_chat_row, press,
                          register_member, set_environment, start_keyring, wait_for, wait_for_alert, wait_for_starting,
                          wait_until)

TEST_CAMERA = "videotestsrc is-live=true pattern=ball"
CLOCK = re.compile(r"^(\d\d):(\d\d)$")


def streams_of(path):
    """The kinds of the file's streams as ffprobe reads them ("video", "audio")."""
    probed = subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-of", "json", path], capture_output=True,
                            text=True, timeout=60)
    if probed.returncode != 0:
        raise AssertionError(f"ffprobe cannot read {path}: {probed.stderr}")
    return sorted(stream["codec_type"] for stream in json.loads(probed.stdout).get("streams", []))


def received(device, key, sender, kind, seen):
    """The newest line of that attachment kind from the sender at the device that no earlier
    step took, once there is one."""
    found = []

    def look():
        lines = device.run("chat_holds", {"key": key, "from": sender}, "chat_holds")["lines"]
        found[:] = [line for line in lines if not line["fromMe"] and line.get("attachment", {}).get("kind") == kind
                    and line["serverId"] not in seen]
        return bool(found) and found[-1]["serverId"] > 0
    wait_until(look, f"a {kind} line at the device", 90)
    seen.add(found[-1]["serverId"])
    return found[-1]


def recording_seconds(window):
    """The seconds the recording pill's clock ("00:03") reads now; None without a clock."""
    _pump()
    window.clear_cache()
    for node, _ in _walk(window):
        clock = CLOCK.match(_name(node))
        if _role(node) == "label" and clock and _showing(node):
            return int(clock[1]) * 60 + int(clock[2])
    return None


def recorded_for(window, seconds, timeout):
    """Waits until the recording pill's clock reads at least this many seconds; a slow look may
    miss the second itself."""
    def look():
        shown = recording_seconds(window)
        return True if shown is not None and shown >= seconds else None
    return _wait_until(look, f"a recording clock at {seconds} s or more", window, timeout)


def seconds_of(path):
    """The file's length in seconds as ffprobe reads it."""
    probed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                            capture_output=True, text=True, timeout=60)
    return float(probed.stdout.strip() or 0)


def fill(folder):
    """Fills the disk under the folder to its last byte; the file that holds the room."""
    filler = os.path.join(folder, "filler")
    with open(filler, "wb", buffering=0) as out:
        for size in (1 << 20, 4096, 1):
            try:
                while True:
                    out.write(b"\0" * size)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
    return filler


def saved(device, key, line):
    return device.run("chat_open_file", {"key": key, "serverId": line["serverId"]}, "file_opened", timeout=90)["path"]


class CameraMessagesTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CAMERA_PIPELINE", TEST_CAMERA)

    def test_a_video_note_and_a_countdown_selfie_arrive_as_files_that_play(self):
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        service = self.start_service()
        anna_member = register_member(service, "anna")
        cleo = self.friend_on_driver(service, anna_member, "cleo")
        cleo.chat_send(anna_member.user_id, "Show me the lake")
        key, seen = f"u{anna_member.user_id}", set()
        app = self.start_app(service)
        anna = log_in_at_chats(app, anna_member)
        bring_to_front(app)
        open_chat_row(anna, "Cleo")

        # The chat bar's Video note asks first, records until STOP, then asks what to do.
        press(wait_for(anna, "push button", "Video note"))
        press(wait_for(anna, "push button", "Record"))
        # Two seconds recorded hold picture and sound alike.
        recorded_for(anna, 2, timeout=60)
        press(wait_for(anna, "push button", "STOP"))
        wait_for(anna, "label", "Your video note", timeout=60)
        press(wait_for(anna, "push button", "Send"))
        note = received(cleo, key, anna_member.user_id, "video", seen)
        self.assertEqual(streams_of(saved(cleo, key, note)), ["audio", "video"])

        # Cleo's selfie request: "Send a selfie" counts three and sends the picture.
        cleo.run("chat_ask_selfie", {"to": anna_member.user_id}, "selfie_asked")
        press(wait_for(anna, "push button", "Send a selfie", timeout=60))
        # Its card says so for good ("Selfie sent." only passes by).
        wait_for_starting(anna, "You sent them a countdown selfie.", timeout=60)
        selfie = received(cleo, key, anna_member.user_id, "image", seen)
        self.assertEqual(streams_of(saved(cleo, key, selfie)), ["video"])

    def test_a_video_note_cut_off_by_a_full_disk_sends_what_it_kept(self):
        # The program's scratch folder on a small disk of its own, which the test fills.
        home = tempfile.mkdtemp(prefix="velto-home-")
        self.addCleanup(subprocess.run, ["rm", "-rf", home])
        scratch = os.path.join(home, "tmp")
        os.makedirs(scratch)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=32m,mode=0700", "tmpfs", scratch],
                          capture_output=True).returncode != 0:
            self.skipTest("needs to mount a small disk")
        self.addCleanup(subprocess.run, ["umount", "-l", scratch])
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        service = self.start_service()
        anna_member = register_member(service, "anna")
        cleo = self.friend_on_driver(service, anna_member, "cleo")
        cleo.chat_send(anna_member.user_id, "Show me the lake")
        key = f"u{anna_member.user_id}"
        app = self.start_app(service, home=home)
        anna = log_in_at_chats(app, anna_member)
        bring_to_front(app)
        open_chat_row(anna, "Cleo")

        press(wait_for(anna, "push button", "Video note"))
        press(wait_for(anna, "push button", "Record"))
        recorded_for(anna, 2, timeout=60)
        # Two seconds in the disk is full; the recording goes on two more before STOP.
        filler = fill(scratch)
        recorded_for(anna, 4, timeout=60)
        press(wait_for(anna, "push button", "STOP"))
        wait_for_alert(anna, "The recording stopped early and kept what was written: ", timeout=60)
        wait_for(anna, "label", "Your video note", timeout=60)
        # Room again, as the member makes it, and what was kept is sent.
        os.remove(filler)
        press(wait_for(anna, "push button", "Send"))
        note = received(cleo, key, anna_member.user_id, "video", set())
        path = saved(cleo, key, note)
        self.assertIn("video", streams_of(path))
        self.assertGreater(seconds_of(path), 1)


if __name__ == "__main__":
    unittest.main()
