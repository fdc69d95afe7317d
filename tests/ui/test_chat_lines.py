"""A line reaches an open chat: Anna has her chat with Ben open in the real program window, Ben
writes from a headless device of his own, and the line is read in her open chat as a row of its
own, below the earlier one. How fast it comes over the message socket is measured by the socket
delivery benchmark (bench/socket_delivery_bench.cpp), not here: a loaded machine takes longer."""

import unittest

from velto_driver import (DEFAULT_WAIT, UiTestCase, _children, _name, _pump, _role, call_service, open_chat_row,
                          register_member, start_keyring, wait_for, wait_named, wait_until)

ROW = "list item"


def lines_of(messages):
    """The rows of the open chat's line list, top to bottom, as a screen reader reads them."""
    _pump()
    messages.clear_cache()
    return [_name(node) for node in _children(messages) if _role(node) == ROW]


def wait_for_row(window, words, timeout=DEFAULT_WAIT):
    """The first showing list row that reads the words."""
    return wait_named(window, lambda role, name: role == ROW and words in name, f"row reading '{words}'", timeout)


class ChatLinesTest(UiTestCase):
    time_limit = 240

    def test_a_member_on_a_driver_has_published_his_device_before_he_writes(self):
        # A line sealed before the sender's device list names his device reaches the reader as
        # "from a device its sender hasn't approved", and nothing makes her read it again.
        service = self.start_service()
        anna = register_member(service, "anna")
        _, ben = self.chat_member(service, "ben")
        answer = call_service(service, f"/api/users/{ben}/device-list", token=anna.token)
        self.assertTrue(answer and answer.get("list"), f"Ben's device list is not on the service yet: {answer}")

    def test_a_line_from_the_other_side_shows_in_the_open_chat(self):
        start_keyring(self)
        service = self.start_service()
        anna, window = self.member_at_chats(service, "anna")

        ben, _ = self.chat_member(service, "ben")
        ben.chat_send(anna.user_id, "hello from ben")
        # The chat opens once its Messages list says its first rows are in.
        open_chat_row(window, lambda name: "hello from ben" in name)
        messages = wait_for(window, "list", "Messages")
        self.assertTrue(any(": hello from ben, " in line for line in lines_of(messages)),
                        f"the first line is not read; the rows read {lines_of(messages)}")

        ben.chat_send(anna.user_id, "Lake at noon?")

        def read_last():
            rows = lines_of(messages)
            return rows if rows and ": Lake at noon?, " in rows[-1] else None
        rows = wait_until(read_last, "the line read last", detail=lambda: f"the rows read {lines_of(messages)}")
        self.assertTrue(any(": hello from ben, " in line for line in rows), "the earlier line stays above it")


if __name__ == "__main__":
    unittest.main()
