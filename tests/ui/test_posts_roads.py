"""Roads to a post's options in the real program: Anna opens Settings from the profile menu,
unfolds "Posting to Your Feed" and makes her posts last 3 days with two taps; the card says so at
once, and the choice is still there when she leaves the page and comes back."""

import unittest

import velto_driver
from velto_driver import (ControlNotFound, UiTestCase, bring_to_front, choose_in_profile_menu, click, go_back,
                          log_in_to_home, press, register_member, start_keyring, wait_for, wait_for_starting)

FEED_CARD = "Posting to Your Feed"


def card_line(window):
    """The line under the card's title, which it keeps while folded open too."""
    for node, _ in velto_driver._walk(window):
        name = velto_driver._name(node)
        if velto_driver._role(node) == "label" and name.startswith("Zavevid only · "):
            return name
    return None


def open_feed_defaults(window, lasts):
    """Opens Settings and its "Posting to Your Feed" card, until its "Lasts" box (named by what it
    holds, `lasts`) shows."""
    choose_in_profile_menu(window, "Velto One Settings")
    wait_for(window, "label", "Settings", timeout=20)
    # The card remembers that it was left open.
    if velto_driver.find(window, "combo box", lasts) is not None:
        return
    # The page lays out its cards after it shows; a press on a fold still being built can be
    # lost, so unfold until the card's controls show.
    for _ in range(3):
        press(wait_for_starting(window, FEED_CARD, timeout=20))
        try:
            wait_for(window, "combo box", lasts, timeout=5)
            return
        except ControlNotFound:
            continue
    wait_for(window, "combo box", lasts)


class PostsRoadsTest(UiTestCase):
    time_limit = 200

    def test_the_feed_options_card_on_the_settings_page_keeps_the_lifetime_chosen(self):
        start_keyring(self)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)

        open_feed_defaults(anna, "1 day")
        # A tap on the box opens its list, and a tap on "3 days" chooses it.
        click(wait_for(anna, "combo box", "1 day"))
        click(wait_for(app.accessible(), "list item", "3 days", timeout=20))
        # Kept at once: the box and the card's line read the new lifetime.
        wait_for(anna, "combo box", "3 days", timeout=20)
        velto_driver.wait_until(lambda: card_line(anna) == "Zavevid only · 3 days", "the card's line with 3 days",
                                timeout=20)

        go_back(anna)
        open_feed_defaults(anna, "3 days")
        wait_for(anna, "combo box", "3 days")


if __name__ == "__main__":
    unittest.main()
