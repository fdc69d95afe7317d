"""The driver's own checks: the real program starts and shows its root screen, a control that
is not there fails with the window's tree and a screenshot, and a small window takes typing and
presses and reads back, fails a press it does not answer, and takes a press on a control made
again since the look on the one found the same way now."""

import os
import signal
import unittest

from velto_driver import (FIXTURE, ControlNotFound, PressNotAnswered, UiTestCase, find, press, texts, type,
                          wait_for, wait_for_root_screen, wait_for_starting, wait_gone, wait_named)


class DriverTest(UiTestCase):
    def test_each_instance_shows_its_root_screen(self):
        service = self.start_service()
        first, second = self.start_app(service), self.start_app(service)
        self.assertNotEqual(first.home, second.home)
        for app in (first, second):
            window = app.window()
            wait_for_root_screen(window)
            self.assertTrue(texts(window), "the root screen shows some text")
        self.assertNotEqual(first.accessible().get_process_id(), second.accessible().get_process_id())

    def test_a_missing_control_fails_with_the_tree_and_a_screenshot(self):
        window = self.start_app(self.start_service()).window()
        shown = wait_for_root_screen(window)
        self.assertIsNone(find(window, "push button", "No such button"))
        with self.assertRaises(ControlNotFound) as caught:
            wait_for(window, "push button", "No such button", timeout=1)
        screenshot = caught.exception.screenshot
        if screenshot:
            self.addCleanup(os.remove, screenshot)
        message = str(caught.exception)
        self.assertIn("No push button 'No such button' showed in frame 'Velto One' within 1 s", message)
        tree = message.split("The accessible tree:\n", 1)[1]
        self.assertTrue(tree.startswith("frame 'Velto One'"), tree)
        self.assertIn(f"{shown.getRoleName()} '{shown.name}'", tree, "the tree shows what is there")
        self.assertTrue(screenshot and os.path.getsize(screenshot) > 0, "a screenshot was taken")

    def test_a_window_takes_typing_and_presses(self):
        window = self.start_app(program=FIXTURE).window("Driver check")
        type(wait_for(window, "text", "Name"), "Ana")
        press(wait_for(window, "push button", "Greet"))
        wait_for(window, "label", "Hello, Ana")
        self.assertEqual(texts(window), ["Name", "Ana", "Hello, Ana"])
        with self.assertRaisesRegex(AssertionError, "push button 'Saving' cannot be pressed"):
            press(wait_for(window, "push button", "Saving"))

    def test_a_press_the_program_does_not_answer_fails_with_what_was_pressed(self):
        app = self.start_app(program=FIXTURE)
        greet = wait_for(app.window("Driver check"), "push button", "Greet")
        # A stopped program answers nothing on the bus until it goes on.
        os.kill(app.process.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, app.process.pid, signal.SIGCONT)
        with self.assertRaisesRegex(PressNotAnswered,
                                    "the press of push button 'Greet' got no answer from the program within 1 s"):
            press(greet, timeout=1)

    def test_a_press_on_a_control_made_again_presses_the_one_found_the_same_way_now(self):
        window = self.start_app(program=FIXTURE).window("Driver check")
        ways = (("by the start of its name", lambda: wait_for_starting(window, "Tally", role="push button")),
                ("by a check of its role and name",
                 lambda: wait_named(window, lambda role, name: role == "push button" and name.startswith("Tally"),
                                    "a tally")))
        for number, (how, look) in enumerate(ways, start=1):
            with self.subTest(how):
                tally = look()
                press(wait_for(window, "push button", "Rebuild"))
                wait_gone(window, "push button", f"Tally {number}")
                press(tally)
                wait_for(window, "label", f"Tally {number + 1} pressed")


if __name__ == "__main__":
    unittest.main()
