"""Where the computer is, from the desktop's location service, in the real program window: the
tests' fake GeoClue on the test's own system bus gives Anna's program its position. The Map's
"Where I am" centres on it, asking the test service for the tile under it; a post with "Add
where I am" reaches her friend Ben's feed with that place; and her live location, shared in their
chat, shows as her pin on Ben's Map."""

import math
import os
import subprocess
import time
import unittest

from test_live_location import live_pin
from velto_driver import (map_from, UiTestCase, bring_to_front, click, find_all, greet, log_in_at_chats, log_in_to_home, make_friends,
                          press, pressable, register_member, start_keyring, type, wait_for, wait_for_any,
                          wait_for_starting, wait_for_tile, wait_until)

# Bath's abbey, and the tile under it at the map's zoom for the member's own place (15).
LATITUDE, LONGITUDE = 51.3811, -2.3590
TILE = "/tiles/15/16169/10914.png"
FAKE_GEOCLUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "fake_geoclue.py")


class FakeGeoClue:
    """The tests' GeoClue on the private system bus, with one position sent to it."""

    def __init__(self):
        self.process = subprocess.Popen(["/usr/bin/python3", FAKE_GEOCLUE], stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise AssertionError("the fake GeoClue did not start")

    def control(self, method, *arguments):
        import dbus
        service = dbus.SystemBus().get_object("org.freedesktop.GeoClue2", "/")
        return getattr(dbus.Interface(service, "org.velto.FakeGeoClue"), method)(*arguments)

    def send(self, latitude, longitude, accuracy=10.0):
        import dbus
        self.control("Send", dbus.Double(latitude), dbus.Double(longitude), dbus.Double(accuracy), dbus.Double(-1),
                     dbus.UInt64(int(time.time())))

    def stop(self):
        if self.process.poll() is None:
            try:
                self.control("Quit")
            except Exception:
                self.process.kill()
            self.process.wait(timeout=10)


def tile_under(latitude, longitude, zoom):
    """The path of the map tile that holds the point at that zoom."""
    count = 2 ** zoom
    x = int((longitude + 180) / 360 * count)
    y = int((1 - math.asinh(math.tan(math.radians(latitude))) / math.pi) / 2 * count)
    return f"/tiles/{zoom}/{x}/{y}.png"


class DesktopLocationTest(UiTestCase):
    time_limit = 240

    def setUp(self):
        super().setUp()
        if not os.environ.get("VELTO_PRIVATE_SYSTEM_BUS"):
            self.skipTest("runs under private_system_bus.sh")
        self.geoclue = FakeGeoClue()
        self.addCleanup(self.geoclue.stop)
        self.geoclue.send(LATITUDE, LONGITUDE)

    def app_at_home(self, service, member):
        map_from(self, service)
        app = self.start_app(service)
        window = log_in_to_home(app, member)
        bring_to_front(app)
        return window

    def test_where_i_am_centres_the_map_on_the_desktop_s_position(self):
        start_keyring(self)
        service = self.start_service()
        anna = register_member(service, "anna")
        window = self.app_at_home(service, anna)
        _, control = wait_for_any(window, [("page tab", "Map"), ("push button", "Map")])
        press(control)
        press(wait_for(window, "push button", "Where I am"))
        wait_for_tile(service, TILE)

    def test_a_post_with_add_where_i_am_reaches_a_friend_s_feed_with_the_place(self):
        start_keyring(self)
        service = self.start_service()
        anna, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna, ben_member)
        # Ben's phone holds his keys before Anna posts, so her post is sealed for it too.
        ben = self.start_client_driver(service)
        ben.start()
        ben.sign_in(ben_member.number, ben_member.handle, ben_member.password)
        self.assertTrue(ben.run("keys", None, "keys").get("hasAccountKeys"))
        window = self.app_at_home(service, anna)

        press(pressable(window, "Feed"))
        press(wait_for(window, "push button", "New post"))
        type(wait_for(window, "text", "Title"), "At the abbey")
        press(wait_for(window, "push button", "Add where I am"))
        wait_for(window, "push button", "Pinned place")
        press(wait_for(window, "push button", "Post"))
        # A post with a place asks once more, saying how near it shows.
        wait_for(window, "label", "It shows where it is, to about 10 km.")
        press(find_all(window, "push button", "Post")[-1])
        # Her own post comes back in her feed under Mine, with its side buttons.
        wait_for_starting(window, "Seen by", "push button", timeout=45)

        feed = wait_until(lambda: ben.run("posts_sync", None, "posts_synced")["feed"], "the post reaching Ben's feed",
                          timeout=45)
        self.assertEqual(feed[0]["title"], "At the abbey")
        self.assertAlmostEqual(feed[0]["latitude"], LATITUDE, places=3)
        self.assertAlmostEqual(feed[0]["longitude"], LONGITUDE, places=3)

    def test_a_live_share_from_the_desktop_s_position_shows_on_the_friend_s_map(self):
        start_keyring(self)
        service = self.start_service()
        map_from(self, service)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)

        # Anna shares live for a quarter of an hour from the chat bar.
        bring_to_front(anna_app)
        click(wait_for_starting(anna, ben_member.pin, "list item"))
        wait_for(anna, "text", "Message")
        press(wait_for(anna, "push button", "Actions, and Edit"))
        _, action = wait_for_any(anna_app.accessible(), [("menu item", "Live location"), ("push button", "Live location"),
                                                         ("list item", "Live location")])
        click(action)
        click(wait_for(anna, "push button", "Share live for 15 minutes"))
        wait_for_starting(anna, "You: Live Location (Active)", "list item")

        # Ben's Map shows her pin, at the place the desktop gave: the tile under it is asked for.
        bring_to_front(ben_app)
        _, control = wait_for_any(ben, [("page tab", "Map"), ("push button", "Map")])
        press(control)
        live_pin(ben, prefix=None, timeout=45)
        # The map is fitted to her one pin, at its zoom of 13.
        tile = tile_under(LATITUDE, LONGITUDE, 13)
        wait_for_tile(service, tile, timeout=30)
        press(live_pin(ben, timeout=10))
        wait_for_starting(ben, "Updated", role="label")


if __name__ == "__main__":
    unittest.main()
