"""The chats list in the real program window: Anna logs in, Ben and Cleo write to her from
headless devices of their own, her window lists both chats with the newest on top, a click opens
one, and a line that then arrives from the other moves that chat to the top with its unseen mark."""

import time
import unittest

from velto_driver import (UiTestCase, _name, _pump, _role, _showing, _walk, click, go_back, start_keyring, texts,
                          wait_for)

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
    deadline = time.monotonic() + timeout
    while True:
        rows = chat_rows(window)
        if check([name for name, _ in rows]):
            return rows
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}; the rows read {[name for name, _ in rows]}; the window shows {texts(window)}")
        time.sleep(0.3)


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
        wait_for(window, "push button", "Back", timeout=20)
        go_back(window)
        wait_for_rows(window, lambda names: len(chats_of(names)) == 2, "the list is back")
        ben.chat_send(anna_id, "are you there")
        rows = wait_for_rows(window, lambda names: "are you there" in (chats_of(names) or [""])[0],
                             "Ben's chat moves to the top")
        self.assertIn("unseen", chats_of([name for name, _ in rows])[0])


if __name__ == "__main__":
    unittest.main()
