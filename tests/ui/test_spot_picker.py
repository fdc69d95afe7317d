"""Choosing a post's place on the map in the real program window, with its location replaying a
recorded position: Anna opens "Pick a place" in the post composer; the picker opens on her
position with a pin dropped there; she searches the test service's geocoder, goes to a found
place, names it with more than the 120 characters the name takes, and uses the spot, which the
composer then shows as its place. Tab takes her from the search to the name field and on to the
pin, in reading order."""

import unittest

from velto_driver import (map_from, UiTestCase, _text_of, find, press, pressable, start_keyring, type, wait_for, wait_for_any, wait_gone, wait_until)
from test_live_location import walk_from
import velto_driver

NAME_FIELD = "Name of this place (optional)"
SEARCH_FIELD = "Search an address, city or place"


def focused(window, role, name):
    import pyatspi
    control = find(window, role, name)
    return control is not None and control.getState().contains(pyatspi.STATE_FOCUSED)


class SpotPickerTest(UiTestCase):
    time_limit = 200

    def test_the_composer_s_place_is_picked_from_the_start_fix_a_search_and_a_name(self):
        start_keyring(self)
        service = self.start_service()
        map_from(self, service)
        walk_from(self, 0.0)
        anna_member, app, anna = self.member_at_home(service, "anna")

        press(pressable(anna, "Feed"))
        press(wait_for(anna, "push button", "New post"))
        press(wait_for(anna, "push button", "Pick a place"))
        # The picker opens on the replayed position with a pin there.
        wait_for(anna, "label", "Pin dropped: tap elsewhere to move it.")
        use = wait_for(anna, "push button", "Use this spot")

        # Tab goes from the search to its button and on to the name field, in reading order.
        search = wait_for(anna, "text", SEARCH_FIELD)
        search.queryComponent().grabFocus()
        wait_until(lambda: focused(anna, "text", SEARCH_FIELD), "the search field never took the focus")
        import pyatspi
        tab = 23  # the Tab key's keycode on the virtual display
        for _ in range(4):
            pyatspi.Registry.generateKeyboardEvent(tab, None, pyatspi.KEY_PRESSRELEASE)
            try:
                wait_until(lambda: focused(anna, "text", NAME_FIELD), "", timeout=2)
                break
            except AssertionError:
                continue
        self.assertTrue(focused(anna, "text", NAME_FIELD), "Tab did not reach the name field after the search")
        # On from the name field, into the map, where the pin is reached.
        for _ in range(8):
            pyatspi.Registry.generateKeyboardEvent(tab, None, pyatspi.KEY_PRESSRELEASE)
            try:
                wait_until(lambda: focused(anna, "push button", "Pin"), "", timeout=1)
                break
            except AssertionError:
                continue
        self.assertTrue(focused(anna, "push button", "Pin"), "Tab did not reach the pin after the name field\n" + velto_driver.tree(anna))

        type(search, "Bath")
        press(wait_for(anna, "push button", "Search"))
        press(wait_for(anna, "push button", "Royal Crescent"))
        wait_gone(anna, "push button", "Bath Spa")
        name = wait_for(anna, "text", NAME_FIELD)
        self.assertEqual(_text_of(name), "Royal Crescent", "a found place names an empty name field")
        type(name, "Our picnic " + "x" * 130)
        self.assertEqual(len(_text_of(name)), 120)

        press(use)
        wait_for_any(anna, [("push button", "On the Map: Our picnic " + "x" * 109)])
        self.assertIsNone(find(anna, "push button", "Use this spot"))


if __name__ == "__main__":
    unittest.main()
