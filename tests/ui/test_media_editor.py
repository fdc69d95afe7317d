"""The media editor in the real program. Robin sends a short video to her own other devices,
opens it with "Edit video" on its line, adds a longer tone through the computer's file dialog
and extends the video to the tone's length, cuts a trim section at the start and saves the
result under a name: her chat shows the new video, whose file runs the saved length."""

import glob
import json
import os
import subprocess
import tempfile
import unittest

from velto_driver import (choose_file, click, find_all, _name, press, _pump,
                          _role, _showing, start_keyring, type, UiTestCase, wait_for, wait_for_alert,
                          wait_for_starting, wait_named, _wait_until, _walk)

VIDEO_SECONDS = 2
TONE_SECONDS = 6
# A trim section starts at the playhead and runs the project's span, held between 0.5 and 3 s.
CUT_SECONDS = 3
SAVED_SECONDS = TONE_SECONDS - CUT_SECONDS
SAVED_NAME = "harbour walk"


def ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *arguments], check=True)


def length_of(path):
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "json", path],
                           capture_output=True, text=True, check=True)
    return float(json.loads(probe.stdout)["format"]["duration"])



def videos_in(name):
    # A row reads "You: Video, …", or for an album "You: Album of 2: Video, Video, …".
    words = name[len("You: "):].split(", ")
    if words[0].startswith("Album of "):
        return int(words[0].split(":")[0][len("Album of "):])
    return 1 if words[0] == "Video" else 0


def wait_for_videos(window, count, timeout):
    """The rows of the member's own videos in the open chat, once they hold `count` videos."""
    def look():
        _pump()
        window.clear_cache()
        rows = [node for node, _ in _walk(window)
                if _role(node) == "list item" and _name(node).startswith("You: ") and _showing(node)]
        return rows if sum(videos_in(_name(row)) for row in rows) >= count else None
    return _wait_until(look, f"{count} own videos", window, timeout)


def wait_for_block(window, kind, end, timeout=20):
    """The timeline's block or cut of this kind that ends `end` seconds from the origin."""
    return wait_named(window, lambda role, name: name.startswith(kind) and name.endswith(f" to {end:.1f} s"),
                      f"{kind} block ending at {end} s", timeout)


class MediaEditorTest(UiTestCase):
    time_limit = 290

    def test_a_video_with_an_added_tone_extended_and_trimmed_is_saved_back_to_the_chat(self):
        holder = tempfile.TemporaryDirectory(prefix="velto-editor-")
        self.addCleanup(holder.cleanup)
        video = os.path.join(holder.name, "clip.mp4")
        tone = os.path.join(holder.name, "tone.wav")
        ffmpeg("-f", "lavfi", "-i", f"testsrc=size=320x240:rate=25:duration={VIDEO_SECONDS}",
               "-c:v", "libx264", "-pix_fmt", "yuv420p", video)
        ffmpeg("-f", "lavfi", "-i", f"sine=frequency=440:duration={TONE_SECONDS}", tone)

        start_keyring(self)
        service = self.start_service()
        robin, app, window = self.member_at_home(service, "robin")

        # Her own-devices conversation, from the Yourself row.
        click(wait_for_starting(window, "Yourself", role="list item"))
        press(wait_for(window, "push button", "To Your Other Devices"))
        press(wait_for(window, "push button", "Photos and videos"))
        choose_file(app, video, "Attach")
        wait_for(window, "label", "Attach clip.mp4?")
        press(wait_for(window, "push button", "Attach"))
        # The video waits above the composer, with its own Send.
        wait_for(window, "push button", "Remove clip.mp4")
        press(wait_for(window, "push button", "Send"))
        line = wait_for_videos(window, 1, timeout=60)[0]

        # The line's menu opens the media editor on the video.
        click(line, button=3)
        press(wait_for(window, "push button", "Edit video"))
        wait_for_block(window, "Video ", VIDEO_SECONDS)

        # A tone three times the video's length: the video is extended to it.
        press(wait_for(window, "push button", "Add sound"))
        choose_file(app, tone, "Add")
        wait_for(window, "label", "The lengths differ")
        press(wait_for(window, "push button", "Extend the video (hold the last frame)"))
        wait_for_block(window, "Video ", TONE_SECONDS)

        # A trim section at the start, then the save under a name.
        press(wait_for(window, "push button", "Trim"))
        wait_for_block(window, "Trim section, from 0.0 s", CUT_SECONDS)
        press(wait_for(window, "push button", "Save"))
        wait_for(window, "label", "Name this MP4")
        name = wait_for(window, "text", ".mp4")
        type(name, SAVED_NAME)
        # The app bar's Save stands under the question; the question's own comes after it.
        press(find_all(window, "push button", "Save")[-1])

        # Back in the chat, the new video's line; its file runs the saved length.
        wait_for_alert(window, "Sent to Yourself as a new video.", timeout=120)
        wait_for_videos(window, 2, timeout=60)
        saved = glob.glob(os.path.join(app.home, "**", f"{SAVED_NAME}.mp4"), recursive=True)
        self.assertTrue(saved, f"no {SAVED_NAME}.mp4 under the program's home")
        self.assertAlmostEqual(length_of(saved[0]), SAVED_SECONDS, delta=0.3)


if __name__ == "__main__":
    unittest.main()
