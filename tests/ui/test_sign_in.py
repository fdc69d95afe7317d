"""Logging in with the real program: a member made on another device by the headless client
driver logs in on a fresh install through the welcome page, and the home screen shows."""

import unittest

from velto_driver import UiTestCase, press, texts, type, wait_for, wait_for_any, wait_for_root_screen

# What shows once signed in: the profile row of the home screen that opens the settings, or one
# of the device approval gate's pages (a device of a member whose keys live on another device, or
# a device whose secure store does not answer).
HOME_MARKS = [("push button", "Profile and more"), ("label", "New device. Approve it from a device you already use."),
              ("label", "This device can't lock your messages yet")]


class SignInTest(UiTestCase):
    def make_member(self, service, handle, password):
        device = self.start_client_driver(service)
        made = device.sign_up(handle, password=password)
        self.assertTrue(made["signedIn"], made)
        # The login number is the user id, as the app shows it after a sign-up.
        return str(made["userId"])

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
