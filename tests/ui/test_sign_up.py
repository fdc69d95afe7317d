"""A new member signs up in the real program by typed keys and presses: the form, both steps of
the login-ID drill, the practice log-in with the number the drill showed, the page after it, and
then, after a restart, the app is still signed in; another device logs in with the same values."""

import unittest

from velto_driver import (UiTestCase, find, find_all, is_enabled, once_enabled, practise_log_in, press, press_and_settle,
                          start_keyring, texts, type, wait_for, wait_for_home, wait_for_root_screen)




def drill_number(window):
    """The login number as the drill's card shows it, under its "Login number" label."""
    shown = texts(window)
    return shown[shown.index("Login number") + 1]


class SignUpTest(UiTestCase):
    time_limit = 180

    def sign_up(self, window):
        press(wait_for(window, "push button", "Sign up"))
        type(wait_for(window, "text", "Your name *"), "Robin Ké")
        type(wait_for(window, "text", "Login handle *"), "robin.k")
        wait_for(window, "label", "That works. Don’t share it with anyone: it’s for logging in.")
        type(wait_for(window, "password text", "Password *"), "a good password")
        self.press_and_settle(wait_for(window, "push button", "Sign up"))

    def drill(self, window):
        wait_for(window, "label", "Your login number (step 1 of 2)")
        number = drill_number(window)
        self.assertTrue(number.isdigit(), number)
        for row in range(1, 6):
            type(wait_for(window, "text", f"Your login number, time {row} of 5"), number)
            press(self.enabled_ok(window))
        self.press_and_settle(once_enabled(window, "push button", "Next: your login handle"))
        wait_for(window, "label", "Your login handle (step 2 of 2)")
        self.assertNotIn(number, texts(window), "the number is hidden in the second step")
        for row in range(1, 4):
            type(find_all(window, "text", "Login number")[row - 1], number)
            type(wait_for(window, "text", f"Your login handle, time {row} of 3"), "Robin.K")
            press(self.enabled_ok(window))
        self.press_and_settle(once_enabled(window, "push button", "Next: a test login"))
        return number

    def press_and_settle(self, control):
        press_and_settle(control)

    def enabled_ok(self, window):
        """The OK of the row to type now: only that one takes a press."""
        for node in find_all(window, "push button", "OK"):
            if is_enabled(node):
                return node
        raise AssertionError("no OK button takes a press")

    def test_a_new_member_signs_up_and_stays_signed_in_after_a_restart(self):
        service = self.start_service()
        start_keyring(self)
        app = self.start_app(service)
        window = app.window()
        wait_for_root_screen(window)
        self.sign_up(window)
        number = self.drill(window)
        # The practice log-in works with what the drill showed, and so does another device.
        practise_log_in(window, number, "Robin.K", "a good password")
        wait_for(window, "label", "Your public pin")
        other = self.start_client_driver(service).sign_in(number, "robin.k", "a good password")
        self.assertTrue(other["signedIn"], other)
        self.press_and_settle(wait_for(window, "push button", "Start using Velto One"))
        wait_for_home(window)
        self.assertIsNone(find(window, "push button", "Log in"))

        home = app.home
        app.stop()
        again = self.start_app(service, home=home).window()
        wait_for_home(again, timeout=30)
        self.assertIsNone(find(again, "push button", "Log in"))


if __name__ == "__main__":
    unittest.main()
