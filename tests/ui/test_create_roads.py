"""Two roads of the create studio in the real program. Anna adds a photo from a file as her first
clip, presses Next and "Send to…", and behind the Feed's "Options" makes the post last 3 days;
the service is sent one PNG picture with her audience and those hours. And under a private
sound server whose microphone speaks a sentence, the studio's sound sheet records her voice-over
on the Record audio page: the recording lies in the draft's folder and lasts as long as she
spoke."""

import glob
import json
import os
import subprocess
import tempfile
import unittest

from private_sound import start_private_sound
from test_camera_messages import recorded_for
from test_chat_send import png
from velto_driver import (UiTestCase, call_service, choose_file, click, press, pressable, start_keyring,
                          type, wait_for, wait_for_alert, wait_for_starting, wait_until)

# What the private microphone says, and how long the voice-over records of it.
SENTENCE = "The lake is calm at noon."
RECORDED_SECONDS = 4


def picture_file(test, name):
    folder = tempfile.TemporaryDirectory(prefix="velto-pictures-")
    test.addCleanup(folder.cleanup)
    path = os.path.join(folder.name, name)
    with open(path, "wb") as file:
        file.write(png(64, 48, (240, 160, 40)))
    return path


class CreateRoadsTest(UiTestCase):
    time_limit = 290

    def test_a_photo_clip_goes_to_the_feed_with_the_options_set_in_the_picker(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member, anna_app, anna = self.friends_with_anna_at_home(service)

        press(pressable(anna, "Create"))
        press(wait_for(anna, "push button", "Photos and videos"))
        choose_file(anna_app, picture_file(self, "lake.png"), "Attach")
        # Next before the photo is in would find nothing to send.
        wait_for_starting(anna, "Photo 1 of 1", timeout=60)
        press(wait_for(anna, "push button", "Next", timeout=60))
        press(wait_for(anna, "push button", "Send to…", timeout=60))

        # Behind the Feed's Options: who sees it stays with her friends, and it lasts 3 days.
        press(wait_for_starting(anna, "Options of ", "push button"))
        click(wait_for(anna, "combo box", "1 day"))
        click(wait_for(anna_app.accessible(), "list item", "3 days"))
        wait_for(anna, "combo box", "3 days")
        wait_for(anna, "combo box", "Zavevid only")
        press(wait_for(anna, "push button", "Send (1)"))
        wait_for_alert(anna, "Posted to your Feed.", timeout=60)

        forms = call_service(service, "/test/statuses/forms")["forms"]
        self.assertEqual(len(forms), 1, forms)
        self.assertEqual(forms[0]["media"], ["image/png"])
        self.assertEqual((forms[0]["fields"].get("audience"), forms[0]["fields"].get("durationHours")), ("zavevid", "72"))

    def test_a_voice_over_recorded_on_the_record_audio_page_lies_in_the_draft(self):
        start_keyring(self)
        start_private_sound(self, SENTENCE)
        service = self.start_service()
        anna_member, app, anna = self.member_at_home(service, "anna")

        press(pressable(anna, "Create"))
        press(wait_for(anna, "push button", "Text screen"))
        type(wait_for(anna, "text", "Words"), "Calm at noon")
        press(wait_for(anna, "push button", "OK"))
        # Where posts are made as pictures the tool is named for its music; the voice-over is there too.
        press(wait_for(anna, "push button", "Music"))
        press(wait_for_starting(anna, "Record at ", "push button"))

        # The Record audio page records from the microphone until Stop.
        wait_for(anna, "heading", "Record audio")
        wait_for(anna, "label", "Recording")
        recorded_for(anna, RECORDED_SECONDS, timeout=60)
        press(wait_for(anna, "push button", "Stop"))
        row = wait_for_starting(anna, "From 0:00 · ", "label", timeout=60)
        shown = float(row.name.split(" · ")[1].removesuffix(" s"))

        # The draft's folder holds the recording its row names, as long as the row says.
        kept = wait_until(lambda: voices_in_drafts(app.home), "a voice-over in the draft", 30)
        self.assertEqual(len(kept), 1, kept)
        measured = seconds_of(kept[0])
        self.assertGreaterEqual(measured, RECORDED_SECONDS - 0.5)
        self.assertAlmostEqual(measured, shown, delta=0.2)


def voices_in_drafts(home):
    """The voice-over files of the drafts kept under the home, by their full paths: each draft's
    media lie in a folder named by its id."""
    def projects(value):
        if isinstance(value, dict):
            if "voices" in value and "id" in value:
                yield value
            for inner in value.values():
                yield from projects(inner)
        elif isinstance(value, list):
            for inner in value:
                yield from projects(inner)
    found = []
    for path in glob.glob(os.path.join(home, "**", "velto_create-*.json"), recursive=True):
        try:
            with open(path, encoding="utf-8") as file:
                kept = json.load(file)
        except (OSError, ValueError):
            continue
        for project in projects(kept):
            for voice in project["voices"]:
                found += glob.glob(os.path.join(home, "**", "create_drafts", project["id"], voice.get("file", "-")),
                                   recursive=True)
    return found


def seconds_of(path):
    probed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                            capture_output=True, text=True, timeout=60, check=True)
    return float(probed.stdout.strip())


if __name__ == "__main__":
    unittest.main()
