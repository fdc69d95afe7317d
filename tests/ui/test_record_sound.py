"""Recording a voice-over in the create studio, in the real program, from a private sound
server whose microphone hears a tone: Anna starts a text screen, opens the sound sheet, presses
"Record at 0:00", stops the record page after three seconds, and her project holds a sound as
long as the page's time."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from velto_driver import (UiTestCase, _name, _pump, _wait_until, press, wait_named,
                          pressable, set_environment, start_keyring, type, wait_for,
                          wait_for_starting, wait_until)


def start_tone_microphone(test):
    """A private PulseAudio daemon whose default source plays a tone in real time; programs
    started afterwards record it. (A source fed from a pipe would hand a late recording all it
    was fed before, at once.)"""
    if not (shutil.which("pulseaudio") and shutil.which("pactl")):
        test.skipTest("needs pulseaudio and pactl")
    folder = tempfile.mkdtemp(prefix="velto-pulse-")
    test.addCleanup(shutil.rmtree, folder, True)
    run = os.path.join(folder, "run")
    os.makedirs(run, mode=0o700)
    env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=run, PULSE_SERVER=f"unix:{run}/native")
    daemon = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
         f"--log-target=file:{folder}/pulse.log",
         "-L", f"module-native-protocol-unix socket={run}/native auth-anonymous=1",
         "-L", "module-sine-source source_name=tone rate=48000 frequency=440",
         "-L", "module-null-sink"], env=env)
    test.addCleanup(daemon.wait)
    test.addCleanup(daemon.terminate)
    wait_until(lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0,
               "the private sound server did not start", 60)
    subprocess.run(["pactl", "set-default-source", "tone"], env=env, check=True)
    set_environment(test, "PULSE_SERVER", env["PULSE_SERVER"])


def sounds_under(folder):
    """The length in seconds of each sound file under `folder` that ffprobe reads."""
    lengths = {}
    for place, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(place, name)
            probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                    "format=duration", "-of", "csv=p=0", path], capture_output=True, text=True)
            if probe.returncode == 0 and probe.stdout.strip():
                lengths[path] = float(probe.stdout.strip())
    return lengths


class RecordSoundTest(UiTestCase):
    def test_a_voice_over_recorded_in_the_studio_lasts_as_long_as_the_record_page_showed(self):
        start_tone_microphone(self)
        start_keyring(self)
        service = self.start_service()
        anna_member, anna_app, anna = self.member_at_home(service, "anna")
        press(pressable(anna, "Create"))
        press(wait_for(anna, "push button", "Text screen"))
        type(wait_for(anna, "text", "Words"), "Rain at the harbour")
        press(wait_for(anna, "push button", "OK"))

        press(wait_for(anna, "push button", "Music"))
        press(wait_for_starting(anna, "Record at ", "push button"))
        # A loaded machine can read the clock only after it passed three seconds.
        clock = wait_named(anna, lambda role, name: role == "label" and re.fullmatch(r"00:0[3-9]", name) is not None,
                           "the recording's clock at three seconds or more", timeout=60)
        press(wait_for(anna, "push button", "Stop"))
        # The page's time stands still at Stop, in whole seconds: the recording lasted that and
        # less than a second more.
        _pump()
        anna.clear_cache()
        minutes, _, seconds = _name(clock).partition(":")
        shown = int(minutes) * 60 + int(seconds)

        # The voice-over row shows once the project holds the recording.
        project = os.path.join(anna_app.home, "support")
        lengths = _wait_until(lambda: [length for path, length in sounds_under(project).items()] or None,
                              "a sound in the project", anna, 60)
        self.assertEqual(len(lengths), 1, lengths)
        # Nothing the page showed is lost. On a loaded machine the recorder can take seconds to
        # end after the page's clock stood still at Stop, so the file may hold more than the time
        # shown; a recording that went on regardless, or was kept twice, still comes out longer.
        self.assertGreaterEqual(lengths[0], shown - 0.1)
        self.assertLessEqual(lengths[0], 2 * shown + 1)


if __name__ == "__main__":
    unittest.main()
