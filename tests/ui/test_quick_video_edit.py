"""The simple video editor in the real program. Robin sends a short video to her own other
devices, opens it with "Quick edit" on its line, trims its end, mirrors it left to right, crops it
on the crop page and taps Done: her chat shows the new video, whose file runs the trimmed length,
has the cropped size and shows the mirrored picture."""

import glob
import json
import os
import subprocess
import tempfile
import time
import unittest

from test_media_editor import ffmpeg, videos_in
from velto_driver import (_accessibility, choose_file, click, _name, press, _pump,
                          _role, _showing, start_keyring, UiTestCase, wait_for, wait_for_alert,
                          wait_for_starting, wait_named, wait_until, _walk)

WIDTH, HEIGHT = 320, 240
VIDEO_SECONDS = 3
# Each arrow press moves a trim handle by a tenth of a second.
TRIM_PRESSES = 10
TRIMMED_SECONDS = VIDEO_SECONDS - TRIM_PRESSES / 10
# The crop page starts from the middle 80 %; each Shift+Up takes 1 % of the height off its bottom.
CROP_PRESSES = 5
CROPPED = (round(WIDTH * 0.8), round(HEIGHT * (0.8 - CROP_PRESSES / 100)))

# X key codes on the virtual display.
SHIFT_KEY, UP_KEY, LEFT_KEY = 50, 111, 113



def probe(path):
    answer = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=width,height:format=duration", "-of", "json", path],
                            capture_output=True, text=True, check=True)
    read = json.loads(answer.stdout)
    return float(read["format"]["duration"]), read["streams"][0]["width"], read["streams"][0]["height"]


def pixel(path, width, height, x, y):
    """The RGB of one pixel of a frame half a second in."""
    frame = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-ss", "0.5", "-i", path, "-frames:v", "1",
                            "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    at = (y * width + x) * 3
    return tuple(frame[at:at + 3])




def own_video_rows(window, count):
    """The rows of the member's own videos in the open chat, once they hold `count` videos."""
    _pump()
    window.clear_cache()
    rows = [node for node, _ in _walk(window)
            if _role(node) == "list item" and _name(node).startswith("You: ") and _showing(node)]
    return rows if sum(videos_in(_name(row)) for row in rows) >= count else None


def keys(control, code, times, held=None):
    """Gives the control the keyboard focus and presses the key `times` times, with `held` down."""
    pyatspi = _accessibility()
    control.queryComponent().grabFocus()
    wait_until(lambda: control.getState().contains(pyatspi.STATE_FOCUSED), f"the focus on '{_name(control)}'")
    if held:
        pyatspi.Registry.generateKeyboardEvent(held, None, pyatspi.KEY_PRESS)
    for _ in range(times):
        pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESSRELEASE)
    if held:
        pyatspi.Registry.generateKeyboardEvent(held, None, pyatspi.KEY_RELEASE)


class QuickVideoEditTest(UiTestCase):
    time_limit = 290

    def test_a_trimmed_mirrored_cropped_video_is_sent_back_to_the_chat(self):
        holder = tempfile.TemporaryDirectory(prefix="velto-quick-edit-")
        self.addCleanup(holder.cleanup)
        video = os.path.join(holder.name, "clip.mp4")
        # The left half white, the right half black: the mirror puts the white on the right.
        ffmpeg("-f", "lavfi", "-i", f"testsrc=size={WIDTH}x{HEIGHT}:rate=25:duration={VIDEO_SECONDS}",
               "-vf", f"drawbox=x=0:y=0:w={WIDTH // 2}:h={HEIGHT}:color=white:t=fill,"
                      f"drawbox=x={WIDTH // 2}:y=0:w={WIDTH // 2}:h={HEIGHT}:color=black:t=fill",
               "-c:v", "libx264", "-pix_fmt", "yuv420p", video)

        start_keyring(self)
        service = self.start_service()
        robin, app, window = self.member_at_home(service, "robin")

        click(wait_for_starting(window, "Yourself", role="list item"))
        press(wait_for(window, "push button", "To Your Other Devices"))
        press(wait_for(window, "push button", "Photos and videos"))
        choose_file(app, video, "Attach")
        wait_for(window, "label", "Attach clip.mp4?")
        press(wait_for(window, "push button", "Attach"))
        wait_for(window, "push button", "Remove clip.mp4")
        press(wait_for(window, "push button", "Send"))
        line = wait_until(lambda: own_video_rows(window, 1), "the sent video's line", timeout=60)[0]

        click(line, button=3)
        press(wait_for(window, "push button", "Quick edit"))

        # The trim's end handle, once the video has opened: a second earlier.
        end = wait_named(window, lambda role, name: name == "End", "the trim's End handle")
        wait_until(lambda: end.description == "0:03.0", "the whole video's end on the End handle")
        keys(end, LEFT_KEY, TRIM_PRESSES)
        wait_until(lambda: end.description == "0:02.0", "the End handle at 0:02.0")

        press(wait_for(window, "push button", "Mirror"))
        wait_for(window, "label", "Mirror the video")
        press(wait_named(window, lambda role, name: name.startswith("Selfie"), "the Selfie choice"))
        wait_for(window, "push button", "Mirror: Selfie")

        press(wait_for(window, "push button", "Crop"))
        box = wait_named(window, lambda role, name: name == "Crop box", "the crop box")
        keys(box, UP_KEY, CROP_PRESSES, held=SHIFT_KEY)
        press(wait_named(window, lambda role, name: role == "push button" and name == "OK", "the crop page's OK"))
        wait_for(window, "push button", "Crop: change")

        sent_before = time.time()
        press(wait_for(window, "push button", "Done"))
        wait_for_alert(window, "Sent to Yourself as a new video.", timeout=120)
        wait_until(lambda: own_video_rows(window, 2), "the new video's line", timeout=60)

        # The editor's file and the chat's copy of it are the same video: the newest will do.
        # The editor's own working files in the program's scratch folder are left out: a
        # loaded machine may still be writing or removing one.
        scratch = os.path.join(app.home, "tmp") + os.sep
        made = sorted((path for path in glob.glob(os.path.join(app.home, "**", "*.mp4"), recursive=True)
                       if not path.startswith(scratch) and os.path.getmtime(path) >= sent_before), key=os.path.getmtime)
        self.assertTrue(made, "no edited video under the program's home")
        seconds, width, height = probe(made[-1])
        self.assertAlmostEqual(seconds, TRIMMED_SECONDS, delta=0.3)
        self.assertAlmostEqual(width, CROPPED[0], delta=2)
        self.assertAlmostEqual(height, CROPPED[1], delta=2)
        # The top right corner is white now, the top left black.
        self.assertTrue(all(value > 200 for value in pixel(made[-1], width, height, width - 4, 4)))
        self.assertTrue(all(value < 60 for value in pixel(made[-1], width, height, 4, 4)))


if __name__ == "__main__":
    unittest.main()
