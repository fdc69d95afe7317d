"""The voice auto-responder on its staff computer: the program is signed in as the account it
answers for while the local voice service is down. Its watch shows the lasting banner that says
so; "Start it" takes the banner away and runs the start script in the add-on's folder, which
starts the service; the next watch finds it up and the banner stays away."""

import os
import signal
import socket
import tempfile
import unittest

import velto_driver
from velto_driver import (UiTestCase, alert_showing, log_in_to_home, press, register_member, start_keyring, wait_for,
                          wait_for_alert, set_environment, wait_until)

STAND_IN = os.path.join(velto_driver.BUILD_DIR, "tests", "support", "voice_service", "velto_voice_stand_in")
DOWN = "The local voice API is closed and requires manual intervention: run start_voice_api.sh"
WATCH_EVERY = 20  # seconds between the add-on's looks at the service


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def banner_gone(window, starts_with, timeout):
    wait_until(lambda: alert_showing(window, starts_with) is None, f"the banner '{starts_with}' gone", timeout)


class VoiceResponderTest(UiTestCase):
    time_limit = 200

    def test_the_banner_starts_the_voice_service_and_leaves_once_it_is_up(self):
        start_keyring(self)
        service = self.start_service()
        voice = register_member(service, "voice")
        port = free_port()
        for name, value in (("VELTO_VOICE_ACCOUNT", str(voice.user_id)),
                            ("VELTO_VOICE_URL", f"http://127.0.0.1:{port}")):
            set_environment(self, name, value)

        home = self.make_home()
        folder = os.path.join(home, "support", "parody_voice")
        os.makedirs(folder)
        pid_file = os.path.join(folder, "voice.pid")
        with open(os.path.join(folder, "start_voice_api.sh"), "w") as script:
            script.write(f"#!/bin/sh\n{STAND_IN} --port {port} > '{folder}/voice.log' 2>&1 &\n"
                         f"echo $! > '{pid_file}'\n")
        self.addCleanup(self.stop_started, pid_file)

        window = log_in_to_home(self.start_app(service, home=home), voice)
        wait_for_alert(window, DOWN, timeout=WATCH_EVERY * 2)
        press(wait_for(window, "push button", "Start it"))
        log = os.path.join(folder, "logs", "velto_parody_voice.log")
        self.wait_for_line(log, "voice API started from the bar", timeout=WATCH_EVERY * 2)
        self.wait_for_line(log, "voice API is now UP", timeout=WATCH_EVERY * 2)
        banner_gone(window, DOWN, timeout=WATCH_EVERY)

    def wait_for_line(self, log, line, timeout):
        def read():
            with open(log, errors="replace") as file:
                return file.read()
        wait_until(lambda: line in read(), f"the add-on's log saying '{line}'", timeout, lambda: f"it reads:\n{read()}")

    def make_home(self):
        holder = tempfile.TemporaryDirectory(prefix="velto-home-")
        self.addCleanup(holder.cleanup)
        return holder.name

    @staticmethod
    def stop_started(pid_file):
        try:
            with open(pid_file) as file:
                os.kill(int(file.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


if __name__ == "__main__":
    unittest.main()
