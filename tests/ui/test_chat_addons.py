"""Two friends in two real program windows on one local test service, with the chat add-ons:
Anna sends Ben a link to a page served on this machine, and Ben's bubble shows its preview card;
then Anna sends Ben a snapshot of their chat from the chat menu, and Ben opens it read-only."""

import ctypes
import ctypes.util
import http.server
import os
import threading
import time
import unittest

from test_chat_send import greet
from velto_driver import (UiTestCase, _accessibility, _name, _pump, _safe, _showing, _wait_until, _walk,
                          bring_to_front, click,
                          log_in, make_friends, press, pressable, register_member, start_keyring, type, wait_for,
                          wait_for_starting)

ROW = "list item"

PAGE = b"""<!doctype html><html><head>
<meta property="og:title" content="Harbour festival returns this weekend">
<meta property="og:description" content="Boats, bands on the pier and stalls along the quay.">
<meta property="og:site_name" content="Harbour News">
<title>Harbour News</title></head><body>The festival.</body></html>"""


class PageServer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 - the handler's own name
        if self.path != "/festival":
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


def wait_for_containing(root, part, timeout):
    """The first showing control whose accessible name holds `part`."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if part in _name(node) and _showing(node):
                return node
        return None
    return _wait_until(look, f"control holding '{part}'", root, timeout)


def tap_bubble_of(row):
    """A real tap on a friend's bubble: near the row's left end, where their bubbles sit (the
    middle of a wide row is empty space)."""
    pyatspi = _accessibility()
    box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, box.x + min(100, box.width // 2), box.y + box.height // 2, 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, 1, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


class ChatAddOnsTest(UiTestCase):
    time_limit = 290

    def log_in(self, app, member):
        window = app.window()
        log_in(window, member)
        press(wait_for(window, "push button", "Chat", timeout=30))
        wait_for(window, "list", "Chats", timeout=30)
        return window

    def open_chat(self, window, name):
        click(wait_for_starting(window, name, ROW, timeout=30))
        time.sleep(2)  # the page is being built
        return wait_for(window, "text", "Message", timeout=20)

    def test_a_link_shows_its_card_and_a_snapshot_opens_read_only(self):
        pages = http.server.ThreadingHTTPServer(("127.0.0.1", 0), PageServer)
        threading.Thread(target=pages.serve_forever, daemon=True).start()
        self.addCleanup(pages.server_close)
        self.addCleanup(pages.shutdown)
        port = pages.server_address[1]
        # The programs may fetch links from this one loopback port, and from no other.
        os.environ["VELTO_LINKS_LOOPBACK_PORT"] = str(port)
        self.addCleanup(os.environ.pop, "VELTO_LINKS_LOOPBACK_PORT", None)

        service = self.start_service()
        start_keyring(self)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        ben_app = self.start_app(service)
        ben = self.log_in(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = self.log_in(anna_app, anna_member)

        # Anna sends the link; Ben's bubble of it shows the page's card.
        bring_to_front(anna_app)
        box = self.open_chat(anna, ben_member.pin)
        link = f"http://127.0.0.1:{port}/festival"
        type(box, f"Look: {link}")
        press(wait_for_starting(anna, "Send.", "push button"))
        wait_for_starting(anna, f"You: Look: {link}", timeout=30)

        bring_to_front(ben_app)
        self.open_chat(ben, anna_member.pin)
        wait_for_starting(ben, f"{anna_member.pin}: Look: {link}", ROW, timeout=40)
        title = wait_for(ben, "label", "Link title", timeout=40)
        # A title too long for its lines is cut; its whole words are its description.
        self.assertEqual(_safe(lambda: title.description, ""), "Harbour festival returns this weekend")

        # Anna sends a snapshot of the whole chat to Ben from the chat menu.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "More", timeout=15))
        click(pressable(anna, "Share this conversation…", timeout=15))
        click(wait_for_starting(anna, "Send to ", timeout=15))
        click(pressable(anna, "All of it", timeout=15))
        wait_for_starting(anna, "You: File · ", ROW, timeout=40)

        # Ben taps the file in his chat and reads the conversation in its read-only page.
        bring_to_front(ben_app)
        snapshot = wait_for_starting(ben, f"{anna_member.pin}: File · ", ROW, timeout=40)
        self.assertIn(".veltochat", _name(snapshot))
        tap_bubble_of(snapshot)
        wait_for_containing(ben, "Shared conversation", timeout=30)
        wait_for_containing(ben, "Look: ", timeout=15)
        self.assertIsNone(self.find_message_box(ben))

    def find_message_box(self, window):
        """The snapshot page is read-only: no composer shows on it."""
        _pump()
        window.clear_cache()
        for node, _ in _walk(window):
            if _name(node) == "Message" and _showing(node):
                return node
        return None


if __name__ == "__main__":
    unittest.main()
