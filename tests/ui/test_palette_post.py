"""A friend's palette post in the real program window. Ben, a device without a window, posts a
palette to his friends as the app does; on Anna's Feed its card offers "Use this palette", which
keeps it among her palettes, and "Copy", which puts the palette's line, as the service holds it
in the post, on her clipboard."""

import glob
import os
import subprocess
import unittest

from velto_driver import (ALERT_DEPTH, UiTestCase, _name, _pump, _role, _showing, _walk, bring_to_front, call_service,
                          log_in_to_home, press, pressable, register_member, start_keyring, wait_for, wait_for_alert,
                          wait_until)

PALETTE = {"n": "Harbour evening", "c": [["Sea", "1E6091", "0B3C5D"], ["Sand", "E9C46A", "B08D2E"]]}
WIRE_MARK = "BWPAL1 "


def clipboard():
    shown = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=10)
    return shown.stdout if shown.returncode == 0 else ""


def banner_showing(window, words):
    _pump()
    window.clear_cache()
    return any(_role(node) == "alert" and _name(node).startswith(words) and _showing(node)
               for node, _ in _walk(window, max_depth=ALERT_DEPTH))


def kept_in(home, words):
    """Whether a file under the home holds these words."""
    for path in glob.glob(os.path.join(home, "**", "*"), recursive=True):
        try:
            with open(path, "rb") as file:
                if words.encode() in file.read():
                    return True
        except OSError:
            continue
    return False


class PalettePostTest(UiTestCase):
    time_limit = 200

    def test_a_friend_s_palette_post_is_used_and_copied(self):
        start_keyring(self)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        ben, ben_id = self.chat_member(service, "ben")
        ben.friend_send_pin(anna_member.pin)
        for request in call_service(service, "/api/friendrequests", token=anna_member.token)["incoming"]:
            call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=anna_member.token)
        ben.run("post", {"text": "Colours for the boat", "audience": "zavevid", "palette": PALETTE}, "posted", timeout=90)

        # The post as the service holds it: its text carries the palette's line.
        posts = call_service(service, f"/api/users/{ben_id}/statuses", token=anna_member.token)["statuses"]
        lines = [line for post in posts for line in post.get("text", "").split("\n") if line.startswith(WIRE_MARK)]
        self.assertEqual(len(lines), 1, posts)

        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)
        # The reminder to practise the log-in comes a moment after it and takes the banner's
        # place: it is in before the banners this test reads.
        wait_for_alert(anna, "Welcome")
        self.assertFalse(kept_in(app.home, PALETTE["n"]), "the palette was kept before it was used")
        press(pressable(anna, "Feed"))
        press(wait_for(anna, "push button", "Use this palette", timeout=60))
        kept = "Harbour evening is among your palettes now, and in use in your Velto apps."
        wait_for_alert(anna, kept)
        wait_until(lambda: kept_in(app.home, PALETTE["n"]), "the palette kept on Anna's device", 30)
        # The next banner replaces this one in place, where the bus may not show it anew: the
        # member reads this one until it goes.
        wait_until(lambda: not banner_showing(anna, kept), "the first banner gone", 30)

        press(wait_for(anna, "push button", "Copy"))
        wait_for_alert(anna, "Palette copied: paste it under Palettes in a colour sheet")
        wait_until(lambda: clipboard().strip() == lines[0].strip(), "the palette's line on the clipboard", 30)


if __name__ == "__main__":
    unittest.main()
