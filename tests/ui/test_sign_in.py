"""Logging in with the real program: a member made on another device by the headless client
driver logs in on a fresh install through the welcome page, and the home screen shows."""

import json
import os
import subprocess
import tempfile
import time
import unittest

from velto_driver import (BUILD_DIR, UiTestCase, press, texts, type, wait_for, wait_for_any,
                          wait_for_root_screen)

CLIENT_DRIVER = os.path.join(BUILD_DIR, "tests", "support", "velto_client_driver")
# What shows once signed in: the profile row of the home screen that opens the settings, or one
# of the device approval gate's pages (a device of a member whose keys live on another device, or
# a device whose secure store does not answer).
HOME_MARKS = [("push button", "Velto One Settings"), ("label", "New device. Approve it from a device you already use."),
              ("label", "This device can't lock your messages yet")]


class ClientDriver:
    """One headless device of the service, driven by commands on its standard input."""

    def __init__(self, service_url, home):
        env = dict(os.environ, VELTO_SERVICE_URL=service_url, VELTO_HOME=home, QT_QPA_PLATFORM="offscreen")
        self.process = subprocess.Popen([CLIENT_DRIVER], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)

    def run(self, command, arguments, wanted, timeout=30):
        """Sends one command and gives the fields of the event it answers with."""
        self.process.stdin.write(f"{command} {json.dumps(arguments)}\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                raise AssertionError(f"the client driver ended while waiting for {wanted}")
            event = json.loads(line)
            if event.get("event") == "error":
                raise AssertionError(f"the client driver failed: {event}")
            if event.get("event") == wanted:
                return event
        raise AssertionError(f"no {wanted} event within {timeout} s")

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


class SignInTest(UiTestCase):
    def make_member(self, service, handle, password):
        home = tempfile.TemporaryDirectory(prefix="velto-driver-")
        self.addCleanup(home.cleanup)
        device = ClientDriver(service.url, home.name)
        self.addCleanup(device.stop)
        made = device.run("signup", {"email": f"{handle}@example.com", "name": handle.title(),
                                     "password": password, "handle": handle}, "signed_in")
        self.assertTrue(made["signedIn"], made)
        # The test service numbers its logins from 100000 by account.
        return str(100000 + made["userId"])

    def test_a_member_logs_in_through_the_welcome_page_and_the_home_screen_shows(self):
        service = self.start_service()
        number = self.make_member(service, "robin", "correct horse")
        window = self.start_app(service).window()
        wait_for_root_screen(window)

        press(wait_for(window, "push button", "Log in"))
        wait_for(window, "label", "All three are needed.")
        type(wait_for(window, "text", "Login number"), number)
        type(wait_for(window, "text", "Login handle"), "robin")
        # A wrong password first: the page says why and keeps the login as typed.
        password = wait_for_any(window, [("password text", "Password"), ("text", "Password")])[1]
        type(password, "wrong horse")
        press(wait_for(window, "push button", "Log in"))
        wait_for(window, "label", "wrong login or password")
        self.assertIn(number, texts(window))

        type(password, "correct horse")
        press(wait_for(window, "push button", "Log in"))
        wait_for_any(window, HOME_MARKS)
        self.assertNotIn("All three are needed.", texts(window))


if __name__ == "__main__":
    unittest.main()
