"""The chats list in the real program window: Anna logs in, Ben and Cleo write to her from
headless devices of their own, her window lists both chats with the newest on top, a click opens
one, and a line that then arrives from the other moves that chat to the top with its unseen mark.
A friend's picture on a chat row opens their page with the chat's actions, and the Yourself row's
picture opens her own profile page."""

import ctypes
import ctypes.util
import unittest

from velto_driver import (ControlNotFound, UiTestCase, _accessibility, _name, _pump, _role, _showing, _walk, click, go_back, greet,
                          is_enabled, log_in_at_chats, make_friends, register_member, start_keyring, texts, wait_for,
                          wait_for_starting, wait_until)

ROW = "list item"


def chat_rows(window):
    """The chats list's rows, top to bottom, as a screen reader reads them."""
    _pump()
    window.clear_cache()
    return [(_name(node), node) for node, _ in _walk(window) if _role(node) == ROW and _showing(node)]


def chats_of(names):
    """The rows of the two writers' chats, in list order."""
    return [name for name in names if "hello from" in name or "are you there" in name]


def wait_for_rows(window, check, what, timeout=30):
    def passing():
        rows = chat_rows(window)
        return rows if rows and check([name for name, _ in rows]) else None
    return wait_until(passing, what, timeout, lambda: f"the rows read {[name for name, _ in chat_rows(window)]}; "
                                                      f"the window shows {texts(window)}")


class ChatsListTest(UiTestCase):
    time_limit = 240

    def test_a_click_opens_a_chat_and_an_arriving_line_moves_the_other_to_the_top(self):
        start_keyring(self)
        service = self.start_service()
        anna, window = self.member_at_chats(service, "anna")
        anna_id = anna.user_id

        ben, _ = self.chat_member(service, "ben")
        cleo, _ = self.chat_member(service, "cleo")
        ben.chat_send(anna_id, "hello from ben")
        rows = wait_for_rows(window, lambda names: len(chats_of(names)) == 1, "Ben's chat is listed")
        cleo.chat_send(anna_id, "hello from cleo")
        rows = wait_for_rows(window, lambda names: len(chats_of(names)) == 2, "both chats are listed")
        listed = chats_of([name for name, _ in rows])
        self.assertIn("hello from cleo", listed[0])
        self.assertIn("hello from ben", listed[1])

        # A click on Cleo's chat opens it; back on the list, Ben writes again.
        click(next(node for name, node in rows if "hello from cleo" in name))
        wait_for(window, "push button", "Back")
        go_back(window)
        wait_for_rows(window, lambda names: len(chats_of(names)) == 2, "the list is back")
        ben.chat_send(anna_id, "are you there")
        rows = wait_for_rows(window, lambda names: "are you there" in (chats_of(names) or [""])[0],
                             "Ben's chat moves to the top")
        self.assertIn("unseen", chats_of([name for name, _ in rows])[0])


    def test_a_pictures_press_opens_the_page_of_its_row(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        window = log_in_at_chats(self.start_app(service), anna_member)

        wait_for_rows(window, lambda names: any("Hello!" in name for name in names), "Ben's chat is listed")
        # From the chat's row: the page's chat actions are on.
        pin = picture_opens(window, lambda name: "Hello!" in name, lambda: wait_for_starting(window, "Pin to top", timeout=15))
        self.assertTrue(is_enabled(pin), texts(window))
        go_back(window)

        wait_for_rows(window, lambda names: any(name.startswith("Yourself") for name in names), "Yourself is listed")
        # The own profile page, titled "Profile", with the member's public pins.
        picture_opens(window, lambda name: name.startswith("Yourself"), lambda: wait_for(window, "label", "Profile", timeout=15))
        wait_for(window, "label", "Your public pins")


def picture_opens(window, check, opened):
    """What `opened()` finds once a click on the picture of the row that passes `check` opened
    it. A banner coming down moves the list under the pointer: while the row still shows, the
    member clicks again."""
    def look():
        row = next((node for name, node in chat_rows(window) if check(name)), None)
        if row is not None:
            click_picture(row)
        try:
            return opened()
        except ControlNotFound:
            return None
    return wait_until(look, "the page a click on the row's picture opens")


def click_picture(row):
    """A real mouse click on the picture that leads a chats-list row (12 points in, 40 wide)."""
    pyatspi = _accessibility()
    box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, box.x + 12 + 20, box.y + box.height // 2, 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, 1, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


if __name__ == "__main__":
    unittest.main()
