"""The hints tour in the real program: "Show hints" on a chat lays every tooltip of the page over
it at once, each bubble named by its words; the pill closes the tour, and the page works as
before: a line typed afterwards is sent."""

import unittest

from velto_driver import (_name, _showing, _walk, click, find, press, start_keyring, type, UiTestCase, wait_for, wait_for_starting, wait_until)

CLOSE = "Tap anywhere to close hints"


class HintsTourTest(UiTestCase):
    time_limit = 200

    def test_show_hints_lays_the_tooltips_over_the_chat_and_the_pill_closes_it(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, anna_app, anna = self.member_at_home(service, "anna")
        click(wait_for_starting(anna, "Yourself", "list item"))
        click(wait_for_starting(anna, "To Your Other Devices"))
        box = wait_for(anna, "text", "Message to your other devices")

        press(wait_for(anna, "push button", "Show hints"))
        pill = wait_for(anna, "push button", CLOSE)

        def bubbles():
            anna.clear_cache()
            for node, _ in _walk(anna):
                if _name(node) == "Hints" and _showing(node):
                    return [_name(child) for child, _ in _walk(node) if _name(child) and _name(child) != CLOSE]
            return None
        shown = wait_until(bubbles, "the tour's bubbles")
        self.assertIn("Photos and videos", shown)

        press(pill)
        wait_until(lambda: find(anna, "push button", CLOSE) is None, "the tour to close")
        type(box, "After the tour")
        press(wait_for_starting(anna, "Send.", "push button"))
        wait_for_starting(anna, "You: After the tour")


if __name__ == "__main__":
    unittest.main()
