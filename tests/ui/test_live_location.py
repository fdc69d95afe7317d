"""Live location between two real program windows on one local test service, each replaying a
recorded walk through the location layer's setting: Anna shares live for a quarter of an hour in
her chat with Ben; Ben's Map place shows her pin, and its sheet her speed and when it was
updated; Anna stops from her own Map's sheet, and Ben's pin goes within the map's refresh.
With both sharing, Ben's device views Anna's live location over a live link between the two
devices: while the service's copy of her place stands still, Ben's Map still follows her."""

import os
import re
import tempfile
import time
import unittest

from velto_driver import (map_from, bring_to_front, call_service, click, find, greet, log_in_at_chats, make_friends, _name,
                          open_chat_row, press, _pump, register_member, _role, set_environment, _showing,
                          start_keyring, UiTestCase, wait_for, wait_for_any, wait_for_starting, wait_until,
                          _wait_until, _walk)

ROW = "list item"


def sentence(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return f"${body}*{checksum:02X}"


def walk_track(latitude):
    """A walk north at 2.7 knots (5 km/h), a fix every five seconds for five minutes."""
    lines = []
    for step in range(60):
        seconds = step * 5
        minutes = 30 + latitude + step * 0.0025
        lines.append(sentence(f"GPGGA,12{seconds // 60:02d}{seconds % 60:02d}.00,51{minutes:07.4f},N,00221.5000,W,1,08,1.0,20.0,M,47.0,M,,"))
        lines.append(sentence(f"GPRMC,12{seconds // 60:02d}{seconds % 60:02d}.00,A,51{minutes:07.4f},N,00221.5000,W,2.7,0.0,150324,,,A"))
    return "\n".join(lines) + "\n"


def live_pin(root, prefix=None, timeout=30):
    """The first showing pin of a live location (its name ends in ", live")."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            name = _name(node)
            if name.endswith(", live") and (prefix is None or name.startswith(prefix)) and _showing(node):
                return node
        return None
    return _wait_until(look, "a live pin", root, timeout)


def friend_pin(root, timeout=45):
    """The first showing pin of a friend's live location."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            name = _name(node)
            if name.endswith(", live") and not name.startswith("You") and _showing(node):
                return node
        return None
    return _wait_until(look, "a friend's live pin", root, timeout)


def no_live_pin(root, timeout):
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if _name(node).endswith(", live") and not _name(node).startswith("You") and _showing(node):
                return None
        return True
    return _wait_until(look, "no friend's live pin", root, timeout)


def label_with(root, words, timeout=30):
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if _role(node) == "label" and words in _name(node) and _showing(node):
                return node
        return None
    return _wait_until(look, f"a label with '{words}'", root, timeout)


def open_map(window):
    # Through the control's own action: with two windows on a display without a window manager,
    # a mouse click may land on the other one.
    found, control = wait_for_any(window, [("page tab", "Map"), ("push button", "Map")])
    press(control)


def share_live_in_open_chat(window, app):
    """Shares live for a quarter of an hour from the open chat's bar (a friend's live location
    card in the chat has a "Live location" of its own, so the bar's menu item is the one)."""
    press(wait_for(window, "push button", "Actions, and Edit"))
    sheet = wait_for(app.accessible(), "push button", "Edit these actions").parent
    press(wait_until(lambda: find(sheet, "push button", "Live location"), "the actions sheet's 'Live location'"))
    click(wait_for(window, "push button", "Share live for 15 minutes"))
    wait_for_starting(window, "You: Live Location (Active)", ROW)


def relayed(service, kind, sender):
    """The live-link signals of that kind from that member that the service's probe relay
    handed on."""
    return [p for p in call_service(service, "/test/calls/probes")["probes"]
            if p["type"] == kind and p["from"] == sender.user_id]


def fresh_pin(root, since):
    """True once, later than `since` (a monotonic time), a friend's live pin tells that their
    place was updated at most 8 s ago ("now" or "8s")."""
    if time.monotonic() < since:
        return False
    for node, _ in _walk(friend_pin(root, timeout=15)):
        age = re.fullmatch(r"now|(\d+)s", _name(node)) if _role(node) == "label" else None
        if age:
            return age.group(1) is None or int(age.group(1)) <= 8
    return False


def walk_from(test, latitude):
    """The programs the test starts from now on read where they are from a walk northwards from
    the latitude."""
    folder = tempfile.TemporaryDirectory(prefix="velto-track-")
    test.addCleanup(folder.cleanup)
    path = os.path.join(folder.name, "walk.nmea")
    with open(path, "w") as out:
        out.write(walk_track(latitude))
    set_environment(test, "VELTO_LOCATION_NMEA", path)


class LiveLocationTest(UiTestCase):
    time_limit = 295

    def app_walking(self, service, latitude):
        walk_from(self, latitude)
        return self.start_app(service)

    def test_a_live_share_shows_on_the_friends_map_and_goes_when_it_stops(self):
        service = self.start_service()
        start_keyring(self)
        map_from(self, service)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.app_walking(service, 0.0)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.app_walking(service, 0.5)
        anna = log_in_at_chats(anna_app, anna_member)

        # Anna shares live for a quarter of an hour from the chat bar.
        bring_to_front(anna_app)
        click(wait_for_starting(anna, ben_member.pin, ROW))
        # The conversation page is up once its message box is.
        wait_for(anna, "text", "Message")
        # The chat bar's actions hold "Live location".
        press(wait_for(anna, "push button", "Actions, and Edit"))
        _, action = wait_for_any(anna_app.accessible(), [("menu item", "Live location"), ("push button", "Live location"),
                                                         ("list item", "Live location")])
        click(action)
        click(wait_for(anna, "push button", "Share live for 15 minutes"))
        wait_for_starting(anna, "You: Live Location (Active)", ROW)

        # Ben's Map shows her pin; its sheet her speed and when it was updated.
        bring_to_front(ben_app)
        open_map(ben)
        pin = live_pin(ben, prefix=None, timeout=45)
        self.assertFalse(pin.name.startswith("You"), pin.name)
        # The pin's speed label once a fix that the sharer pushed has been read again.
        label_with(ben, "km/h", timeout=120)
        press(live_pin(ben, timeout=10))
        label_with(ben, "Moving", timeout=30)
        label_with(ben, "Updated", timeout=10)

        # Anna stops from her own Map's sheet; Ben's pin goes within the map's refresh.
        bring_to_front(anna_app)
        open_map(anna)
        press(live_pin(anna, prefix="You", timeout=30))
        press(wait_for_starting(anna, "Stop sharing with ", "push button"))
        press(wait_for(anna, "push button", "Stop sharing"))
        bring_to_front(ben_app)
        no_live_pin(ben, timeout=45)

    def test_a_live_link_keeps_the_friends_place_moving_while_the_service_stands_still(self):
        service = self.start_service()
        start_keyring(self)
        map_from(self, service)
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.app_walking(service, 0.0)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.app_walking(service, 0.5)
        anna = log_in_at_chats(anna_app, anna_member)

        # Anna shares live from her chat's bar. A friend's live location is served over a link
        # only to a friend who shares one too: Ben's other device shares his.
        bring_to_front(anna_app)
        open_chat_row(anna, ben_member.pin)
        share_live_in_open_chat(anna, anna_app)
        call_service(service, "/api/messages", {"to": anna_member.user_id, "body": "",
                                                "location": {"latitude": 51.5, "longitude": -2.36, "liveMinutes": 15}},
                     token=ben_member.token)
        bring_to_front(ben_app)
        open_chat_row(ben, anna_member.pin)

        # With her chat open, Ben's device asks Anna's for a link once, and hers answers once.
        wait_until(lambda: relayed(service, "live", ben_member) and relayed(service, "live-answer", anna_member),
                   "a live link asked for and answered through the probe relay", timeout=60)
        call_service(service, "/test/locations/freeze", {"frozen": True})
        frozen_since = time.monotonic()
        open_map(ben)
        # Her pin on Ben's Map keeps its last update fresh though the service's copy stands still.
        wait_until(lambda: fresh_pin(ben, frozen_since + 20), "a fresh update on Anna's pin", timeout=60)
        # One link all along, from her chat to the Map.
        self.assertEqual(len(relayed(service, "live", ben_member)), 1, relayed(service, "live", ben_member))
        self.assertEqual(len(relayed(service, "live-answer", anna_member)), 1, relayed(service, "live-answer", anna_member))


if __name__ == "__main__":
    unittest.main()
