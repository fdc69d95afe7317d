"""A location line on the map: Ben sends his place from a headless device to Anna, whose program
draws tiles and looks addresses up at the test service. Her open chat shows the line's card with
its still map (the tiles around the place are asked for), and the card opens the location
dialog, which shows the place's address with its copy button."""

import ctypes
import ctypes.util
import unittest

from velto_driver import map_from, UiTestCase, open_chat_row, start_keyring, wait_for, wait_for_tile
from test_chat_lines import wait_for_row

LATITUDE, LONGITUDE = 51.3811, -2.3590


def click_at(control, dx, dy):
    """A real mouse click `dx`, `dy` pixels into the control: a card sits at the left of its
    row, so the row's middle may miss it."""
    import pyatspi
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, box.x + dx, box.y + dy, 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, 1, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


class MapLocationTest(UiTestCase):
    time_limit = 240

    def test_a_location_line_shows_its_map_and_opens_its_address(self):
        start_keyring(self)
        service = self.start_service()
        map_from(self, service)
        anna, window = self.member_at_chats(service, "anna")

        ben, _ = self.chat_member(service, "ben")
        ben.chat_send(anna.user_id, "I am by the abbey")
        ben.chat_send_location(anna.user_id, LATITUDE, LONGITUDE, 30)
        ben.chat_send(anna.user_id, "See you there")
        open_chat_row(window, lambda name: "See you there" in name)
        card = wait_for_row(window, "Ben: Location")

        # The card's still map at zoom 15 asks for the tile under the place.
        wait_for_tile(service, "/tiles/15/16169/10914.png", timeout=30)

        # Into the card's map, near the top of the bubble.
        click_at(card, 80, 60)
        wait_for(window, "push button", "Copy address")
        wait_for(window, "label", "Bath, England, BA1 1AA, United Kingdom")


if __name__ == "__main__":
    unittest.main()
